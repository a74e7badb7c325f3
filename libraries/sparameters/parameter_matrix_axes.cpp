// Frequency and time axes of PelzoParameterMatrix: units, resampling,
// extension beyond the last point and the time responses of time data.

#include "libraries/math/pelzo_math.h"
#include "libraries/sparameters/parallel_loop_p.h"
#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/support/errors.h"
#include "libraries/support/units.h"
#include "platform/huge_pages.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#define CHECK_ROW_COL() \
  PELZO_HARD_ASSERT(pelzo_int32(row) < num_ports_ && pelzo_int32(col) < num_ports_)

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// value * 1000^(from - to); 0 when either code is outside 0..3.
double frequencyFactor(pelzo_int32 from, pelzo_int32 to) {
  static const double powers[] = {1e-9, 1e-6, 1e-3, 1.0, 1e3, 1e6, 1e9};
  if (from < 0 || from > 3 || to < 0 || to > 3)
    return 0.0;
  return powers[from - to + 3];
}

// Seconds per TimeUnit code (ps, ns, us, ms, s, fs); 0 outside 0..5.
double secondsPerTimeUnit(pelzo_int32 unit) {
  static const double seconds[] = {1e-12, 1e-9, 1e-6, 1e-3, 1.0, 1e-15};
  return unit >= 0 && unit <= 5 ? seconds[unit] : 0.0;
}

double inSeconds(const TimeValue& value) {
  return value.value * secondsPerTimeUnit(value.unit);
}

double inHertz(const FrequencyValue& value) {
  return value.value * frequencyFactor(value.unit, 0);
}

}  // namespace

double PelzoParameterMatrix::getFreq(pelzo_uint64 freq_index, pelzo_int32 unit) const {
  PELZO_HARD_ASSERT(freq_index < freq_.size());
  return freq_[freq_index] * frequencyFactor(freq_unit_, unit);
}

std::vector<double> PelzoParameterMatrix::getFreqValues(pelzo_int32 unit) const {
  if (unit == freq_unit_)
    return freq_;
  const double factor = frequencyFactor(freq_unit_, unit);
  std::vector<double> values(freq_.size());
  for (size_t i = 0; i < freq_.size(); ++i) values[i] = freq_[i] * factor;
  return values;
}

void PelzoParameterMatrix::setFreqUnit(pelzo_int32 unit) {
  if (unit != freq_unit_) {
    const double factor = frequencyFactor(freq_unit_, unit);
    for (double& f : freq_) f *= factor;
  }
  freq_unit_ = unit;
}

namespace {

// Elements whose phases one thread unwraps together: one cache line per
// point, so the point-major phases are read once per element group.
constexpr size_t kElementGroup = 8;

using SParametersParallel::kParallelValues;

// Throws std::out_of_range, as a bounds-checked element-by-element pass
// would at its first missing value, when an element the pass visits
// (visits(e), in increasing e) runs past the end of re or im.
template <typename Visits>
void checkElementRange(const std::vector<double>& re, const std::vector<double>& im,
                       size_t elements, size_t visited, size_t points, Visits visits) {
  if (points == 0 || elements == 0)
    return;
  const size_t shortest = std::min(re.size(), im.size());
  for (size_t e = 0; e < visited; ++e) {
    if (!visits(e) || e + elements * (points - 1) < shortest)
      continue;
    const size_t p = shortest > e ? (shortest - e + elements - 1) / elements : 0;
    const size_t i = e + elements * p;
    (void)(re.size() <= i ? re : im).at(i);
  }
}

bool sameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof(double)) == 0;
}

