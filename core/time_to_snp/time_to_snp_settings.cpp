/*
 * Writes the version and six fields in an order that the reader repeats, so both sides must change
 * together.
 */
#include "core/time_to_snp/time_to_snp_settings.h"

#include "libraries/support/safe_data_stream.h"

namespace Core {

SafeDataStream& TimeToSnpSettings::encode(SafeDataStream& stream) const {
  *stream.stream_ << kVersion;
  stream << time_ << tdr_ << tdt_ << rise_time_ << stop_frequency_ << stop_time_;
  return stream;
}

SafeDataStream& TimeToSnpSettings::unserialize(SafeDataStream& stream) {
  static const char kFunction[] = "Core::TimeToSnpSettings::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  // Reads into a temporary, so a stream that fails halfway never leaves mixed fields.
  TimeToSnpSettings read;
  stream >> read.time_ >> read.tdr_ >> read.tdt_ >> read.rise_time_ >> read.stop_frequency_ >>
      read.stop_time_;
  if (stream.ok())
    *this = std::move(read);
  return stream;
}

qint64 TimeToSnpSettings::encodedSize() const {
  // Three waveforms of 1000 samples take 64 + 8 * 3000 = 24064 bytes.
  return kFixedEncodedSize + 8 * (qint64(time_.size()) + tdr_.size() + tdt_.size());
}

}  // namespace Core
