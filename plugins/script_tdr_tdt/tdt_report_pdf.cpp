/*
 * Lays the report data out as a text document and prints it to a PDF. createTdtReportDocument
 * writes the summary tables, then one section per coupon group with its statistics and plots,
 * which renderTdtReportPlot paints as images. Sizes are taken from the printer, so it must have
 * its resolution and page set before the document is built. Reliable curves of a group share one
 * plot, and unreliable ones get a plot each. saveTdtVariationReportPdf prints to a temporary file
 * and puts it in place of the target once it has been checked.
 */
#include "plugins/script_tdr_tdt/tdt_report_pdf.h"

#include "libraries/support/errors.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QTemporaryFile>
#include <QTextCursor>
#include <QTextTable>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <unistd.h>

namespace ScriptHelpers {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("ScriptTdrTdt", text);
}

// True when the file ends with the end-of-file marker of a PDF and is on
// the disk: the whole document was written.
bool endsAsPdf(const QString& path) {
  QFile file(path);
  // Reads just the last 32 bytes, or the whole file when it is shorter, since the marker stands at
  // the end.
  if (!file.open(QIODevice::ReadOnly) || file.size() < 6 ||
      !file.seek(file.size() - 32 > 0 ? file.size() - 32 : 0))
    return false;
  const QByteArray tail = file.readAll();
  // The sync runs when the marker was found, and before the caller's rename, so the final name
  // does not come to stand for data still waiting to be written.
  return tail.contains("%%EOF") && ::fsync(file.handle()) == 0;
}

// Width over height. It shapes both the pixels and the size on the page, so the pictures are not
// stretched: 2800 pixels wide makes 1555 high.
constexpr double kPlotRatio = 1.8;
constexpr int kPlotPixels = 2800;

QTextTableFormat reportTableFormat() {
  QTextTableFormat format;
  format.setBorder(1.0);
  format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
  format.setCellSpacing(0.0);
  format.setCellPadding(4.0);
  return format;
}

void insertHeading(QTextCursor& cursor, const QString& text, int points) {
  QTextCharFormat format;
  format.setFontPointSize(points);
  format.setFontWeight(QFont::Bold);
  // The line breaks close the heading's paragraph and add an empty one, so whatever is inserted
  // next starts apart from it.
  cursor.insertText(text + "\n\n", format);
}

void setCell(QTextTable* table, int row, int column, const QString& text, bool bold) {
  // Writes through a cursor of its own, so cells can be filled in any order without steering the
  // document's cursor.
  QTextCursor cell = table->cellAt(row, column).firstCursorPosition();
  QTextCharFormat format;
  if (bold)
    format.setFontWeight(QFont::Bold);
  cell.insertText(text, format);
}

QString number(double value) {
  return formatTdtReportNumber(value);
}

// A board group's names and statistics, in the order of the summary table's columns and of the
// group page's rows.
QStringList groupStatistics(const TdtReportGroupData& g) {
  // Seven entries, matched by position with the headers and labels in createTdtReportDocument,
  // where the table sizes of 7 are written out; a new entry has to be added in all of them.
  return {g.manufacturer,
          g.material,
          g.coupon,
          number(g.maximum),
          number(g.minimum),
          number(g.average),
          number(g.standard_deviation)};
}

// Round tick steps of 1, 2 or 5 times a power of ten, about six per axis.
double tickStep(double span) {
  // Also catches a NaN span; log10 below needs a positive number.
  if (!(span > 0.0))
    return 1.0;
  // A span of 10 gives raw 1.67 and power 1, so the step is 2; a span of 24 gives raw 4 and the
  // step 5.
  const double raw = span / 6.0;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (raw <= m * power)
      return m * power;
  // Covers rounding in log10 and pow that leaves raw a hair above ten times the power.
  return 10.0 * power;
}

// Page-wide plot picture at the cursor.
void insertPlot(QTextDocument& document, QTextCursor& cursor, const QImage& image,
                QPagedPaintDevice* device) {
  // The document finds images by name, so each plot needs its own; a repeated name would show one
  // picture in both places.
  const QString name = QUuid::createUuid().toString();
  document.addResource(QTextDocument::ImageResource, QUrl(name), image);
  QTextImageFormat format;
  format.setName(name);
  // Image sizes of a document laid out on a device are in 96-dpi units.
  const double width = device->width() * 96.0 / std::max(device->logicalDpiX(), 1);
  format.setWidth(width);
  format.setHeight(width / kPlotRatio);
  cursor.insertImage(format);
}

}  // namespace