// Multiplies element e (e < visited) of every point by exp(sign*j*2*pi*f*tau_e)
// where tau_e = delays[e] is not 0; the points run independently. Elements of
// one delay (a reciprocal pair, the lines of a bundle) share its rotation.
void rotatePoints(std::vector<double>& re, std::vector<double>& im, size_t elements, size_t visited,
                  const std::vector<double>& f, const std::vector<double>& delays, double sign,
                  bool parallel) {
  std::vector<size_t> first_of(visited);
  for (size_t e = 0; e < visited; ++e) {
    first_of[e] = e;
    for (size_t d = 0; d < e; ++d)
      if (first_of[d] == d && sameBits(delays[d], delays[e])) {
        first_of[e] = d;
        break;
      }
  }
  SParametersParallel::firstFailure(
      static_cast<long long>(f.size()), parallel, 64,
      [visited]() { return std::vector<std::complex<double>>(visited); },
      [&](long long point, std::vector<std::complex<double>>& turn) {
        const size_t p = static_cast<size_t>(point);
        const size_t base = elements * p;
        for (size_t e = 0; e < visited; ++e) {
          const double tau = delays[e];
          if (tau == 0.0)
            continue;
          if (first_of[e] == e) {
            const double a = sign * kTwoPi * f[p] * tau;
            turn[e] = std::complex<double>(std::cos(a), std::sin(a));
          }
          const size_t i = base + e;
          const std::complex<double> v = std::complex<double>(re[i], im[i]) * turn[first_of[e]];
          re[i] = v.real();
          im[i] = v.imag();
        }
        return true;
      });
}

// For every element the first element with the same values at every point
// (bit for bit), or the element itself: such elements share phase and delay.
std::vector<size_t> firstEqualElements(const std::vector<double>& re, const std::vector<double>& im,
                                       size_t elements, size_t points) {
  std::vector<size_t> first_of(elements);
  for (size_t e = 0; e < elements; ++e) {
    first_of[e] = e;
    for (size_t d = 0; d < e; ++d) {
      if (first_of[d] != d)
        continue;
      bool equal = true;
      for (size_t p = 0; p < points && equal; ++p)
        equal = sameBits(re[d + elements * p], re[e + elements * p]) &&
                sameBits(im[d + elements * p], im[e + elements * p]);
      if (equal) {
        first_of[e] = d;
        break;
      }
    }
  }
  return first_of;
}

// The linear delay of every element (flat index), from the slope of its
// unwrapped phase between the first and the last point; 0 where there is no
// slope to take out.
std::vector<double> measureDelays(const std::vector<double>& re, const std::vector<double>& im,
                                  size_t elements, size_t points, const std::vector<double>& f) {
  std::vector<double> delays(elements, 0.0);
  if (points == 0 || elements == 0)
    return delays;
  const bool parallel = elements * points >= kParallelValues;
  // Two passes, each balanced over the threads: the phases point by point,
  // the slope of each element's unwrapped phase (in groups of elements that
  // share a cache line per point). The phase buffer is left uninitialised: the threads write it
  // first, in parallel.
  // Elements equal to an earlier one (a reciprocal pair, zero terms) take
  // its delay; only the first of each is measured.
  const std::vector<size_t> first_of = firstEqualElements(re, im, elements, points);
  const std::unique_ptr<double[]> phase(new double[elements * points]);
  SParametersParallel::firstFailure(
      static_cast<long long>(points), parallel, 64, []() { return 0; },
      [&](long long point, int) {
        const size_t base = elements * static_cast<size_t>(point);
        for (size_t e = 0; e < elements; ++e)
          if (first_of[e] == e)
            phase[base + e] = std::atan2(im[base + e], re[base + e]);
        return true;
      });
  const size_t groups = (elements + kElementGroup - 1) / kElementGroup;
  struct Scratch {
    explicit Scratch(size_t points) : row(points), unwrapped(points) {}
    std::vector<double> row, unwrapped;
  };
  SParametersParallel::firstFailure(
      static_cast<long long>(groups), parallel, 1, [points]() { return Scratch(points); },
      [&](long long group, Scratch& s) {
        const size_t e0 = static_cast<size_t>(group) * kElementGroup;
        const size_t count = std::min(kElementGroup, elements - e0);
        for (size_t j = 0; j < count; ++j) {
          if (first_of[e0 + j] != e0 + j)
            continue;
          for (size_t p = 0; p < points; ++p) s.row[p] = phase[e0 + j + elements * p];
          unwrapPhase(static_cast<int>(points), s.row.data(), s.unwrapped.data());
          double tau = std::fabs((s.unwrapped[points - 1] - s.unwrapped[0]) /
                                 (f[points - 1] - f[0]) / kTwoPi);
          // A grid of one frequency (or a NaN value) has no slope to take out.
          if (!std::isfinite(tau))
            tau = 0.0;
          delays[e0 + j] = tau;
        }
        return true;
      });
  for (size_t e = 0; e < elements; ++e) delays[e] = delays[first_of[e]];
  return delays;
}

}  // namespace

