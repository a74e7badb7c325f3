#include "core/time_to_snp/time_to_snp.h"

#include "core/port_network/port_network.h"
#include "core/time_to_snp/time_to_snp_result.h"
#include "core/time_to_snp/time_to_snp_settings.h"
#include "core/utilities/utilities.h"
#include "libraries/math/pelzo_math.h"
#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/sparameters/touchstone_writer.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace Core {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("Core::TimeToSnp", text);
}

// The stop frequency in hertz; a unit code outside Hz .. GHz counts as 0 Hz.
double stopFrequencyHz(const FrequencyValue& value) {
  static const double kFactors[] = {1.0, 1e3, 1e6, 1e9};
  if (value.unit < FrequencyHz || value.unit > FrequencyGHz)
    return 0.0;
  return value.value * kFactors[value.unit];
}

void checkTimeAxis(const QVector<double>& time, int n) {
  if (n < 2)
    PELZO_THROW_RUNTIME_ERROR(tr("The waveform needs at least two samples."));
  if (time.size() < n)
    PELZO_THROW_RUNTIME_ERROR(tr("The time vector is shorter than the waveform."));
  for (int j = 0; j < n; ++j) {
    if (!std::isfinite(time[j]))
      PELZO_THROW_RUNTIME_ERROR(tr("Time value %1 is not a finite number.").arg(j + 1));
    if (j > 0 && !(time[j] > time[j - 1]))
      PELZO_THROW_RUNTIME_ERROR(tr("Time values must increase (sample %1).").arg(j + 1));
  }
}

// A NaN or infinite sample would make every S-parameter NaN. A waveform of NaN only is a
// column the waveform file lacks (or left empty).
void checkSamples(const QVector<double>& samples, const QString& name) {
  if (!samples.isEmpty() &&
      std::all_of(samples.begin(), samples.end(), [](double v) { return std::isnan(v); }))
    PELZO_THROW_RUNTIME_ERROR(
        tr("The %1 waveform holds no numbers: its column is missing or empty.").arg(name));
  for (int j = 0; j < samples.size(); ++j)
    if (!std::isfinite(samples[j]))
      PELZO_THROW_RUNTIME_ERROR(tr("%1 sample %2 is not a finite number.").arg(name).arg(j + 1));
}

// Finite samples near the largest double still overflow in the sums of the transform.
void checkSpectrum(const std::vector<std::complex<double>>& spectrum, const QString& message) {
  for (const std::complex<double>& value : spectrum)
    if (!std::isfinite(value.real()) || !std::isfinite(value.imag()))
      PELZO_THROW_RUNTIME_ERROR(message);
}

// Six significant digits, rounded up, so that the value shown is one the conversion accepts.
QString roundedUpText(double value) {
  const double scale = std::pow(10.0, 5.0 - std::floor(std::log10(value)));
  return QString::number(std::ceil(value * scale * (1.0 - 1e-12)) / scale, 'g', 6);
}

// The median of |v[j] - v[j - 1]| (order 1) or of |v[j + 1] - 2 v[j] + v[j - 1]| (order 2) over
// the waveform: the few samples of edges and reflections do not move it.
double medianDifference(const QVector<double>& v, int order) {
  std::vector<double> steps;
  steps.reserve(static_cast<size_t>(v.size()));
  for (int j = order; j < v.size(); ++j)
    steps.push_back(std::abs(order == 1 ? v[j] - v[j - 1] : v[j] - 2.0 * v[j - 1] + v[j - 2]));
  if (steps.empty())
    return 0.0;
  std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
  return steps[steps.size() / 2];
}

// How far the TDR may lie from the incident level and still count as at it: 1 % of the level,
// or four times the waveform's noise where that is more (up to 4 % of the level). The noise is
// read from the median step between neighbouring samples.
double levelBand(const QVector<double>& tdr) {
  // For Gaussian noise of deviation s the median of |difference| is 0.6745 * sqrt(2) * s.
  const double sigma = medianDifference(tdr, 1) / (0.6745 * std::sqrt(2.0));
  return std::clamp(4.0 * sigma, TimeToSnp::kIncidentLevelTolerance * TimeToSnp::kIncidentLevel,
                    TimeToSnp::kIncidentNoiseBandLimit * TimeToSnp::kIncidentLevel);
}

// The noise of a waveform in volts rms, read from the median second difference of neighbouring
// samples, which neither the edges nor the slopes of slowly settling waveforms move (for
// Gaussian noise of deviation s that median is 0.6745 * sqrt(6) * s).
double noiseRms(const QVector<double>& v) {
  return medianDifference(v, 2) / (0.6745 * std::sqrt(6.0));
}

// The conversion's assumption about the first TDR samples, which every refusal of them begins
// with.
QString incidentAssumption() {
  return tr("The conversion takes the incident step as the first %1 TDR samples held at %2 V")
      .arg(TimeToSnp::kIncidentEdgeSamples)
      .arg(TimeToSnp::kIncidentLevel);
}

// The incident edge as the first TDR samples show it: the band round the level, the samples at
// which the edge passes 10 % and 90 % of the step, and the first sample after the edge and its
// overshoot that is within the band (the last incident sample when none is).
struct IncidentEdge {
  double band = 0.0;
  int low = 0;
  int high = 0;
  int settled = 0;
};

// The incident step is the first TDR samples held at the incident level, so those samples must
// hold the whole incident edge and nothing the device reflects. The TDR starts below half the
// level, and on the step's baseline of 0 V: a record that starts at the level has no incident
// edge, one that starts up its edge (triggered late) lacks the part of it before the record,
// and its spectra are a part of the step. A record of no more than those samples is its own
// incident step.
IncidentEdge incidentEdge(const QVector<double>& tdr) {
  const int edge = std::min<int>(TimeToSnp::kIncidentEdgeSamples, tdr.size());
  const double level = TimeToSnp::kIncidentLevel;
  if (!(tdr[0] < 0.5 * level))
    PELZO_THROW_RUNTIME_ERROR(
        tr("%1, but the TDR waveform starts at %2 V, not below half of that level: its "
           "incident edge is not in the record. Record the waveforms from before the edge.")
            .arg(incidentAssumption())
            .arg(QString::number(tdr[0], 'g', 4)));
  IncidentEdge found;
  found.band = levelBand(tdr);
  // The first sample carries its own noise on top of what is left of the edge before it: the
  // band round the level, widened by the 1 % that the level itself may be off (at most 4 %).
  const double baseline_band = std::min(found.band + TimeToSnp::kIncidentLevelTolerance * level,
                                        TimeToSnp::kIncidentNoiseBandLimit * level);
  if (std::abs(tdr[0]) > baseline_band)
    PELZO_THROW_RUNTIME_ERROR(
        tr("%1, but the TDR waveform starts at %2 V, off the step's baseline of 0 V by more than "
           "%3 % of the step: its incident edge is not in the record. Record the waveforms from "
           "before the edge.")
            .arg(incidentAssumption())
            .arg(QString::number(tdr[0], 'g', 4))
            .arg(QString::number(baseline_band / level * 100, 'g', 2)));
  const double step = level - tdr[0];
  while (found.low < edge - 1 && tdr[found.low] - tdr[0] < 0.1 * step) ++found.low;
  found.high = found.low;
  while (found.high < edge - 1 && tdr[found.high] - tdr[0] < 0.9 * step) ++found.high;
  found.settled = found.high;
  while (found.settled < edge - 1 && std::abs(tdr[found.settled] - level) > found.band)
    ++found.settled;
  return found;
}

