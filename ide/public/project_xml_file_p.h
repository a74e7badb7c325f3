#pragma once
// What the project file and the session file of Project share: each is one XML document of its
// own DTD, read whole with a size bound and written beside its target, then renamed over it.

#include <QString>

class QByteArray;
class QSaveFile;
class QStringRef;
class QXmlStreamReader;
class QXmlStreamWriter;

namespace ProjectXmlFile {

// " (line L, col C)." after a reader's warning.
QString readerPosition(const QXmlStreamReader& xml);
// The integer before the first point is 1 ("1", "1.0", "1.9").
bool isVersion1(const QStringRef& version);
// Lets the window repaint between the elements of a large file.
void processPendingEvents();

// The XML declaration, "<!DOCTYPE doctype>" and the comment.
void writeStart(QXmlStreamWriter& xml, const QString& doctype, const QString& comment);
// Reads up to the DTD and returns its name; empty for a document without one.
QString readDtdName(QXmlStreamReader& xml);

// The caller's words for the ways a bounded read fails.
struct ReadErrorTexts {
  QString too_large;
  // Followed by the system's reason.
  QString cannot_open;
  QString cannot_read;
};
// Reads an existing file of at most max_size bytes: empty, with the bytes, or the error. The
// read never blocks on a FIFO or device in the file's place, and a file that grew past the
// bound since its size was looked at is refused too.
QString readBounded(const QString& path, qint64 max_size, const ReadErrorTexts& texts,
                    QByteArray& bytes);

// Writes the bytes to the opened (unbuffered) save file and renames it over its target: empty,
// or the reason it failed, with the target left as it was.
QString writeAndCommit(QSaveFile& file, const QByteArray& bytes);

}  // namespace ProjectXmlFile