void PelzoParameterMatrix::removeComponentDelays(std::vector<double>& delays) {
  const size_t n = static_cast<size_t>(std::max(num_ports_, 0));
  const size_t elements = n * n;
  const size_t points = freq_.size();
  // Values in another format are converted once; real/imaginary values are
  // rotated where they are.
  const bool converted = data_format_ != FormatReIm;
  std::vector<double> converted_re, converted_im;
  if (converted)
    getReImValues(converted_re, converted_im);
  std::vector<double>& re = converted ? converted_re : re_magn_db_;
  std::vector<double>& im = converted ? converted_im : imag_angle_;
  checkElementRange(re, im, elements, elements, points, [](size_t) { return true; });
  PELZO_HARD_ASSERT(re.size() == im.size());
  const std::vector<double> f = getFreqValues(0);
  delays = measureDelays(re, im, elements, points, f);

  if (points > 0 && elements > 0)
    rotatePoints(re, im, elements, elements, f, delays, 1.0, elements * points >= kParallelValues);
  if (converted)
    setReIm(std::move(converted_re), std::move(converted_im));
}

void PelzoParameterMatrix::addComponentDelays(const std::vector<double>& delays) {
  const size_t n = static_cast<size_t>(std::max(num_ports_, 0));
  const size_t elements = n * n;
  const size_t points = freq_.size();
  const size_t visited = std::min(elements, delays.size());
  const std::vector<double> f = getFreqValues(0);
  const bool converted = data_format_ != FormatReIm;
  std::vector<double> converted_re, converted_im;
  if (converted)
    getReImValues(converted_re, converted_im);
  std::vector<double>& re = converted ? converted_re : re_magn_db_;
  std::vector<double>& im = converted ? converted_im : imag_angle_;
  checkElementRange(re, im, elements, visited, points,
                    [&delays](size_t e) { return delays[e] != 0.0; });
  PELZO_HARD_ASSERT(re.size() == im.size());

  if (points > 0 && visited > 0)
    rotatePoints(re, im, elements, visited, f, delays, -1.0, visited * points >= kParallelValues);
  if (converted)
    setReIm(std::move(converted_re), std::move(converted_im));
}

