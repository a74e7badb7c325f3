#include "common/comm/data_chunk_core.h"

void DataChunkType<PortNetworkPtr>::read(SafeDataStream& stream, PortNetworkPtr& value) {
  // The absent form leaves the caller's pointer as it was. A type name
  // without a factory marks the stream corrupt, so a null network is never
  // returned as a successful read of a present one.
  PortNetworkPtr network = value;
  Core::readEncodablePortNetwork(stream, network);
  // A network chunk is exactly its encoded form: bytes left over mean a chunk
  // of another type, such as an int whose first byte reads as "absent".
  if (stream.ok() && stream.bytesLeft() != 0)
    throw LocalMessageError();
  if (stream.ok())
    value = network;
}

void DataChunkType<QVector<Core::CausalityInfo>>::read(SafeDataStream& stream,
                                                       QVector<Core::CausalityInfo>& value) {
  stream >> value;
  // The count must match the records present exactly.
  if (stream.ok() && stream.bytesLeft() != 0)
    throw LocalMessageError();
}
