// The plot widget's exports: the clipboard image, PNG, PDF and SVG files, printing,
// and the markers' data as columns for CSV files.

#include "plugin_tools/plot/plot_widget.h"

#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support/units.h"
#include "libraries/support_widgets/display_metrics.h"
#include "libraries/support_widgets/modal_questions.h"
#include "libraries/support_widgets/save_dialog.h"
#include "plugin_tools/plot/curve_qwt_plot_curve.h"
#include "plugin_tools/plot/curve_qwt_scale_draw.h"
#include "plugin_tools/plot/field_plot_item.h"
#include "plugin_tools/plot/legend_text_plot_item.h"
#include "plugin_tools/plot/marker_plot_item.h"
#include "plugin_tools/plot/mesh_plot_item.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_dialogs.h"
#include "plugin_tools/plot/plot_point_helpers.h"
#include "plugin_tools/plot/plot_settings.h"

#include <qwt_matrix_raster_data.h>
#include <qwt_plot_renderer.h>
#include <qwt_plot_spectrogram.h>
#include <unistd.h>
#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Compares the raw title strings by character code, so "Z" comes before "a" and "Curve 10" before
// "Curve 2". Two equal titles compare false both ways, and std::sort then leaves their order open.
template <typename T>
bool byTitle(const T* a, const T* b) {
  return a->title().text() < b->title().text();
}

// What a file name shows of a title: its plain text on one line, no folder separators. Titles
// are rich text; their markup never belongs in a file name.
QString titleForFileName(const QString& title, bool replace_separators) {
  QString text = title;
  // Only text that Qt takes for markup goes through the HTML parser, which would collapse runs of
  // spaces in a plain title.
  if (Qt::mightBeRichText(text))
    text = QTextDocumentFragment::fromHtml(text).toPlainText();
  // Both Unicode separators become newlines first, so the one replacement below joins all lines:
  // "A", separator, "B" ends as "A - B".
  text.replace(QChar::LineSeparator, '\n').replace(QChar::ParagraphSeparator, '\n');
  text.replace(QRegularExpression("\n"), " - ");
  // "m/s" becomes "m_s" for a file name. The print job's name passes false and keeps its slashes.
  if (replace_separators)
    text.replace(QRegularExpression("[\\\\/]"), "_");
  return text;
}

}  // namespace

void PlotWidget::onActionCopyTriggered() {
  QwtPlotRenderer renderer;
  renderer.setDiscardFlag(QwtPlotRenderer::DiscardBackground, false);
  QImage image(plot_->size(), QImage::Format_RGB32);
  // A new QImage holds undefined pixels, so whatever the plot leaves unpainted has to be white
  // beforehand.
  image.fill(Qt::white);
  renderer.renderTo(plot_, image);
  QGuiApplication::clipboard()->setImage(image, QClipboard::Clipboard);
}

void PlotWidget::onActionSavePngTriggered() {
  // The negative size together with resolution 0 makes renderToFileError take the plot's current
  // size on screen.
  saveImageToFile(".png", tr("PNG Image Files"), QSizeF(-1, -1), 0);
}

void PlotWidget::onActionSavePdfTriggered() {
  // A resolution other than 0 makes the size count as millimetres: A4 landscape, laid out at 85
  // dpi as about 994 x 703 dots.
  saveImageToFile(".pdf", tr("PDF Files"), QSizeF(297, 210), 85);
}

void PlotWidget::onActionSaveSvgTriggered() {
  saveImageToFile(".svg", tr("SVG Files"), QSizeF(-1, -1), 0);
}

