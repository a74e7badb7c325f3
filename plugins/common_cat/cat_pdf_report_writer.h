#pragma once
// Writes a compliance PDF report (US Letter, 1200 dpi) in parts: each part is a report
// document of a few networks that is painted page by page and dropped before the next one is
// built, so a report over hundreds of networks holds only one part's pictures at a time. Every
// part after the first starts on a new page. The file (and a missing folder) is made before
// anything is painted, so a path that cannot be written is reported instead of a report that
// silently is not there. writeInParts() runs that whole sequence for a list of items.

#include <QFile>
#include <QSharedPointer>
#include <QString>

#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QPdfWriter;
class QTextCursor;
class QTextDocument;

class CatPdfReportWriter {
 public:
  explicit CatPdfReportWriter(const QString& file_name);
  ~CatPdfReportWriter();
  CatPdfReportWriter(const CatPdfReportWriter&) = delete;
  CatPdfReportWriter& operator=(const CatPdfReportWriter&) = delete;

  // "" when the file is open for writing, else "Cannot save to file: " and the reason.
  QString open();
  // The device to lay the parts out for; null before a successful open().
  QPdfWriter* device() const { return writer_.get(); }
  // Paints every page of the part.
  void print(const QSharedPointer<QTextDocument>& part);
  // Ends the document and closes the file: "" or "Cannot save to file: " and the reason.
  QString finish();

  // Lays out part [first, last) of the items for the device, with the report's heading when
  // asked.
  using PartBuilder = std::function<QSharedPointer<QTextDocument>(QPagedPaintDevice*, int first,
                                                                  int last, bool with_heading)>;
  // The report of `count` items: the heading's part first, then parts of at most `per_part`
  // items that `shown` takes (the others are left out, and a part of none of them is not
  // built). An exception while building ends the file and gives its messages. "" or the
  // error.
  static QString writeInParts(const QString& file_name, int count, int per_part,
                              const std::function<bool(int)>& shown, const PartBuilder& build);

 private:
  QFile file_;
  std::unique_ptr<QPdfWriter> writer_;
  std::unique_ptr<QPainter> painter_;
  bool first_page_ = true;
};

// Starts a report part with its heading: the title in 16 pt bold and an empty line.
void catInsertReportHeading(QTextCursor& cursor, const QString& title);
