#pragma once
// The solver application as the script data functions see it: a table of
// received chunks and a channel, plus helpers that build the chunks a
// workbench would send.

#include "common/comm/data_chunk.h"
#include "common/comm/local_message.h"
#include "libraries/support/safe_data_stream.h"
#include "solver/public/solver_interface.h"

#include <QByteArray>
#include <QDataStream>
#include <QHash>
#include <QSharedPointer>

namespace orim_test {

class FakeSolver : public SolverApplicationInterface {
 public:
  QSharedPointer<LocalMessageComm> getLocalMessageComm() const override { return comm; }
  QSharedPointer<DataChunkMessage> getReceivedData(int data_id) const override {
    return received.value(data_id);
  }
  ProcessJobHandle getProcessJobObject() const override { return nullptr; }
  PluginList getPlugins() const override { return {}; }

  QSharedPointer<LocalMessageComm> comm{new LocalMessageComm};
  QHash<int, QSharedPointer<DataChunkMessage>> received;
};

// The record's binary form, as a chunk carries it.
template <class R>
QByteArray encodedRecord(const R& record) {
  QByteArray bytes;
  {
    SafeDataStream stream(&bytes);
    record.encode(stream);
  }
  return bytes;
}

// A received chunk of any type name and value bytes, well formed or not.
inline QSharedPointer<DataChunkMessage> chunkOf(int id, const QByteArray& type,
                                                const QByteArray& value) {
  QByteArray payload;
  QDataStream stream(&payload, QIODevice::WriteOnly);
  stream << qint32(LocalMessage::DataChunk) << qint32(id) << qint64(type.size());
  payload += type + value;
  return LocalMessage::createFromData(payload).staticCast<DataChunkMessage>();
}

}  // namespace orim_test
