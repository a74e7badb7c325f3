/*
 * Saves and loads small XML documents through functions supplied by the caller. Saving builds the
 * whole document in memory and hands the bytes to saveDataToFile; loading checks the file, reads
 * it whole and runs a stream reader over the bytes. The document-level functions wrap the caller's
 * element function in a lambda that adds or checks the document type around it. While loading, the
 * error state of the QXmlStreamReader is the shared channel: the checks and the caller's reader
 * raise errors on it, and xmlReadFile turns it into the returned text.
 */
#include "libraries/support/xml_document.h"

#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/regular_file.h"
#include "libraries/support/text_helpers.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("QObject", text);
}

}  // namespace

QString xmlSaveDocumentToFile(const QString& file_name, const XmlWriterFunction& writer) {
  debug_send_to_stream(DebugLevel::Dump,
                       QString::fromUtf8(formatFunctionName("xmlSaveDocumentToFile", true)) +
                           "Saving data to \"" + file_name + "\".",
                       DebugDestination::Default);
  // Made whole in memory first and written in one replacing save: a full
  // disk keeps the previous file instead of leaving a cut-off one.
  QByteArray bytes;
  {
    QXmlStreamWriter xml(&bytes);
    // Runs before the file is touched, so an exception from the writer, or from an empty function
    // object, leaves an existing file as it was.
    writer(xml);
  }
  // The false means that folders are not created: saving into a missing folder returns an error
  // text.
  return saveDataToFile(file_name, bytes.constData(), bytes.size(), false);
}

QString xmlSaveDocumentToFile(const QString& file_name, const XmlWriterFunction& element_writer,
                              const QByteArray& document_type, const QByteArray& comment) {
  // The lambda below is never empty itself, so the check is made here, before anything is logged
  // or built.
  if (!element_writer)
    throw std::bad_function_call();
  return xmlSaveDocumentToFile(file_name, [&](QXmlStreamWriter& xml) {
    writeXmlDocument(xml, element_writer, document_type, comment);
  });
}

void writeXmlDocument(QXmlStreamWriter& xml, const XmlWriterFunction& element_writer,
                      const QByteArray& document_type, const QByteArray& comment) {
  // Formatting has to be set before the first write, since it affects only what is written
  // afterwards.
  xml.setAutoFormatting(true);
  xml.setAutoFormattingIndent(-1);  // one tab per level
  xml.writeStartDocument();
  // The DTD is written as it stands, without escaping, so document_type must be a plain XML name.
  // It is the text readXmlDocument later compares with.
  xml.writeDTD(QString("<!DOCTYPE %1>").arg(QString::fromUtf8(document_type)));
  // XML does not allow "--" inside a comment or "-" at its end, and the stream writer does not
  // escape them, so the caller's text must avoid both.
  xml.writeComment(QString::fromUtf8(comment));
  element_writer(xml);
  // Also closes elements that element_writer left open.
  xml.writeEndDocument();
}

QString xmlReadFile(const QString& file_name, const XmlReaderFunction& reader) {
  return xmlReadFile(file_name, reader, kXmlMaxFileSize / (1024 * 1024), tr("Cannot load file: "));
}

QString xmlReadFile(const QString& file_name, const XmlReaderFunction& reader, qint64 max_mebibytes,
                    const QString& load_error_prefix) {
  // The bound is inclusive: with 10 MiB, a file of exactly 10485760 bytes passes the size check
  // below.
  const qint64 max_bytes = max_mebibytes * 1024 * 1024;
  const QFileInfo info(file_name);
  if (!info.exists())
    return tr("The specified file doesn't exist.");
  if (info.size() > max_bytes)
    return tr("The specified file exceeds the maximum allowed size of %1 MiB.").arg(max_mebibytes);
  // Read whole without blocking: a FIFO or device in the file's place is
  // refused at once instead of waited on.
  QByteArray bytes;
  bool open_failed = false;
  // The limit is passed on as well, because the size checked above is only a snapshot and the file
  // may have grown since.
  const QString read_error = readRegularFile(file_name, bytes, max_bytes, &open_failed);
  if (!read_error.isEmpty()) {
    // Something that exists but is no regular file, such as a folder, is reported as not opened,
    // whichever step refused it.
    if (open_failed || !info.isFile())
      return tr("Cannot open file: ") + read_error;
    return tr("Cannot read file: ") + read_error;
  }
  QXmlStreamReader xml(bytes);
  reader(xml);
  // Covers errors of the parser and those raised by the reader function. Parsing goes only as far
  // as the reader function asks, so content after the point where it stops is not examined.
  if (xml.hasError())
    return load_error_prefix + xml.errorString();
  return QString();
}