// The TDR of more than the incident samples is at the level at the last of them: at another
// level every value is off by the ratio. Once at the level it leaves it only with the edge's
// own aberrations (overshoot, ringing), which follow the edge at once and die away. A first
// departure after the TDR has been at the level for longer than about the edge's rise, or a
// later departure larger than the one before it, is what the device reflects: it would count
// as incident and jump back at the samples' end. (A reflection smaller than the ringing it
// falls on cannot be told from it.) A departure right after the overshoot is the ringing's next
// half period whatever its peak: the edge it rides on may have cut the overshoot's.
void checkIncidentLevel(const QVector<double>& time, const QVector<double>& tdr,
                        const IncidentEdge& found) {
  const int edge = TimeToSnp::kIncidentEdgeSamples;
  const double level = TimeToSnp::kIncidentLevel;
  if (tdr.size() <= edge)
    return;
  const auto ns = [&](int j) { return QString::number(time[j] * 1e9, 'g', 4); };
  const double band = found.band;
  const auto deviation = [&](int j) { return std::abs(tdr[j] - level); };
  const auto reflection = [&](int j) {
    PELZO_THROW_RUNTIME_ERROR(
        tr("%1, but the TDR waveform leaves %2 V (within %3 %) at %4 ns, before sample %5 "
           "(%6 ns): what it reflects that early would count as incident. Record the "
           "waveforms with a finer sample step, or with a longer lead before the device.")
            .arg(incidentAssumption())
            .arg(level)
            .arg(QString::number(band / level * 100, 'g', 2))
            .arg(ns(j))
            .arg(edge)
            .arg(ns(edge - 1)));
  };
  // Off the level at the last incident sample: a TDR that was at it for longer than the edge's
  // rise before leaves it (the start of a reflection in the noise); else the level is another.
  if (deviation(edge - 1) > band) {
    int leaves = edge - 1;
    while (leaves > found.settled && deviation(leaves - 1) > band &&
           (tdr[leaves - 1] - level) * (tdr[edge - 1] - level) > 0.0)
      --leaves;
    const int rise = std::max(3, found.high - found.low);
    int at_level = 0;
    for (int j = leaves - 1; j > found.settled && deviation(j) <= band; --j) ++at_level;
    if (at_level > 2 * rise)
      reflection(leaves);
    PELZO_THROW_RUNTIME_ERROR(
        tr("%1, but the TDR waveform is at %2 V at sample %3 (%4 ns): scale the TDR and TDT "
           "waveforms to a %5 V incident step whose edge settles within the first %3 samples.")
            .arg(incidentAssumption())
            .arg(QString::number(tdr[edge - 1], 'g', 4))
            .arg(edge)
            .arg(ns(edge - 1))
            .arg(level));
  }
  // The aberrations start within about the edge's 10-90 % rise of its reaching the level.
  const int lag = std::max(3, 2 * (found.high - found.low));
  // The last departure's peak: the edge's overshoot when it passes the level by more than the
  // band before it first comes back to it, else none yet.
  double last_peak = -1.0;
  for (int j = found.high; j < found.settled; ++j)
    if (tdr[j] > level)
      last_peak = std::max(last_peak, deviation(j));
  // Departures from the band of two samples or more; a lone sample outside is noise.
  int quiet_from = found.settled;
  bool after_overshoot = last_peak >= 0.0;
  for (int j = found.settled + 1; j < edge - 1; ++j) {
    if (deviation(j) <= band || deviation(j + 1) <= band)
      continue;
    const int start = j;
    double peak = 0.0;
    while (j < edge && deviation(j) > band) peak = std::max(peak, deviation(j++));
    const bool late = start - quiet_from > lag;
    const bool larger = peak > last_peak + band;
    if (last_peak < 0.0 ? late : after_overshoot ? late && larger : larger)
      reflection(start);
    last_peak = peak;
    quiet_from = j;
    after_overshoot = false;
  }
}

// What the record lets the incident step's spectrum resolve, as the size of a bin that is not
// the step's: the noise read from the record (a bin sums the noise of n samples), the record's
// start off the step's 0 V baseline (the transforms take the first sample as the step's
// start, so an offset counts as a step of that size) and the rounding of the transforms' sums.
// Divided by the incident bin it is the share of the S-parameters that is not the device's.
class RecordFloor {
 public:
  // The share of the S-parameters from which on they are named not reliable.
  static constexpr double kShareLimit = 0.02;
  // The noise's bin at a single point as a multiple of its rms that it rarely passes.
  static constexpr double kNoisePeak = 3.0;

  RecordFloor(const QVector<double>& time, const QVector<double>& tdr, const QVector<double>& tdt) {
    const int n = tdr.size();
    dt_ = (time[n - 1] - time[0]) / (n - 1);
    tdr_noise_rms_ = noiseRms(tdr);
    noise_rms_ = std::max(tdr_noise_rms_, noiseRms(tdt));
    noise_ = noise_rms_ * std::sqrt(double(n));
    start_offset_ = tdr[0];
    waveform_start_ = std::abs(tdt[0]) > std::abs(tdr[0]) ? tdt[0] : tdr[0];
    double largest = 0.0;
    for (const QVector<double>* v : {&tdr, &tdt})
      for (double x : *v) largest = std::max(largest, std::abs(x));
    rounding_ = std::numeric_limits<double>::epsilon() * largest * 2.0 * n;
  }

  enum Cause { Noise, Start, Rounding };

  // The floor's part of cause `cause` at `f` (Hz), in the units of a bin.
  double part(Cause cause, double f) const {
    switch (cause) {
      case Noise:
        return noise_;
      case Start:
        // A step of the offset's size: its bin is offset / (2 sin(pi f dt)).
        return std::abs(start_offset_) / (2.0 * std::sin(M_PI * f * dt_));
      default:
        return rounding_;
    }
  }
  double share(double f, const std::complex<double>& incident) const {
    return std::hypot(part(Noise, f), part(Start, f), part(Rounding, f)) / std::abs(incident);
  }
  // The first output point whose share exceeds the limit; the point count when none does.
  size_t firstUnresolved(const std::vector<double>& f,
                         const std::vector<std::complex<double>>& incident) const {
    for (size_t p = 0; p < f.size(); ++p)
      if (share(f[p], incident[p]) > kShareLimit)
        return p;
    return f.size();
  }
  // What the floor can take of the S-parameters at a single point, for the words on the band,
  // where no point below them is to be off by more than the limit. The noise's bin is its rms
  // only on the average over the points: it passes three times that at about one point in
  // 8 000 (its size is Rayleigh distributed; at its rms the points just below the words were
  // off by up to 2.6 times it). The transforms also take each waveform's first and last samples
  // as its step's start and end: the TDT's start off 0 V counts as a step of that size as the
  // TDR's does, and so does the noise of the last samples (the level they should have is not
  // known), which does not shrink with frequency as the noise's bin against the incident one
  // does.
  double peakShare(double f, const std::complex<double>& incident) const {
    return peakPart(f) / std::abs(incident);
  }
  size_t firstUnreliable(const std::vector<double>& f,
                         const std::vector<std::complex<double>>& incident) const {
    if (f.empty())
      return 0;
    // The floor is largest at the lowest frequency (a step's bin falls with it): a bin large
    // enough against it there needs no closer look.
    const double enough = peakPart(f.front()) / kShareLimit;
    for (size_t p = 0; p < f.size(); ++p)
      if (!(std::norm(incident[p]) >= enough * enough) &&
          peakShare(f[p], incident[p]) > kShareLimit)
        return p;
    return f.size();
  }
  // "the noise read from the record (0.98 mV rms)": what is most of the floor at `f`, as the
  // words bound it.
  QString causeText(double f) const {
    const double step = unitStepBin(f);
    const double noise = kNoisePeak * std::hypot(part(Noise, f), noise_rms_ * step);
    const double start = std::abs(waveform_start_) * step;
    if (noise >= start && noise >= rounding_)
      return tr("the noise read from the record (%1 mV rms)")
          .arg(QString::number(noise_rms_ * 1e3, 'g', 2));
    if (start >= rounding_)
      return tr("the record's start, %1 mV off the step's baseline of 0 V")
          .arg(QString::number(waveform_start_ * 1e3, 'g', 2));
    return tr("the rounding of the transforms' sums");
  }
  // The floor as the words bound it (see peakShare), in the units of a bin.
  double peakPart(double f) const {
    return std::hypot(kNoisePeak * part(Noise, f),
                      (std::abs(waveform_start_) + kNoisePeak * noise_rms_) * unitStepBin(f),
                      part(Rounding, f));
  }
  // The bin at `f` of a step of 1 V in the waveform: 1 / (2 sin(pi f dt)).
  double unitStepBin(double f) const { return 1.0 / (2.0 * std::sin(M_PI * f * dt_)); }
  // The TDR's own noise, V rms.
  double tdrNoise() const { return tdr_noise_rms_; }
  // The record's mean sample step, s.
  double sampleStep() const { return dt_; }

