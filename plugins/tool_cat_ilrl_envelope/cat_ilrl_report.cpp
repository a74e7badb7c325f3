/*
 * Lays out the IL/RL report as text documents and hands them to the common PDF writer part by
 * part. The export function checks that the lists match and gives the writer two callbacks: one
 * says whether an index has anything to print, the other builds the document for an index range.
 * Networks and results are paired by their position in the full lists throughout, and the plots
 * come from the same renderer as any other caller of renderILRLResultPlot gets.
 */
#include "plugins/tool_cat_ilrl_envelope/cat_ilrl_report.h"

#include "libraries/support/errors.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/report_documents.h"
#include "plugins/common_cat/cat_pdf_report_writer.h"
#include "plugins/tool_cat_ilrl_envelope/cat_ilrl_plots.h"

#include <QCoreApplication>
#include <QPagedPaintDevice>
#include <QTextCursor>
#include <QTextDocument>

namespace {

constexpr double kPlotAspectRatio = 1.55;
// Two pictures of about 20 MB each per network: a part of ten stays near 400 MB.
constexpr int kNetworksPerPart = 10;

QString tr(const char* text) {
  return QCoreApplication::translate("CatILRLEnvelopeTool", text);
}

}  // namespace

QSharedPointer<QTextDocument> buildPdfReport(QPagedPaintDevice* device,
                                             const QString& settings_prefix,
                                             const QList<PortNetworkPtr>& networks,
                                             const Core::CatILRLCriterionSettings& settings,
                                             const QList<Core::CatILRLResultPtr>& results,
                                             int first, int last, bool with_title) {
  const QSharedPointer<QTextDocument> document = createReportDocument(device);
  QTextCursor cursor(document.data());
  if (with_title)
    catInsertReportHeading(cursor, tr("IL / RL Report"));
  // If no algorithm exists for the type, the coverage notes are skipped and the plots are drawn
  // without a limit line.
  const Core::CatILRLCriterionAlgorithmPtr algorithm =
      Core::catCreateILRLCriterionAlgorithm(settings.type);
  // Here i counts through the whole lists, not within the part, and a range reaching past either
  // list is cut short.
  for (int i = first; i < last && i < networks.size() && i < results.size(); ++i) {
    if (!networks[i] || !results[i])
      continue;
    // What the check could not read of the network, as its table's tool tips say it, before
    // its plots (an unchecked quantity has none).
    QStringList notes;
    // Only the notes are guarded. An exception from renderILRLResultPlot below leaves this
    // function and ends the part.
    try {
      if (algorithm)
        notes = Core::catCoverageNoteTexts(algorithm->coverageNotes(networks[i], settings));
    } catch (const std::exception&) {
      // A custom limit file that no longer reads: the check said so when it ran.
    }
    if (!notes.isEmpty())
      cursor.insertText(notes.join(QLatin1Char('\n')) + QStringLiteral("\n\n"));
    // Insertion loss comes first. A quantity without a verdict is left out, for example return
    // loss under a custom criterion that names no return-loss file.
    for (bool il : {true, false}) {
      if (!(il ? results[i]->il_passed : results[i]->rl_passed).has_value())
        continue;
      // The full-list index keeps the settings paths distinct across parts: network 12 gets
      // "/cat_il_result_12" after the prefix, whichever part it falls in.
      QSharedPointer<PlotWidget> plot(new PlotWidget(
          settings_prefix +
          (il ? QStringLiteral("/cat_il_result_%1") : QStringLiteral("/cat_rl_result_%1")).arg(i)));
      plot->setFlags(1);
      CatILRLCurveSettings curves;
      renderILRLResultPlot(il, plot.data(), curves, true, networks[i], algorithm, settings,
                           *results[i]);
      insertPlotImage(document, cursor, plot, device, kPlotAspectRatio);
      cursor.insertText(QStringLiteral("\n\n\n"));
    }
  }
  return document;
}

QString exportILRLResultsToPdf(const QString& file_name, const QString& settings_prefix,
                               const QList<PortNetworkPtr>& networks,
                               const Core::CatILRLCriterionSettings& settings,
                               const QList<Core::CatILRLResultPtr>& results) {
  // Checked before anything is written, because lists of different lengths could not be paired by
  // index.
  if (!PELZO_SOFT_ASSERT(networks.size() == results.size()))
    return QCoreApplication::translate("QObject", "Internal error");
  // The first callback has to agree with the skip in buildPdfReport, or the writer would count
  // networks that print nothing.
  return CatPdfReportWriter::writeInParts(
      file_name, networks.size(), kNetworksPerPart,
      [&](int i) { return networks[i] && results[i]; },
      [&](QPagedPaintDevice* device, int first, int last, bool with_title) {
        return buildPdfReport(device, settings_prefix, networks, settings, results, first, last,
                              with_title);
      });
}
