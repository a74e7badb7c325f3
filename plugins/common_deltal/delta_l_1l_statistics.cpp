#include "plugins/common_deltal/delta_l_1l_statistics.h"

#include "core/delta_l/delta_l_fit.h"
#include "core/delta_l/delta_l_impedance.h"
#include "libraries/support/errors.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("DeltaL1LReport", text);
}

// The measurements are interpolated onto the loss frequencies, which needs three of them.
constexpr int kMinInterpolationPoints = 3;

QVector<QVariant> headerRow() {
  return {QString(),     tr("Mean"),  tr("Maximum"),
          tr("Minimum"), tr("Range"), tr("Standard Deviation")};
}

// Mean, maximum, minimum, range and population deviation of one series.
QVector<QVariant> summary(const QVector<double>& values) {
  double sum = 0.0;
  double maximum = -std::numeric_limits<double>::infinity();
  double minimum = std::numeric_limits<double>::infinity();
  for (double v : values) {
    sum += v;
    maximum = std::max(maximum, v);
    minimum = std::min(minimum, v);
  }
  const double mean = sum / values.size();
  double squares = 0.0;
  for (double v : values) squares += (mean - v) * (mean - v);
  return {mean, maximum, minimum, maximum - minimum, std::sqrt(squares / values.size())};
}

[[noreturn]] void throwLengthTooShort(double inches) {
  PELZO_THROW_RUNTIME_ERROR(
      tr("The trace length of %1 in is too short: its loss per inch overflows.").arg(inches));
}

// A report frequency of 0 GHz or below (or no number) has no loss to report.
void checkReportFrequencies(const QVector<double>& ghz) {
  for (double f : ghz) {
    if (f > 0.0 && std::isfinite(f))
      continue;
    const QString given = std::isnan(f)   ? tr("not a number")
                          : std::isinf(f) ? tr("an infinite value")
                                          : tr("%1 GHz").arg(f);
    PELZO_THROW_RUNTIME_ERROR(
        tr("Report frequencies must be greater than 0 GHz: %1 given.").arg(given));
  }
}

}  // namespace

