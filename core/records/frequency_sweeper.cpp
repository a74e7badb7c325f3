#include "core/records/frequency_sweeper.h"

#include "core/records/data_stream_encodable.h"
#include "libraries/support/safe_data_stream.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// One hertz expressed in the sweep's unit; 0 for an unknown unit.
double oneHertzIn(qint32 unit) {
  static const double kFactors[] = {1.0, 1e-3, 1e-6, 1e-9};
  return unit >= 0 && unit < 4 ? kFactors[unit] : 0.0;
}

// Truncates to int; counts beyond the int range (or NaN) are held at its
// ends instead of overflowing the conversion.
int toPointCount(double n) {
  if (!(n > 0.0))
    return 0;
  if (n >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  return static_cast<int>(n);
}

}  // namespace

int FrequencySweeper::getNumPoints() const {
  if (start_ > stop_)
    return 0;
  if (std::fabs(stop_ - start_) < kEpsilon)
    return 1;
  if (sweep_type_ != 0) {
    if (points_per_decade_ <= 0)
      return 0;
    const double decades = std::log10(stop_ / std::max(start_, oneHertzIn(freq_unit_)));
    return toPointCount(std::ceil(decades * points_per_decade_));
  }
  if (step_ < kEpsilon)
    return 0;
  double n = (stop_ - start_) / std::max(step_, 1e-4) + 1.0;
  if (n - std::trunc(n) > kEpsilon)
    n += 1.0;
  return toPointCount(n);
}

FrequencyValue FrequencySweeper::getFrequency(qint32 n) const {
  FrequencyValue result;
  result.unit = static_cast<FrequencyUnit>(freq_unit_);
  if (sweep_type_ == 0) {
    const double v = start_ + n * step_;
    result.value = stop_ > v ? v : stop_;
    return result;
  }
  if (points_per_decade_ == 0)
    return result;
  const double s0 = start_ != 0.0 ? start_ : oneHertzIn(freq_unit_);
  // Any sweep of two or more points ends at stop, also at one point per
  // decade; a single point is s0 (no division by a zero point count).
  double ratio = 1.0;
  const int points = getNumPoints();
  if (points >= 2)
    ratio = std::pow(10.0, std::log10(stop_ / s0) / (points - 1));
  result.value = s0 * std::pow(ratio, n);
  return result;
}

QDataStream& operator<<(QDataStream& stream, const FrequencySweeper& sweeper) {
  stream << FrequencySweeper::kVersion << sweeper.sweep_type_ << sweeper.start_ << sweeper.stop_
         << sweeper.step_ << sweeper.points_per_decade_ << sweeper.freq_unit_;
  return stream;
}

SafeDataStream& operator<<(SafeDataStream& stream, const FrequencySweeper& sweeper) {
  *stream.stream_ << sweeper;
  return stream;
}

SafeDataStream& operator>>(SafeDataStream& stream, FrequencySweeper& sweeper) {
  static const char* const kFunction = "operator >>";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, FrequencySweeper::kVersion, FrequencySweeper::kVersion))
    return stream;
  FrequencySweeper read;
  stream >> read.sweep_type_ >> read.start_ >> read.stop_ >> read.step_ >>
      read.points_per_decade_ >> read.freq_unit_;
  if (stream.status() == QDataStream::Ok)
    sweeper = read;
  return stream;
}

QDataStream& operator>>(QDataStream& stream, FrequencySweeper& sweeper) {
  SafeDataStream safe(&stream);
  safe >> sweeper;
  return stream;
}