 private:
  double dt_ = 0.0;
  double tdr_noise_rms_ = 0.0;
  double noise_rms_ = 0.0;
  double noise_ = 0.0;
  double start_offset_ = 0.0;
  double waveform_start_ = 0.0;  // the TDR's or the TDT's first sample, the larger
  double rounding_ = 0.0;
};

// "0.98", "31", "160": a share of the S-parameters as the warnings write it.
QString shareText(double share) {
  return share < 100.0 ? QString::number(share, 'g', 2) : QString::number(share, 'f', 0);
}

// "0.05", "12.3": a frequency in GHz as the warnings write it.
QString ghzText(double hz) {
  return QString::number(hz * 1e-9, 'g', 6);
}

// The incident samples continued past their end with the ringing they end on, or nothing when
// the samples after the edge hold no more than the noise. A ringing (one mode or a few) obeys a
// linear recurrence, so each step between samples is predicted from the 6 before it (fewer when
// the samples are few) by a least-squares fit over the samples after the edge, lightly damped
// against rank loss where a single mode fits exactly, and the steps are summed up from the last
// incident sample on. Steps, not samples, carry it: a level the step settles at within the band,
// a reflection that set in and ended, or the remnant of one merged into the edge goes on as the
// flat line it ends on. The continued samples are taken round the level they tend to (the mean
// of their second half) and put round the incident level.
std::optional<QVector<double>> incidentRingingContinued(const QVector<double>& tdr, int from,
                                                        double sigma) {
  const int edge = TimeToSnp::kIncidentEdgeSamples;
  const int n = tdr.size();
  from = std::max(from, 1);
  const int count = edge - from;
  // Four samples a coefficient at least: one mode from 8 samples on, up to three from 24.
  const int order = std::min(6, count / 4);
  if (n <= edge || order < 2)
    return std::nullopt;
  double mean = 0.0;
  for (int j = from; j < edge; ++j) mean += tdr[j];
  mean /= count;
  double spread = -count * sigma * sigma;
  for (int j = from; j < edge; ++j) spread += (tdr[j] - mean) * (tdr[j] - mean);
  // The noise's own sum of squares spreads by sqrt(2 count) times its variance; what the
  // arithmetic leaves of an exact level is no ringing either.
  const double rounding = 64.0 * std::numeric_limits<double>::epsilon() * TimeToSnp::kIncidentLevel;
  if (!(spread >
        std::max(4.0 * sigma * sigma * std::sqrt(2.0 * count), count * rounding * rounding)))
    return std::nullopt;

  const auto step = [&](int j) { return tdr[j] - tdr[j - 1]; };
  double norm = 0.0;
  for (int j = from; j < edge; ++j) norm += step(j) * step(j);
  const double damping = 1e-4 * std::sqrt(norm);
  const int rows = edge - from - order;
  QVector<double> a((rows + order) * order, 0.0);
  QVector<double> b(rows + order, 0.0);
  for (int r = 0; r < rows; ++r) {
    const int j = from + order + r;
    for (int k = 0; k < order; ++k) a[r * order + k] = step(j - 1 - k);
    b[r] = step(j);
  }
  for (int k = 0; k < order; ++k) a[(rows + k) * order + k] = damping;
  Utilities::calcLinearSystem(a, b, rows + order, order);

  // A ringing swings within the range of its last half, and so does its continuation; a drift
  // the fit would carry on (the start of a reflection on the last samples) stops at that range.
  const auto [lowest, highest] =
      std::minmax_element(tdr.begin() + edge - count / 2, tdr.begin() + edge);
  std::vector<double> steps(static_cast<size_t>(n));
  for (int j = from; j < edge; ++j) steps[size_t(j)] = step(j);
  QVector<double> continued = tdr;
  for (int j = edge; j < n; ++j) {
    double next = continued[j - 1];
    for (int k = 0; k < order; ++k) next += b[k] * steps[size_t(j - 1 - k)];
    continued[j] = std::clamp(next, *lowest, *highest);
    steps[size_t(j)] = continued[j] - continued[j - 1];
  }
  const int settle_from = edge + (n - edge) / 2;
  double level = 0.0;
  for (int j = settle_from; j < n; ++j) level += continued[j];
  level /= n - settle_from;
  for (int j = edge; j < n; ++j) continued[j] += TimeToSnp::kIncidentLevel - level;
  return continued;
}

// Where the samples after the edge are read from for its ringing: one 10-90 % rise after the
// edge came within the band, before which the edge itself is still closing in on the level.
int ringingFrom(const IncidentEdge& edge) {
  return edge.settled + (edge.high - edge.low);
}

// The last incident samples, when they step away from the level: from the first of a run that
// moves steadily away from it up to the last incident sample, out beyond what the samples
// just before the run reach (twice that, so the last half swing of a ringing is not one) and
// beyond the noise. A step away is the start of a reflection or a level that creeps, not an
// oscillation about the level. The incident sample count when there is none.
int steppingAwayFrom(const QVector<double>& tdr, int from, double sigma) {
  const int edge = TimeToSnp::kIncidentEdgeSamples;
  from = std::max(from, 1);
  if (tdr.size() <= edge || from >= edge - 2)
    return edge;
  const auto off = [&](int j) { return tdr[j] - TimeToSnp::kIncidentLevel; };
  const double last = off(edge - 1) - off(edge - 2);
  if (!(last * off(edge - 1) > 0.0))
    return edge;
  int start = edge - 1;
  while (start - 1 > from && (off(start - 1) - off(start - 2)) * last > 0.0) --start;
  // The samples before the run, over twice its length: a ringing's swing before its last half
  // one reaches as far.
  const int run = edge - start + 1;
  double before = 0.0;
  for (int j = std::max(from, start - 1 - 2 * std::max(run, 2)); j < start - 1; ++j)
    before = std::max(before, std::abs(off(j)));
  if (!(std::abs(off(edge - 1)) > 2.0 * before) ||
      !(std::abs(off(edge - 1) - off(start - 1)) > 4.0 * sigma))
    return edge;
  return start;
}

// What the incident samples hold of a step away from the level counts as incident, though the
// device reflected it (or its level crept): the S-parameters are off by its spectrum over the
// incident one. Judged against the incident step held at the level the step away started from,
// where the record resolves the step and, above, where it stands out of the record's floor: the
// first output point from which it takes more than the floor is allowed to (the point count
// when it nowhere does), and its share at the last point.
struct SteppingAway {
  int start = TimeToSnp::kIncidentEdgeSamples;  // the first sample of the step away
  size_t from = 0;
  double top_share = 0.0;
};