void PelzoParameterMatrix::interpolate(const std::vector<double>& new_freq_hz) {
  PELZO_HARD_ASSERT(isValid() && new_freq_hz.size() > 2);
  PELZO_HARD_ASSERT(getParameterType() != ParameterTime);

  // Resampling onto the grid the matrix already has is the identity: the delay
  // removal and its return would only cost two rotations of every value and a
  // few ulps. Callers often align networks that already share one grid.
  if (getFreqValues(0) == new_freq_hz) {
    std::vector<double> re, im;
    getReImValues(re, im);
    freq_ = new_freq_hz;
    freq_unit_ = 0;
    if (new_freq_hz[0] == 0.0) {
      const size_t elements = static_cast<size_t>(num_ports_) * static_cast<size_t>(num_ports_);
      std::fill(im.begin(), im.begin() + static_cast<std::ptrdiff_t>(elements), 0.0);
    }
    setReIm(std::move(re), std::move(im));
    return;
  }

  const size_t n = static_cast<size_t>(num_ports_);
  const size_t elements = n * n;
  const std::vector<double> f = getFreqValues(0);
  const size_t last = f.size() - 1;
  // Values in another format are converted once; real/imaginary values are
  // read where they are.
  const bool converted = data_format_ != FormatReIm;
  std::vector<double> converted_re, converted_im;
  if (converted)
    getReImValues(converted_re, converted_im);
  const std::vector<double>& source_re = converted ? converted_re : re_magn_db_;
  const std::vector<double>& source_im = converted ? converted_im : imag_angle_;
  checkElementRange(source_re, source_im, elements, elements, f.size(),
                    [](size_t) { return true; });
  PELZO_HARD_ASSERT(source_re.size() >= elements * f.size() &&
                    source_im.size() >= elements * f.size());
  const std::vector<double> delays = measureDelays(source_re, source_im, elements, f.size(), f);

  // The bracketing source points of every target point, found in one walk
  // over both grids; the points are then interpolated independently.
  std::vector<size_t> lo_of(new_freq_hz.size()), hi_of(new_freq_hz.size());
  for (size_t k = 0, lo = 0; k < new_freq_hz.size(); ++k) {
    const double v = new_freq_hz[k];
    size_t hi;
    if (v <= f[lo]) {
      hi = lo;
    } else if (v >= f[last]) {
      lo = hi = last;
    } else {
      // f[lo] < v < f[last]: a pair f[lo] < v <= f[lo + 1] lies ahead.
      while (lo + 1 < last && !(f[lo] < v && v <= f[lo + 1])) ++lo;
      hi = lo + 1;
    }
    lo_of[k] = lo;
    hi_of[k] = hi;
  }

  // Only the source points a target point reads lose their delay: each
  // point's rotation depends on its own frequency alone, so a few points out
  // of a dense source grid come out as the rotation of all of them would
  // give them. They are gathered in source order and the brackets renamed.
  std::vector<char> read(f.size(), 0);
  for (size_t k = 0; k < new_freq_hz.size(); ++k) read[lo_of[k]] = read[hi_of[k]] = 1;
  std::vector<size_t> slot_of(f.size(), 0);
  std::vector<double> used_f, re, im;
  for (size_t p = 0; p < f.size(); ++p) {
    if (!read[p])
      continue;
    slot_of[p] = used_f.size();
    used_f.push_back(f[p]);
    const auto first = static_cast<std::ptrdiff_t>(elements * p);
    const auto end = first + static_cast<std::ptrdiff_t>(elements);
    re.insert(re.end(), source_re.begin() + first, source_re.begin() + end);
    im.insert(im.end(), source_im.begin() + first, source_im.begin() + end);
  }
  for (size_t k = 0; k < new_freq_hz.size(); ++k) {
    lo_of[k] = slot_of[lo_of[k]];
    hi_of[k] = slot_of[hi_of[k]];
  }
  if (elements > 0)
    rotatePoints(re, im, elements, elements, used_f, delays, 1.0, re.size() >= kParallelValues);

  std::vector<double> new_re(elements * new_freq_hz.size());
  std::vector<double> new_im(new_re.size());
  SParametersParallel::firstFailure(
      static_cast<long long>(new_freq_hz.size()), new_re.size() >= kParallelValues, 64,
      []() { return 0; },
      [&](long long point, int) {
        const size_t k = static_cast<size_t>(point);
        const size_t lo = lo_of[k];
        const size_t hi = hi_of[k];
        double* out_re = new_re.data() + elements * k;
        double* out_im = new_im.data() + elements * k;
        const double* re_lo = re.data() + elements * lo;
        const double* im_lo = im.data() + elements * lo;
        if (lo == hi) {
          std::copy(re_lo, re_lo + elements, out_re);
          std::copy(im_lo, im_lo + elements, out_im);
          return true;
        }
        const double* re_hi = re.data() + elements * hi;
        const double* im_hi = im.data() + elements * hi;
        const double v = new_freq_hz[k];
        const double w = (v - used_f[lo]) / (used_f[hi] - used_f[lo]);
        for (size_t e = 0; e < elements; ++e) {
          const double r = re_lo[e] + w * (re_hi[e] - re_lo[e]);
          const double i = im_lo[e] + w * (im_hi[e] - im_lo[e]);
          const double m_lo = std::sqrt(re_lo[e] * re_lo[e] + im_lo[e] * im_lo[e]);
          const double m_hi = std::sqrt(re_hi[e] * re_hi[e] + im_hi[e] * im_hi[e]);
          const double magnitude = m_lo + w * (m_hi - m_lo);
          const double u = std::sqrt(r * r + i * i);
          // Phase of the linear complex value, linearly interpolated magnitude.
          const double scale = u != 0.0 ? magnitude / u : 1.0;
          out_re[e] = r * scale;
          out_im[e] = i * scale;
        }
        return true;
      });

  freq_ = new_freq_hz;
  freq_unit_ = 0;
  // Parameters of a real network are real at DC.
  if (new_freq_hz[0] == 0.0)
    std::fill(new_im.begin(), new_im.begin() + elements, 0.0);
  setReIm(std::move(new_re), std::move(new_im));
  addComponentDelays(delays);
}

