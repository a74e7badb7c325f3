/*
 * Writes, reads, compares and sizes causality records, singly and as counted lists. A list is its
 * count followed by each record's own form, so the list functions delegate to the record methods.
 * Writer, reader and size calculation describe one layout and must change together.
 */
#include "core/records/causality_info.h"

#include "libraries/support/safe_data_stream.h"

namespace Core {

namespace {

// 4 + 8 * 8 + 1 + 2 * 8 = 85 bytes, the size of a record whose vectors are all empty.
constexpr qint64 kFixedSize = 85;  // version, eight int64 counts, flag, two doubles

}  // namespace

SafeDataStream& CausalityInfo::encode(SafeDataStream& stream) const {
  *stream.stream_ << kVersion;
  // The vectors go through the SafeDataStream operators, while the scalars are written straight to
  // the underlying stream.
  stream << time_ << freq_ << re_ << im_ << causal_re_ << causal_im_ << time_response_
         << causal_time_response_;
  *stream.stream_ << causal_ << reference_time_ << non_causality_;
  return stream;
}

SafeDataStream& CausalityInfo::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::CausalityInfo::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  // Minimum and maximum are both kVersion, so a record of another version leaves the fields
  // untouched.
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  stream >> time_ >> freq_ >> re_ >> im_ >> causal_re_ >> causal_im_ >> time_response_ >>
      causal_time_response_ >> causal_ >> reference_time_ >> non_causality_;
  return stream;
}

qint64 CausalityInfo::encodedSize() const {
  const qint64 values = time_.size() + freq_.size() + re_.size() + im_.size() + causal_re_.size() +
                        causal_im_.size() + time_response_.size() + causal_time_response_.size();
  // Each value is an 8-byte double: eight vectors of 100 values give 85 + 6400 = 6485 bytes.
  return kFixedSize + 8 * values;
}

bool CausalityInfo::operator==(const CausalityInfo& other) const {
  return time_ == other.time_ && freq_ == other.freq_ && re_ == other.re_ && im_ == other.im_ &&
         causal_re_ == other.causal_re_ && causal_im_ == other.causal_im_ &&
         time_response_ == other.time_response_ &&
         causal_time_response_ == other.causal_time_response_ && causal_ == other.causal_ &&
         reference_time_ == other.reference_time_ && non_causality_ == other.non_causality_;
}

SafeDataStream& operator<<(SafeDataStream& stream, const QVector<CausalityInfo>& infos) {
  stream.writeCount(infos.size());
  for (const CausalityInfo& info : infos) info.encode(stream);
  return stream;
}

SafeDataStream& readCausalityInfoList(SafeDataStream& stream, QVector<CausalityInfo>& infos) {
  if (!checkStreamStatusForRead(stream, "operator >>"))
    return stream;
  // Cleared before the count is read, so a refused count leaves an empty list.
  infos.clear();
  quint64 count = 0;
  if (!stream.readCount(count, kFixedSize, 0))
    return stream;
  QVector<CausalityInfo> read(static_cast<int>(count));
  // Once the stream turns bad, the remaining records return early and keep their defaults.
  for (CausalityInfo& info : read) info.unserialize(stream);
  infos = std::move(read);
  return stream;
}

SafeDataStream& operator>>(SafeDataStream& stream, QVector<CausalityInfo>& infos) {
  return readCausalityInfoList(stream, infos);
}

qint64 encodedSizeOfCausalityInfoList(const QVector<CausalityInfo>& infos) {
  // The list's own int64 count; an empty list takes just these 8 bytes.
  qint64 size = 8;
  for (const CausalityInfo& info : infos) size += info.encodedSize();
  return size;
}

}  // namespace Core
