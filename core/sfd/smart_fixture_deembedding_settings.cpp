/*
 * Writes the de-embedding settings to a binary stream, reads them back and reports their encoded
 * size. The settings nest their parts: a version and flag, the counted fixtures and port records,
 * another flag, then the error-bound request, where port records and request carry versions of
 * their own. Fields have no tags, so each reader must take them in exactly the order its writer
 * put them, and a changed field means changing writer, reader and size together.
 */
#include "core/sfd/smart_fixture_deembedding_settings.h"

#include "core/sfd/sfd_stream_p.h"
#include "libraries/support/safe_data_stream.h"

namespace Core {

namespace {

// A count of int32 entries or (row, column) pairs: bounded by the bytes left,
// the list emptied first and replaced only by a complete read.
template <class T>
void readPlainList(SafeDataStream& stream, QVector<T>& list) {
  // A stream already in error leaves the list as it was, while a rejected count leaves it empty,
  // because the clear comes between the two checks.
  if (!checkStreamStatusForRead(stream, "operator >>"))
    return;
  list.clear();
  quint64 count = 0;
  // The count is checked before anything is allocated from it. With 4 bytes per int32, a count of
  // 3 needs 12 more bytes in the stream.
  if (!stream.readCount(count, SafeStreamMinBytes<T>::value, sizeof(T)))
    return;
  QVector<T> read(static_cast<int>(count));
  for (T& element : read) stream >> element;
  list = std::move(read);
}

}  // namespace

SmartTotalStructurePortInfo::~SmartTotalStructurePortInfo() = default;

SafeDataStream& SmartTotalStructurePortInfo::encode(SafeDataStream& stream) const {
  *stream.stream_ << kVersion << port_ << fixture_index_ << flipped_;
  return stream;
}

SafeDataStream& SmartTotalStructurePortInfo::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::SmartTotalStructurePortInfo::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  // Returning on a refused version, before any field is read, keeps the record's previous values.
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  stream >> port_ >> fixture_index_ >> flipped_;
  return stream;
}

SmartFixtureErrorBound::~SmartFixtureErrorBound() = default;

SafeDataStream& SmartFixtureErrorBound::encode(SafeDataStream& stream) const {
  *stream.stream_ << kVersion << enabled_;
  stream << error_source_fixtures_ << error_components_;
  *stream.stream_ << tier1_enabled_;
  stream << tier1_constant_error_db_ << tier1_frequency_error_db_per_ghz_;
  *stream.stream_ << tier2_enabled_;
  stream << tier2_reflection_error_ << tier2_transmission_error_ << frequency_drift_mhz_;
  return stream;
}

SafeDataStream& SmartFixtureErrorBound::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::SmartFixtureErrorBound::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  stream >> enabled_;
  readPlainList(stream, error_source_fixtures_);
  readPlainList(stream, error_components_);
  stream >> tier1_enabled_ >> tier1_constant_error_db_ >> tier1_frequency_error_db_per_ghz_ >>
      tier2_enabled_ >> tier2_reflection_error_ >> tier2_transmission_error_ >>
      frequency_drift_mhz_;
  return stream;
}

qint64 SmartFixtureErrorBound::encodedSize() const {
  // The fixed 63 bytes are the version (4), three flags (3), five doubles (40) and 8 for each of
  // the two list counts. Two source fixtures and one component give 63 + 8 + 8 = 79.
  return 63 + 4 * error_source_fixtures_.size() + 8 * error_components_.size();
}

SmartFixtureDeembeddingSettings::SmartFixtureDeembeddingSettings(const QVariant& variant) {
  if (variant.canConvert<SmartFixtureDeembeddingSettings>())
    *this = variant.value<SmartFixtureDeembeddingSettings>();
}

SmartFixtureDeembeddingSettings::~SmartFixtureDeembeddingSettings() = default;

void SmartFixtureDeembeddingSettings::setFixtures(const QVector<SmartFixture>& fixtures) {
  // Compares storage, not contents: equal lists held separately are still assigned.
  if (fixtures_.isSharedWith(fixtures))
    return;
  fixtures_ = fixtures;
}

SafeDataStream& SmartFixtureDeembeddingSettings::encode(SafeDataStream& stream) const {
  *stream.stream_ << kVersion << sequential_port_order_;
  stream.writeCount(fixtures_.size());
  for (const SmartFixture& fixture : fixtures_) fixture.encode(stream);
  stream.writeCount(port_infos_.size());
  for (const SmartTotalStructurePortInfo& info : port_infos_) info.encode(stream);
  *stream.stream_ << auto_correction_;
  error_bound_.encode(stream);
  return stream;
}

SafeDataStream& SmartFixtureDeembeddingSettings::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::SmartFixtureDeembeddingSettings::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  stream >> sequential_port_order_;
  // The smallest fixture: 17 bytes with a 4-byte name count.
  SfdDetail::readRecordList(stream, fixtures_, 17);
  // A port record has a fixed size, three 4-byte integers and a flag, so its full 13 bytes serve
  // as the minimum here.
  SfdDetail::readRecordList(stream, port_infos_, SmartTotalStructurePortInfo::kEncodedSize);
  stream >> auto_correction_;
  error_bound_.unserialize(stream);
  return stream;
}

qint64 SmartFixtureDeembeddingSettings::encodedSize() const {
  // The 22 bytes are the version (4), two flags and two 8-byte counts; default settings take 22 +
  // 63 = 85.
  qint64 size = 22 + 13 * port_infos_.size() + error_bound_.encodedSize();
  for (const SmartFixture& fixture : fixtures_) size += fixture.encodedSize();
  return size;
}

}  // namespace Core
