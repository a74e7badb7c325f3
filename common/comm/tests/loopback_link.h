/*
 * start() opens the server under a fresh name, waits until it listens, attaches both channels and
 * the recorders, and only then lets the client connect, so the first parcel is already recorded.
 * Call it once per object, since a second call would add the recording connections again.
 */
#pragma once
// Both ends of the channel in one test process, each controller on its own
// worker thread, with every message and raw parcel that arrives recorded.

#include "common/comm/local_endpoints.h"
#include "common/comm/local_message_comm.h"

#include "testing/event_loop.h"

#include <QList>
#include <QObject>

#include <memory>

struct Loopback {
  // Members are destroyed in reverse order, so the two channels go before the controllers they are
  // attached to.
  std::unique_ptr<LocalServerController> server = std::make_unique<LocalServerController>();
  std::unique_ptr<LocalClientController> client = std::make_unique<LocalClientController>();
  LocalMessageComm ide, solver;
  QList<LocalMessagePtr> at_ide, at_solver;
  QList<QByteArray> raw_at_ide, raw_at_solver;
  QList<bool> ide_endings;
  QString name;

  bool start() {
    testApp();
    name = uniqueServerName();
    bool listening = false;
    // Connected before the request goes out, so the answer cannot be missed.
    QObject::connect(server.get(), &LocalServerController::startedListening,
                     [&] { listening = true; });
    emit server->workerStartListening(name);
    if (!waitUntil([&] { return listening; }))
      return false;
    ide.setSocketController(server.get());
    solver.setSocketController(client.get());
    QObject::connect(&ide, &LocalMessageComm::messageReceived,
                     [this](LocalMessagePtr m) { at_ide << m; });
    QObject::connect(&solver, &LocalMessageComm::messageReceived,
                     [this](LocalMessagePtr m) { at_solver << m; });
    QObject::connect(&ide, &LocalMessageComm::sessionEnded,
                     [this](qulonglong, bool ok) { ide_endings << ok; });
    QObject::connect(server.get(), &LocalSocketController::parcelReceived,
                     [this](const QByteArray& p) { raw_at_ide << p; });
    QObject::connect(client.get(), &LocalSocketController::parcelReceived,
                     [this](const QByteArray& p) { raw_at_solver << p; });
    emit client->workerConnectToServer(name);
    // Each end notices the connection in its own time, so both are awaited; false means that the
    // wait ran out.
    return waitUntil([&] { return server->isConnected() && client->isConnected(); });
  }
};
