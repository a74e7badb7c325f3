#include "core/eye_analysis/eye_analysis.h"

#include "core/eye_analysis/eye_tools.h"
#include "core/utilities/delay_estimation.h"
#include "core/utilities/element_resampling.h"
#include "core/utilities/unit_conversions.h"
#include "libraries/math/pelzo_math.h"
#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/sparameters/scattering_form.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <QCoreApplication>

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace Core {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("Core::EyeAnalysis", text);
}

void info(const QString& text) {
  emitMessageOutput(MessageLevel::Info, text);
}

bool positiveFinite(double v) {
  return std::isfinite(v) && v > 0.0;
}

// One series of the fold: the signal from `offset` after the first crossing,
// with its x axis restarted at t_0.
EyeTrace foldSeries(const QVector<double>& t, const QVector<double>& r, double offset) {
  EyeTrace series;
  const double dt = t[1] - t[0];
  const int i0 = static_cast<int>(std::floor(offset / dt));
  const double t_last = t.last();
  series.reserve(std::max(r.size() - std::max(i0, 0), 0));
  double x = t[0];
  for (int k = 0; t_last - offset >= x && i0 + k < r.size(); ++k) {
    if (i0 + k >= 0)
      series.append(QPointF(x, r[i0 + k]));
    x += dt;
  }
  return series;
}

}  // namespace

void generateEyeBitPattern(double tr, double rate, int bits, QVector<double>& levels,
                           QVector<double>& times) {
  const double ui = 1.0 / rate;
  const int n = static_cast<int>(std::pow(2.0, bits));
  const int count = n >= 1 ? 2 * n + 2 : 2;
  levels = QVector<double>(count, 0.0);
  times = QVector<double>(count, 0.0);
  std::uint64_t s = 0;  // the same pattern for every calculation of a length
  for (int i = 0; i < n; ++i) {
    s = s * 1103515245ULL + 12345ULL;
    const std::uint64_t r = (s >> 16) & 0x7fff;
    const double bit = std::min(std::floor(2.0 * static_cast<double>(r) / 32766.5), 1.0);
    levels[2 * i + 1] = levels[2 * i + 2] = bit;
    times[2 * i + 1] = i * ui + tr / 2.0;
    times[2 * i + 2] = times[2 * i + 1] + (ui - tr);
  }
  levels[count - 1] = 0.0;
  times[count - 1] = times[count - 2] + (n >= 1 ? tr / 2.0 : 0.0);
}

double findFirstMidLevelCrossing(const QVector<double>& signal, double step) {
  if (signal.size() < 2)
    return 0.0;
  const auto range = std::minmax_element(signal.begin(), signal.end());
  const double mid = (*range.first + *range.second) / 2.0;
  for (int i = 1; i < signal.size(); ++i)
    if ((signal[i - 1] - mid) * (signal[i] - mid) < 0.0)
      return i * step;
  return 0.0;
}

void splitIntoWindows(const EyeTrace& series, double period, QVector<EyeTrace>& traces) {
  // Millions of points fall into windows of equal length: each window and the list are sized
  // once from the sample step, not grown point by point.
  int per_window = 0;
  if (series.size() > 1 && series[1].x() > series[0].x())
    per_window =
        static_cast<int>(std::min(std::ceil(period / (series[1].x() - series[0].x())) + 2.0, 1e6));
  if (per_window > 0)
    traces.reserve(traces.size() + series.size() / per_window + 1);
  EyeTrace current;
  current.reserve(per_window);
  double j = 0;
  for (const QPointF& p : series) {
    const double w = std::floor(p.x() / period);
    if (w > j) {
      if (current.isEmpty())
        current.append(QPointF(0.0, 0.0));
      traces.append(std::move(current));
      current = EyeTrace();
      current.reserve(per_window);
      j += 1;
    }
    current.append(QPointF(p.x() - w * period, p.y()));
  }
  // The window still open when the series ends is incomplete: dropped.
}

void foldEyeTraces(const QVector<double>& times, const QVector<double>& signal, double rate,
                   QVector<EyeTrace>& traces, QVector<QLineF>& lines, double& level1,
                   double& level0, double& snr) {
  const double ui = 1.0 / rate;
  const double period = 2.0 / rate;
  const double d = findFirstMidLevelCrossing(signal, times[1]);
  traces.clear();
  splitIntoWindows(foldSeries(times, signal, 4.5 * ui + d), period, traces);
  splitIntoWindows(foldSeries(times, signal, 5.5 * ui + d), period, traces);
  QLineF width, height;
  getEyeParameters(traces, width, height, level1, level0, snr);
  lines = {width, height};
}