void PelzoParameterMatrix::interpolate(const FrequencyValue& start, const FrequencyValue& stop,
                                       pelzo_int32 num_freqs, pelzo_int32 scale) {
  PELZO_HARD_ASSERT(num_freqs > 1);
  const double first = inHertz(start);
  const double end = inHertz(stop);
  std::vector<double> points(static_cast<size_t>(num_freqs));
  points[0] = first;
  if (scale == 0) {
    const double step = (end - first) / (num_freqs - 1);
    for (size_t i = 1; i < points.size(); ++i) points[i] = points[i - 1] + step;
  } else if (scale == 1) {
    // A grid from or to 0 Hz has no logarithm: it would fill the matrix with NaN.
    if (!(first > 0.0 && end > 0.0))
      PELZO_THROW_RUNTIME_ERROR(
          "Matrix interpolation with logarithmic scale needs positive start and stop frequencies.");
    const double factor = std::pow(10.0, (std::log10(end) - std::log10(first)) / (num_freqs - 1));
    for (size_t i = 1; i < points.size(); ++i) points[i] = points[i - 1] * factor;
  } else if (scale == 2) {
    PELZO_THROW_RUNTIME_ERROR("Matrix interpolation with dB scale is unsupported.");
  } else {
    PELZO_HARD_ASSERT(0);
  }
  interpolate(points);
}

// At most this many complex values after extrapolation (4 GiB of doubles).
constexpr double kMaxExtrapolatedValues = double(1 << 28);

namespace {

// z1 at its own magnitude, turned on by the phase step from z2 to z1: the
// direction of z1^2 / z2, which is that of u = z1^2 conj(z2) without the
// complex division, and plain square roots instead of hypot. Where a square
// would leave the normal range, the guarded complex forms take over.
std::complex<double> continuedValue(std::complex<double> z1, std::complex<double> z2) {
  const double a = z1.real() * z1.real() - z1.imag() * z1.imag();
  const double b = 2.0 * z1.real() * z1.imag();
  const double ur = a * z2.real() + b * z2.imag();
  const double ui = b * z2.real() - a * z2.imag();
  const double u = std::sqrt(ur * ur + ui * ui);
  const double z1_norm = z1.real() * z1.real() + z1.imag() * z1.imag();
  if (u >= 1e-150 && u <= 1e150 && z1_norm >= 1e-300 && z1_norm <= 1e300) {
    const double scale = std::sqrt(z1_norm) / u;
    return {ur * scale, ui * scale};
  }
  const std::complex<double> direction = z1 * z1 / z2;
  return std::abs(z1) * direction / std::abs(direction);
}

}  // namespace

