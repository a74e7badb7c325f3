/*
 * Streams the result by passing the version and the network pointer to the shared
 * versioned-network helpers, with the size taken from the same family of helpers.
 */
#include "core/time_to_snp/time_to_snp_result.h"

#include "libraries/support/safe_data_stream.h"

namespace Core {

SafeDataStream& TimeToSnpResult::encode(SafeDataStream& stream) const {
  return writeVersionedPortNetwork(stream, kVersion, freq_domain_pn_);
}

SafeDataStream& TimeToSnpResult::unserialize(SafeDataStream& stream) {
  return readVersionedPortNetwork(stream, "Core::TimeToSnpResult::unserialize", kVersion,
                                  freq_domain_pn_);
}

qint64 TimeToSnpResult::encodedSize() const {
  return encodedSizeOfVersionedPortNetwork(freq_domain_pn_);
}

}  // namespace Core
