/*
 * Paints a series of text documents into one PDF file, page after page. One painter draws on one
 * PDF writer, which writes into one file, and all three last from open() to finish(). The calls
 * must come in the order open(), any number of print(), finish(); writeInParts() does this for a
 * list of items. Failures come back as text, with the empty string for success.
 */
#include "plugins/common_cat/cat_pdf_report_writer.h"

#include "platform/error_report.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <exception>

namespace {

QString saveError(const QString& reason) {
  return QCoreApplication::translate("QObject", "Cannot save to file: ") + reason;
}

}  // namespace

CatPdfReportWriter::CatPdfReportWriter(const QString& file_name) : file_(file_name) {}

// The painter goes first because it draws on the writer, and the writer before the file it writes
// to.
CatPdfReportWriter::~CatPdfReportWriter() {
  painter_.reset();
  writer_.reset();
}

QString CatPdfReportWriter::open() {
  // As the other reports do, a missing folder is made.
  QDir().mkpath(QFileInfo(file_.fileName()).absolutePath());
  // On failure writer_ stays null, which makes print() do nothing and finish() report an error. A
  // folder that could not be made also shows up here.
  if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return saveError(file_.errorString());
  writer_ = std::make_unique<QPdfWriter>(&file_);
  writer_->setResolution(1200);
  writer_->setPageSize(QPageSize(QPageSize::Letter));
  return QString();
}

void CatPdfReportWriter::print(const QSharedPointer<QTextDocument>& part) {
  if (!writer_ || !part)
    return;
  // Painting starts the document, so the painter waits until open() has set resolution and page
  // size.
  if (!painter_)
    painter_ = std::make_unique<QPainter>(writer_.get());
  // The page body in device pixels, as QTextDocument::print lays a document out.
  const QRectF body = writer_->pageLayout().paintRectPixels(writer_->resolution());
  // The page size is what splits the document into pages, so it must be set before pageCount().
  part->setPageSize(body.size());
  const int pages = part->pageCount();
  for (int page = 0; page < pages; ++page) {
    // The painter already begins on a first page; calling newPage() for it would leave a blank
    // sheet in front.
    if (!first_page_)
      writer_->newPage();
    first_page_ = false;
    // Each page is a strip of one tall layout, shifted up to the page's top. With a body 12000
    // pixels high, page 2 is the strip from 24000 to 36000, moved up by 24000.
    const QRectF view(0, page * body.height(), body.width(), body.height());
    painter_->save();
    painter_->translate(0, -view.top());
    part->drawContents(painter_.get(), view);
    painter_->restore();
  }
}

QString CatPdfReportWriter::finish() {
  if (!writer_)
    return saveError(file_.errorString());
  // With nothing printed there is no painter yet; making one still begins and ends a document.
  if (!painter_)
    painter_ = std::make_unique<QPainter>(writer_.get());
  // Ending the painter writes out the rest of the PDF, so it has to precede the error check.
  painter_->end();
  painter_.reset();
  writer_.reset();
  const bool ok = file_.error() == QFileDevice::NoError && file_.flush();
  // Read before close(), which resets the error text.
  const QString reason = file_.errorString();
  file_.close();
  return ok ? QString() : saveError(reason);
}

QString CatPdfReportWriter::writeInParts(const QString& file_name, int count, int per_part,
                                         const std::function<bool(int)>& shown,
                                         const PartBuilder& build) {
  CatPdfReportWriter writer(file_name);
  const QString error = writer.open();
  if (!error.isEmpty())
    return error;
  try {
    // The heading always gets its part; each further part holds a few shown items.
    int first = 0;
    bool heading = true;
    while (heading || first < count) {
      // The range [first, last) also spans items that are not shown, so the builder must skip
      // those itself. With five items, item 1 hidden and per_part 2, the parts are [0, 3) and [3,
      // 5). per_part must be at least 1, or the range never advances.
      int last = first;
      int included = 0;
      while (last < count && included < per_part) {
        if (shown(last))
          ++included;
        ++last;
      }
      if (heading || included > 0)
        writer.print(build(writer.device(), first, last, heading));
      heading = false;
      first = last;
    }
  } catch (const std::exception& exception) {
    // Closes the file with the parts painted so far; its own result is dropped in favour of the
    // exception's messages.
    writer.finish();
    return QString::fromStdString(getExceptionMessages(exception));
  }
  return writer.finish();
}

void catInsertReportHeading(QTextCursor& cursor, const QString& title) {
  QTextCharFormat heading;
  QFont font = cursor.document()->defaultFont();
  font.setPointSize(16);
  font.setBold(true);
  heading.setFont(font);
  cursor.insertText(title + QStringLiteral("\n\n"), heading);
  // Resets the format so that text inserted next does not take on the heading's font.
  cursor.setCharFormat(QTextCharFormat());
}
