/*
 * Streams the PDN noise settings and result records, along with the value and table forms they are
 * built from. The encode methods write a version and then the members in a fixed order, which
 * unserialize repeats; fitting options and the matrix are embedded through their own writers and
 * readers. The size methods add up the same layout by hand, so a change of layout touches three
 * places per record.
 */
#include "core/records/pdn_noise.h"

#include "core/records/parameter_matrix_stream.h"
#include "libraries/support/safe_data_stream.h"

namespace Core {

SafeDataStream& readPdnNoiseValues(SafeDataStream& stream, PdnNoiseValue& value) {
  if (!checkStreamStatusForRead(stream, "operator >>"))
    return stream;
  double number = 0.0;
  qint32 unit = 0;
  stream >> number;
  // The unit is read only after a good number. If the stream ends between them, the target gets
  // the number with unit 0, and the stream status tells of the failure.
  if (stream.status() == QDataStream::Ok) {
    qint32 read = 0;
    stream >> read;
    if (stream.status() == QDataStream::Ok)
      unit = read;
  }
  value.value_ = number;
  value.unit_ = unit;
  return stream;
}

SafeDataStream& operator<<(SafeDataStream& stream, const PdnNoiseValue& value) {
  *stream.stream_ << value.value_ << value.unit_;
  return stream;
}

SafeDataStream& writePdnNoiseTable(SafeDataStream& stream, const PdnNoiseTable& table) {
  stream.writeCount(table.size());
  for (const QVector<double>& row : table) stream << row;
  return stream;
}

SafeDataStream& readPdnNoiseTable(SafeDataStream& stream, PdnNoiseTable& table) {
  if (!checkStreamStatusForRead(stream, "operator >>"))
    return stream;
  // Emptied before the count is read, so a failed read leaves an empty table rather than the old
  // rows.
  table.clear();
  quint64 count = 0;
  if (!stream.readCount(count, 8, 0))
    return stream;  // every row holds its own count
  PdnNoiseTable read(static_cast<int>(count));
  for (QVector<double>& row : read) stream >> row;
  // The rows went into a local table, which replaces the target only if the last of them was read
  // as well.
  if (stream.status() == QDataStream::Ok)
    table = std::move(read);
  return stream;
}

qint64 encodedSizeOfPdnNoiseTable(const PdnNoiseTable& table) {
  // The outer count, then 8 bytes per row for its count: rows of 2 and 0 values take 8 + (8 + 16)
  // + 8 = 40 bytes.
  qint64 size = 8;
  for (const QVector<double>& row : table) size += 8 + 8 * qint64(row.size());
  return size;
}

SafeDataStream& PdnNoiseSettings::encode(SafeDataStream& stream) const {
  *stream.stream_ << kVersion << kind_;
  writePdnNoiseTable(stream, first_table_);
  stream << first_text_;
  stream << first_time_;
  stream << second_time_;
  stream << first_value_ << second_value_;
  *stream.stream_ << first_count_ << second_count_;
  stream << third_time_;
  *stream.stream_ << flag_;
  stream << third_value_;
  stream << fourth_time_;
  fitting_options_.encode(stream);
  *stream.stream_ << second_kind_;
  writePdnNoiseTable(stream, second_table_);
  stream << second_text_;
  return stream;
}

SafeDataStream& PdnNoiseSettings::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::PdnNoiseSettings::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  // The two kinds wait in locals until the whole record was read; the other members are filled as
  // the read proceeds.
  qint32 kind = 0;
  qint32 second_kind = 0;
  stream >> kind;
  readPdnNoiseTable(stream, first_table_);
  stream >> first_text_ >> first_time_ >> second_time_;
  readPdnNoiseValues(stream, first_value_);
  readPdnNoiseValues(stream, second_value_);
  stream >> first_count_ >> second_count_ >> third_time_ >> flag_;
  readPdnNoiseValues(stream, third_value_);
  stream >> fourth_time_;
  fitting_options_.unserialize(stream);
  stream >> second_kind;
  readPdnNoiseTable(stream, second_table_);
  stream >> second_text_;
  if (stream.status() == QDataStream::Ok) {
    kind_ = kind;
    second_kind_ = second_kind;
  }
  return stream;
}

qint64 PdnNoiseSettings::encodedSize() const {
  // The 121 bytes are version and kinds (12), two text counts (16), four times and three values of
  // 12 bytes (84), two int32 counts (8) and the flag (1). Texts are counted as UTF-8 bytes, not
  // characters.
  return 121 + first_text_.toUtf8().size() + second_text_.toUtf8().size() +
         encodedSizeOfPdnNoiseTable(first_table_) + encodedSizeOfPdnNoiseTable(second_table_) +
         fitting_options_.encodedSize();
}

SafeDataStream& PdnNoiseResult::encode(SafeDataStream& stream) const {
  *stream.stream_ << kVersion;
  writeParameterMatrix(stream, matrix_);
  stream << text_;
  writePdnNoiseTable(stream, first_table_);
  writePdnNoiseTable(stream, second_table_);
  *stream.stream_ << first_value_ << second_value_;
  return stream;
}

SafeDataStream& PdnNoiseResult::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::PdnNoiseResult::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  readParameterMatrix(stream, matrix_);
  stream >> text_;
  readPdnNoiseTable(stream, first_table_);
  readPdnNoiseTable(stream, second_table_);
  stream >> first_value_ >> second_value_;
  return stream;
}

qint64 PdnNoiseResult::encodedSize() const {
  // The 20 bytes are the version (4), the count of the text (8) and the two int32 values (8); the
  // matrix and the tables include their own counts.
  return 20 + serializedSizeOfParameterMatrix(matrix_) + text_.toUtf8().size() +
         encodedSizeOfPdnNoiseTable(first_table_) + encodedSizeOfPdnNoiseTable(second_table_);
}

}  // namespace Core