SteppingAway judgeSteppingAway(int start, const RecordFloor& floor, const std::vector<double>& f,
                               const std::vector<std::complex<double>>& incident,
                               const std::vector<std::complex<double>>& held, size_t resolved) {
  SteppingAway found;
  found.start = start;
  found.from = f.size();
  for (size_t p = 0; p < f.size(); ++p) {
    const double share = std::abs(incident[p] - held[p]) / std::abs(held[p]);
    if (p + 1 == f.size())
      found.top_share = share;
    if (found.from == f.size() && share > RecordFloor::kShareLimit &&
        (p < resolved || share > floor.share(f[p], held[p])))
      found.from = p;
  }
  return found;
}

// The incident step is assumed to hold its level from the end of its aberrations to the last
// incident sample. A ringing that has not died away there goes on after them, in the TDR as if
// reflected and in the TDT as if transmitted, and the S-parameters are off by its spectrum over
// the incident one: a 3 % ringing dying away with 0.3 ns put |S21| at 1.62 at 50 GHz. The
// spectrum of the incident step with the ringing continued, against the one without, is judged
// where the record otherwise resolves the step and, above, where it stands out of the record's
// floor (a ringing that lasts the whole record passes for its noise as well); the conversion is
// refused where it moves the S-parameters by more than the floor is allowed to.
void checkIncidentRinging(const QVector<double>& time, const QVector<double>& tdr,
                          const IncidentEdge& edge, const RecordFloor& floor, double stop,
                          const std::vector<double>& f,
                          const std::vector<std::complex<double>>& incident, size_t resolved) {
  const double sigma = floor.tdrNoise();
  const int from = ringingFrom(edge);
  const std::optional<QVector<double>> continued = incidentRingingContinued(tdr, from, sigma);
  if (!continued)
    return;
  std::vector<double> frequencies;
  std::vector<std::complex<double>> ringing;
  timeToSnpTransformWaveform(time, *continued, stop, frequencies, ringing);
  double worst = 0.0;
  size_t worst_at = 0;
  for (size_t p = 0; p < f.size(); ++p) {
    const double share = std::abs(ringing[p] - incident[p]) / std::abs(incident[p]);
    // Above the frequency the record resolves, what stands out of its floor.
    if (p >= resolved && !(share > floor.share(f[p], incident[p])))
      continue;
    if (share > worst) {
      worst = share;
      worst_at = p;
    }
  }
  if (!(worst > RecordFloor::kShareLimit))
    return;
  // The ringing's size over the last incident samples and its decay over the continuation, in
  // two halves as long as the samples it was read from.
  const int samples = TimeToSnp::kIncidentEdgeSamples;
  const int half = (samples - from) / 2;
  const auto rms = [&](int start, int count) {
    double mean = 0.0;
    for (int j = start; j < start + count; ++j) mean += (*continued)[j];
    mean /= count;
    double sum = 0.0;
    for (int j = start; j < start + count; ++j)
      sum += ((*continued)[j] - mean) * ((*continued)[j] - mean);
    return std::sqrt(sum / count);
  };
  const double before = rms(samples - half, half);
  const double size = std::sqrt(std::max(0.0, before * before - sigma * sigma));
  const int after = std::min(half, (tdr.size() - samples) / 2);
  const double first_after = after > 0 ? rms(samples, after) : 0.0;
  const double decay = first_after > 0.0 ? rms(samples + after, after) / first_after : 1.0;
  const QString dying =
      decay < 0.98 ? tr("dying away with a time constant of %1 ns")
                         .arg(QString::number(
                             after * floor.sampleStep() / std::log(1.0 / decay) * 1e9, 'g', 2))
                   : tr("not dying away");
  PELZO_THROW_RUNTIME_ERROR(
      tr("%1, but the incident step still rings at sample %2 (%3 ns): its ringing, %4 mV rms "
         "over the %5 samples before and %6, goes on after them and moves the S-parameters by "
         "up to %7 at %8 GHz. Record the waveforms with an incident step that settles within "
         "the first %2 samples (a longer sample step spreads them over more time).")
          .arg(incidentAssumption())
          .arg(samples)
          .arg(QString::number(time[samples - 1] * 1e9, 'g', 4))
          .arg(QString::number(size * 1e3, 'g', 2))
          .arg(half)
          .arg(dying)
          .arg(QString::number(worst, 'g', 2))
          .arg(ghzText(f[worst_at])));
}

// Where a waveform's steepest step between samples lies, in samples from the first, and its
// size: the centre of the largest difference of neighbouring samples over [from, to), moved to
// the top of the Gaussian through it and its neighbours (exact for the Gaussian rate of rise of
// an erf edge, however coarse the sampling), and the sum of the three. Two waveforms whose edges
// are copies of each other whole samples apart get positions exactly that far apart.
struct SteepestStep {
  double at = 0.0;
  double size = 0.0;
};

SteepestStep steepestStep(const QVector<double>& v, int from, int to) {
  SteepestStep found;
  int largest = -1;
  double peak = 0.0;
  for (int j = from + 1; j < to; ++j) {
    const double d = std::abs(v[j] - v[j - 1]);
    if (d > peak) {
      peak = d;
      largest = j;
    }
  }
  if (largest < 0)
    return found;
  found.at = largest - 0.5;
  found.size = peak;
  if (largest - 1 > from && largest + 1 < to) {
    const double before = std::abs(v[largest - 1] - v[largest - 2]);
    const double after = std::abs(v[largest + 1] - v[largest]);
    found.size += before + after;
    if (before > 0.0 && after > 0.0) {
      const double b = std::log(before), c = std::log(peak), a = std::log(after);
      const double curvature = b - 2.0 * c + a;
      if (curvature < 0.0)
        found.at += 0.5 * (b - a) / curvature;
    }
  }
  return found;
}

// What the samples fold back onto the band. The record samples the incident edge every dt;
// the part of its spectrum above the Nyquist frequency 1 / (2 dt) comes back as if below it.
// For the incident step and for what the device makes of it alike, the S-parameters stay exact
// when the device's delays are whole samples (the folded parts then keep their ratio). Each
// delay off the sample grid turns the folded part of the response against that of the incident
// step: by |exp(i 2 pi shift) - 1| times the response's size, where shift is the fraction of a
// sample between the response's steepest step and the incident one, and a response's size is
// its steepest step over the incident's. The folded part itself, over the incident bin, comes
// from the incident edge's spectrum, read below a quarter of the sampling frequency (where
// what folds is small), as exp(c - b f^2) (the Gaussian fall of ordinary edges; a fall no
// faster than the band shows counts as none) and carried on above the Nyquist frequency.
class StepAliasing {
  static constexpr int kRounds = 10;