// Returns false both when the user cancels and when the save fails; only a failure shows a
// message, so callers need not report anything.
bool PlotWidget::saveImageToFile(const QString& suffix, const QString& filter_name,
                                 const QSizeF& size, int resolution) {
  // With the extension in place the file dialog's filter swaps only that; otherwise it takes
  // the text after the title's last dot (as in "0.5 mV") for an extension and replaces it.
  const QString proposed = titleForFileName(plot_->title().text(), true) + suffix;
  const QStringList filters = {QStringLiteral("%1 (*%2)").arg(filter_name, suffix),
                               tr("All Files") + " (*)"};
  const QString file_name =
      showSaveDialog(dialogParent(), tr("Export to File"), proposed,
                     settings_prefix_ + "/plot" + "/import_export", filters, {suffix, QString()});
  if (file_name.isEmpty())
    return false;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  QString error;
  // The chosen name decides the format, not the menu action: renderToFileError reads the suffix
  // back from it. Size and resolution still come from the action.
  const bool saved = renderToFile(file_name, size, resolution, &error);
  // Override cursors form a stack, so this has to match the set call above on success and failure
  // alike. It comes before the message box, which would otherwise show the wait cursor.
  QGuiApplication::restoreOverrideCursor();
  if (saved)
    return true;
  modalQuestions().critical(dialogParent(), tr("Error Saving File"),
                            tr("Could not save the image") + QStringLiteral("\n\n") + error,
                            QMessageBox::Close);
  return false;
}

namespace {

// The renderer does not tell a write that a full disk cut short: a document
// is whole when it ends as its kind ends. Images do not come this way.
bool renderedWhole(const QString& path, const QString& suffix) {
  QFile file(path);
  // The fsync brings out write errors that the system has put off, such as a full disk. It has to
  // succeed before the caller renames the file over an existing one.
  if (!file.open(QIODevice::ReadOnly) || file.size() <= 0 || ::fsync(file.handle()) != 0)
    return false;
  const QString kind = suffix.toLower();
  if (kind == QLatin1String("pdf") || kind == QLatin1String("ps") || kind == QLatin1String("svg")) {
    // The end mark may be followed by a line break, so the last 64 bytes are searched instead of
    // compared. A file of 1000 bytes is read from 936, one of 40 bytes from 0, since the maximum
    // keeps the offset from going negative.
    file.seek(std::max<qint64>(file.size() - 64, 0));
    return file.readAll().contains(kind == QLatin1String("svg") ? "</svg>" : "%%EOF");
  }
  // Any other kind counts as incomplete. A document kind added to renderToFileError needs its end
  // mark here too, or each save of it fails.
  return false;
}

// The reason of a saveDataToFile message, without its own "Cannot save to file: " lead.
QString fileErrorReason(const QString& message) {
  // The lead is looked up in the current language so that it can match a translated message. A
  // message without it passes unchanged, and so does the empty one, which the callers take as
  // success.
  const QString lead = QCoreApplication::translate("QObject", "Cannot save to file: ");
  return message.startsWith(lead) ? message.mid(lead.size()) : message;
}

}  // namespace

// Puts the file name in front of the reason from renderToFileError. On success *error is cleared,
// so text from an earlier call does not stay in it; callers that need no text may pass null.
bool PlotWidget::renderToFile(const QString& file_name, const QSizeF& size, int resolution,
                              QString* error) {
  const QString reason = renderToFileError(file_name, size, resolution);
  if (error != nullptr)
    *error = reason.isEmpty() ? QString()
                              : tr("Cannot save the image to \"%1\": %2")
                                    .arg(QDir::toNativeSeparators(file_name), reason);
  return reason.isEmpty();
}

