// A stand-in solver for the channel tests: connects back to the server named
// on its command line, keeps the chunks of a session by data id and, when the
// script arrives, sends every value back under its id plus 100 and ends the
// session. It quits when the connection fails or ends.

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_endpoints.h"
#include "common/comm/local_message_comm.h"
#include "core/startup/core_meta_types.h"

#include <QCoreApplication>
#include <QMap>

#include <cstdio>

namespace {

template <class T>
bool echo(LocalMessageComm& comm, const DataChunkMessage& chunk) {
  T value{};
  DataChunkMessage::getData(chunk, value);
  return comm.sendDataAuto(value, chunk.getDataId() + 100);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (app.arguments().size() < 2) {
    std::fprintf(stderr, "usage: echo_partner <server name>\n");
    return 2;
  }
  registerCoreMetaTypes();
  LocalMessageComm comm;
  LocalClientController controller;
  comm.setSocketController(&controller);
  QObject::connect(&controller, &LocalSocketController::connectionError, &app,
                   [&app](const QString&) { app.exit(3); });
  QObject::connect(&controller, &LocalSocketController::disconnected, &app,
                   [&app] { app.exit(0); });

  QMap<qint32, QSharedPointer<DataChunkMessage>> store;
  QObject::connect(&comm, &LocalMessageComm::messageReceived, [&](LocalMessagePtr message) {
    try {
      if (message->getType() == LocalMessage::BeginSession)
        store.clear();
      if (auto chunk = message.dynamicCast<DataChunkMessage>())
        store.insert(chunk->getDataId(), chunk);
      if (message->getType() != LocalMessage::Script)
        return;
      // The data ids tell the types: the test sends them in this order.
      bool ok = true;
      for (const auto& chunk : store) {
        switch (chunk->getDataId()) {
          case 1:
            ok &= echo<qint32>(comm, *chunk);
            break;
          case 2:
            ok &= echo<QString>(comm, *chunk);
            break;
          case 3:
            ok &= echo<QList<double>>(comm, *chunk);
            break;
          case 4:
            ok &= echo<QVariant>(comm, *chunk);
            break;
          case 5:
            ok &= echo<PortNetworkPtr>(comm, *chunk);
            break;
          case 6:
            ok &= echo<QVector<Core::CausalityInfo>>(comm, *chunk);
            break;
          default:
            break;
        }
      }
      comm.sendOutput(MessageLevel::Info, QStringLiteral("echoed %1").arg(store.size()));
      comm.sendDataAuto(ok, -1);
      comm.sendEndSession();
    } catch (const std::exception& error) {
      comm.sendOutput(MessageLevel::Error, QString::fromUtf8(error.what()));
      comm.sendEndSession();
    }
  });
  emit controller.workerConnectToServer(app.arguments().at(1));
  return app.exec();
}