 public:
  // `f` and `incident` reach up to at least a quarter of the sampling frequency or to the
  // record's last bin; `usable` points from the first on stand out of the record's floor. The
  // incident edge's steepest step is at `edge_at` samples; `offset` is offGridResponse's.
  StepAliasing(double dt, double offset, double edge_at, const std::vector<double>& f,
               const std::vector<std::complex<double>>& incident, size_t usable)
      : dt_(dt), offset_(offset), edge_at_(edge_at) {
    if (!(offset_ > 0.0))
      return;
    // Below a quarter of the sampling frequency the folded parts come from above three
    // quarters of it; what they still add to the fit's bins, from the fit before, is taken off
    // (the rounds settle a 10 ps erf edge sampled every 10 ps within 1 %).
    size_t fitted = 0;
    while (fitted < usable && f[fitted] <= 0.25 / dt) ++fitted;
    // A few hundred points read the fall as well as all of them.
    const size_t stride = std::max<size_t>(1, fitted / 256);
    for (int round = 0; round < kRounds; ++round) {
      double sx = 0, sy = 0, sxx = 0, sxy = 0;
      int count = 0;
      double highest = -std::numeric_limits<double>::infinity();
      for (size_t p = 0; p < fitted; p += stride) {
        const std::complex<double> own = round == 0 ? incident[p] : incident[p] - folded(f[p]);
        const double edge = std::abs(own) * 2.0 * M_PI * f[p] * dt;
        if (!(edge > 0.0))
          continue;
        const double x = f[p] * f[p] * dt * dt;
        const double y = std::log(edge);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        highest = std::max(highest, y);
        ++count;
      }
      const double spread = count * sxx - sx * sx;
      const double slope = count >= 3 && spread > 0.0 ? (count * sxy - sx * sy) / spread : 0.0;
      if (slope < 0.0) {
        fall_ = -slope;
        level_ = (sy - slope * sx) / count;
      } else {
        // A spectrum that does not fall over the band is taken as falling no further.
        fall_ = 0.0;
        level_ = count > 0 ? highest : 0.0;
        return;
      }
    }
  }

  // How much of the S-parameters the folded part can take at `f`.
  double share(double f, const std::complex<double>& incident) const {
    if (!(offset_ > 0.0))
      return 0.0;
    return offset_ * folded(f, true).real() / std::abs(incident);
  }
  size_t firstOver(const std::vector<double>& f,
                   const std::vector<std::complex<double>>& incident) const {
    if (!(offset_ > 0.0))
      return f.size();
    // No image comes closer to the band than its distance at the Nyquist frequency: what folds
    // is at most that, and a bin large enough against it needs no closer look.
    double most = 0.0;
    for (int k : {1, 2, 3, 4}) {
      const double x = 0.5 * k;
      most += std::exp(level_ - fall_ * x * x) / (2.0 * M_PI * x);
    }
    const double enough = offset_ * most / RecordFloor::kShareLimit;
    for (size_t p = 0; p < f.size(); ++p)
      if (!(std::abs(incident[p]) >= enough) && share(f[p], incident[p]) > RecordFloor::kShareLimit)
        return p;
    return f.size();
  }

 private:
  // The edge's bins at the images f + k fs (k = -2 .. 2, not 0) as they fold onto `f`: their
  // sum, or the sum of their sizes.
  std::complex<double> folded(double f, bool sizes = false) const {
    const double fs = 1.0 / dt_;
    std::complex<double> sum;
    for (int k = -2; k <= 2; ++k) {
      if (k == 0)
        continue;
      const double image = f + k * fs;
      const double x = image * dt_;
      const double size = std::exp(level_ - fall_ * x * x) / (2.0 * M_PI * std::abs(x));
      if (sizes)
        sum += size;
      else
        // A step's bin, exp(-i 2 pi f t0) / (i 2 pi f), from an edge at t0.
        sum += std::polar(size, -2.0 * M_PI * x * edge_at_ - std::copysign(0.5 * M_PI, x));
    }
    return sum;
  }

  double dt_;
  double offset_;
  double edge_at_;
  double fall_ = 0.0;
  double level_ = 0.0;
};

// How far the device's responses lie off the incident step's sample grid, as the largest
// |exp(i 2 pi shift) - 1| times the response's size (see StepAliasing), for the TDT and the
// TDR after the incident samples; and where the incident step's steepest step is.
struct OffGrid {
  double offset = 0.0;
  double edge_at = 0.0;
};

OffGrid offGridResponse(const QVector<double>& tdr, const QVector<double>& tdt) {
  const int edge = std::min<int>(TimeToSnp::kIncidentEdgeSamples, tdr.size());
  const SteepestStep incident = steepestStep(tdr, 0, edge);
  OffGrid found;
  found.edge_at = incident.at;
  if (!(incident.size > 0.0))
    return found;
  const auto judge = [&](const SteepestStep& response) {
    const double shift = response.at - incident.at;
    // On an edge sampled more coarsely than its rise the positions are read a tenth short.
    const double fraction = std::min(0.5, 1.1 * std::abs(shift - std::round(shift)));
    found.offset =
        std::max(found.offset, 2.0 * std::sin(M_PI * fraction) * response.size / incident.size);
  };
  judge(steepestStep(tdt, 0, tdt.size()));
  if (tdr.size() > edge + 1)
    judge(steepestStep(tdr, edge, tdr.size()));
  return found;
}

// A departure from the level inside the incident samples is the edge's own aberration (its
// ringing) or what the device reflects that early; when it follows the edge closely its timing
// does not tell which. The TDT does: the incident step's aberrations pass through the device
// and follow the transmitted edge as they follow the incident one, a reflection does not. The
// departure sets in after the edge has settled (its first two samples out of the band), or
// before: a reflection that arrives while the edge still closes in on the level merges with it,
// and the TDR turns away from the level before it has come within the band. Taken for a
// reflection, the departure (the samples from the settled one on, or from the turn, off the
// level) would put its spectrum over the incident one into the S-parameters.
struct EarlyDeparture {
  enum Verdict { kNone, kAberration, kReflection, kUntold };
  Verdict verdict = kNone;
  bool merged = false;     // it sets in before the edge has settled
  double band = 0.0;       // the band round the level, V
  int start = 0;           // its first sample outside the band, or the turn
  double after = 0.0;      // s after the incident edge's steepest step
  size_t from = 0;         // the first output point where, as a reflection, it takes more than
                           // the floor's share of the S-parameters (the point count: nowhere)
  double top_share = 0.0;  // its share at the last point
};

// Where the TDR, after its edge has passed 90 % of the step and before it comes within the
// band, turns away from the level: the sample closest to it so far, once the TDR gets further
// from it than that by more than the band and the noise allow. -1 when it does not: a step that
// closes in on its level, however slowly, comes closer with each sample but for its noise.
int turningAway(const QVector<double>& tdr, const IncidentEdge& edge, double sigma) {
  const auto deviation = [&](int j) { return std::abs(tdr[j] - TimeToSnp::kIncidentLevel); };
  const double allowed = std::max(edge.band, 4.0 * sigma);
  int closest = edge.high;
  for (int j = edge.high; j < edge.settled; ++j) {
    if (deviation(j) < deviation(closest))
      closest = j;
    else if (deviation(j) > deviation(closest) + allowed)
      return closest;
  }
  return -1;
}

// The waveform at `at` samples from its first, which need not be a whole number: a
// band-limited (Lanczos, eight lobes) interpolation between its samples, the waveform held at
// its ends beyond them. On a whole sample it is that sample.
double sampleAt(const QVector<double>& v, double at) {
  constexpr int kLobes = 8;
  const int n = v.size();
  const int base = static_cast<int>(std::floor(at));
  const double fraction = at - base;
  if (fraction == 0.0)
    return v[std::clamp(base, 0, n - 1)];
  const auto sinc = [](double x) { return std::sin(M_PI * x) / (M_PI * x); };
  double sum = 0.0, weights = 0.0;
  for (int k = base - kLobes + 1; k <= base + kLobes; ++k) {
    const double x = at - k;
    const double w = sinc(x) * sinc(x / kLobes);
    sum += w * v[std::clamp(k, 0, n - 1)];
    weights += w;
  }
  return sum / weights;
}

