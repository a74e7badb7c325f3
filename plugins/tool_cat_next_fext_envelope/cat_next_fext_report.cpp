#include "plugins/tool_cat_next_fext_envelope/cat_next_fext_report.h"

#include "libraries/support/errors.h"
#include "platform/error_report.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/report_documents.h"
#include "plugins/common_cat/cat_pdf_report_writer.h"
#include "plugins/tool_cat_next_fext_envelope/cat_next_fext_plots.h"

#include <QCoreApplication>
#include <QPagedPaintDevice>
#include <QPdfWriter>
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
  if (with_heading) {
    QTextCharFormat heading;
    QFont font = document->defaultFont();
    font.setPointSize(16);
    font.setBold(true);
    heading.setFont(font);
    cursor.insertText(tr("NEXT / FEXT Report") + QStringLiteral("\n\n"), heading);
    cursor.setCharFormat(QTextCharFormat());
  }
  const Core::CatNextFextModeAlgorithmPtr algorithm =
      Core::catCreateNextFextModeAlgorithm(settings.mode);
  for (int i = first; i < last && i < systems.size() && i < results.size(); ++i) {
    if (!systems[i] || !results[i] || !algorithm)
      continue;
    {
      const QSharedPointer<PlotWidget> plot =
          reportPlot(settings_prefix + QStringLiteral("/cat_next_fext_totals_%1").arg(i));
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
  if (!PELZO_SOFT_ASSERT(systems.size() == results.size()))
    return QCoreApplication::translate("QObject", "Internal error");
  CatPdfReportWriter writer(file_name);
  QString error = writer.open();
  if (!error.isEmpty())
    return error;
  try {
    // The heading always gets its part; each further part holds a few checked systems.
    int first = 0;
    bool heading = true;
    while (heading || first < systems.size()) {
      int last = first;
      int included = 0;
      while (last < systems.size() && included < kSystemsPerPart) {
        if (systems[last] && results[last])
          ++included;
        ++last;
      }
      if (heading || included > 0)
        writer.print(buildNextFextReportDocument(writer.device(), settings_prefix, systems,
                                                 settings, results, first, last, heading));
      heading = false;
      first = last;
    }
  } catch (const std::exception& exception) {
    writer.finish();
    return QString::fromStdString(getExceptionMessages(exception));
  }
  return writer.finish();
}
