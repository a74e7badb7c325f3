/*
 * Derives voltage, impedance and reflection curves from the stored unit-source responses, and
 * streams and compares the record. The getters compute afresh on each call and cache nothing, so
 * they follow the public fields as these change. Single-ended curves use the signed amplitudes,
 * while the differential and common-mode ones go through combineSeries with magnitudes and fixed
 * signs. The impedance getters feed those voltages, with a matching amplitude and reference, to
 * one shared conversion. Writing, reading and the size calculation must describe the same layout.
 */
#include "core/tdr_tdt/tdr_tdt_result.h"

#include "core/tdr_tdt/tdr_tdt_settings.h"
#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/support/errors.h"
#include "libraries/support/safe_data_stream.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Core {

namespace {

QVector<double> impedanceProfile(const QVector<double>& values, double amplitude, double z_ref,
                                 bool stop) {
  const std::vector<double> z = stepResponseToImpedance(
      std::vector<double>(values.begin(), values.end()), amplitude, z_ref, stop);
  return QVector<double>(z.begin(), z.end());
}

// The four series combined sample by sample over the shortest of them with
// the magnitudes of the two source amplitudes; empty when one is empty.
template <typename Combine>
QVector<double> combineSeries(const QVector<double>& p, const QVector<double>& q,
                              const QVector<double>& r, const QVector<double>& s, double a1,
                              double a2, Combine combine) {
  // A missing series makes the whole curve empty rather than counting as zero, unlike
  // getTdrSeData, where a missing cross series simply adds nothing.
  if (p.isEmpty() || q.isEmpty() || r.isEmpty() || s.isEmpty())
    return {};
  const int n = std::min({p.size(), q.size(), r.size(), s.size()});
  // Polarity is dropped because the combining formulas carry the signs themselves. With amplitudes
  // 1 and -1, signed values would cancel the minus in the differential formula and turn it into a
  // sum.
  const double m1 = std::fabs(a1);
  const double m2 = std::fabs(a2);
  QVector<double> out(n);
  for (int i = 0; i < n; ++i) out[i] = combine(m1, m2, p[i], q[i], r[i], s[i]);
  return out;
}

}  // namespace

QVector<double> TdrTdtResult::getTime(TimeUnit unit) const {
  if (unit == TimeS)
    return time_;
  // An unknown unit has the factor 0 and so gives a curve of zeros with the full length.
  const double factor = timeUnitsPerSecond(unit);
  QVector<double> out(time_.size());
  for (int i = 0; i < time_.size(); ++i) out[i] = time_[i] * factor;
  return out;
}

// Superposes both sources at one port: port 1 sees A1 * tdr11 + A2 * tdr12, port 2 sees A2 * tdr22
// + A1 * tdr21. The result has the length of the port's own series, and an amplitude that is not
// stored counts as 0.
QVector<double> TdrTdtResult::getTdrSeData(int source_no) const {
  if (!PELZO_SOFT_ASSERT(source_no == 1 || source_no == 2))
    return {};
  const double a1 = amplitude(0);
  const double a2 = amplitude(1);
  const QVector<double>& own = source_no == 1 ? tdr11_ : tdr22_;
  const QVector<double>& other = source_no == 1 ? tdr12_ : tdr21_;
  const double own_a = source_no == 1 ? a1 : a2;
  const double other_a = source_no == 1 ? a2 : a1;
  QVector<double> out(own.size());
  for (int i = 0; i < own.size(); ++i) {
    out[i] = own_a * own[i];
    // A cross series shorter than the own one adds only where it has samples.
    if (i < other.size())
      out[i] += other_a * other[i];
  }
  return out;
}

QVector<double> TdrTdtResult::getTdrSeImpedance(int source_no, bool stop_above_300) const {
  // Checked before the call so that a wrong number gives an empty curve without the soft
  // assertion, and so that amplitude() never gets a negative index, as it tests only the upper
  // bound.
  if (source_no != 1 && source_no != 2)
    return {};
  return impedanceProfile(getTdrSeData(source_no), amplitude(source_no - 1), reference_impedance_,
                          stop_above_300);
}

QVector<double> TdrTdtResult::getTdrSeReflection(int source_no) const {
  if (source_no != 1 && source_no != 2)
    return {};
  const double a = amplitude(source_no - 1);
  QVector<double> v = getTdrSeData(source_no);
  // Half the amplitude is the incident step, so the excess over it is scaled by that half. At 1 V,
  // 0.5 V gives 0, 1 V gives 1 and 0 V gives -1. A negative amplitude works alike: -1 V measured
  // on a -1 V source gives 1. A zero amplitude yields zeros instead of a division by zero.
  for (double& x : v) x = a != 0.0 ? (x - a / 2.0) * 2.0 / a : 0.0;
  return v;
}

QVector<double> TdrTdtResult::getTdrDiffData() const {
  return combineSeries(tdr11_, tdr12_, tdr21_, tdr22_, amplitude(0), amplitude(1),
                       [](double a1, double a2, double t11, double t12, double t21, double t22) {
                         // Port 1 minus port 2, with source 2 driving inverted. For an uncoupled
                         // matched pair at 1 V each (t11 = t22 = 0.5, cross terms 0) this gives 1
                         // V, half of the 2 V that getTdrDiffImpedance uses as amplitude.
                         return a1 * t11 - a2 * t12 - (a1 * t21 - a2 * t22);
                       });
}

