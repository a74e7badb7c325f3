#pragma once
// What the PDF reports of the tools share: a text document laid out for the printer with the
// report font, the format of the report tables, and a plot inserted as a page-wide picture.
// The report builders own the content; GUI thread only.

#include <QImage>
#include <QPageLayout>
#include <QSharedPointer>
#include <QString>
#include <QTextTableFormat>
#include <QVector>

#include <functional>

class PlotWidget;
class QPagedPaintDevice;
class QTextCursor;
class QTextDocument;

// A document without Qt parent whose layout paints on the device, in "Serif" at 8 points.
QSharedPointer<QTextDocument> createReportDocument(QPagedPaintDevice* device);
// Solid 1-unit borders, no cell spacing, cell padding 4.
QTextTableFormat createReportTableFormat();
// Inserts a raster picture of the plot as wide as the device's full page (scaled for the
// screen), with the given width / height ratio. Ratios below 0.25 count as 0.25; a ratio that
// is not finite or not above 0 inserts nothing.
void insertPlotImage(const QSharedPointer<QTextDocument>& document, QTextCursor& cursor,
                     const QSharedPointer<PlotWidget>& plot, QPagedPaintDevice* device,
                     double aspect_ratio);
// The pictures insertPlotImage would insert for the plots, in their order: the plots are read
// in turn, their pictures painted on a thread each. Each picture holds some 20 MB: pass a few
// plots at a time. A ratio that is not finite or not above 0 gives null pictures.
QVector<QImage> renderPlotImages(const QVector<QSharedPointer<PlotWidget>>& plots,
                                 double aspect_ratio);
// Inserts a picture of renderPlotImages as wide as the device's full page; a null picture
// inserts nothing.
void insertPlotImage(const QSharedPointer<QTextDocument>& document, QTextCursor& cursor,
                     const QImage& image, QPagedPaintDevice* device);

// Prints the document that `build` lays out on a US Letter PDF writer of `resolution` dots per
// inch into a file beside `path` (its folder made when missing), which replaces `path` only once
// it is whole (a full disk keeps an earlier report). Returns "" or "Cannot save to file: " with the
// reason. Errors of `build` pass unchanged and leave no file behind.
QString saveReportDocumentPdf(
    const QString& path, int resolution, QPageLayout::Orientation orientation,
    const std::function<QSharedPointer<QTextDocument>(QPagedPaintDevice*)>& build);
