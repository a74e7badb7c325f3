/*
 * Turns a USB cable result into a PDF report or a set of CSV files, both by walking the plot list
 * of the settings' compliance type and drawing each entry with renderUsbCableResultPlot. The
 * report redraws one plot and puts its picture into a text document. The CSV export makes a new
 * off-screen plot per file and reads the data back from it, so the files follow what was plotted.
 * Errors travel as text, with the empty string for success.
 */
#include "plugins/common_usb_cable/usb_cable_exports.h"

#include "libraries/support/csv.h"
#include "libraries/support/errors.h"
#include "libraries/support/text_helpers.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/report_documents.h"
#include "plugins/common_usb_cable/usb_cable_result_plot.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPagedPaintDevice>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace {

// Free functions have no QObject::tr, so this looks texts up in the UsbCableReport context.
QString tr(const char* text) {
  return QCoreApplication::translate("UsbCableReport", text);
}

constexpr double kPlotAspectRatio = 1.55;
// In dots per inch: a full Letter page of 8.5 by 11 inches is 10200 by 13200 dots.
constexpr int kPdfResolution = 1200;

// The cast gives null for a plain QCoreApplication or QGuiApplication and when no application
// exists, so only a real QApplication counts.
bool haveWidgetApplication() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

QSharedPointer<PlotWidget> offscreenPlot(const QString& prefix) {
  return QSharedPointer<PlotWidget>(new PlotWidget(prefix + QStringLiteral("/result_plot")));
}

// Builds the document for the given device in reading order: heading, table, verdict, pictures. A
// missing argument gives a null document.
QSharedPointer<QTextDocument> getFullReportDocument(
    QPagedPaintDevice* device, const QSharedPointer<PlotWidget>& plot,
    const QSharedPointer<Core::UsbCableSettings>& settings,
    const QSharedPointer<Core::UsbCableResult>& result) {
  if (!PELZO_SOFT_ASSERT(plot && settings && result))
    return {};
  QSharedPointer<QTextDocument> document = createReportDocument(device);
  QTextCursor cursor(document.data());
  QTextCharFormat heading;
  QFont font = document->defaultFont();
  font.setPointSize(16);
  font.setBold(true);
  heading.setFont(font);
  cursor.insertText(tr("USB Cable Report") + QStringLiteral("\n\n"), heading);

  const Core::UsbCableReportTable rows = result->getReportTable(*settings);
  if (!rows.isEmpty()) {
    // The first row fixes the width. With 3 cells there, a row of 5 loses its last two and a row
    // of 2 leaves the third cell blank.
    const int columns = rows.first().size();
    QTextTable* table = cursor.insertTable(rows.size(), columns, createReportTableFormat());
    for (int i = 0; i < rows.size(); ++i)
      for (int j = 0; j < rows[i].size() && j < columns; ++j)
        table->cellAt(i, j).firstCursorPosition().insertText(rows[i][j]);
  }
  // insertTable leaves the cursor inside the first cell, so without this move the verdict and the
  // pictures would go into the table.
  cursor.movePosition(QTextCursor::End);
  const QString verdict = result->getVerdict(*settings);
  if (!verdict.isEmpty())
    cursor.insertText(QStringLiteral("\n") + verdict);
  cursor.insertText(QStringLiteral("\n\n\n"));
  for (const auto& [type, file] : usbCablePlotList(settings->getComplianceType())) {
    // The next pass clears the shared plot, so its picture has to be inserted before the loop goes
    // on.
    renderUsbCableResultPlot(plot, type, result, file, false);
    insertPlotImage(document, cursor, plot, device, kPlotAspectRatio);
    cursor.insertText(QStringLiteral("\n\n\n"));
  }
  return document;
}

}  // namespace

QString usbCableNeedsWidgetsText() {
  return tr(
      "The USB cable plots need the widget application: run the solver without -g (with "
      "a display or QT_QPA_PLATFORM=offscreen).");
}

QString writeUsbCablePdfReport(const QSharedPointer<PlotWidget>& plot, const QString& file,
                               const QSharedPointer<Core::UsbCableSettings>& settings,
                               const QSharedPointer<Core::UsbCableResult>& result) {
  // The builder captures the arguments by reference, so it may run only while this call is active.
  return saveReportDocumentPdf(file, kPdfResolution, QPageLayout::Portrait,
                               [&](QPagedPaintDevice* device) {
                                 return getFullReportDocument(device, plot, settings, result);
                               });
}

QString saveUsbCablePdfReport(const QString& prefix, const QString& file,
                              const QSharedPointer<Core::UsbCableSettings>& settings,
                              const QSharedPointer<Core::UsbCableResult>& result) {
  // This check has to come before offscreenPlot, because Qt aborts when a widget is created
  // without a QApplication.
  if (!haveWidgetApplication())
    return usbCableNeedsWidgetsText();
  return writeUsbCablePdfReport(offscreenPlot(prefix), file, settings, result);
}

QString saveUsbCableResultPlotCsvFiles(const QString& prefix, const QString& dir,
                                       const QSharedPointer<Core::UsbCableSettings>& settings,
                                       const QSharedPointer<Core::UsbCableResult>& result) {
  if (!haveWidgetApplication())
    return usbCableNeedsWidgetsText();
  if (!PELZO_SOFT_ASSERT(settings))
    return QString();
  for (const auto& [type, file] : usbCablePlotList(settings->getComplianceType())) {
    const QSharedPointer<PlotWidget> plot = offscreenPlot(prefix);
    renderUsbCableResultPlot(plot, type, result, file, false);
    const QVector<QVector<QVariant>> columns = getPlotDataColumns(plot);
    // The outer index is the column, not the row: cells[0] holds the x values of the first curve
    // and cells[1] its y values.
    std::vector<std::vector<QVariant>> cells;
    cells.reserve(static_cast<size_t>(columns.size()));
    for (const QVector<QVariant>& column : columns)
      cells.emplace_back(column.begin(), column.end());
    const QByteArray text = serializeTableToCsv(cells, QByteArrayLiteral("\n"));
    // The slash in a title stays: "SuperSpeed to D+/D- NEXT" leads to a folder "SuperSpeed to D+"
    // with a file whose name starts with "D- NEXT".
    QString name = plot->getSettings()->plot_title_text_;
    name.replace(QStringLiteral("<br/>"), QStringLiteral(" "));
    const QString error = saveDataToFile(dir + QLatin1Char('/') + name + QStringLiteral(".csv"),
                                         text.constData(), text.size());
    // Files written before the failing one stay on disk.
    if (!error.isEmpty())
      return error;
  }
  return QString();
}
