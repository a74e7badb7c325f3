/*
 * Composes the Delta-L report as one text document and prints it to PDF. The build runs top to
 * bottom through a single cursor: title, trace table, impedance table, frequency table, then the
 * plot pictures, so the order of the calls is the order on the page. The frequency points are
 * filtered and the pairs fitted once up front, and both the frequency table and the uncertainty
 * plots draw on those values. Saving hands the build to the PDF writer as a callback that receives
 * the paint device.
 */
#include "plugins/common_deltal/delta_l_23l_pdf_report.h"

#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/report_documents.h"
#include "plugins/common_deltal/delta_l_23l_report_plots.h"
#include "plugins/common_deltal/delta_l_23l_report_tables.h"
#include "plugins/common_deltal/delta_l_report_document.h"

#include <QCoreApplication>
#include <QTextCursor>
#include <QTextTable>

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("DeltaL23LReport", text);
}

// Width over height of the report's plot pictures.
constexpr double kPlotAspectRatio = 1.55;
constexpr int kPdfResolution = 1200;

}  // namespace

QSharedPointer<QTextDocument> deltaL23LBuildPdfReport(
    QPagedPaintDevice* device, const DeltaLResultList& inputs, const DeltaLResultList& results,
    const DeltaLResultList& timeNetworks, const QList<double>& points, int unit,
    const LengthValue& trace1, const LengthValue& trace2, const LengthValue& trace3,
    const QString& prefix) {
  const QList<double> kept = deltaL23LFilterFreqPoints(points, unit, results);
  QSharedPointer<QTextDocument> document = createReportDocument(device);
  QTextCursor cursor(document.data());
  deltaLInsertReportTitle(*document, cursor, tr("Delta-L+ Report"));

  deltaLInsertReportTable(cursor, deltaL23LBuildTraceReportTable(results, trace1, trace2, trace3),
                          createReportTableFormat(), [](int r, int c) { return r == 0 || c == 0; });
  deltaLInsertReportTable(cursor, deltaL23LBuildImpedanceReportTable(inputs, timeNetworks),
                          createReportTableFormat(), [](int r, int) { return r == 0; });

  // One fit per pair serves the frequency table and the uncertainty plots.
  const DeltaLTraceLengths lengths{trace1, trace2, trace3};
  // An empty result list skips the fits: the frequency table then has just its header row and the
  // merge loop below does nothing.
  const QVector<DeltaL23LPairLoss> pairs =
      results.isEmpty() ? QVector<DeltaL23LPairLoss>() : deltaL23LFittedPairs(results, lengths);
  QTextTableFormat frequency_format = createReportTableFormat();
  frequency_format.setWidth(QTextLength(QTextLength::PercentageLength, 40.0));
  // Rows per frequency: one heading row plus one per pair, so 4 with three pairs and 2 with one.
  // With 4 the headings fall on rows 1, 5, 9, where (r - 1) % 4 is 0. This must match the row
  // order of deltaL23LBuildFreqReportTable.
  const int group = deltaL23LHasThreeResults(results) && results.size() == 3 ? 4 : 2;
  const DeltaLReportTable frequency_table = deltaL23LBuildFreqReportTable(pairs, kept, unit);
  QTextTable* table = deltaLInsertReportTable(
      cursor, frequency_table, frequency_format,
      [group](int r, int c) { return r == 0 || c == 0 || (r - 1) % group == 0; },
      [group](int r, int c, const QString& text) {
        // A heading cell such as "4.00 GHz" becomes "Frequency: 4.00 GHz". Its row leaves column 2
        // empty, so the merge below joins columns 1 and 2 without mixing in other text.
        return r > 0 && (r - 1) % group == 0 && c == 1 ? tr("Frequency: %1").arg(text) : text;
      });
  for (int r = 1; r < frequency_table.size(); r += group) table->mergeCells(r, 1, 1, 2);

  // No results still give one plot, which shows just its title.
  const int plots = deltaL23LHasThreeResults(results) ? 3 : 1;
  for (int i = 0; i < plots; ++i) {
    QSharedPointer<PlotWidget> plot(new PlotWidget(prefix + QStringLiteral("/uncertainty_plot")));
    plot->setFlags(PlotWidget::kFlagCurves | kDeltaLUncertaintyPlotFlag);
    DeltaLCurveSettingsList looks;
    if (results.isEmpty()) {
      deltaL23LBuildUncertaintyPlot(plot, results, kept, unit, trace1, trace2, trace3, i, looks,
                                    false);
    } else {
      // An index without a fitted pair passes null, which draws the title alone.
      const DeltaL23LPairLoss* pair = i < pairs.size() ? &pairs[i] : nullptr;
      deltaL23LDrawUncertaintyPlot(plot, pair, i, kept, unit, looks);
    }
    insertPlotImage(document, cursor, plot, device, kPlotAspectRatio);
    cursor.insertText(QStringLiteral("\n\n\n"));
  }
  if (deltaL23LHasThreeResults(results)) {
    QSharedPointer<PlotWidget> plot(
        new PlotWidget(prefix + QStringLiteral("/insertion_loss_plot")));
    plot->setFlags(PlotWidget::kFlagCurves);
    DeltaLCurveSettingsList looks;
    deltaL23LBuildInsertionLossPlot(plot, results, trace1, trace2, trace3, looks, false);
    insertPlotImage(document, cursor, plot, device, kPlotAspectRatio);
    cursor.insertText(QStringLiteral("\n\n\n"));
  }
  return document;
}

QString deltaL23LSavePdfReport(const QString& prefix, const QString& file,
                               const DeltaLResultList& inputs, const DeltaLResultList& results,
                               const DeltaLResultList& timeNetworks, const QList<double>& pointsGhz,
                               const LengthValue& trace1, const LengthValue& trace2,
                               const LengthValue& trace3) {
  // The lambda captures the arguments by reference, so it must run before this function returns.
  // The points are in GHz, hence the fixed unit.
  return saveReportDocumentPdf(
      file, kPdfResolution, QPageLayout::Portrait, [&](QPagedPaintDevice* device) {
        return deltaL23LBuildPdfReport(device, inputs, results, timeNetworks, pointsGhz,
                                       FrequencyGHz, trace1, trace2, trace3, prefix);
      });
}