void eyeAnalysisCalculate(const PortNetworkPtr& input_pn, const EyeAnalysisSettings& settings,
                          EyeAnalysisResult& result) {
  PELZO_HARD_ASSERT(input_pn);
  const PelzoParameterMatrix& stored = input_pn->getMatrix();
  const int ports = stored.getNumPorts();
  if (ports % 2 != 0)
    PELZO_THROW_RUNTIME_ERROR(tr("Parameter matrix not supported."));
  if (ports < 2 || stored.getNumFreqs() < 1 || stored.getParameterType() == ParameterTime)
    PELZO_THROW_RUNTIME_ERROR(
        tr("The eye needs a network of at least two ports with frequency points."));
  // The channel is the transmission S12 at the network's own reference: a network stored as
  // Z, Y, T or ABCD is read through its S form (an S network as it is, without a copy).
  PelzoParameterMatrix converted;
  if (stored.getParameterType() != ParameterS)
    converted = scatteringForm(stored);
  const PelzoParameterMatrix& matrix = stored.getParameterType() == ParameterS ? stored : converted;
  if (settings.bits_ < 1 || settings.bits_ > kEyeMaxBits)
    PELZO_THROW_RUNTIME_ERROR(tr("The number of bits must be between 1 and %1.").arg(kEyeMaxBits));
  const double rise = timeValueInSeconds(settings.rise_fall_time_);
  const double rate = dataRateInBitsPerSecond(settings.data_rate_);
  if (!positiveFinite(rise) || !positiveFinite(rate))
    PELZO_THROW_RUNTIME_ERROR(tr("The data rate and the rise/fall time must be positive."));

  info(tr("Creating input signal..."));
  const double ui = 1.0 / rate;
  if (rise >= ui)
    PELZO_THROW_RUNTIME_ERROR(
        tr("The rise/fall time must be smaller than %1 ps, calculation aborted.")
            .arg(QString::number(ui * 1e12, 'g')));
  QVector<double> levels, breakpoints;
  generateEyeBitPattern(rise, rate, settings.bits_, levels, breakpoints);

  const int samples = static_cast<int>(std::pow(2.0, settings.bits_) * 50.0);
  const double dt = ui / 50.0;
  QVector<double> grid(samples);
  for (int i = 0; i < samples; ++i) grid[i] = i * dt;
  QVector<double> pattern;
  Utilities::resampleOnGrid(levels, pattern, breakpoints, grid);

  info(tr("Calculate channel response..."));
  const int bins = samples / 2 + 1;
  const pelzo_uint64 measured = matrix.getNumFreqs();
  if (static_cast<pelzo_uint64>(bins) < measured)
    PELZO_THROW_RUNTIME_ERROR(
        tr("Bits value is too small, condition (2ᵇᶦᵗˢ×rate ≥ 2×frequencies) not met."));
  // The real samples go straight into the real transform: the same bins as
  // the complex wrapper gives, without a complex copy of the pattern.
  std::vector<std::complex<double>> spectrum(static_cast<size_t>(bins));
  int err = 0;
  if (!pelzoUseMklFft(pattern.constData(), spectrum.data(), static_cast<std::uint64_t>(samples),
                      &err))
    PELZO_THROW_RUNTIME_ERROR(tr("Cannot transform the input signal."));
  pattern = QVector<double>();

  // The bin frequencies, built like a linear interpolation grid from 0 to half
  // the sampling rate.
  std::vector<double> bin_freqs(static_cast<size_t>(bins));
  const double half_rate = 0.5 / dt;
  const double bin_step = half_rate / (bins - 1);
  for (size_t k = 1; k < bin_freqs.size(); ++k) bin_freqs[k] = bin_freqs[k - 1] + bin_step;
  // Only the analysed element is resampled: the whole matrix would be n^2
  // times as much work and memory. Above the last measured point the
  // resampling holds the last value.
  const std::vector<std::complex<double>> h = resampledMatrixElement(matrix, 1, 2, bin_freqs);
  for (int k = 0; k < bins; ++k) spectrum[k] *= h[k] * std::complex<double>(0.5, 0.0);

  QVector<double> received(samples);
  if (!pelzoUseMklIfft(spectrum.data(), received.data(), static_cast<std::uint64_t>(samples)))
    PELZO_THROW_RUNTIME_ERROR(tr("Cannot transform the received signal."));

  info(tr("Calculating eye diagaram..."));
  EyeAnalysisPlotData data;
  QVector<QLineF> lines;
  double level1 = 0, level0 = 0, snr = 0;
  foldEyeTraces(grid, received, rate, data.traces_, lines, level1, level0, snr);
  data.title_ = QStringLiteral("Eye Diagram: %1").arg(input_pn->getName());
  data.eye_lines_ = lines;
  double rise_time = 0, fall_time = 0;
  calculateEyeRiseFallTime(data.traces_, level0, level1, lines[1].x1(), rate, rise_time, fall_time);
  data.rise_time_ = {rise_time * 1e12, TimePs};
  data.fall_time_ = {fall_time * 1e12, TimePs};
  data.p2p_jitter_ = {calculateEyeJitter(data.traces_, lines[0]) * 1e12, TimePs};
  data.snr_ = snr;
  result.plot_data_ = {data};
  info(tr("Eye calculated successfully."));
}

}  // namespace Core
