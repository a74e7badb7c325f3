#pragma once
// Reader helpers the fixture records share.

#include "core/port_network/port_network.h"
#include "libraries/support/safe_data_stream.h"
#include "libraries/support/stream_record_checks.h"

#include <QVector>

namespace Core {
namespace SfdDetail {

// Reads a network in its encodable pointer form into `field`: an absent
// network makes it null; a stream that is already bad leaves it as it is.
inline void readNetworkField(SafeDataStream& stream, PortNetworkPtr& field) {
  if (!stream.ok()) {
    readEncodablePortNetwork(stream, field);  // logs the refusal, changes nothing
    return;
  }
  PortNetworkPtr read;
  readEncodablePortNetwork(stream, read);
  field = read;
}

// A counted list of records, each read by its own unserialize(): the list is
// emptied, a count the bytes left cannot hold marks the stream corrupt, and
// otherwise every element is read in turn (after a failure the rest keep
// their defaults, each logging the skipped read) and the list replaced.
template <class T>
void readRecordList(SafeDataStream& stream, QVector<T>& list, qint64 min_element_bytes) {
  if (!checkStreamStatusForRead(stream, "operator >>"))
    return;
  list.clear();
  quint64 count = 0;
  if (!stream.readCount(count, min_element_bytes, sizeof(T)))
    return;
  QVector<T> read(static_cast<int>(count));
  for (T& element : read) element.unserialize(stream);
  list = std::move(read);
}

}  // namespace SfdDetail
}  // namespace Core
