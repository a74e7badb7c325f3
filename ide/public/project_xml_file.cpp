/*
 * Supplies the steps for reading and writing a project's XML documents. Reading goes through
 * readBounded into memory, then readDtdName on a reader over those bytes. Writing starts with
 * writeStart into a buffer and ends with writeAndCommit. Failures come back as text, with empty
 * meaning success.
 */
#include "ide/public/project_xml_file_p.h"

#include "libraries/support/regular_file.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QStringRef>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cerrno>
#include <cstring>

namespace ProjectXmlFile {

QString readerPosition(const QXmlStreamReader& xml) {
  return QStringLiteral(" (line %1, col %2).").arg(xml.lineNumber()).arg(xml.columnNumber());
}

// "1.9" splits into "1" and "9" and passes; "10.1" gives 10 and fails. Empty text does not
// convert, so it fails too.
bool isVersion1(const QStringRef& version) {
  bool ok = false;
  const int major = version.toString().split(QLatin1Char('.')).value(0).toInt(&ok);
  return ok && major == 1;
}

void processPendingEvents() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void writeStart(QXmlStreamWriter& xml, const QString& doctype, const QString& comment) {
  xml.setAutoFormatting(true);
  // A negative indent makes Qt use tabs, here one per level.
  xml.setAutoFormattingIndent(-1);
  xml.writeStartDocument();
  xml.writeDTD(QStringLiteral("<!DOCTYPE %1>").arg(doctype));
  xml.writeComment(comment);
}

// Leaves the reader just after the DTD, ready for the root element. Without a DTD the input is
// used up.
QString readDtdName(QXmlStreamReader& xml) {
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::DTD)
      return xml.dtdName().toString();
  }
  return QString();
}

QString readBounded(const QString& path, qint64 max_size, const ReadErrorTexts& texts,
                    QByteArray& bytes) {
  if (QFileInfo(path).size() > max_size)
    return texts.too_large;
  bool open_failed = false;
  const QString read_error = readRegularFile(path, bytes, max_size, &open_failed);
  if (open_failed)
    return texts.cannot_open + read_error;
  // The size is looked at again so that a file that grew during the read is reported as too large,
  // not as unreadable.
  if (!read_error.isEmpty())
    return QFileInfo(path).size() > max_size ? texts.too_large : texts.cannot_read + read_error;
  return QString();
}

QString writeAndCommit(QSaveFile& file, const QByteArray& bytes) {
  const qint64 written = file.write(bytes);
  // Taken right after the write, before commit or cancelWriting can overwrite errno.
  const int write_errno = errno;
  if (written == bytes.size() && file.commit())
    return QString();
  const QString error = file.error() == QFileDevice::NoError || written != bytes.size()
                            ? QString::fromLocal8Bit(std::strerror(write_errno))
                            : file.errorString();
  file.cancelWriting();
  return error;
}

}  // namespace ProjectXmlFile
