/*
 * Turns the checked systems into a PDF built from one text document per part. The export function
 * gives CatPdfReportWriter a test for which systems to print and a builder for a range of them;
 * the builder draws each plot in a short-lived widget and inserts its picture into the document.
 * Indexes are positions in the full lists throughout, so systems and results must run in parallel.
 * Measured curves are computed anew from each system, while the verdicts come from the stored
 * results.
 */
#include "plugins/tool_cat_next_fext_envelope/cat_next_fext_report.h"

#include "libraries/support/errors.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/report_documents.h"
#include "plugins/common_cat/cat_pdf_report_writer.h"
#include "plugins/tool_cat_next_fext_envelope/cat_next_fext_plots.h"

#include <QCoreApplication>
#include <QPagedPaintDevice>
#include <QTextCursor>
#include <QTextDocument>

namespace {

constexpr double kPlotAspectRatio = 1.55;
// Seven pictures of about 20 MB each per system: a part of four stays near half a gigabyte.
constexpr int kSystemsPerPart = 4;

QString tr(const char* text) {
  return QCoreApplication::translate("CatNextFextEnvelopeTool", text);
}

QSharedPointer<PlotWidget> reportPlot(const QString& prefix) {
  QSharedPointer<PlotWidget> plot(new PlotWidget(prefix));
  plot->setFlags(1 | 2);
  return plot;
}

}  // namespace

QSharedPointer<QTextDocument> buildNextFextReportDocument(
    QPagedPaintDevice* device, const QString& settings_prefix,
    const QList<Core::CatPortNetworkSystemPtr>& systems,
    const Core::CatNextFextModeSettings& settings, const QList<Core::CatNextFextResultPtr>& results,
    int first, int last, bool with_heading) {
  const QSharedPointer<QTextDocument> document = createReportDocument(device);
  QTextCursor cursor(document.data());
  if (with_heading)
    catInsertReportHeading(cursor, tr("NEXT / FEXT Report"));
  const Core::CatNextFextModeAlgorithmPtr algorithm =
      Core::catCreateNextFextModeAlgorithm(settings.mode);
  for (int i = first; i < last && i < systems.size() && i < results.size(); ++i) {
    // Skips the same entries as the filter given to the writer. When the mode has no algorithm,
    // every system is skipped and only a requested heading remains.
    if (!systems[i] || !results[i] || !algorithm)
      continue;
    // What the check could not read of the system, as its table's tool tips say it, before
    // the plots it bears on.
    const QStringList notes =
        Core::catCoverageNoteTexts(algorithm->coverageNotes(*systems[i], settings));
    if (!notes.isEmpty())
      cursor.insertText(notes.join(QLatin1Char('\n')) + QStringLiteral("\n\n"));
    {
      // The number is the position in the whole list, not in the part: the fifth system's totals
      // use the suffix 4 whichever part holds it.
      const QSharedPointer<PlotWidget> plot =
          reportPlot(settings_prefix + QStringLiteral("/cat_next_fext_totals_%1").arg(i));
      // Starting from an empty list makes the plot create fresh curve settings, so the lists the
      // page keeps for its own curves do not reach the report.
      CatNextFextCurveSettings curves;
      renderNextFextTotalsPlot(plot.data(), curves, tr("TotalNEXT / TotalFEXT"), true, systems[i],
                               settings.port_order);
      insertPlotImage(document, cursor, plot, device, kPlotAspectRatio);
      cursor.insertText(QStringLiteral("\n\n\n"));
    }
    for (qint32 criterion : algorithm->getCriteria()) {
      const QSharedPointer<PlotWidget> plot =
          reportPlot(settings_prefix + QStringLiteral("/cat_next_fext_criterion_result_%1").arg(i));
      CatNextFextCurveSettings curves;
      // This overload computes the measured curve from the system; the stored result adds the
      // verdict and the failing ranges.
      renderNextFextCriterionPlot(plot.data(), curves, true, systems[i], algorithm, criterion,
                                  settings,
                                  results[i]->getCriterionResult(settings.mode, criterion));
      insertPlotImage(document, cursor, plot, device, kPlotAspectRatio);
      cursor.insertText(QStringLiteral("\n\n\n"));
    }
  }
  return document;
}

QString exportNextFextResultsToPdf(const QString& file_name, const QString& settings_prefix,
                                   const QList<Core::CatPortNetworkSystemPtr>& systems,
                                   const Core::CatNextFextModeSettings& settings,
                                   const QList<Core::CatNextFextResultPtr>& results) {
  // The filter below uses one index for both lists, so a difference in length has to stop the
  // export here.
  if (!PELZO_SOFT_ASSERT(systems.size() == results.size()))
    return QCoreApplication::translate("QObject", "Internal error");
  // The lambdas hold references to the parameters, so they are valid only while this call runs.
  return CatPdfReportWriter::writeInParts(
      file_name, systems.size(), kSystemsPerPart, [&](int i) { return systems[i] && results[i]; },
      [&](QPagedPaintDevice* device, int first, int last, bool with_heading) {
        // An exception from a plot that cannot be drawn leaves this lambda into the writer.
        return buildNextFextReportDocument(device, settings_prefix, systems, settings, results,
                                           first, last, with_heading);
      });
}