// An empty result means success, so each failure has to return some text. The text completes the
// sentence that renderToFile begins, after the file name and a colon. The size is in pixels when
// resolution is 0 and in millimetres otherwise. Images are encoded in memory and saved from there;
// documents are written to a temporary file that is then renamed to the target.
QString PlotWidget::renderToFileError(const QString& file_name, const QSizeF& size,
                                      int resolution) {
  if (file_name.isEmpty())
    return tr("no file name was given.");
  QwtPlotRenderer renderer;
  renderer.setDiscardFlag(QwtPlotRenderer::DiscardBackground, false);
  QSizeF size_mm = size;
  if (resolution == 0) {
    QSizeF pixels = size;
    // One side of zero or less discards both, so the proportions come from the plot alone.
    if (pixels.width() <= 0 || pixels.height() <= 0)
      pixels = plot_->size();
    // The lower bound of 96 also keeps a screen that reports 0 dpi from causing a division by
    // zero.
    const double dpi = std::max(DisplayMetrics::logicalDpi(), 96.0);
    // Pixels become millimetres through the screen's dpi, and the drawing then uses 96 dpi. At 96
    // dpi, 800 pixels give 211.67 mm and 800 pixels again; at 144 dpi they give 141.1 mm and so
    // 533 pixels.
    size_mm = QSizeF(pixels.width() / 0.03937007874015748 / dpi,
                     pixels.height() / 0.03937007874015748 / dpi);
    resolution = 96;
  }
  const QFileInfo target(file_name);
  const QString suffix = target.suffix();
  const QString kind = suffix.toLower();
  // The absolute path gives even a bare name a folder: "plot.pdf" belongs to the process's working
  // directory. The temporary file of a document is created in this folder too.
  const QString folder = target.absolutePath();
  // Said before anything is drawn: the writers below only fail, they do not say why.
  if (!QFileInfo(folder).isDir())
    return tr("the folder \"%1\" does not exist.").arg(QDir::toNativeSeparators(folder));
  if (target.isDir())
    return tr("it is a folder.");
  // These are the kinds whose end renderedWhole can recognise; the two lists have to stay the
  // same.
  const bool document =
      kind == QLatin1String("pdf") || kind == QLatin1String("ps") || kind == QLatin1String("svg");
  if (!document && !QImageWriter::supportedImageFormats().contains(suffix.toLatin1()))
    return suffix.isEmpty()
               ? tr("the file name has no suffix to tell the image type (such as .png).")
               : tr("\"%1\" is no image type that can be written.").arg(suffix);
  if (!document) {
    // An image is drawn as the renderer draws one, encoded in memory and written by the
    // replacing save, which counts every byte the system takes: the renderer ignores a failed
    // write, and a cut-off JPEG or BMP still reads back, so reading it proves nothing.
    const double mm_to_inch = 1.0 / 25.4;
    const QSizeF pixels = size_mm * mm_to_inch * resolution;
    // Written as a negated "at least" so that NaN, for which each comparison is false, is refused
    // as well.
    if (!(pixels.width() >= 1.0 && pixels.height() >= 1.0))
      return tr("the image size of %1 x %2 pixels is empty.")
          .arg(pixels.width(), 0, 'g', 6)
          .arg(pixels.height(), 0, 'g', 6);
    // QImage's own limit is 2^31 bytes; beyond a few hundred megabytes a plot image is a
    // mistake, not a request.
    constexpr double kMaxPixels = 1.0e8;
    // At 4 bytes a pixel the limit is about 400 MB: 10000 x 10000 still passes. The negated form
    // again refuses NaN.
    if (!(pixels.width() * pixels.height() <= kMaxPixels))
      return tr("the image size of %1 x %2 pixels is too large.")
          .arg(pixels.width(), 0, 'g', 6)
          .arg(pixels.height(), 0, 'g', 6);
    // toRect rounds to the nearest pixel, so a side that the trip through millimetres left at
    // 799.9999 is 800 again and not 799.
    const QRect image_rect = QRectF(QPointF(0.0, 0.0), pixels).toRect();
    QImage image(image_rect.size(), QImage::Format_ARGB32);
    // QImage reports a failed allocation by being null; painting on it would draw nothing.
    if (image.isNull())
      return tr("there is not enough memory for an image of %1 x %2 pixels.")
          .arg(image_rect.width())
          .arg(image_rect.height());
    // 96 dpi gives 3779.5, rounded to 3780 dots per metre. It is set before the painter is made
    // because the painter takes the image's dpi for font sizes given in points.
    const int dots_per_meter = qRound(resolution * mm_to_inch * 1000.0);
    image.setDotsPerMeterX(dots_per_meter);
    image.setDotsPerMeterY(dots_per_meter);
    image.fill(QColor(Qt::white).rgb());
    QPainter painter(&image);
    renderer.render(plot_, &painter, image_rect);
    // The painter has to let go of the image before the writer reads it.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QImageWriter writer(&buffer, suffix.toLatin1());
    if (!buffer.open(QIODevice::WriteOnly) || !writer.write(image))
      return tr("the image could not be encoded (%1).").arg(writer.errorString());
    // The save's empty message for success is passed on as this method's own empty result.
    return fileErrorReason(saveDataToFile(file_name, bytes.constData(), bytes.size(), false));
  }
  // A document goes into a file beside the target first, so a failed one leaves an existing
  // file as it was.
  QTemporaryFile temporary(folder + "/." + target.completeBaseName() + "_XXXXXX" +
                           (suffix.isEmpty() ? QString() : "." + suffix));
  if (!temporary.open())
    return temporary.errorString();
  const QString temporary_name = temporary.fileName();
  // Closing keeps the file and its name; the renderer opens it again by that name.
  temporary.close();
  // The file gets the rights of the one it replaces, else those of a new
  // file, not the owner-only rights of a temporary file.
  temporary.setPermissions(target.exists() ? target.permissions()
                                           : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadGroup | QFileDevice::ReadOther);
  // The call returns no result, so the check of the file's end below is what tells success from
  // failure.
  renderer.renderDocument(plot_, temporary_name, suffix, size_mm, resolution);
  if (!renderedWhole(temporary_name, suffix))
    return tr("the document was not written completely (is the disk full?).");
  // On POSIX systems the rename replaces an existing target in one step, so other programs see
  // either the old document or the whole new one. It must stay after the completeness check.
  if (std::rename(QFile::encodeName(temporary_name).constData(),
                  QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
    return QString::fromLocal8Bit(std::strerror(errno));
  // The temporary name is gone once the rename has succeeded, so the destructor has nothing left
  // to remove. Switched off any earlier, a failed save would leave its hidden file behind.
  temporary.setAutoRemove(false);
  if (!QFileInfo::exists(file_name))
    return tr("the file is missing after writing.");
  return QString();
}

// The name, creator and landscape page are set before the dialog runs, so what the user picks
// there comes last and wins.
void PlotWidget::showPrintDialog() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(titleForFileName(plot_->title().text(), false));
  printer.setCreator(QCoreApplication::applicationName());
  printer.setPageOrientation(QPageLayout::Landscape);
  if (!plotDialogs().execPrintDialog(&printer, dialogParent()))
    return;
  QwtPlotRenderer renderer;
  // In grey, a coloured canvas background would print as a shaded area. It is dropped, and a frame
  // around the canvas with the scale ticks on it takes the place of the usual scales.
  if (printer.colorMode() == QPrinter::GrayScale) {
    renderer.setDiscardFlag(QwtPlotRenderer::DiscardCanvasBackground);
    renderer.setLayoutFlag(QwtPlotRenderer::FrameWithScales);
  }
  renderer.renderTo(plot_, printer);
}

void PlotWidget::onActionPrintTriggered() {
  // The zero timer opens the dialog from the event loop, after the action's handler has returned.
  // With this as its context, the call is dropped if the widget is destroyed first.
  QTimer::singleShot(0, this, &PlotWidget::showPrintDialog);
}

// Gives the exported items in a fixed order: curves, spectrograms, fields, then markers, each
// group sorted by its text. The order of the CSV columns therefore does not follow the order in
// which items were attached, except among equal texts. The result points at the plot's own items
// and holds no copies.
std::vector<QwtPlotItem*> PlotWidget::getSortedMarkers() const {
  std::vector<QwtPlotCurve*> curves;
  std::vector<QwtPlotSpectrogram*> spectrograms;
  std::vector<FieldPlotItem*> fields;
  std::vector<MarkerPlotItem*> markers;
  for (QwtPlotItem* item : plot_->itemList()) {
    switch (item->rtti()) {
      case QwtPlotItem::Rtti_PlotCurve:
        curves.push_back(static_cast<QwtPlotCurve*>(item));
        break;
      case QwtPlotItem::Rtti_PlotSpectrogram:
        spectrograms.push_back(static_cast<QwtPlotSpectrogram*>(item));
        break;
      case FieldPlotItem::kRtti:
        fields.push_back(static_cast<FieldPlotItem*>(item));
        break;
      case QwtPlotItem::Rtti_PlotMarker:
        // Plain Qwt markers share this rtti value, so the cast picks out the widget's own markers
        // and leaves the others out of the export.
        if (auto* marker = dynamic_cast<MarkerPlotItem*>(item))
          markers.push_back(marker);
        break;
      default:
        break;
    }
  }
  std::sort(curves.begin(), curves.end(), byTitle<QwtPlotCurve>);
  std::sort(spectrograms.begin(), spectrograms.end(), byTitle<QwtPlotSpectrogram>);
  std::sort(fields.begin(), fields.end(), byTitle<FieldPlotItem>);
  // Markers are sorted by label, since getMarkerExportData names their columns by the label and
  // not by the title.
  std::sort(markers.begin(), markers.end(), [](const MarkerPlotItem* a, const MarkerPlotItem* b) {
    return a->label().text() < b->label().text();
  });
  std::vector<QwtPlotItem*> sorted;
  sorted.insert(sorted.end(), curves.begin(), curves.end());
  sorted.insert(sorted.end(), spectrograms.begin(), spectrograms.end());
  sorted.insert(sorted.end(), fields.begin(), fields.end());
  sorted.insert(sorted.end(), markers.begin(), markers.end());
  return sorted;
}

// Header i belongs to column i in each case below. A null item or a kind without numbers gives
// empty data, which getPlotDataNumberColumns skips. The axis titles come from the item's own axes,
// so an item on the right axis gets that axis's title.
ItemExportData PlotWidget::getMarkerExportData(QwtPlotItem* item) const {
  ItemExportData data;
  if (item == nullptr)
    return data;
  const QString x_title = settings_->getAxisTitleText(item->xAxis());
  const QString y_title = settings_->getAxisTitleText(item->yAxis());
  const QString title = item->title().text();
  switch (item->rtti()) {
    case QwtPlotItem::Rtti_PlotCurve: {
      const auto* curve = static_cast<const QwtPlotCurve*>(item);
      const auto* own = dynamic_cast<const CurveQwtPlotCurve*>(curve);
      // A curve that brings its own export columns is written from those and not from its drawn
      // samples. The x values go first in both lists, which keeps headers and columns in step.
      if (own != nullptr && own->exportColumns()) {
        const CurveExportColumns& columns = *own->exportColumns();
        data.title = title;
        data.headers = QVector<QString>{x_title} + columns.headers;
        data.columns = QVector<QVector<double>>{columns.x} + columns.values;
        break;
      }
      QVector<double> x, y;
      const size_t count = curve->dataSize();
      x.reserve(static_cast<int>(count));
      y.reserve(static_cast<int>(count));
      for (size_t i = 0; i < count; ++i) {
        const QPointF sample = curve->sample(static_cast<int>(i));
        x.append(sample.x());
        y.append(sample.y());
      }
      data.title = title;
      data.headers = {x_title, title};
      data.columns = {x, y};
      break;
    }
    case QwtPlotItem::Rtti_PlotSpectrogram: {
      const auto* spectrogram = static_cast<const QwtPlotSpectrogram*>(item);
      const auto* matrix = dynamic_cast<const QwtMatrixRasterData*>(spectrogram->data());
      // Other raster data has no stored cells to list, so such a spectrogram ends with empty data.
      if (matrix == nullptr)
        break;
      const QwtInterval xi = matrix->interval(Qt::XAxis), yi = matrix->interval(Qt::YAxis);
      const int columns = static_cast<int>(matrix->numColumns());
      const int rows = static_cast<int>(matrix->numRows());
      const QVector<double> values = matrix->valueMatrix();
      QVector<double> xs, ys, vs;
      for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
          // The matrix is stored row by row: with 4 columns, column 1 of row 2 is at 1 + 2 * 4 =
          // 9. The output runs through all rows of one column before the next.
          const double value = values.value(i + j * columns);
          // An empty cell is left out of all three lists, which therefore keep the same length.
          if (std::isnan(value))
            continue;
          // Each value is placed at the centre of its cell: with 4 columns over 0 to 8, column 1
          // gives 0 + 2 * 1.5 = 3.
          xs.append(xi.minValue() + xi.width() / columns * (i + 0.5));
          ys.append(yi.minValue() + yi.width() / rows * (j + 0.5));
          vs.append(value);
        }
      }
      data.title = title;
      data.headers = {QStringLiteral("%1 - %2").arg(title, x_title),
                      QStringLiteral("%1 - %2").arg(title, y_title), title};
      data.columns = {xs, ys, vs};
      break;
    }
    case FieldPlotItem::kRtti: {
      const auto* field = static_cast<const FieldPlotItem*>(item);
      QVector<double> sx, sy, dx, dy, length;
      for (const QLineF& line : field->lines_) {
        const double coords[] = {line.x1(), line.y1(), line.x2(), line.y2()};
        // One coordinate that is NaN or infinite drops the whole vector, so all five columns stay
        // equally long.
        if (!std::all_of(std::begin(coords), std::end(coords),
                         [](double v) { return std::isfinite(v); }))
          continue;
        // Drops only vectors that start and end at the origin; one of zero length elsewhere is
        // kept, with length 0.
        if (fuzzyComparePoints(line.p1(), line.p2()) && fuzzyComparePoints(line.p1(), QPointF()))
          continue;
        // The "Value" columns hold the components, not the end point: a line from (1, 1) to (4, 5)
        // gives 3, 4 and length 5.
        const double ddx = line.x2() - line.x1(), ddy = line.y2() - line.y1();
        sx.append(line.x1());
        sy.append(line.y1());
        dx.append(ddx);
        dy.append(ddy);
        length.append(std::sqrt(ddx * ddx + ddy * ddy));
      }
      data.title = title;
      data.headers = {QStringLiteral("%1 - %2 Point").arg(title, x_title),
                      QStringLiteral("%1 - %2 Point").arg(title, y_title),
                      QStringLiteral("%1 - %2 Value").arg(title, x_title),
                      QStringLiteral("%1 - %2 Value").arg(title, y_title),
                      QStringLiteral("%1 - Vector Length").arg(title)};
      data.columns = {sx, sy, dx, dy, length};
      break;
    }
    case QwtPlotItem::Rtti_PlotMarker: {
      const auto* marker = static_cast<const QwtPlotMarker*>(item);
      const QString label = marker->label().text();
      data.title = tr("Marker \"%1\"").arg(label);
      data.headers = {QStringLiteral("%1 - %2").arg(label, x_title),
                      QStringLiteral("%1 - %2").arg(label, y_title)};
      data.columns = {{marker->xValue()}, {marker->yValue()}};
      break;
    }
    default:
      break;
  }
  return data;
}

