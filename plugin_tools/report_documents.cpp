#include "plugin_tools/report_documents.h"

#include "libraries/support/errors.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "plugin_tools/plot/curve_qwt_plot.h"
#include "plugin_tools/plot/plot_widget.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QSvgRenderer>
#include <QTemporaryFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <QUuid>

#include <qwt_plot_renderer.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// The view box of the plot's SVG is this wide; the picture is rasterised at four times it.
constexpr int kViewBoxWidth = 700;
constexpr int kRasterScale = 4;
// Flatter pictures than this would need absurdly large pixmaps for no visible gain.
constexpr double kMinimumAspectRatio = 0.25;

// True when the file ends with the end-of-file marker of a PDF and is on the disk: the whole
// document was written (the writer does not tell a short write).
bool endsAsPdf(QFile& file) {
  if (!file.open(QIODevice::ReadOnly) || file.size() < 6 ||
      !file.seek(std::max<qint64>(file.size() - 32, 0)))
    return false;
  return file.readAll().contains("%%EOF") && ::fsync(file.handle()) == 0;
}

QString cannotSave(const QString& reason) {
  return QCoreApplication::translate("QObject", "Cannot save to file: ") + reason;
}

}  // namespace

QSharedPointer<QTextDocument> createReportDocument(QPagedPaintDevice* device) {
  auto document = QSharedPointer<QTextDocument>::create();
  document->documentLayout()->setPaintDevice(device);
  QFont font(QStringLiteral("Serif"), 8);
  font.setStyleHint(QFont::Serif, QFont::PreferDefault);
  document->setDefaultFont(font);
  return document;
}

QTextTableFormat createReportTableFormat() {
  QTextTableFormat format;
  format.setBorder(1.0);
  format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
  format.setCellSpacing(0.0);
  format.setCellPadding(4.0);
  return format;
}

namespace {

// The plot as SVG in a view box kViewBoxWidth wide with the given ratio; drawn on the GUI
// thread, as the plot's widgets are read.
QByteArray plotSvg(const QSharedPointer<PlotWidget>& plot, double aspect_ratio) {
  QwtPlotRenderer renderer;
  renderer.setDiscardFlag(QwtPlotRenderer::DiscardBackground, false);
  const int height = static_cast<int>(kViewBoxWidth / aspect_ratio);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setViewBox(QRect(0, 0, kViewBoxWidth, height));
  generator.setSize(QSize(kViewBoxWidth, height));
  renderer.renderTo(plot->getQwtPlot(), generator);
  buffer.close();
  return buffer.data();
}

// The SVG painted at kRasterScale times its view box on white; any thread may paint it.
QImage rasterizedSvg(const QByteArray& svg_data, double aspect_ratio) {
  const int height = static_cast<int>(kViewBoxWidth / aspect_ratio);
  // RGB32, the form of the white pixmap this picture was once painted into: the PDF writer
  // stores the same pixels either way.
  QImage image(kViewBoxWidth * kRasterScale, height * kRasterScale, QImage::Format_RGB32);
  image.fill(Qt::white);
  QSvgRenderer svg(svg_data);
  QPainter painter(&image);
  svg.render(&painter);
  return image;
}

// Whether the ratio gives a picture (a soft assertion when not), clamped to the smallest.
bool usableAspectRatio(double& aspect_ratio) {
  const bool usable = std::isfinite(aspect_ratio) && aspect_ratio > 0;
  ::softAssert("aspect_ratio > 0", usable, __PRETTY_FUNCTION__, __FILE__, __LINE__);
  aspect_ratio = usable ? std::max(aspect_ratio, kMinimumAspectRatio) : aspect_ratio;
  return usable;
}

}  // namespace

QVector<QImage> renderPlotImages(const QVector<QSharedPointer<PlotWidget>>& plots,
                                 double aspect_ratio) {
  QVector<QImage> images(plots.size());
  if (!usableAspectRatio(aspect_ratio))
    return images;
  QVector<QByteArray> svgs(plots.size());
  for (int i = 0; i < plots.size(); ++i)
    if (PELZO_SOFT_ASSERT(plots[i] && plots[i]->getQwtPlot()))
      svgs[i] = plotSvg(plots[i], aspect_ratio);
  // Painting the pictures is most of a report's time (a noise-like curve takes a fifth of a
  // second at this scale): one thread per picture, a few at a time as the callers pass them.
  std::vector<std::thread> painters;
  for (int i = 1; i < plots.size(); ++i)
    if (!svgs[i].isEmpty())
      painters.emplace_back(
          [&images, &svgs, i, aspect_ratio] { images[i] = rasterizedSvg(svgs[i], aspect_ratio); });
  if (!plots.isEmpty() && !svgs[0].isEmpty())
    images[0] = rasterizedSvg(svgs[0], aspect_ratio);
  for (std::thread& painter : painters) painter.join();
  return images;
}

void insertPlotImage(const QSharedPointer<QTextDocument>& document, QTextCursor& cursor,
                     const QImage& image, QPagedPaintDevice* device) {
  if (image.isNull() || !PELZO_SOFT_ASSERT(document && device))
    return;
  const QString name = QUuid::createUuid().toString();
  document->addResource(QTextDocument::ImageResource, QUrl(name), image);
  QTextImageFormat format;
  format.setName(name);
  format.setWidth(dpiScaled(
      static_cast<int>(std::lround(device->pageLayout().fullRect(QPageLayout::Point).width()))));
  cursor.insertImage(format);
}

void insertPlotImage(const QSharedPointer<QTextDocument>& document, QTextCursor& cursor,
                     const QSharedPointer<PlotWidget>& plot, QPagedPaintDevice* device,
                     double aspect_ratio) {
  if (!usableAspectRatio(aspect_ratio) ||
      !PELZO_SOFT_ASSERT(document && plot && plot->getQwtPlot() && device))
    return;
  insertPlotImage(document, cursor, rasterizedSvg(plotSvg(plot, aspect_ratio), aspect_ratio),
                  device);
}

QString saveReportDocumentPdf(
    const QString& path, int resolution, QPageLayout::Orientation orientation,
    const std::function<QSharedPointer<QTextDocument>(QPagedPaintDevice*)>& build) {
  const QFileInfo target(path);
  // Renaming would replace a write-protected report too: ask the file itself (appending
  // changes nothing).
  if (target.exists()) {
    QFile existing(target.absoluteFilePath());
    if (!existing.open(QIODevice::WriteOnly | QIODevice::Append))
      return cannotSave(existing.errorString());
  }
  QDir().mkpath(target.absolutePath());
  QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                           QStringLiteral(".XXXXXX"));
  if (!temporary.open())
    return cannotSave(temporary.errorString());
  // The report gets the rights of the one it replaces, else those of a new file, not the
  // owner-only rights of a temporary file.
  temporary.setPermissions(target.exists() ? target.permissions()
                                           : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadGroup | QFileDevice::ReadOther);
  {
    QPdfWriter writer(&temporary);
    writer.setResolution(resolution);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    writer.setPageOrientation(orientation);
    const QSharedPointer<QTextDocument> document = build(&writer);
    if (document)
      document->print(&writer);
  }
  temporary.close();
  QFile written(temporary.fileName());
  if (!endsAsPdf(written))
    return cannotSave(QCoreApplication::translate("QObject", "The PDF was not written whole."));
  if (std::rename(QFile::encodeName(temporary.fileName()).constData(),
                  QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
    return cannotSave(QString::fromLocal8Bit(std::strerror(errno)));
  temporary.setAutoRemove(false);
  return QString();
}