EarlyDeparture judgeEarlyDeparture(const QVector<double>& tdr, const QVector<double>& tdt,
                                   const IncidentEdge& edge, const RecordFloor& floor,
                                   const std::vector<double>& f,
                                   const std::vector<std::complex<double>>& incident,
                                   size_t resolved) {
  EarlyDeparture found;
  found.from = f.size();
  const int samples = TimeToSnp::kIncidentEdgeSamples;
  const double level = TimeToSnp::kIncidentLevel;
  if (tdr.size() <= samples || f.empty())
    return found;
  const auto deviation = [&](int j) { return std::abs(tdr[j] - level); };
  int start = -1;
  for (int j = edge.settled + 1; j < samples - 1 && start < 0; ++j)
    if (deviation(j) > edge.band && deviation(j + 1) > edge.band)
      start = j;
  int first = edge.settled;
  if (start < 0) {
    start = turningAway(tdr, edge, floor.tdrNoise());
    if (start < 0)
      return found;
    first = start;
    found.merged = true;
  }
  found.start = start;
  found.band = edge.band;
  const double dt = floor.sampleStep();
  const auto share = [&](size_t p) {
    std::complex<double> sum;
    const std::complex<double> turn = std::polar(1.0, -2.0 * M_PI * f[p] * dt);
    std::complex<double> phase = std::polar(1.0, -2.0 * M_PI * f[p] * dt * first);
    for (int j = first; j < samples; ++j) {
      sum += (tdr[j] - level) * phase;
      phase *= turn;
    }
    return std::abs(sum) / std::abs(incident[p]);
  };
  const auto over = [&](size_t p, double value) {
    return value > RecordFloor::kShareLimit &&
           (p < resolved || value > floor.share(f[p], incident[p]));
  };
  // The departure's spectrum is as smooth as the incident one over a hundredth of the band: a
  // few thousand points find where it passes the limit, the points between them the point.
  const size_t stride = std::max<size_t>(1, f.size() / 2048);
  size_t coarse = f.size();
  for (size_t p = 0; p < f.size() && coarse == f.size(); p += stride)
    if (over(p, share(p)))
      coarse = p;
  found.top_share = share(f.size() - 1);
  if (coarse == f.size() && over(f.size() - 1, found.top_share))
    coarse = f.size() - 1;
  if (coarse == f.size())
    return found;
  found.from = coarse;
  for (size_t p = coarse >= stride ? coarse - stride + 1 : 0; p < coarse; ++p)
    if (over(p, share(p))) {
      found.from = p;
      break;
    }

  const SteepestStep incident_step = steepestStep(tdr, 0, samples);
  const SteepestStep transmitted = steepestStep(tdt, 0, tdt.size());
  found.after = (start - incident_step.at) * dt;
  found.verdict = EarlyDeparture::kUntold;
  // The TDT taken as far after its edge as the TDR is after the incident one, to the fraction
  // of a sample: a departure that merges with the edge is read on the edge's tail, where a
  // sample's shift is most of it.
  const double shift = transmitted.at - incident_step.at;
  if (!(transmitted.size > 0.0) || shift < 0.0 || samples + shift > tdt.size())
    return found;
  std::vector<double> aligned;
  for (int j = first; j < samples; ++j) aligned.push_back(sampleAt(tdt, j + shift));
  // The TDT's level over the same stretch after its edge, to put it on the incident scale.
  std::vector<double> stretch = aligned;
  std::nth_element(stretch.begin(), stretch.begin() + stretch.size() / 2, stretch.end());
  const double transmitted_level = stretch[stretch.size() / 2];
  if (!(std::abs(transmitted_level) > 0.1 * level))
    return found;
  const double scale = level / transmitted_level;
  // How much of the departure the TDT carries: its projection on the departure, 1 for an
  // aberration that passes through (whatever the device adds of its own elsewhere), 0 for a
  // reflection.
  double departure = 0.0, carried = 0.0;
  for (int j = first; j < samples; ++j) {
    const double b = tdr[j] - level;
    departure += b * b;
    carried += b * (aligned[size_t(j - first)] * scale - level);
  }
  departure -= (samples - first) * floor.tdrNoise() * floor.tdrNoise();
  if (!(departure > 0.0))
    return found;
  const double share_carried = carried / departure;
  // A device that passes the edge as sharp as it came would pass its aberrations too.
  const bool sharp = std::abs(scale) * transmitted.size > 0.5 * incident_step.size;
  if (found.merged) {
    // Merged with the edge, the departure holds the edge's own closing in on the level, which a
    // slower TDT follows with its own slow approach as if it carried it, and the device's
    // multiple reflections that soon after its edge move the TDT's level over the stretch (a
    // ringing that passes through a line carried 0.6 of it). Only a sharp TDT tells: one that
    // shows none of the departure a reflection, else the edge's own, as the timing takes it.
    if (sharp)
      found.verdict =
          share_carried < 0.3 ? EarlyDeparture::kReflection : EarlyDeparture::kAberration;
  } else if (share_carried > 0.7) {
    found.verdict = EarlyDeparture::kAberration;
  } else if (sharp && share_carried < 0.3) {
    found.verdict = EarlyDeparture::kReflection;
  }
  return found;
}

// "leaves 0.25 V at 0.3 ns, 0.1 ns after its edge": where the departure sets in, as the TDT's
// words write it.
QString departureText(const EarlyDeparture& early, const QVector<double>& time) {
  const QString at = QString::number(time[early.start] * 1e9, 'g', 4);
  const QString after = QString::number(early.after * 1e9, 'g', 2);
  if (early.merged)
    return tr("turns away from %1 V at %2 ns, %3 ns after its edge and before it has come "
              "within %4 % of that level,")
        .arg(TimeToSnp::kIncidentLevel)
        .arg(at)
        .arg(after)
        .arg(QString::number(early.band / TimeToSnp::kIncidentLevel * 100, 'g', 2));
  return tr("leaves %1 V at %2 ns, %3 ns after its edge,")
      .arg(TimeToSnp::kIncidentLevel)
      .arg(at)
      .arg(after);
}

