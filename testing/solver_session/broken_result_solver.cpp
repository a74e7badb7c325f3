// A stand-in solver for the tests of the tools that run the PCR check: started by the
// workbench's runner like the real one ("--from-ide=<server>" among its arguments), it connects
// back, waits for the job's script and answers it with a PCR check result that does not arrive
// whole. Its first argument names how:
//   --truncate  the result's parcel breaks off half way, then the process exits with status 0;
//   --garble    the result arrives whole but its record does not read (a version no reader
//               accepts), then the end marker true and the session's end follow, as the real
//               solver sends them.
// The result goes under data id 0, as the PCR check tool's job expects it; with --ilrl it goes
// under id 1, after a whole IL/RL result under id 0, as the IL/RL Envelope tool's job expects
// them for its first network.
// The socket is driven directly so that a parcel can break off where the test wants it to.

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_message.h"
#include "core/cat/cat_ilrl.h"
#include "core/pcr/pcr.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QLocalSocket>
#include <QStringList>

#include <cstdio>

namespace {

QByteArray framed(LocalMessage& message) {
  QByteArray parcel = message.toParcel();
  if (message.includesSizeHeader())
    return parcel;
  QByteArray size;
  QDataStream(&size, QIODevice::WriteOnly) << qint64(parcel.size());
  return size + parcel;
}

bool writeAll(QLocalSocket& socket, const QByteArray& bytes) {
  if (socket.write(bytes) != bytes.size())
    return false;
  while (socket.bytesToWrite() > 0)
    if (!socket.waitForBytesWritten(10000))
      return false;
  return true;
}

// The next whole message from the workbench; null when the connection ends.
LocalMessagePtr nextMessage(QLocalSocket& socket, QByteArray& buffer) {
  for (;;) {
    if (buffer.size() >= 8) {
      qint64 size = 0;
      QDataStream(buffer.left(8)) >> size;
      if (buffer.size() >= 8 + size) {
        const QByteArray payload = buffer.mid(8, int(size));
        buffer.remove(0, int(8 + size));
        return LocalMessage::createFromData(payload);
      }
    }
    if (socket.state() != QLocalSocket::ConnectedState || !socket.waitForReadyRead(60000))
      return LocalMessagePtr();
    buffer += socket.readAll();
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  const bool truncate = arguments.contains(QStringLiteral("--truncate"));
  const bool ilrl = arguments.contains(QStringLiteral("--ilrl"));
  QString server;
  for (const QString& argument : arguments)
    if (argument.startsWith(QStringLiteral("--from-ide=")))
      server = argument.mid(int(qstrlen("--from-ide=")));
  if (server.isEmpty() || (!truncate && !arguments.contains(QStringLiteral("--garble")))) {
    std::fprintf(stderr,
                 "usage: broken_result_solver --truncate|--garble [--ilrl] --from-ide=NAME\n");
    return 2;
  }
  registerLocalMessageMetaTypes();
  QLocalSocket socket;
  socket.connectToServer(server);
  if (!socket.waitForConnected(30000))
    return 3;

  QByteArray buffer;
  for (LocalMessagePtr message = nextMessage(socket, buffer); message;
       message = nextMessage(socket, buffer)) {
    if (message->getType() != LocalMessage::Script)
      continue;
    // A record with one element, large enough that half of it is more than the chunk header.
    Core::PcrCheckInfo info;
    Core::PcrComponentInfo element;
    element.time_ = QVector<double>(64, 1e-12);
    element.original_response_ = element.model_response_ = QVector<float>(64, 0.5f);
    info.passivity_info_.setComponentInfo(0, 0, element);
    const int id = ilrl ? 1 : 0;
    if (ilrl) {
      Core::CatILRLResult checked;
      checked.il_passed = true;
      checked.rl_passed = false;
      if (!writeAll(socket, framed(*DataChunkMessage::create(checked, 0))))
        return 4;
    }
    QByteArray result = DataChunkMessage::create(info, id)->toParcel();
    if (truncate) {
      writeAll(socket, result.left(result.size() / 2));
      return 0;
    }
    // The record's version (its first four bytes) as one that no reader accepts.
    const int value =
        DataChunkMessage::chunkHeader(id, Core::PcrCheckInfo::kChunkTypeName, 0).size();
    result[value + 3] = char(99);
    auto marker = DataChunkMessage::create(true, -1);
    EndSessionMessage end;
    if (!writeAll(socket, result) || !writeAll(socket, framed(*marker)) ||
        !writeAll(socket, framed(end)))
      return 4;
  }
  return 0;
}