void PelzoParameterMatrix::extrapolate(double fraction) {
  PELZO_HARD_ASSERT(getNumFreqs() >= 2);
  PELZO_HARD_ASSERT(getParameterType() != ParameterTime);
  // A grid that does not rise would never reach the target.
  PELZO_HARD_ASSERT(freq_[1] > freq_[0]);

  const size_t n = static_cast<size_t>(std::max(num_ports_, 0));
  const size_t elements = n * n;
  const double last = freq_.back();
  const double step = freq_[1] - freq_[0];
  const double target = (fraction + 1.0) * last;
  // Bound the new points before allocating: a huge or non-finite fraction
  // would otherwise grow the vectors until memory runs out.
  const double new_points = (target - last) / step;
  const double total_values = double(elements) * (double(freq_.size()) + std::max(new_points, 0.0));
  if (!std::isfinite(fraction) || !(total_values <= kMaxExtrapolatedValues))
    PELZO_THROW_RUNTIME_ERROR(
        QCoreApplication::translate(
            "PelzoParameterMatrix",
            "Extrapolation by a fraction of %1 needs too many frequency points.")
            .arg(fraction));

  std::vector<double> freq = freq_;
  freq.reserve(freq.size() + static_cast<size_t>(std::max(new_points, 0.0)) + 1);
  for (double c = last + step; c < target; c += step) freq.push_back(c);
  const size_t old_points = freq_.size();
  const size_t points = freq.size();

  // One allocation for all points instead of repeated growth of the whole matrix: the values
  // are copied once, straight into storage that already holds room for the new points. That
  // storage is fresh and large, so it goes on huge pages.
  std::vector<double> re, im;
  Platform::reserveOnHugePages(re, elements * points);
  Platform::reserveOnHugePages(im, elements * points);
  getReImValues(re, im);
  PELZO_HARD_ASSERT(re.size() >= elements * old_points && im.size() >= elements * old_points);
  re.resize(elements * old_points);
  im.resize(re.size());
  re.resize(elements * points);
  im.resize(re.size());
  // Each element continues from its own last two values, so the elements are independent:
  // blocks of neighbouring elements go to the threads, each running over all new points.
  constexpr size_t kElementsPerBlock = 16;
  const size_t blocks = (elements + kElementsPerBlock - 1) / kElementsPerBlock;
  SParametersParallel::firstFailure(
      static_cast<long long>(blocks), elements * (points - old_points) >= kParallelValues, 1,
      []() { return 0; },
      [&](long long block, int) {
        const size_t first = kElementsPerBlock * static_cast<size_t>(block);
        const size_t end = std::min(elements, first + kElementsPerBlock);
        for (size_t p = old_points; p < points; ++p) {
          for (size_t e = first; e < end; ++e) {
            const std::complex<double> z1(re[e + elements * (p - 1)], im[e + elements * (p - 1)]);
            const std::complex<double> z2(re[e + elements * (p - 2)], im[e + elements * (p - 2)]);
            std::complex<double> next;
            if (z1 == 0.0) {
              next = 0.0;  // nothing to continue
            } else if (z2 == 0.0) {
              next = z1;  // no phase step known: hold the last value
            } else {
              next = continuedValue(z1, z2);
            }
            re[e + elements * p] = next.real();
            im[e + elements * p] = next.imag();
          }
        }
        return true;
      });
  freq_ = std::move(freq);
  setReIm(std::move(re), std::move(im));
}

void PelzoParameterMatrix::setTimeData(pelzo_uint64 row, pelzo_uint64 col,
                                       const std::vector<double>& values) {
  PELZO_HARD_ASSERT(values.size() == time_.size());
  CHECK_ROW_COL();
  // Test the whole range before writing, so a short vector changes nothing.
  if (!values.empty())
    (void)re_magn_db_.at(flatIndex(row, col, values.size() - 1));
  for (size_t k = 0; k < values.size(); ++k) re_magn_db_.at(flatIndex(row, col, k)) = values[k];
}

std::vector<double> PelzoParameterMatrix::getTimeData(pelzo_uint64 row, pelzo_uint64 col) const {
  CHECK_ROW_COL();
  std::vector<double> values(time_.size());
  for (size_t k = 0; k < time_.size(); ++k) {
    const pelzo_uint64 matrix_index = flatIndex(row, col, k);
    PELZO_HARD_ASSERT(matrix_index < re_magn_db_.size());
    values[k] = re_magn_db_[matrix_index];
  }
  return values;
}