void deltaL1LCalculateStatistics(const QVector<Core::PortNetworkPtr>& measurements,
                                 const LengthValue& traceLength, const QVector<double>& frequencies,
                                 QVector<double>& mean, QVector<double>& maximum,
                                 QVector<double>& minimum, QVector<double>& range,
                                 QVector<double>& standardDeviation) {
  const int n = frequencies.size();
  mean.fill(0.0, n);
  maximum.fill(-std::numeric_limits<double>::infinity(), n);
  minimum.fill(std::numeric_limits<double>::infinity(), n);
  range.fill(0.0, n);
  standardDeviation.fill(0.0, n);
  const double inches = Core::DeltaLCheckTraceLength(traceLength.valueIn(LengthIn));
  const std::vector<double> hz(frequencies.begin(), frequencies.end());
  // Resampling walks the target points upwards, so frequencies in another order (a script's
  // list) go in ascending; point_of[i] is where frequency i then lies.
  std::vector<int> by_frequency(static_cast<size_t>(n));
  std::iota(by_frequency.begin(), by_frequency.end(), 0);
  std::stable_sort(by_frequency.begin(), by_frequency.end(),
                   [&hz](int a, int b) { return hz[size_t(a)] < hz[size_t(b)]; });
  std::vector<double> ascending_hz(static_cast<size_t>(n));
  std::vector<int> point_of(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) {
    ascending_hz[size_t(j)] = hz[size_t(by_frequency[size_t(j)])];
    point_of[size_t(by_frequency[size_t(j)])] = j;
  }
  QVector<double> sum(n, 0.0);
  QVector<QVector<double>> losses;
  for (const Core::PortNetworkPtr& measurement : measurements) {
    if (!measurement)
      continue;  // a slot the tool left empty
    const PelzoParameterMatrix& source = measurement->getMatrix();
    PelzoParameterMatrix s21;
    s21.setRefImpedance(ImpedanceValue(50.0, Ohm));
    s21.setReIm(source.getRe(1, 0), source.getIm(1, 0));
    s21.setNumPorts(1);
    const std::vector<double> source_hz = source.getFreqValues(FrequencyHz);
    s21.setFreq(source_hz, FrequencyHz);
    // Measurements on the first one's grid (the usual case) need no
    // resampling: it would only take their delay off and put it back.
    const bool resampled = source_hz != hz;
    if (resampled) {
      if (n < kMinInterpolationPoints)
        PELZO_THROW_RUNTIME_ERROR(
            tr("The loss needs at least three frequencies to interpolate \"%1\" onto (%2 given).")
                .arg(measurement->getName())
                .arg(n));
      s21.interpolate(ascending_hz);
    }
    QVector<double> loss(n);
    for (int i = 0; i < n; ++i) {
      const size_t point = resampled ? size_t(point_of[size_t(i)]) : size_t(i);
      const double magnitude = std::hypot(s21.getRe(point), s21.getIm(point));
      // No transmission (a 4-port read single-ended has none between its ports 1 and 2) is
      // an infinite loss, and NaN data none at all.
      if (!(magnitude > 0.0) || !std::isfinite(magnitude))
        PELZO_THROW_RUNTIME_ERROR(
            tr("The transmission S21 of \"%1\" at %2 GHz is %3: it gives no loss per inch.")
                .arg(measurement->getName())
                .arg(hz[i] * 1e-9)
                .arg(magnitude == 0.0 ? tr("-\u221e dB") : tr("not a number")));
      loss[i] = -20.0 * std::log10(magnitude) / inches;
      if (!std::isfinite(loss[i]))
        throwLengthTooShort(inches);
      sum[i] += loss[i];
      maximum[i] = std::max(maximum[i], std::abs(loss[i]));
      minimum[i] = std::min(minimum[i], std::abs(loss[i]));
    }
    losses.append(loss);
  }
  const int count = losses.size();
  if (count == 0)
    return;
  for (int i = 0; i < n; ++i) {
    const double signed_mean = sum[i] / count;
    mean[i] = std::abs(signed_mean);
    double squares = 0.0;
    for (const QVector<double>& loss : losses)
      squares += (loss[i] - signed_mean) * (loss[i] - signed_mean);
    standardDeviation[i] = std::sqrt(squares / count);
    range[i] = maximum[i] - minimum[i];
    // A length of a few hundred orders of magnitude below an inch makes each loss finite but
    // their squares (or sums) overflow: "inf" is no statistic.
    if (!std::isfinite(mean[i]) || !std::isfinite(range[i]) || !std::isfinite(standardDeviation[i]))
      throwLengthTooShort(inches);
  }
}

