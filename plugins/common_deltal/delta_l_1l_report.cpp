/*
 * Turns the measurement and time-domain maps into CSV texts, a PDF document or one CSV file per
 * plot. The tables come from deltaL1LBuildStatisticsTable, and each plot is drawn into a new
 * widget, so nothing carries over from one plot to the next. The loops over DUTs walk the
 * measurement map and look up the time-domain networks by name. A CSV file that cannot be written
 * is reported as returned text, whereas unusable data, such as a transmission of zero, makes the
 * statistics throw, and nothing here catches that.
 */
#include "plugins/common_deltal/delta_l_1l_report.h"

#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/report_documents.h"
#include "plugins/common_deltal/delta_l_1l_plots.h"
#include "plugins/common_deltal/delta_l_1l_statistics.h"
#include "plugins/common_deltal/delta_l_23l_report_plots.h"
#include "plugins/common_deltal/delta_l_report_document.h"

#include <QCoreApplication>
#include <QTextCursor>
#include <QTextTable>

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("DeltaL1LReport", text);
}

constexpr double kPlotAspectRatio = 1.55;
constexpr int kPdfResolution = 1200;
constexpr int kHeadingPoints = 12;
// A DUT row's name spans the five value columns.
constexpr int kValueColumns = 5;
// The impedance summary's block: the DUT row, then Probe, Via and Trace.
constexpr int kImpedanceBlockRows = 4;

// Joins prefix and suffix for the widget: "x" and "/tdr_plot" give "x/tdr_plot". The shared
// pointer owns the widget.
QSharedPointer<PlotWidget> newPlot(const QString& prefix, const char* suffix) {
  QSharedPointer<PlotWidget> plot(new PlotWidget(prefix + QLatin1String(suffix)));
  plot->setFlags(PlotWidget::kFlagCurves);
  return plot;
}

// The table with its DUT rows (every `block`-th row from row 1) bold and
// merged over the value columns.
void insertDutTable(QTextCursor& cursor, const DeltaLReportTable& table, int block) {
  // With a block of 4 the DUT rows are 1, 5, 9 and so on. A block of 0 matches no row, and testing
  // it first keeps the remainder from dividing by zero.
  const auto dut_row = [block](int r) { return block > 0 && r >= 1 && (r - 1) % block == 0; };
  QTextTable* text_table =
      deltaLInsertReportTable(cursor, table, createReportTableFormat(),
                              [dut_row](int r, int c) { return r == 0 || c == 0 || dut_row(r); });
  // The merge covers columns 1 to 5, so the table needs at least six columns, the label column
  // included.
  for (int r = 1; r < table.size(); ++r)
    if (dut_row(r) && text_table->columns() > kValueColumns)
      text_table->mergeCells(r, 1, 1, kValueColumns);
}

}  // namespace

// Replaces character by character, so the length stays the same: "A/B - TDR" gives "A_B - TDR".
// Pass a bare title, not a path, because its separators would be replaced too.
QString deltaL1LPlotFileName(const QString& title) {
  static const QString kForbidden = QStringLiteral("/\\:*?\"<>|");
  QString name = title;
  for (QChar& c : name)
    if (kForbidden.contains(c) || c.category() == QChar::Other_Control)
      c = QLatin1Char('_');
  return name;
}

void deltaL1LGetTableCsvs(const DeltaL1LDutMap& input, const DeltaL1LDutMap& tdrOutput,
                          LengthValue traceLength, QVector<double> reportGhz, QString& lossCsv,
                          QString& impedanceCsv) {
  // The builder appends rows, so both tables must start empty. The output strings are set only
  // after it returns; if it throws, they keep their old values.
  DeltaLReportTable loss, impedance;
  deltaL1LBuildStatisticsTable(input, tdrOutput, traceLength, reportGhz, loss, impedance);
  lossCsv = QString::fromUtf8(deltaLTableToCsvText(loss));
  impedanceCsv = QString::fromUtf8(deltaLTableToCsvText(impedance));
}