QString xmlLoadDocumentFromFile(const QString& file_name, const XmlReaderFunction& element_reader,
                                const QByteArray& document_type,
                                const QByteArray& root_element_name, const QString& file_kind) {
  // Without this, an empty function would go unnoticed whenever the file is missing or refused,
  // since the call would return an error text first.
  if (!element_reader)
    throw std::bad_function_call();
  return xmlReadFile(file_name, [&](QXmlStreamReader& xml) {
    readXmlDocument(xml, element_reader, document_type, root_element_name, file_kind);
  });
}

void readXmlDocument(QXmlStreamReader& xml, const XmlReaderFunction& element_reader,
                     const QByteArray& document_type, const QByteArray& root_element_name,
                     const QString& file_kind) {
  if (!element_reader)
    throw std::bad_function_call();
  QByteArray found;
  // Stops at the DTD, leaving the root element unread for the step below. Without a DTD the loop
  // runs to the end or to the first parse error, and found stays empty.
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::DTD) {
      found = xml.dtdName().toUtf8();
      break;
    }
  }
  const QString not_valid = tr("The specified file is not a valid %1 file.").arg(file_kind);
  if (found != document_type) {
    debug_send_to_stream(DebugLevel::Warn,
                         "While loading " + file_kind + " file: DTD mismatch, expecting \"" +
                             QString::fromUtf8(document_type) + "\", found \"" +
                             QString::fromUtf8(found) + "\".",
                         DebugDestination::Default);
    // Replaces an error the parser may already have set, so a file that breaks before its DTD is
    // also reported as not valid.
    xml.raiseError(not_valid);
  }
  // readNextStartElement skips the comment that writeXmlDocument puts before the root. If it fails
  // on malformed XML, the parser's own message is kept, as it tells more than not_valid.
  if (!xml.hasError()) {
    // A document of the right type without the expected root is not one of ours either.
    if (xml.readNextStartElement() && xml.name() == QString::fromUtf8(root_element_name))
      element_reader(xml);
    else if (!xml.hasError())
      xml.raiseError(not_valid);
  }
  if (xml.hasError()) {
    debug_send_to_stream(DebugLevel::Warn,
                         "Cannot load " + file_kind + " file: " + xml.errorString() + " (line " +
                             QString::number(xml.lineNumber()) + ", col " +
                             QString::number(xml.columnNumber()) + ").",
                         DebugDestination::Default);
  }
}

// Only logs and raises no error, so loading goes on. The reader is not moved either: skipping the
// element is left to the caller.
void logUnknownXmlElement(const QString& prefix, const QXmlStreamReader& xml) {
  logWarning(prefix + QStringLiteral("While reading XML: Unknown element \"%1\" encountered "
                                     "(line %2, col %3).")
                          .arg(xml.name().toString())
                          .arg(xml.lineNumber())
                          .arg(xml.columnNumber()));
}

void refuseXmlNumbersNotValid(QXmlStreamReader& xml, const QXmlStreamAttributes& attributes,
                              std::initializer_list<const char*> names, XmlNumbers accepted) {
  for (const char* name : names) {
    const QString attribute = QLatin1String(name);
    if (!attributes.hasAttribute(attribute))
      continue;
    const QString text = attributes.value(attribute).toString();
    bool ok = false;
    const double value = text.toDouble(&ok);
    // "nan" and "inf" convert with ok set, so they pass here for Any and go on to the refusal for
    // FiniteOnly.
    if (ok && (accepted == XmlNumbers::Any || std::isfinite(value)))
      continue;
    // A number too large for a double fails the conversion too, but reads as infinite.
    const bool infinite = ok || std::isinf(value);
    // Reached with Any only by a failed conversion that overflowed: "1e999" is accepted as
    // infinite, while "3,5" gives 0, is not infinite and is refused.
    if (infinite && accepted == XmlNumbers::Any)
      continue;
    // The two-argument arg fills both places in one pass, so a "%1" inside the attribute's text is
    // shown as it is and not replaced.
    xml.raiseError((infinite ? tr("\"%1\" holds \"%2\", which is not a finite number.")
                             : tr("\"%1\" holds \"%2\", which is not a number."))
                       .arg(attribute, text));
    // Stops at the first refused attribute, because a further raiseError would overwrite its
    // message.
    return;
  }
}
