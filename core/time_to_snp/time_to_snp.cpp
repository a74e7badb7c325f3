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

// The incident step is the first TDR samples held at the incident level. That is the step
// only when the TDR has reached the level by the last of those samples and has stayed at it
// since reaching it: at another level every value is off by the ratio, and a reflection that
// comes back within those samples would count as incident and jump back at their end. A record
// of no more than those samples is its own incident step.
void checkIncidentEdge(const QVector<double>& time, const QVector<double>& tdr) {
  const int edge = TimeToSnp::kIncidentEdgeSamples;
  if (tdr.size() <= edge)
    return;
  const double level = TimeToSnp::kIncidentLevel;
  const double band = TimeToSnp::kIncidentLevelTolerance * level;
  const auto settled = [&](int j) { return std::abs(tdr[j] - level) <= band; };
  const auto ns = [&](int j) { return QString::number(time[j] * 1e9, 'g', 4); };
  const QString assumed =
      tr("The conversion takes the incident step as the first %1 TDR samples held at %2 V")
          .arg(edge)
          .arg(level);
  if (!settled(edge - 1))
    PELZO_THROW_RUNTIME_ERROR(
        tr("%1, but the TDR waveform is at %2 V at sample %3 (%4 ns): scale the TDR and TDT "
           "waveforms to a %5 V incident step whose edge settles within the first %3 samples.")
            .arg(assumed)
            .arg(QString::number(tdr[edge - 1], 'g', 4))
            .arg(edge)
            .arg(ns(edge - 1))
            .arg(level));
  int first = 0;
  while (!settled(first)) ++first;
  for (int j = first + 1; j < edge; ++j)
    if (!settled(j))
      PELZO_THROW_RUNTIME_ERROR(
          tr("%1, but the TDR waveform leaves %2 V (within %3 %) at %4 ns, before sample %5 "
             "(%6 ns): what it reflects that early would count as incident. Record the "
             "waveforms with a finer sample step, or with a longer lead before the device.")
              .arg(assumed)
              .arg(level)
              .arg(TimeToSnp::kIncidentLevelTolerance * 100)
              .arg(ns(j))
              .arg(edge)
              .arg(ns(edge - 1)));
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
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (size_t p = 0; p < points; ++p) {
    std::complex<double> s11(nan, nan);
    std::complex<double> s21(nan, nan);
    if (inc_spectrum[p] != std::complex<double>()) {
      s11 = (tdr_spectrum[p] - inc_spectrum[p]) / inc_spectrum[p];
      s21 = tdt_spectrum[p] / inc_spectrum[p];
    }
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