QImage renderTdtReportPlot(const QVector<TdtReportFileData>& files, int curve_thickness, bool empty,
                           int width, double ratio) {
  const int height = static_cast<int>(width / ratio);
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Margins, fonts and pens are all multiples of this, so a plot looks the same at any pixel
  // width; at 2800 pixels one unit is 4 pixels.
  const double unit = width / 700.0;  // drawing units of a 700-wide plot
  QFont font(QStringLiteral("Sans Serif"));
  font.setPixelSize(static_cast<int>(11 * unit));
  painter.setFont(font);
  // Without curves the frame, grid and labels are still painted, over the default range of 0 to 1
  // on both axes.
  const bool draw = !empty && !files.isEmpty();

  double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
  if (draw) {
    bool first = true;
    for (const TdtReportFileData& f : files) {
      // The shorter length wins, so a curve with unequal vectors is not read past its end.
      const int n = std::min(f.fext_time_ns.size(), f.fext_mv.size());
      for (int i = 0; i < n; ++i) {
        const double x = f.fext_time_ns[i], y = f.fext_mv[i];
        // Non-finite samples must not reach the range, since the scaling and the tick loops need
        // finite limits.
        if (!std::isfinite(x) || !std::isfinite(y))
          continue;
        // The first finite sample replaces the default range; otherwise 0 and 1 would be part of
        // the range whatever the data are.
        if (first) {
          x0 = x1 = x;
          y0 = y1 = y;
          first = false;
        }
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
    }
    if (!(x1 > x0))
      x1 = x0 + 1.0;
    // A flat curve would make py divide by zero. One at 3 mV gets the range 2 to 4, and 1.9 to 4.1
    // with the padding below.
    if (!(y1 > y0)) {
      y0 -= 1.0;
      y1 += 1.0;
    }
    // Five percent of room above and below, so peaks do not lie on the frame: 0 to 10 becomes -0.5
    // to 10.5. The time axis gets none.
    const double pad = 0.05 * (y1 - y0);
    y0 -= pad;
    y1 += pad;
  }

  // In units, the margins are 70 at the left for the tick labels, 120 at the right for the legend,
  // 20 at the top and 50 at the bottom.
  const QRectF area(70 * unit, 20 * unit, width - 190 * unit, height - 70 * unit);
  auto px = [&](double x) { return area.left() + (x - x0) / (x1 - x0) * area.width(); };
  // Pixel rows count downwards, so larger voltages are subtracted from the bottom edge. Both
  // lambdas read the range by reference, which is why it has to be final by now.
  auto py = [&](double y) { return area.bottom() - (y - y0) / (y1 - y0) * area.height(); };

  // Grid, ticks and their labels.
  const QPen grid(QColor(220, 220, 220), unit * 0.5);
  const QPen axis(Qt::black, unit);
  const double sx = tickStep(x1 - x0), sy = tickStep(y1 - y0);
  // Starts at the first multiple of the step inside the range: from 0.3 with step 0.5 that is 0.5.
  // The small tolerance keeps the last tick when repeated adding overshoots the end slightly.
  for (double x = std::ceil(x0 / sx) * sx; x <= x1 + 1e-9 * sx; x += sx) {
    painter.setPen(grid);
    painter.drawLine(QPointF(px(x), area.top()), QPointF(px(x), area.bottom()));
    painter.setPen(axis);
    // Adding steps up to zero can leave a tiny remainder, which would print as something like
    // 1e-17; such a tick is labelled 0.
    painter.drawText(QRectF(px(x) - 40 * unit, area.bottom() + 4 * unit, 80 * unit, 16 * unit),
                     Qt::AlignHCenter | Qt::AlignTop, number(std::fabs(x) < 1e-12 * sx ? 0 : x));
  }
  for (double y = std::ceil(y0 / sy) * sy; y <= y1 + 1e-9 * sy; y += sy) {
    painter.setPen(grid);
    painter.drawLine(QPointF(area.left(), py(y)), QPointF(area.right(), py(y)));
    painter.setPen(axis);
    painter.drawText(QRectF(0, py(y) - 8 * unit, area.left() - 6 * unit, 16 * unit),
                     Qt::AlignRight | Qt::AlignVCenter, number(std::fabs(y) < 1e-12 * sy ? 0 : y));
  }
  painter.setPen(axis);
  painter.drawRect(area);
  painter.drawText(QRectF(area.left(), height - 24 * unit, area.width(), 20 * unit),
                   Qt::AlignCenter, tr("Time (ns)"));
  // The turned coordinates serve this one label. Its rectangle is centred on the new origin, with
  // its width running along the vertical axis; without the restore, the curves would be drawn
  // rotated.
  painter.save();
  painter.translate(14 * unit, area.center().y());
  painter.rotate(-90);
  painter.drawText(QRectF(-area.height() / 2, -10 * unit, area.height(), 20 * unit),
                   Qt::AlignCenter, tr("Voltage (mV)"));
  painter.restore();

  if (draw) {
    static const QColor colours[] = {
        Qt::blue,     Qt::red,        QColor(0, 140, 0), Qt::magenta, QColor(230, 140, 0),
        Qt::darkCyan, Qt::darkYellow, Qt::darkBlue,      Qt::darkRed};
    // Keeps thick strokes inside the frame. It has to be lifted again before the legend, which
    // lies to the right of the area.
    painter.setClipRect(area);
    for (int k = 0; k < files.size(); ++k) {
      const TdtReportFileData& f = files[k];
      QPainterPath path;
      const int n = std::min(f.fext_time_ns.size(), f.fext_mv.size());
      for (int i = 0; i < n; ++i) {
        const QPointF p(px(f.fext_time_ns[i]), py(f.fext_mv[i]));
        if (i == 0)
          path.moveTo(p);
        else
          path.lineTo(p);
      }
      // The 9 is the number of colours above, so the tenth curve repeats the first colour. A
      // thickness below 1 is drawn as 1.
      painter.setPen(QPen(colours[k % 9], std::max(curve_thickness, 1) * unit));
      painter.drawPath(path);
    }
    painter.setClipping(false);
    // Legend at the right: one line per board.
    for (int k = 0; k < files.size(); ++k) {
      // Lines are 18 units apart, and index k picks the same colour here as for the curve.
      const double y = area.top() + (8 + 18 * k) * unit;
      painter.setPen(QPen(colours[k % 9], 2 * unit));
      painter.drawLine(QPointF(area.right() + 10 * unit, y), QPointF(area.right() + 36 * unit, y));
      painter.setPen(axis);
      painter.drawText(QRectF(area.right() + 40 * unit, y - 8 * unit, 70 * unit, 16 * unit),
                       Qt::AlignLeft | Qt::AlignVCenter, files[k].board);
    }
  }
  return image;
}

QSharedPointer<QTextDocument> createTdtReportDocument(QPagedPaintDevice* device,
                                                      const TdtReportData& data, bool compensate,
                                                      int curve_thickness) {
  QSharedPointer<QTextDocument> document(new QTextDocument());
  // Set before any content, so fonts and tables are measured for the device that will print them.
  document->documentLayout()->setPaintDevice(device);
  QFont font(QStringLiteral("Serif"), 8);
  font.setStyleHint(QFont::Serif, QFont::PreferDefault);
  document->setDefaultFont(font);
  QTextCursor cursor(document.data());
  insertHeading(cursor, tr("TDT Variation Report"), 16);

  // This choice decides the FEXT values, the statistics and the plotted curves alike.
  const QMap<QString, TdtReportGroupData>& groups =
      compensate ? data.compensated_groups : data.groups;
  int files = 0;
  for (const TdtReportGroupData& group : groups) files += group.files.size();
  // With no files there are no groups either, and the document consists of its title.
  if (files > 0) {
    insertHeading(cursor, tr("Board FEXT Values"), 12);
    QTextTableFormat format = reportTableFormat();
    // Qt repeats a header row on each page the table runs over. The statistics table below uses
    // the same format.
    format.setHeaderRowCount(1);
    QTextTable* table = cursor.insertTable(files + 1, 3, format);
    setCell(table, 0, 0, tr("File Name"), true);
    setCell(table, 0, 1, tr("FEXT Value (mV)"), true);
    setCell(table, 0, 2, tr("Reliability"), true);
    int row = 1;
    for (auto it = groups.constBegin(); it != groups.constEnd(); ++it) {
      const TdtReportGroupData* verdicts = nullptr;
      // Verdicts are read from the plain groups in both modes, by the same key and file index.
      const auto found = data.groups.constFind(it.key());
      if (found != data.groups.constEnd())
        verdicts = &found.value();
      // The row counter runs on across groups, while k starts again in each one.
      for (int k = 0; k < it->files.size(); ++k, ++row) {
        setCell(table, row, 0, it->files[k].file_name, false);
        // The value cell stays empty, so a NaN does not appear as a number.
        if (!it->files[k].usable) {
          setCell(table, row, 2, tr("Unusable"), false);
          continue;
        }
        setCell(table, row, 1, number(it->files[k].fext_value), false);
        // Tests whether a verdict exists, not what it says; a file without one gets an empty cell.
        if (verdicts != nullptr && k < verdicts->files.size() && verdicts->files[k].reliable)
          setCell(table, row, 2, *verdicts->files[k].reliable ? tr("Reliable") : tr("Unreliable"),
                  false);
      }
    }
    // insertTable leaves the cursor in the first cell, so without this move the following text
    // would land inside the table.
    cursor.movePosition(QTextCursor::End);
    cursor.insertText("\n\n\n");
    insertHeading(cursor, tr("Board Group Statistics"), 12);
    table = cursor.insertTable(groups.size() + 1, 7, format);
    const QStringList headers{tr("Manufacturer"), tr("Material"),  tr("Coupon"), tr("Max. (mV)"),
                              tr("Min. (mV)"),    tr("Avg. (mV)"), tr("St.Dev.")};
    for (int c = 0; c < headers.size(); ++c) setCell(table, 0, c, headers[c], true);
    row = 1;
    for (const TdtReportGroupData& g : groups) {
      const QStringList cells = groupStatistics(g);
      for (int c = 0; c < cells.size(); ++c) setCell(table, row, c, cells[c], false);
      ++row;
    }
    cursor.movePosition(QTextCursor::End);
    cursor.insertText("\n\n\n");
  }

  for (const TdtReportGroupData& g : groups) {
    QTextBlockFormat page;
    // Starts each group on a new page, the first one included, so the summary stands by itself.
    page.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    cursor.insertBlock(page);
    QTextTableFormat format = reportTableFormat();
    format.setAlignment(Qt::AlignHCenter);
    QTextTable* table = cursor.insertTable(7, 2, format);
    const QStringList labels{tr("Manufacturer"), tr("Material"), tr("Coupon"),        tr("Maximum"),
                             tr("Minimum"),      tr("Average"),  tr("Std. Deviation")};
    const QStringList values = groupStatistics(g);
    for (int r = 0; r < 7; ++r) {
      setCell(table, r, 0, labels[r], true);
      setCell(table, r, 1, values[r], false);
    }
    cursor.movePosition(QTextCursor::End);
    cursor.insertText("\n\n\n");
    QVector<TdtReportFileData> reliable, unreliable;
    // Unusable files are listed in the summary table but not plotted; a file without a verdict
    // goes with the unreliable ones.
    for (const TdtReportFileData& f : g.files)
      if (f.usable)
        (f.reliable.value_or(false) ? reliable : unreliable).append(f);
    cursor.movePosition(QTextCursor::End);
    // Drawn even when no file is reliable; the group then shows bare axes.
    insertPlot(*document, cursor,
               renderTdtReportPlot(reliable, curve_thickness, false, kPlotPixels, kPlotRatio),
               device);
    // A plot of its own gives each of these curves its own voltage range, so a large one does not
    // flatten the others.
    for (const TdtReportFileData& f : unreliable) {
      cursor.movePosition(QTextCursor::End);
      insertPlot(*document, cursor,
                 renderTdtReportPlot({f}, curve_thickness, false, kPlotPixels, kPlotRatio), device);
    }
  }
  return document;
}

void saveTdtVariationReportPdf(const QString& path, const TdtReportData& data, bool compensate,
                               int curve_thickness) {
  // Painting text into pictures and pages needs the fonts of the widget
  // application, which the solver runs without -g.
  if (QCoreApplication::instance() == nullptr ||
      !QCoreApplication::instance()->inherits("QApplication"))
    PELZO_THROW_LOGIC_ERROR(
        tr("The PDF report needs the widget application: run the solver without -g (with a "
           "display or QT_QPA_PLATFORM=offscreen)."));
  // Printed into a file beside the target and renamed over it only when
  // whole, so a full disk keeps an earlier report instead of a cut-off one.
  const QFileInfo target(path);
  // Placed in the target's folder because a rename cannot move a file to another file system.
  QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                           QStringLiteral(".XXXXXX"));
  if (!temporary.open())
    PELZO_THROW_LOGIC_ERROR(tr("Cannot write file \"%1\": %2")
                                .arg(QDir::toNativeSeparators(path), temporary.errorString()));
  // The printer opens the file again by name. The object still owns it and deletes it on
  // destruction, so the throws below leave no temporary file behind.
  temporary.close();
  // The report gets the rights of the one it replaces, else those of a new
  // file, not the owner-only rights of a temporary file.
  temporary.setPermissions(target.exists() ? target.permissions()
                                           : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadGroup | QFileDevice::ReadOther);
  QPrinter printer(QPrinter::HighResolution);
  // The page width and dpi that insertPlot reads come from these settings, so they precede
  // createTdtReportDocument.
  printer.setResolution(1200);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(temporary.fileName());
  printer.setPageSize(QPageSize(QPageSize::Letter));
  printer.setPageOrientation(QPageLayout::Landscape);
  const QSharedPointer<QTextDocument> document =
      createTdtReportDocument(&printer, data, compensate, curve_thickness);
  document->print(&printer);
  // The printer does not tell a short write; a PDF written to its end
  // closes with its end-of-file marker.
  if (printer.printerState() == QPrinter::Error || !endsAsPdf(temporary.fileName()) ||
      std::rename(QFile::encodeName(temporary.fileName()).constData(),
                  QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
    PELZO_THROW_LOGIC_ERROR(tr("Cannot write file \"%1\".").arg(QDir::toNativeSeparators(path)));
  // The file now goes by the target's name, so there is nothing left to delete under the temporary
  // one.
  temporary.setAutoRemove(false);
}

}  // namespace ScriptHelpers
