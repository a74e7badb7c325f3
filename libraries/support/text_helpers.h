#pragma once
// Text helpers shared by file writers, settings and reports: writing a buffer to a file,
// the round-trip text of a double, colours as hexadecimal texts and splitting raw lines.

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

// Writes size bytes (size -1: up to the first zero byte) to the file, creating its folder
// with all missing parents unless create_folders is false, and replacing an existing file
// only once every byte is written (a failed save, a full disk among them, keeps the previous
// file). Returns "" on success, otherwise "Cannot save to file: " and the file's own error
// text.
QString saveDataToFile(const QString& file_name, const char* data, qint64 size,
                       bool create_folders = true);
// The same with the bytes made while they are saved: `produce` hands each piece, in order, to
// the writer it is given. After a failed write the writer takes no more, and the save reports
// it once `produce` returns; an exception of `produce` cancels the save and leaves through
// this function. The writer may be called on any one thread at a time.
using SaveWriter = std::function<void(const char* data, qint64 size)>;
QString saveProducedDataToFile(const QString& file_name,
                               const std::function<void(const SaveWriter&)>& produce,
                               bool create_folders = true);

// The shortest of 15, 16 or 17 significant digits (Qt 'g' format, C locale, exponent with at
// least two digits: "1e-05") that reads back as the same double. NaN takes 17 digits.
QString numberToRoundTripString(double value);
// The same text appended to `out` as Latin-1 bytes, for writers of many numbers.
void appendRoundTripNumber(QByteArray& out, double value);
// The same text written at `out` (room for kRoundTripNumberMaxChars); returns its end. Unlike
// the Touchstone writer's printf form (writeRoundTripNumber) it rounds exact ties as Qt does.
constexpr int kRoundTripNumberMaxChars = 32;
char* writeQtRoundTripNumber(char* out, double value);

// "#rrggbb", plus two alpha digits ("#rrggbbaa") when the colour is not opaque.
QString colorToHexString(const QColor& color);
// The reverse of colorToHexString: a nine-character text is read as seven characters of
// colour and two hexadecimal digits of alpha (0 when they are not hexadecimal); any other text
// is parsed by QColor (names and "#" forms; invalid colour when unrecognised).
QColor colorFromRgbaString(const QString& text);

// Splits at every byte that occurs in separators. Adjacent separators give empty parts, a
// trailing separator an empty last part, and an empty input one empty part.
QList<QByteArray> splitByAnyOf(const QByteArray& data, const QByteArray& separators);
