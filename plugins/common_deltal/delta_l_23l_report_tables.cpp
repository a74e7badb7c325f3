/*
 * Turns results into tables of cells that a document writer lays out later. Lengths, impedances
 * and fitted losses go in as numbers, frequencies as finished text. The frequency table rests on
 * points filtered to the range of the results and on pairs that were fitted before; one overload
 * does both steps itself, the other takes them ready-made. Nothing is caught here, so errors of
 * the fit and impedance code reach the caller.
 */
#include "plugins/common_deltal/delta_l_23l_report_tables.h"

#include "core/delta_l/delta_l_fit.h"
#include "core/delta_l/delta_l_impedance.h"

#include <QCoreApplication>

#include <limits>

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("DeltaL23LReport", text);
}

}  // namespace

QList<double> deltaL23LFilterFreqPoints(const QList<double>& points, int unit,
                                        const DeltaLResultList& results) {
  // Starts at the largest double, so without usable results every finite point is kept.
  double limit = std::numeric_limits<double>::max();
  for (const Core::PortNetworkPtr& result : results) {
    if (!result || result->getMatrix().getNumFreqs() == 0)
      continue;
    const PelzoParameterMatrix& matrix = result->getMatrix();
    // The last frequency stands for the end of the range, which needs ascending frequencies.
    // Results ending at 40 and 20 GHz set the limit to 20, so of the points 4, 20 and 25 the first
    // two stay.
    const double last = matrix.getFreq(matrix.getNumFreqs() - 1, unit);
    limit = std::min(limit, last);
  }
  QList<double> kept;
  for (double point : points)
    if (point <= limit)
      kept.append(point);
  return kept;
}

DeltaLReportTable deltaL23LBuildTraceReportTable(const DeltaLResultList& results,
                                                 const LengthValue& trace1,
                                                 const LengthValue& trace2,
                                                 const LengthValue& trace3) {
  DeltaLReportTable table;
  deltaLAppendTableRow(table, {QString(), tr("DUT Length (in)"), tr("Ref. Length (in)"),
                               tr("Effective Length (in)")});
  const DeltaLTraceLengths lengths{trace1, trace2, trace3};
  for (int k = 0; k < results.size(); ++k) {
    double a = 0.0, b = 0.0;
    deltaL23LPairLengthsInches(k, lengths, a, b);
    deltaLAppendTableRow(table, {deltaL23LPairLabel(k), a, b, a - b});
    // Without three results only the first entry counts, so the table ends after one pair.
    if (!deltaL23LHasThreeResults(results))
      break;
  }
  return table;
}

DeltaLReportTable deltaL23LBuildImpedanceReportTable(const DeltaLResultList& inputs,
                                                     const DeltaLResultList& timeNetworks) {
  DeltaLReportTable table;
  QVector<QVariant> header, values;
  for (int j = 0; j < inputs.size(); ++j) {
    header.append(tr("Z of Trace %1 (\u03a9)").arg(j + 1));
    // value(j) yields a null pointer past the end of the list, so there may be fewer time networks
    // than inputs.
    values.append(Core::DeltaLGetTraceImpedance(inputs.at(j), timeNetworks.value(j)));
  }
  deltaLAppendTableRow(table, header);
  deltaLAppendTableRow(table, values);
  return table;
}

DeltaLReportTable deltaL23LBuildFreqReportTable(const QVector<DeltaL23LPairLoss>& pairs,
                                                const QList<double>& keptPoints, int unit) {
  DeltaLReportTable table;
  deltaLAppendTableRow(table, {QString(), tr("Uncertainty (%)"), tr("dB/in")});
  if (pairs.isEmpty())
    return table;
  const double factor = deltaLFactorToGhz(unit);
  QVector<double> ghz;
  for (double point : keptPoints) ghz.append(point * factor);
  QVector<QVector<int>> centres(pairs.size());
  QVector<QVector<double>> uncertainties(pairs.size());
  // Unlike in the plots, a failure here is not caught. Each call must leave one centre and one
  // uncertainty per point, since the rows below index both by j.
  for (int k = 0; k < pairs.size(); ++k)
    Core::DeltaLGetUncertainty(pairs[k].ghz, pairs[k].lossPerInch, pairs[k].fitted, ghz, centres[k],
                               uncertainties[k]);
  const QString unit_name = EnumBase<Frequency>::getDisplayableName(unit);
  for (int j = 0; j < keptPoints.size(); ++j) {
    // Two points and three pairs give 1 + 2 * (1 + 3) = 9 rows, with frequency rows at 1 and 5;
    // the PDF report relies on this order when it merges cells.
    deltaLAppendTableRow(
        table,
        {QString(), tr("%1 %2").arg(QString::number(keptPoints[j], 'f', 2), unit_name), QString()});
    // value() gives 0 for a centre outside the fitted curve instead of reading past its end.
    for (int k = 0; k < pairs.size(); ++k)
      deltaLAppendTableRow(
          table, {pairs[k].label, uncertainties[k][j], pairs[k].fitted.value(centres[k][j])});
  }
  return table;
}

DeltaLReportTable deltaL23LBuildFreqReportTable(const DeltaLResultList& results,
                                                const QList<double>& points, int unit,
                                                const LengthValue& trace1,
                                                const LengthValue& trace2,
                                                const LengthValue& trace3) {
  const QList<double> kept = deltaL23LFilterFreqPoints(points, unit, results);
  if (results.isEmpty())
    return deltaL23LBuildFreqReportTable(QVector<DeltaL23LPairLoss>(), kept, unit);
  return deltaL23LBuildFreqReportTable(
      deltaL23LFittedPairs(results, DeltaLTraceLengths{trace1, trace2, trace3}), kept, unit);
}
