#pragma once
// The data chunks the workbench side sends to the solver, read off the connection as they
// leave: a job test sees exactly which ids and values a job sent.

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_message.h"
#include "common/comm/local_message_comm.h"
#include "common/comm/local_socket_worker.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>

namespace material_characterization_test {

class SentChunks {
 public:
  // Records from now on what the channel's connection sends.
  explicit SentChunks(const QSharedPointer<LocalMessageComm>& comm) {
    connection_ = QObject::connect(
        comm->getSocketController(), &LocalSocketController::workerSendParcel,
        [this](const QByteArray& data, bool includes_size_header) {
          const LocalMessagePtr message =
              LocalMessage::createFromData(includes_size_header ? data.mid(8) : data);
          if (message && message->getType() == LocalMessage::DataChunk)
            chunks_.append(message.staticCast<DataChunkMessage>());
        });
  }
  ~SentChunks() { QObject::disconnect(connection_); }

  QList<qint32> ids() const {
    QList<qint32> ids;
    for (const auto& chunk : chunks_) ids << chunk->getDataId();
    return ids;
  }
  // The value sent under the id (the first such chunk); a default value when there is none.
  template <class T>
  T value(qint32 id) const {
    T value{};
    for (const auto& chunk : chunks_)
      if (chunk->getDataId() == id) {
        DataChunkMessage::getData(*chunk, value);
        break;
      }
    return value;
  }

 private:
  QList<QSharedPointer<DataChunkMessage>> chunks_;
  QMetaObject::Connection connection_;
};

}  // namespace material_characterization_test