// The words that go with a result the record does not hold over its whole band, empty when it
// does: from the first frequency at which the record's floor can take more than its allowed
// share of the S-parameters at a point, at which what the samples fold back does, or at which
// they give a gain that no passive device has, whichever comes first. The gain is that of the
// measured column, sqrt(|S11|^2 + |S21|^2): the power a passive device reflects and transmits
// is at most the power it receives, whether it is symmetric, as the network takes it to be, or
// not; more than a few per cent above 1 is named. The results stay as computed.
QString unreliableBandWarning(const RecordFloor& floor, const StepAliasing& aliasing,
                              const SteppingAway& away, const EarlyDeparture& early,
                              const QVector<double>& time, const QVector<double>& tdr,
                              const std::vector<double>& f,
                              const std::vector<std::complex<double>>& incident,
                              const std::vector<std::complex<double>>& s11,
                              const std::vector<std::complex<double>>& s21) {
  constexpr double kGainTolerance = 0.03;
  const size_t resolved = floor.firstUnreliable(f, incident);
  const size_t folded_from = aliasing.firstOver(f, incident);
  const size_t untold_from = early.verdict == EarlyDeparture::kUntold ? early.from : f.size();
  const size_t held = std::min({resolved, folded_from, away.from, untold_from});
  size_t gain_from = f.size();
  for (size_t p = 0; p < held && gain_from == f.size(); ++p)
    if (std::hypot(std::abs(s11[p]), std::abs(s21[p])) > 1.0 + kGainTolerance)
      gain_from = p;
  if (held == f.size() && gain_from == f.size())
    return QString();
  const double top = f.back();
  if (gain_from < held) {
    const size_t p = gain_from;
    const double gain = std::hypot(std::abs(s11[p]), std::abs(s21[p]));
    return tr("The S-parameters give a gain of %1 at %2 GHz, which no passive device has: the "
              "record does not hold the incident step's spectrum there well enough. The "
              "S-parameters from %2 to %3 GHz are not reliable.")
        .arg(QString::number(gain, 'f', 3))
        .arg(ghzText(f[p]))
        .arg(ghzText(top));
  }
  if (untold_from == held) {
    return tr("The TDR waveform %1 and the TDT does not tell whether that is the incident step's "
              "own aberration, which passes through the device, or what the device reflects, "
              "which counts as incident: as a reflection it takes more than %2 of the "
              "S-parameters above %3 GHz, up to %4 at %5 GHz. The S-parameters from %3 to %5 GHz "
              "are not reliable.")
        .arg(departureText(early, time))
        .arg(RecordFloor::kShareLimit)
        .arg(ghzText(f[early.from]))
        .arg(shareText(early.top_share))
        .arg(ghzText(top));
  }
  if (away.from == held) {
    const int edge = TimeToSnp::kIncidentEdgeSamples;
    return tr("The TDR waveform moves away from %1 V from %2 ns on and is %3 mV off it at "
              "sample %4 (%5 ns), the last the incident step is taken from: what the incident "
              "samples hold of that step away (a reflection, or a level that creeps) counts as "
              "incident and takes more than %6 of the S-parameters above %7 GHz, up to %8 at %9 "
              "GHz. The S-parameters from %7 to %9 GHz are not reliable.")
        .arg(TimeToSnp::kIncidentLevel)
        .arg(QString::number(time[away.start - 1] * 1e9, 'g', 4))
        .arg(QString::number((tdr[edge - 1] - TimeToSnp::kIncidentLevel) * 1e3, 'g', 2))
        .arg(edge)
        .arg(QString::number(time[edge - 1] * 1e9, 'g', 4))
        .arg(RecordFloor::kShareLimit)
        .arg(ghzText(f[away.from]))
        .arg(shareText(away.top_share))
        .arg(ghzText(top));
  }
  if (folded_from == held) {
    const double dt = floor.sampleStep();
    return tr("The samples, %1 ps apart, do not hold the incident step above %2 GHz: the part "
              "of its edge above their Nyquist frequency of %3 GHz folds back onto the band, "
              "and with the device's delays off the sample grid it takes more than %4 of the "
              "S-parameters there and up to %5 at %6 GHz. The S-parameters from %2 to %6 GHz "
              "are not reliable.")
        .arg(QString::number(dt * 1e12, 'g', 3))
        .arg(ghzText(f[folded_from]))
        .arg(ghzText(0.5 / dt))
        .arg(RecordFloor::kShareLimit)
        .arg(shareText(aliasing.share(top, incident.back())))
        .arg(ghzText(top));
  }
  return tr("The incident step's spectrum is too small above %1 GHz for %2: its share of the "
            "S-parameters exceeds %3 there and reaches %4 at %5 GHz. The S-parameters from %1 to "
            "%5 GHz are not reliable.")
      .arg(ghzText(f[resolved]))
      .arg(floor.causeText(f[resolved]))
      .arg(RecordFloor::kShareLimit)
      .arg(QString::number(floor.peakShare(top, incident.back()), 'g', 2))
      .arg(ghzText(top));
}

// The folding of the record's samples, read from the incident spectrum up to a quarter of the
// sampling frequency: the points of the conversion where they reach that far, else a transform
// of its own. Nothing folds into the S-parameters when the responses lie on the sample grid.
StepAliasing stepAliasing(const QVector<double>& time, const QVector<double>& tdr,
                          const QVector<double>& tdt, const QVector<double>& incident,
                          const RecordFloor& floor, double stop, const std::vector<double>& f,
                          const std::vector<std::complex<double>>& spectrum) {
  const OffGrid off_grid = offGridResponse(tdr, tdt);
  const double dt = floor.sampleStep();
  const double quarter = 0.25 / dt;
  if (!(off_grid.offset > 0.0) || f.empty() || f.back() >= quarter || stop >= quarter)
    return StepAliasing(dt, off_grid.offset, off_grid.edge_at, f, spectrum,
                        floor.firstUnresolved(f, spectrum));
  std::vector<double> wide_f;
  std::vector<std::complex<double>> wide;
  timeToSnpTransformWaveform(time, incident, quarter, wide_f, wide);
  return StepAliasing(dt, off_grid.offset, off_grid.edge_at, wide_f, wide,
                      floor.firstUnresolved(wide_f, wide));
}

void realFft(const std::vector<double>& in, std::vector<std::complex<double>>& out) {
  out.assign(in.size() / 2 + 1, std::complex<double>());
  int err = 0;
  if (!pelzoUseMklFft(in.data(), out.data(), in.size(), &err) || err != 0)
    PELZO_THROW_RUNTIME_ERROR(tr("The Fourier transform of the waveform failed."));
}

}  // namespace

void timeToSnpTransformWaveform(const QVector<double>& time, const QVector<double>& waveform,
                                double stop_frequency, std::vector<double>& frequencies,
                                std::vector<std::complex<double>>& values) {
  const int n = waveform.size();
  checkTimeAxis(time, n);
  if (!std::isfinite(stop_frequency) || stop_frequency < 0.0)
    PELZO_THROW_RUNTIME_ERROR(tr("The stop frequency must be a finite number, 0 or more."));

  const double h = 0.5 / (time[n - 1] - time[0]);
  // Grid points k = 0 .. K - 1 at k * h, kept to those the two transforms provide: the
  // mirrored record has bins up to n - 1, the ramp-removed period up to 2 * floor((n - 1) / 2).
  // A stop frequency on a grid point reaches it even when h is a last bit too large.
  const double half_steps = std::floor(stop_frequency / (2.0 * h) * (1.0 + 1e-12));
  const qint64 max_half_steps = (n - 2) / 2;
  const qint64 grid_count =
      2 * static_cast<qint64>(std::min(half_steps, double(max_half_steps))) + 2;
  const qint64 first = h >= TimeToSnp::kLowestFrequency
                           ? 1
                           : static_cast<qint64>(std::ceil(TimeToSnp::kLowestFrequency / h));
  // One point, or none, is no frequency response: it would plot as nothing and export as a
  // one-line file.
  if (grid_count - first < 2) {
    if (2 * max_half_steps + 2 - first < 2)
      PELZO_THROW_RUNTIME_ERROR(
          tr("The waveform has too few samples for two output frequencies from %1 GHz on "
             "(%2 samples over %3 ns).")
              .arg(TimeToSnp::kLowestFrequency * 1e-9)
              .arg(n)
              .arg((time[n - 1] - time[0]) * 1e9));
    const double lowest_stop = 2.0 * h * std::ceil(double(first) / 2.0);
    PELZO_THROW_RUNTIME_ERROR(tr("The stop frequency of %1 GHz leaves fewer than two output "
                                 "frequencies: it must be at least %2 GHz.")
                                  .arg(stop_frequency * 1e-9)
                                  .arg(roundedUpText(lowest_stop * 1e-9)));
  }

  const double x_last = waveform[n - 1] - waveform[0];
  // One period of the ramp-removed record: its final sample equals the first (0) and is left
  // out, so the bins of this transform lie at m / ((n - 1) dt) = 2 m h for every n.
  std::vector<double> periodic(static_cast<size_t>(n - 1));
  for (int j = 0; j < n - 1; ++j)
    periodic[j] = (waveform[j] - waveform[0]) - double(j) * x_last / double(n - 1);
  // The record followed by its mirrored fall back to the start level: 2n - 2 samples.
  std::vector<double> mirrored(static_cast<size_t>(2 * n - 2));
  for (int j = 0; j < n; ++j) mirrored[j] = waveform[j] - waveform[0];
  for (int m = 1; m <= n - 2; ++m) mirrored[n - 1 + m] = x_last - mirrored[m];

  std::vector<std::complex<double>> even_bins;
  std::vector<std::complex<double>> odd_bins;
  realFft(periodic, even_bins);
  realFft(mirrored, odd_bins);

  const size_t count = static_cast<size_t>(grid_count - first);
  frequencies.resize(count);
  values.resize(count);
  for (size_t p = 0; p < count; ++p) {
    const qint64 k = first + qint64(p);
    frequencies[p] = double(k) * h;
    values[p] = (k % 2 == 1) ? 0.5 * odd_bins[static_cast<size_t>(k)]
                             : even_bins[static_cast<size_t>(k / 2)];
  }
}