QVector<double> TdrTdtResult::getTdrCommData() const {
  return combineSeries(tdr11_, tdr12_, tdr21_, tdr22_, amplitude(0), amplitude(1),
                       [](double a1, double a2, double t11, double t12, double t21, double t22) {
                         // The mean of the two port voltages with both sources driving in phase.
                         // The matched pair above gives 0.5 V, half of the 1 V mean amplitude used
                         // for the common-mode impedance.
                         return 0.5 * (a1 * t11 + a2 * t12 + a2 * t22 + a1 * t21);
                       });
}

QVector<double> TdrTdtResult::getTdrDiffImpedance() const {
  const double a = std::fabs(amplitude(0)) + std::fabs(amplitude(1));
  return impedanceProfile(getTdrDiffData(), a, 2.0 * reference_impedance_, true);
}

QVector<double> TdrTdtResult::getTdrCommImpedance() const {
  const double a = (std::fabs(amplitude(0)) + std::fabs(amplitude(1))) / 2.0;
  return impedanceProfile(getTdrCommData(), a, reference_impedance_ / 2.0, true);
}

QVector<double> TdrTdtResult::getTdtDiffData() const {
  return combineSeries(tdt_.value(1), tdt_.value(2), tdt_.value(3), tdt_.value(4), amplitude(0),
                       amplitude(1),
                       [](double a1, double a2, double t1, double t2, double t3, double t4) {
                         // Curves 1 and 4 scale with source 1, and 2 and 3 with source 2. The last
                         // two are therefore in the reverse order of tdr21 and tdr22, and the TDR
                         // formula cannot be reused here. A missing key reads as an empty curve,
                         // which empties the result.
                         return a1 * t1 - a2 * t2 - (a1 * t4 - a2 * t3);
                       });
}

QVector<double> TdrTdtResult::getTdtCommData() const {
  return combineSeries(tdt_.value(1), tdt_.value(2), tdt_.value(3), tdt_.value(4), amplitude(0),
                       amplitude(1),
                       [](double a1, double a2, double t1, double t2, double t3, double t4) {
                         return 0.5 * (a1 * t4 + a2 * t3 + a1 * t1 + a2 * t2);
                       });
}

SafeDataStream& TdrTdtResult::encode(SafeDataStream& stream) const {
  *stream.stream_ << kVersion;
  // tdr21 goes before tdr12, unlike the member order; unserialize relies on this exact sequence.
  stream << time_ << tdr11_ << tdr21_ << tdr12_ << tdr22_ << source1_waveform_ << source2_waveform_;
  // The map travels from the highest key down.
  stream.writeCount(tdt_.size());
  for (auto it = tdt_.constEnd(); it != tdt_.constBegin();) {
    // constEnd() lies past the last entry, so the step back comes before the entry is read.
    --it;
    *stream.stream_ << it.key();
    stream << it.value();
  }
  stream << amplitudes_;
  *stream.stream_ << reference_impedance_;
  return stream;
}

SafeDataStream& TdrTdtResult::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::TdrTdtResult::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  qint32 version = 0;
  if (!readStreamVersion(stream, kFunction, kOldestVersion, kVersion, &version))
    return stream;
  stream >> time_ >> tdr11_ >> tdr21_ >> tdr12_ >> tdr22_ >> source1_waveform_ >> source2_waveform_;
  stream >> tdt_;
  stream >> amplitudes_;
  // Set before the version test so that reading a version 1 record into a used object does not
  // keep that object's former reference.
  reference_impedance_ = 50.0;
  if (version >= 2)
    *stream.stream_ >> reference_impedance_;
  return stream;
}

qint64 TdrTdtResult::encodedSize() const {
  // The first cast makes the whole sum 64-bit, so long curves cannot overflow an int.
  qint64 doubles = qint64(time_.size()) + tdr11_.size() + tdr12_.size() + tdr21_.size() +
                   tdr22_.size() + source1_waveform_.size() + source2_waveform_.size() +
                   amplitudes_.size();
  qint64 size = 84 + 8 * doubles;
  // Each transmitted curve adds its samples and a fixed 12 bytes: one of 3 samples adds 36. A
  // field added to encode has to be counted here too.
  for (const QVector<double>& curve : tdt_) size += 12 + 8 * qint64(curve.size());
  return size;
}

bool TdrTdtResult::operator==(const TdrTdtResult& other) const {
  // Doubles are compared exactly, so curves from slightly different arithmetic are unequal.
  return time_ == other.time_ && tdr11_ == other.tdr11_ && tdr12_ == other.tdr12_ &&
         tdr21_ == other.tdr21_ && tdr22_ == other.tdr22_ &&
         source1_waveform_ == other.source1_waveform_ &&
         source2_waveform_ == other.source2_waveform_ && tdt_ == other.tdt_ &&
         amplitudes_ == other.amplitudes_ && reference_impedance_ == other.reference_impedance_;
}

}  // namespace Core
