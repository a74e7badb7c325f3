/*
 * Streams a passivity result as a version, three counted vectors and a flag; the reader checks
 * stream and version, then takes the fields in the same order.
 */
#include "core/records/passivity_info.h"

#include "core/records/data_stream_encodable.h"
#include "libraries/support/safe_data_stream.h"

namespace Core {

SafeDataStream& operator<<(SafeDataStream& stream, const PassivityInfo& info) {
  *stream.stream_ << PassivityInfo::kVersion;
  // Three counts of 8 bytes, the version (4) and the flag (1) make the 29 fixed bytes of
  // encodedSize().
  stream << info.sigma_max_ << info.violation_starts_ << info.violation_ends_;
  *stream.stream_ << info.passive_;
  return stream;
}

SafeDataStream& operator>>(SafeDataStream& stream, PassivityInfo& info) {
  static const char* const kFunction = "Core::operator >>";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, PassivityInfo::kVersion, PassivityInfo::kVersion))
    return stream;
  stream >> info.sigma_max_ >> info.violation_starts_ >> info.violation_ends_ >> info.passive_;
  return stream;
}

}  // namespace Core