void deltaL1LBuildStatisticsTable(const DeltaL1LDutMap& input, const DeltaL1LDutMap& tdrOutput,
                                  LengthValue traceLength, QVector<double> reportGhz,
                                  DeltaLReportTable& lossTable, DeltaLReportTable& impedanceTable) {
  if (!input.isEmpty())  // without a DUT no row shows them
    checkReportFrequencies(reportGhz);
  // The band that every measurement covers: outside it the interpolation would hold the loss
  // at the nearest end flat, a loss that nothing measured.
  double limit = std::numeric_limits<double>::max();
  double lowest = -std::numeric_limits<double>::max();
  for (const QVector<Core::PortNetworkPtr>& measurements : input)
    for (const Core::PortNetworkPtr& measurement : measurements) {
      if (!measurement || measurement->getMatrix().getNumFreqs() == 0)
        continue;
      const PelzoParameterMatrix& matrix = measurement->getMatrix();
      limit = std::min(limit, matrix.getFreq(matrix.getNumFreqs() - 1, FrequencyGHz));
      lowest = std::max(lowest, matrix.getFreq(0, FrequencyGHz));
    }
  QVector<double> kept;
  int below = 0, above = 0;
  for (double f : reportGhz) {
    // 0.01 GHz is the lowest point of a sweep from 1e7 Hz, whose GHz value may come out a bit
    // above it (and a highest point a bit below 10 GHz): both ends are taken with a margin.
    if (f < lowest * (1.0 - 1e-12))
      ++below;
    else if (f > limit * (1.0 + 1e-12))
      ++above;
    else
      kept.append(f);
  }
  bool any_measurement = false;
  for (const QVector<Core::PortNetworkPtr>& measurements : input)
    any_measurement =
        any_measurement || measurements.count(Core::PortNetworkPtr()) < measurements.size();
  if (any_measurement && kept.size() < kMinInterpolationPoints) {
    // Named by the end (or ends) of the band that took frequencies away.
    if (below > 0 && above > 0)
      PELZO_THROW_RUNTIME_ERROR(tr("The loss table needs at least three report frequencies from "
                                   "%1 GHz to %2 GHz, the band of every measurement; %3 given "
                                   "there.")
                                    .arg(lowest)
                                    .arg(limit)
                                    .arg(kept.size()));
    if (below > 0)
      PELZO_THROW_RUNTIME_ERROR(tr("The loss table needs at least three report frequencies at or "
                                   "above %1 GHz, the lowest frequency of every measurement; "
                                   "%2 given there.")
                                    .arg(lowest)
                                    .arg(kept.size()));
    PELZO_THROW_RUNTIME_ERROR(tr("The loss table needs at least three report frequencies at or "
                                 "below %1 GHz, the highest frequency of every measurement; "
                                 "%2 given there.")
                                  .arg(limit)
                                  .arg(kept.size()));
  }
  deltaLAppendTableRow(lossTable, headerRow());
  deltaLAppendTableRow(impedanceTable, headerRow());
  QVector<double> hz;
  for (double f : kept) hz.append(f * 1e9);
  const QString ghz = EnumBase<Frequency>::getDisplayableName(FrequencyGHz);

  for (auto it = input.cbegin(); it != input.cend(); ++it) {
    const QString& name = it.key();
    const QVector<Core::PortNetworkPtr>& measurements = it.value();
    deltaLAppendTableRow(lossTable, {QString(), name});
    QVector<double> mean, maximum, minimum, range, deviation;
    deltaL1LCalculateStatistics(measurements, traceLength, hz, mean, maximum, minimum, range,
                                deviation);
    for (int i = 0; i < kept.size(); ++i) {
      QVector<QVariant> row = {tr("%1 %2").arg(QString::number(kept[i], 'f', 3), ghz)};
      if (!measurements.isEmpty())
        row << mean[i] << maximum[i] << minimum[i] << range[i] << deviation[i];
      deltaLAppendTableRow(lossTable, row);
    }

    deltaLAppendTableRow(impedanceTable, {QString(), name});
    const QVector<Core::PortNetworkPtr> times = tdrOutput.value(name);
    // Time network j belongs to measurement j: only pairs that both exist.
    QVector<double> probe, via, trace;
    if (!measurements.isEmpty()) {
      for (int j = 0; j < times.size() && j < measurements.size(); ++j) {
        if (!times[j] || !measurements[j])
          continue;
        double max_z = 0.0, min_z = 0.0, mean_z = 0.0;
        Core::DeltaLGetImpedanceStatistics(measurements[j], times[j]->getMatrix(), max_z, min_z,
                                           mean_z);
        probe.append(max_z);
        via.append(min_z);
        trace.append(mean_z);
      }
    }
    const QString labels[] = {tr("Probe"), tr("Via"), tr("Trace")};
    const QVector<double>* series[] = {&probe, &via, &trace};
    for (int k = 0; k < 3; ++k) {
      QVector<QVariant> row = {labels[k]};
      if (!series[k]->isEmpty())
        row << summary(*series[k]);
      deltaLAppendTableRow(impedanceTable, row);
    }
  }
}
