#include "core/time_to_snp/time_to_snp.h"

#include "core/port_network/port_network.h"
#include "core/time_to_snp/time_to_snp_result.h"
#include "core/time_to_snp/time_to_snp_settings.h"
#include "libraries/math/pelzo_math.h"
#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/support/errors.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

// How far the TDR may lie from the incident level and still count as at it: 1 % of the level,
// or four times the waveform's noise where that is more (up to 4 % of the level). The noise is
// read from the median step between neighbouring samples, which the few samples of edges and
// reflections do not move.
double levelBand(const QVector<double>& tdr) {
  const double level = TimeToSnp::kIncidentLevel;
  std::vector<double> steps(static_cast<size_t>(tdr.size() - 1));
  for (int j = 1; j < tdr.size(); ++j) steps[size_t(j - 1)] = std::abs(tdr[j] - tdr[j - 1]);
  double sigma = 0.0;
  if (!steps.empty()) {
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    // For Gaussian noise of deviation s the median of |difference| is 0.6745 * sqrt(2) * s.
    sigma = steps[steps.size() / 2] / (0.6745 * std::sqrt(2.0));
  }
  return std::clamp(4.0 * sigma, TimeToSnp::kIncidentLevelTolerance * level,
                    TimeToSnp::kIncidentNoiseBandLimit * level);
}

// The incident step is the first TDR samples held at the incident level, so those samples must
// hold the whole incident edge and nothing the device reflects:
// - the TDR starts below half the level: a record that starts at the level (or high on the
//   edge) has no incident edge, and its spectra are nothing or a part of the step;
// - it is at the level at the last of those samples: at another level every value is off by
//   the ratio;
// - once at the level it leaves it only with the edge's own aberrations (overshoot, ringing),
//   which follow the edge at once and die away. A first departure after the TDR has been at
//   the level for longer than about the edge's rise, or a departure larger than the one before
//   it, is what the device reflects: it would count as incident and jump back at the samples'
//   end. (A reflection smaller than the ringing it falls on cannot be told from it.)
// Aberrations that settle within those samples are kept exactly as measured. A record of no
// more than those samples is its own incident step.
void checkIncidentEdge(const QVector<double>& time, const QVector<double>& tdr) {
  const int edge = TimeToSnp::kIncidentEdgeSamples;
  const double level = TimeToSnp::kIncidentLevel;
  const auto ns = [&](int j) { return QString::number(time[j] * 1e9, 'g', 4); };
  const QString assumed =
      tr("The conversion takes the incident step as the first %1 TDR samples held at %2 V")
          .arg(edge)
          .arg(level);
  if (!(tdr[0] < 0.5 * level))
    PELZO_THROW_RUNTIME_ERROR(
        tr("%1, but the TDR waveform starts at %2 V, not below half of that level: its "
           "incident edge is not in the record. Record the waveforms from before the edge.")
            .arg(assumed)
            .arg(QString::number(tdr[0], 'g', 4)));
  if (tdr.size() <= edge)
    return;
  const double band = levelBand(tdr);
  const auto deviation = [&](int j) { return std::abs(tdr[j] - level); };
  if (deviation(edge - 1) > band)
    PELZO_THROW_RUNTIME_ERROR(
        tr("%1, but the TDR waveform is at %2 V at sample %3 (%4 ns): scale the TDR and TDT "
           "waveforms to a %5 V incident step whose edge settles within the first %3 samples.")
            .arg(assumed)
            .arg(QString::number(tdr[edge - 1], 'g', 4))
            .arg(edge)
            .arg(ns(edge - 1))
            .arg(level));
  const auto reflection = [&](int j) {
    PELZO_THROW_RUNTIME_ERROR(
        tr("%1, but the TDR waveform leaves %2 V (within %3 %) at %4 ns, before sample %5 "
           "(%6 ns): what it reflects that early would count as incident. Record the "
           "waveforms with a finer sample step, or with a longer lead before the device.")
            .arg(assumed)
            .arg(level)
            .arg(QString::number(band / level * 100, 'g', 2))
            .arg(ns(j))
            .arg(edge)
            .arg(ns(edge - 1)));
  };
  // The edge's rise from 10 % to 90 % of the step, in samples: the aberrations start within
  // about that time of its reaching the level.
  const double step = level - tdr[0];
  int low = 0;
  while (low < edge && tdr[low] - tdr[0] < 0.1 * step) ++low;
  int high = low;
  while (high < edge && tdr[high] - tdr[0] < 0.9 * step) ++high;
  const int lag = std::max(3, 2 * (high - low));
  int first = high;
  // The last departure's peak: the edge's overshoot when it passes the level by more than the
  // band before it first comes back to it, else none yet.
  double last_peak = -1.0;
  while (deviation(first) > band) {  // sample edge - 1 is within the band
    if (tdr[first] > level)
      last_peak = std::max(last_peak, deviation(first));
    ++first;
  }
  // Departures from the band of two samples or more; a lone sample outside is noise.
  int quiet_from = first;
  for (int j = first + 1; j < edge - 1; ++j) {
    if (deviation(j) <= band || deviation(j + 1) <= band)
      continue;
    const int start = j;
    double peak = 0.0;
    while (j < edge && deviation(j) > band) peak = std::max(peak, deviation(j++));
    if (last_peak < 0.0 ? start - quiet_from > lag : peak > last_peak + band)
      reflection(start);
    last_peak = peak;
    quiet_from = j;
  }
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
  checkIncidentEdge(time, tdr);

  const size_t points = frequencies.size();
  std::vector<double> re(4 * points);
  std::vector<double> im(4 * points);
  for (size_t p = 0; p < points; ++p) {
    // A quotient by a zero incident bin has no value; a NaN would pass for a number.
    if (inc_spectrum[p] == std::complex<double>())
      PELZO_THROW_RUNTIME_ERROR(tr("The incident step has no spectrum at %1 GHz, so the "
                                   "S-parameters have no value there.")
                                    .arg(frequencies[p] * 1e-9));
    const std::complex<double> s11 = (tdr_spectrum[p] - inc_spectrum[p]) / inc_spectrum[p];
    const std::complex<double> s21 = tdt_spectrum[p] / inc_spectrum[p];
    // S11, S12, S21, S22 per point.
    const std::complex<double> element[4] = {s11, s21, s21, s11};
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

  PortNetworkPtr network(new PortNetwork());
  network->setName(QStringLiteral("frequency"));
  network->setMatrix(std::move(matrix), true);
  result->setFreqDomainPn(network);
}

}  // namespace Core