// Collects all items side by side: headers[i] names numbers[i], and columns of different items may
// differ in length. Both outputs are cleared first, so a null plot leaves them empty and not with
// old contents.
void getPlotDataNumberColumns(const QSharedPointer<PlotWidget>& plot, QVector<QString>& headers,
                              QVector<QVector<double>>& numbers) {
  headers.clear();
  numbers.clear();
  if (!plot)
    return;
  for (QwtPlotItem* item : plot->getSortedMarkers()) {
    ItemExportData data = plot->getMarkerExportData(item);
    // An item whose headers and columns differ in number is skipped whole; adding it would shift
    // the names of all later columns.
    if (data.columns.isEmpty() || data.headers.size() != data.columns.size())
      continue;
    // Must come before the append, which copies the headers; a later change to data would not
    // reach them.
    data.replaceLineBreaks();
    headers += data.headers;
    numbers += data.columns;
  }
}

// Turns each column into one list with the header text as its first cell and the numbers after it,
// such as "Force", 1.5, 2.0. Short columns are not padded, so a reader going row by row has to
// check each column's length.
QVector<QVector<QVariant>> getPlotDataColumns(const QSharedPointer<PlotWidget>& plot) {
  QVector<QString> headers;
  QVector<QVector<double>> numbers;
  getPlotDataNumberColumns(plot, headers, numbers);
  QVector<QVector<QVariant>> output;
  output.reserve(headers.size());
  for (int c = 0; c < headers.size(); ++c) {
    QVector<QVariant> column;
    column.reserve(numbers[c].size() + 1);
    column.append(headers[c]);
    for (double value : numbers[c]) column.append(value);
    output.append(column);
  }
  return output;
}
