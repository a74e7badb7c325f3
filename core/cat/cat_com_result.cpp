/*
 * Writes a COM result to a binary stream, reads it back, and gives its report rows as CSV. encode
 * and unserialize use one fixed order: figures, frequency curves, the five bathtubs with four
 * lists each, then the rows. Both reach the bathtubs through the same helper, which keeps their
 * order equal on the two sides. Lists and rows are read into locals and moved in only while the
 * stream is Ok, so a broken stream leaves them empty.
 */
#include "core/cat/cat_com_result.h"

#include "libraries/support/csv.h"
#include "libraries/support/safe_data_stream.h"

#include <QVariant>

#include <vector>

namespace Core {

namespace {

// Reads one list and keeps it only when the stream is still Ok afterwards.
void readList(SafeDataStream& stream, QVector<double>& list) {
  // Cleared before the check, so a failed stream cannot leave values of an earlier result behind.
  list.clear();
  if (!checkStreamStatusForRead(stream, "operator >>"))
    return;
  QVector<double> read;
  stream >> read;
  if (stream.ok())
    list = std::move(read);
}

void readList(SafeDataStream& stream, QVector<std::complex<double>>& list) {
  list.clear();
  if (!checkStreamStatusForRead(stream, "operator >>"))
    return;
  QVector<std::complex<double>> read;
  stream >> read;
  if (stream.ok())
    list = std::move(read);
}

// The order of this array is part of the binary form. i must be 0 to 4 and is not checked; the
// pointer returned refers into r and lives as long as it does.
const CatComBathtub* bathtubs(const CatComResult& r, int i) {
  const CatComBathtub* all[] = {&r.bathtub_isi_, &r.bathtub_xtalk_, &r.bathtub_isi_xtalk_,
                                &r.bathtub_jitter_noise_, &r.bathtub_total_noise_};
  return all[i];
}

}  // namespace

QString catComFormatNumber(double value, int digits) {
  return QString::number(value, 'g', digits);
}

QString catComFormatTapList(const QVector<double>& values) {
  QString text;
  // The separator follows the last value too: 0.5 and -0.25 give "0.5;-0.25;", and an empty list
  // gives an empty text.
  for (double value : values) text += catComFormatNumber(value, 6) + QLatin1Char(';');
  return text;
}

QByteArray CatComResult::toCsvText() const {
  std::vector<std::vector<QVariant>> columns;
  columns.reserve(static_cast<size_t>(rows_.size()));
  // Each report row becomes a CSV column of two cells, which puts the names on the first line and
  // the values on the second.
  for (const auto& row : rows_) columns.push_back({QVariant(row.first), QVariant(row.second)});
  return serializeTableToCsv(columns, QByteArray("\n"));
}

SafeDataStream& CatComResult::encode(SafeDataStream& stream) const {
  stream << kVersion << com_db_ << fom_ << snr_db_ << icn_.value << icn_.unit;
  stream << ild_db_ << ild_freqs_ << icr_db_ << icr_freqs_ << fitted_il_ << fitted_il_freqs_;
  for (int i = 0; i < 5; ++i)
    for (const QVector<double>& list : bathtubs(*this, i)->lists) stream << list;
  stream.writeCount(rows_.size());
  for (const auto& row : rows_) stream << row.first << row.second;
  return stream;
}

SafeDataStream& CatComResult::unserialize(SafeDataStream& stream) {
  static const char kFunction[] = "Core::CatComResult::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  stream >> com_db_ >> fom_ >> snr_db_ >> icn_.value >> icn_.unit;
  for (QVector<double>* list : {&ild_db_, &ild_freqs_, &icr_db_, &icr_freqs_})
    readList(stream, *list);
  readList(stream, fitted_il_);
  readList(stream, fitted_il_freqs_);
  // The const_cast is allowed because this object is not const here; the helper takes a const
  // reference so that encode can use it as well.
  for (int i = 0; i < 5; ++i)
    for (QVector<double>& list : const_cast<CatComBathtub*>(bathtubs(*this, i))->lists)
      readList(stream, list);
  rows_.clear();
  if (!checkStreamStatusForRead(stream, "operator >>"))
    return stream;
  quint64 count = 0;
  // A row holds two texts, so twice the least size of a text is the least a row can take.
  if (!stream.readCount(count, 2 * stream.minWireBytes<QString>(), 0))
    return stream;
  QVector<QPair<QString, QString>> rows;
  rows.reserve(static_cast<int>(count));
  for (quint64 i = 0; i < count && stream.ok(); ++i) {
    QString name;
    QString value;
    stream >> name >> value;
    rows.append({name, value});
  }
  // Rows are kept all together or not at all.
  if (stream.ok())
    rows_ = std::move(rows);
  return stream;
}

qint64 CatComResult::encodedSize() const {
  qint64 doubles = ild_db_.size() + ild_freqs_.size() + icr_db_.size() + icr_freqs_.size() +
                   fitted_il_freqs_.size();
  for (int i = 0; i < 5; ++i)
    for (const QVector<double>& list : bathtubs(*this, i)->lists) doubles += list.size();
  // Elements count 8 bytes per double and 16 per complex number; apart from the rows, the rest is
  // covered by the flat 256. A row "COM" with "3.2" adds 16 + 3 + 3 = 22.
  qint64 size = 256 + 8 * doubles + 16 * qint64(fitted_il_.size());
  for (const auto& row : rows_) size += 16 + row.first.toUtf8().size() + row.second.toUtf8().size();
  return size;
}

}  // namespace Core
