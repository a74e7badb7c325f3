#include "core/time_to_snp/time_to_snp_result.h"

#include "libraries/support/safe_data_stream.h"

namespace Core {

SafeDataStream& TimeToSnpResult::encode(SafeDataStream& stream) const {
  *stream.stream_ << kVersion;
  writeEncodablePortNetwork(stream, freq_domain_pn_);
  return stream;
}

SafeDataStream& TimeToSnpResult::unserialize(SafeDataStream& stream) {
  static const char kFunction[] = "Core::TimeToSnpResult::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  PortNetworkPtr network;
  readEncodablePortNetwork(stream, network);
  if (stream.ok())
    freq_domain_pn_ = network;
  return stream;
}

qint64 TimeToSnpResult::encodedSize() const {
  return 4 + encodedSizeOfEncodablePointer(freq_domain_pn_);
}

}  // namespace Core