void timeToSnpCalculate(const TimeToSnpSettings& settings, TimeToSnpResult* result) {
  PELZO_HARD_ASSERT(result);
  const QVector<double>& time = settings.getTime();
  const QVector<double>& tdr = settings.getTdr();
  const QVector<double>& tdt = settings.getTdt();
  if (tdr.size() != time.size() || tdt.size() != time.size())
    PELZO_THROW_RUNTIME_ERROR(
        tr("The TDR and TDT waveforms need as many samples as the time vector (%1, %2, %3).")
            .arg(tdr.size())
            .arg(tdt.size())
            .arg(time.size()));
  checkSamples(tdr, QStringLiteral("TDR"));
  checkSamples(tdt, QStringLiteral("TDT"));
  const double stop = stopFrequencyHz(settings.getStopFrequency());

  QVector<double> incident = tdr;
  for (int j = TimeToSnp::kIncidentEdgeSamples; j < incident.size(); ++j)
    incident[j] = TimeToSnp::kIncidentLevel;

  std::vector<double> frequencies;
  std::vector<std::complex<double>> inc_spectrum;
  std::vector<std::complex<double>> tdr_spectrum;
  std::vector<std::complex<double>> tdt_spectrum;
  timeToSnpTransformWaveform(time, incident, stop, frequencies, inc_spectrum);
  timeToSnpTransformWaveform(time, tdr, stop, frequencies, tdr_spectrum);
  timeToSnpTransformWaveform(time, tdt, stop, frequencies, tdt_spectrum);
  const QString too_large = tr("The %1 waveform is too large to convert: its spectrum overflows.");
  checkSpectrum(inc_spectrum, too_large.arg(QStringLiteral("TDR")));
  checkSpectrum(tdr_spectrum, too_large.arg(QStringLiteral("TDR")));
  checkSpectrum(tdt_spectrum, too_large.arg(QStringLiteral("TDT")));
  const IncidentEdge edge = incidentEdge(tdr);
  const RecordFloor floor(time, tdr, tdt);
  const size_t resolved = floor.firstUnresolved(frequencies, inc_spectrum);
  // A step away from the level at the end of the incident samples is no ringing, nor a level
  // off the incident one: the ringing and the level are read from the samples before it,
  // against the incident step held from there. The step away is converted as incident, with
  // words where it moves the S-parameters.
  SteppingAway away;
  EarlyDeparture early;
  away.start = steppingAwayFrom(tdr, ringingFrom(edge), floor.tdrNoise());
  away.from = frequencies.size();
  if (away.start < TimeToSnp::kIncidentEdgeSamples) {
    QVector<double> held = tdr;
    std::fill(held.begin() + away.start, held.begin() + TimeToSnp::kIncidentEdgeSamples,
              tdr[away.start - 1]);
    QVector<double> held_incident = held;
    std::fill(held_incident.begin() + TimeToSnp::kIncidentEdgeSamples, held_incident.end(),
              TimeToSnp::kIncidentLevel);
    std::vector<std::complex<double>> held_spectrum;
    timeToSnpTransformWaveform(time, held_incident, stop, frequencies, held_spectrum);
    checkIncidentRinging(time, held, edge, floor, stop, frequencies, held_spectrum, resolved);
    checkIncidentLevel(time, held, edge);
    away = judgeSteppingAway(away.start, floor, frequencies, inc_spectrum, held_spectrum, resolved);
    early = judgeEarlyDeparture(held, tdt, edge, floor, frequencies, held_spectrum, resolved);
  } else {
    checkIncidentRinging(time, tdr, edge, floor, stop, frequencies, inc_spectrum, resolved);
    checkIncidentLevel(time, tdr, edge);
    early = judgeEarlyDeparture(tdr, tdt, edge, floor, frequencies, inc_spectrum, resolved);
  }
  if (early.verdict == EarlyDeparture::kReflection) {
    const QString leaves =
        early.merged
            ? departureText(early, time)
            : tr("leaves %1 V (within %2 %) at %3 ns, before sample %4 (%5 ns),")
                  .arg(TimeToSnp::kIncidentLevel)
                  .arg(QString::number(edge.band / TimeToSnp::kIncidentLevel * 100, 'g', 2))
                  .arg(QString::number(time[early.start] * 1e9, 'g', 4))
                  .arg(TimeToSnp::kIncidentEdgeSamples)
                  .arg(QString::number(time[TimeToSnp::kIncidentEdgeSamples - 1] * 1e9, 'g', 4));
    PELZO_THROW_RUNTIME_ERROR(
        tr("%1, but the TDR waveform %2 and the TDT does not show that departure, as it would "
           "the incident step's own aberrations: what it reflects that early would count as "
           "incident. Record the waveforms with a finer sample step, or with a longer lead "
           "before the device.")
            .arg(incidentAssumption())
            .arg(leaves));
  }

  const size_t points = frequencies.size();
  std::vector<std::complex<double>> s11(points);
  std::vector<std::complex<double>> s21(points);
  for (size_t p = 0; p < points; ++p) {
    // A quotient by a zero incident bin has no value; a NaN would pass for a number.
    if (inc_spectrum[p] == std::complex<double>())
      PELZO_THROW_RUNTIME_ERROR(tr("The incident step has no spectrum at %1 GHz, so the "
                                   "S-parameters have no value there.")
                                    .arg(frequencies[p] * 1e-9));
    s11[p] = (tdr_spectrum[p] - inc_spectrum[p]) / inc_spectrum[p];
    s21[p] = tdt_spectrum[p] / inc_spectrum[p];
  }
  const QString warning = unreliableBandWarning(
      floor, stepAliasing(time, tdr, tdt, incident, floor, stop, frequencies, inc_spectrum), away,
      early, time, tdr, frequencies, inc_spectrum, s11, s21);

  std::vector<double> re(4 * points);
  std::vector<double> im(4 * points);
  for (size_t p = 0; p < points; ++p) {
    // S11, S12, S21, S22 per point.
    const std::complex<double> element[4] = {s11[p], s21[p], s21[p], s11[p]};
    for (int e = 0; e < 4; ++e) {
      re[4 * p + e] = element[e].real();
      im[4 * p + e] = element[e].imag();
    }
  }

  PelzoParameterMatrix matrix;
  matrix.setParameterType(ParameterS);
  matrix.setRefImpedance(ImpedanceValue(TimeToSnp::kReferenceImpedance, Ohm));
  matrix.setNumPorts(2);
  matrix.setFreq(std::move(frequencies), FrequencyHz);
  matrix.setReIm(std::move(re), std::move(im));
  // A file written of the result keeps the words on its band.
  if (!warning.isEmpty())
    appendTouchstoneCommentLine(matrix, tr("Warning: %1").arg(warning).toStdString());

  PortNetworkPtr network(new PortNetwork());
  network->setName(QStringLiteral("frequency"));
  network->setMatrix(std::move(matrix), true);
  result->setFreqDomainPn(network);
  if (!warning.isEmpty())
    emitMessageOutput(MessageLevel::Warning, warning);
}

}  // namespace Core