std::vector<double> PelzoParameterMatrix::computeTimeResponse(
    pelzo_uint64 row, pelzo_uint64 col, pelzo_uint64 m, double dt, std::int64_t shift,
    const std::vector<double>& reference) const {
  const std::int64_t n = num_ports_;
  const std::int64_t samples = static_cast<std::int64_t>(m);
  std::vector<double> output(m, 0.0);
  double previous = 0.0;
  for (std::int64_t i = 1; i < samples; ++i) {
    std::int64_t k = i - shift;
    if (i < shift)
      k += 2 * samples;  // the record is read circularly
    const std::int64_t index =
        n * static_cast<std::int64_t>(row) + static_cast<std::int64_t>(col) + n * n * k;
    const double sample = index >= 0 && index < static_cast<std::int64_t>(re_magn_db_.size())
                              ? re_magn_db_[static_cast<size_t>(index)]
                              : 0.0;
    output[i] = output[i - 1] + (sample + previous) * dt / 2.0;
    previous = sample;
  }
  if (row == col && m > 1) {
    PELZO_HARD_ASSERT(reference.size() >= m);
    for (pelzo_uint64 i = 1; i < m; ++i) output[i] += reference[i];
  }
  return output;
}

void PelzoParameterMatrix::getTimeResponse(std::vector<double>& time_ns,
                                           std::vector<double>& values, pelzo_uint64 row,
                                           pelzo_uint64 col, const TimeValue& rise_time,
                                           bool shift_by_rise_time,
                                           const std::optional<TimeValue>& start_time,
                                           bool as_impedance, bool stop_above_300) const {
  PELZO_HARD_ASSERT(parameter_type_ == ParameterTime && time_.size() >= 2 && time_step_ != 0.0);
  CHECK_ROW_COL();
  const pelzo_uint64 m = time_.size() / 2;
  const double dt = time_step_;
  const double rise = inSeconds(rise_time);
  const double shift_value = std::trunc(2.0 * rise / dt + 0.5);
  PELZO_HARD_ASSERT(!std::isnan(shift_value));
  // Past the record plus the circular window every sample read is 0, so a
  // larger shift gives the same response; the bound keeps the integer
  // conversion and the index arithmetic defined for any rise time.
  const double shift_limit =
      static_cast<double>(re_magn_db_.size()) + 3.0 * static_cast<double>(m) + 1.0;
  const std::int64_t shift =
      static_cast<std::int64_t>(std::max(-shift_limit, std::min(shift_value, shift_limit)));

  const std::vector<double> r = computeTimeResponse(row, col, m, dt, shift, reference_response_);

  const bool mixed = port_definition_type_ != PortDefinitionSingleEnded;
  const double offset_ns = shift_by_rise_time ? 2.0 * rise * 1e9 : 0.0;
  time_ns.resize(m);
  for (pelzo_uint64 k = 0; k < m; ++k) time_ns[k] = time_[k] * 1e9 - offset_ns;
  const double s = mixed ? 1.0 : 0.5;
  values.resize(m);
  for (pelzo_uint64 k = 0; k < m; ++k) values[k] = s * r[k];

  if (as_impedance) {
    // The reflection was taken against the matrix's own reference: the
    // profile is formed with it (twice it for a differential port, half of
    // it for a common-mode one), so a line reads its impedance at any reference.
    const double reference = ref_impedance_.ohms();
    double a = 1.0;
    double z = reference;
    if (mixed) {
      a = 2.0;
      z = col >= static_cast<pelzo_uint64>(num_ports_ / 2) ? reference / 2.0 : 2.0 * reference;
    }
    values = stepResponseToImpedance(values, a, z, stop_above_300);
  }

  if (start_time.has_value()) {
    const double start_ns = inSeconds(*start_time) * 1e9;
    const auto first = std::lower_bound(time_ns.begin(), time_ns.end(), start_ns);
    const size_t drop = static_cast<size_t>(first - time_ns.begin());
    time_ns.erase(time_ns.begin(), first);
    values.erase(values.begin(), values.begin() + std::min(drop, values.size()));
  }
}

std::vector<double> stepResponseToImpedance(const std::vector<double>& values, double amplitude,
                                            double z_ref, bool stop) {
  std::vector<double> result;
  result.reserve(values.size());
  for (double v : values) {
    const double rho = amplitude != 0.0 ? (v - amplitude / 2.0) * 2.0 / amplitude : 0.0;
    const double z = z_ref * (1.0 + rho) / (1.0 - rho);
    if (stop && std::fabs(z) > 300.0)
      break;
    result.push_back(z);
  }
  return result;
}