QSharedPointer<QTextDocument> deltaL1LBuildPdfReport(
    QPagedPaintDevice* device, const QString& prefix, const DeltaL1LDutMap& input,
    const DeltaL1LDutMap& tdrOutput, LengthValue traceLength, QVector<double> reportGhz) {
  QSharedPointer<QTextDocument> document = createReportDocument(device);
  QTextCursor cursor(document.data());
  deltaLInsertReportTitle(*document, cursor, tr("Delta-L+ (1L) Report"));
  DeltaLReportTable loss, impedance;
  deltaL1LBuildStatisticsTable(input, tdrOutput, traceLength, reportGhz, loss, impedance);
  // Each DUT takes one name row and one row per kept frequency, even without measurements, so all
  // loss blocks are equally long. Two DUTs with three frequencies give 1 + 2 * 4 = 9 rows, and (9
  // - 1) / 2 = 4 is the block.
  const int duts = input.size();
  deltaLInsertReportTitle(*document, cursor, tr("DUT Information"), kHeadingPoints);
  // Without DUTs there are no blocks: the tables keep their header alone.
  insertDutTable(cursor, loss, duts > 0 ? (loss.size() - 1) / duts : 0);
  deltaLInsertReportTitle(*document, cursor, tr("Summary"), kHeadingPoints);
  insertDutTable(cursor, impedance, kImpedanceBlockRows);

  for (auto it = input.cbegin(); it != input.cend(); ++it) {
    const QSharedPointer<PlotWidget> sdd21 = newPlot(prefix, "/dut_plot");
    deltaL1LBuildSdd21Plot(sdd21, it.key(), it.value(), traceLength, {}, false);
    insertPlotImage(document, cursor, sdd21, device, kPlotAspectRatio);
    cursor.insertText(QStringLiteral("\n\n\n"));
    const QSharedPointer<PlotWidget> tdr = newPlot(prefix, "/tdr_plot");
    // value() gives an empty list for a DUT without time-domain networks, and the plot then shows
    // its title alone.
    deltaL1LBuildTdrPlot(tdr, it.key(), tdrOutput.value(it.key()), {}, false);
    insertPlotImage(document, cursor, tdr, device, kPlotAspectRatio);
    cursor.insertText(QStringLiteral("\n\n\n"));
  }
  return document;
}

QString deltaL1LSavePdfReport(const QString& prefix, const QString& file,
                              const DeltaL1LDutMap& input, const DeltaL1LDutMap& tdrOutput,
                              LengthValue traceLength, QVector<double> reportGhz) {
  // The lambda holds references to this function's parameters, so it may only be called before
  // saveReportDocumentPdf returns.
  return saveReportDocumentPdf(
      file, kPdfResolution, QPageLayout::Portrait, [&](QPagedPaintDevice* device) {
        return deltaL1LBuildPdfReport(device, prefix, input, tdrOutput, traceLength, reportGhz);
      });
}

QString deltaL1LSavePlotCsvs(const QString& prefix, const QString& folder,
                             const DeltaL1LDutMap& input, const DeltaL1LDutMap& tdrOutput,
                             LengthValue traceLength) {
  const auto save = [&folder](const QSharedPointer<PlotWidget>& plot) {
    QString title = plot->getSettings()->plot_title_text_;
    // The line break must go before the name is cleaned: "A<br/>B" becomes "A B", where cleaning
    // alone would give "A_br__B".
    title.replace(QStringLiteral("<br/>"), QStringLiteral(" "));
    return deltaLSavePlotDataCsv(
        folder + QLatin1Char('/') + deltaL1LPlotFileName(title) + QStringLiteral(".csv"), plot);
  };
  for (auto it = input.cbegin(); it != input.cend(); ++it) {
    const QSharedPointer<PlotWidget> sdd21 = newPlot(prefix, "/dut_plot");
    deltaL1LBuildSdd21Plot(sdd21, it.key(), it.value(), traceLength, {}, false);
    // The title that names the file is set by the builder, so each plot is built before it is
    // saved. On an error, files saved earlier stay in the folder.
    QString error = save(sdd21);
    if (!error.isEmpty())
      return error;
    const QSharedPointer<PlotWidget> tdr = newPlot(prefix, "/tdr_plot");
    deltaL1LBuildTdrPlot(tdr, it.key(), tdrOutput.value(it.key()), {}, false);
    error = save(tdr);
    if (!error.isEmpty())
      return error;
  }
  return QString();
}
