#pragma once
// Small XML settings documents (gating settings, EUL FEXT settings, ...):
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <!DOCTYPE PelzoGatingSettings>
//   <!--PELZO Gating settings file-->
//   <gatingSettings>...</gatingSettings>          (one tab per nesting level)
//
// Saving goes through a caller-supplied element writer, loading through an element reader
// after the existence, size (at most 10 MiB) and document-type checks. Every function returns
// an error text for the user, empty on success; details are logged. An empty function object
// throws std::bad_function_call.

#include <QByteArray>
#include <QString>

#include <functional>
#include <initializer_list>

class QXmlStreamAttributes;
class QXmlStreamReader;
class QXmlStreamWriter;

using XmlWriterFunction = std::function<void(QXmlStreamWriter&)>;
using XmlReaderFunction = std::function<void(QXmlStreamReader&)>;

// Largest file xmlReadFile accepts: 10 MiB.
constexpr qint64 kXmlMaxFileSize = 10 * 1024 * 1024;

// Opens (truncating) the file, hands a stream writer on it to writer and flushes. Errors:
// "Cannot save to file: " + the file's reason.
QString xmlSaveDocumentToFile(const QString& file_name, const XmlWriterFunction& writer);
// The same with writeXmlDocument around element_writer.
QString xmlSaveDocumentToFile(const QString& file_name, const XmlWriterFunction& element_writer,
                              const QByteArray& document_type, const QByteArray& comment);
// Declaration, "<!DOCTYPE document_type>", the comment, element_writer's content, end.
void writeXmlDocument(QXmlStreamWriter& xml, const XmlWriterFunction& element_writer,
                      const QByteArray& document_type, const QByteArray& comment);

// Checks existence and size, reads the file whole (a FIFO, device or folder is refused
// without blocking) and hands a stream reader on its bytes to reader.
// Errors: "The specified file doesn't exist.", "The specified file exceeds the maximum
// allowed size of 10 MiB.", "Cannot open file: ...", "Cannot load file: " + the reader's
// error, "Cannot read file: ...".
QString xmlReadFile(const QString& file_name, const XmlReaderFunction& reader);
// The same with another size bound (`max_mebibytes` MiB, named in the size message) and another
// prefix before the reader's error ("Cannot load material file: ").
QString xmlReadFile(const QString& file_name, const XmlReaderFunction& reader, qint64 max_mebibytes,
                    const QString& load_error_prefix);
// xmlReadFile with readXmlDocument bound to the given type, root and kind ("Gating settings").
QString xmlLoadDocumentFromFile(const QString& file_name, const XmlReaderFunction& element_reader,
                                const QByteArray& document_type,
                                const QByteArray& root_element_name, const QString& file_kind);
// Checks the document type and the root element (either wrong raises "The specified file is
// not a valid <kind> file." on the reader) and calls element_reader positioned on the root.
// Any reader error is logged with its line and column.
void readXmlDocument(QXmlStreamReader& xml, const XmlReaderFunction& element_reader,
                     const QByteArray& document_type, const QByteArray& root_element_name,
                     const QString& file_kind);

// Logs at warning level, behind `prefix` ("Class::method(): "), "While reading XML: Unknown
// element "<name>" encountered (line L, col C)." for the element the reader stands on.
void logUnknownXmlElement(const QString& prefix, const QXmlStreamReader& xml);

// Which number texts a settings element takes: any the C locale reads, "nan" and "inf" included
// (where they carry a meaning, as an unset rise time does), or finite ones only.
enum class XmlNumbers { Any, FiniteOnly };

// Refuses a number attribute of `names` that is present but no number: a text the C locale
// does not read ("3,5", "0x10", "1e", "Infinity", an empty text), and with FiniteOnly also one
// that reads as not finite ("nan", "inf", or too large for a double). Raises the reader's error
// for the first such attribute ("\"riseTime\" holds \"3,5\", which is not a number."), so that
// loading the file fails instead of reading the text as 0. An absent attribute is left to the
// element reader's own default.
void refuseXmlNumbersNotValid(QXmlStreamReader& xml, const QXmlStreamAttributes& attributes,
                              std::initializer_list<const char*> names, XmlNumbers accepted);
