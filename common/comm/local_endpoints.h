#pragma once
// The two ends of the workbench-solver connection. The workbench listens
// (LocalServerController) and serves its solver process as the one client; the
// solver connects (LocalClientController). Owners drive them through the
// request signals, which reach the workers queued.

#include "common/comm/local_socket_worker.h"

#include <QLocalServer>

class LocalServerWorker : public LocalSocketWorker {
  Q_OBJECT
 public:
  explicit LocalServerWorker(QObject* parent = nullptr);
  ~LocalServerWorker() override;

 signals:
  void startedListening();
  // A connection was refused because it came from `child_pid`, a process the
  // expected client started, instead of from the expected client itself.
  void refusedChildOfExpectedClient(qint64 child_pid, qint64 expected_pid);

 public slots:
  void startListening(QString server_name);
  void onNewConnection();
  void onClientDisconnect();
  // Once the workbench knows the pid of the solver it started, only that
  // process may connect; 0 accepts any client of this user.
  void setExpectedClientPid(qint64 pid);

 private:
  bool listenRemovingStaleName(const QString& server_name, QString* reason);
  void dropClient(QLocalSocket* socket);

  QLocalServer* server_ = nullptr;
  qint64 expected_client_pid_ = 0;
};

class LocalServerController : public LocalSocketController {
  Q_OBJECT
 public:
  LocalServerController();

  // Restricts the accepted client to one process (0 lifts the restriction).
  void setExpectedClientPid(qint64 pid) { emit workerSetExpectedClientPid(pid); }

 signals:
  void startedListening();
  // See LocalServerWorker::refusedChildOfExpectedClient.
  void refusedChildOfExpectedClient(qint64 child_pid, qint64 expected_pid);
  void workerStartListening(QString server_name);
  void workerSetExpectedClientPid(qint64 pid);
};

class LocalClientWorker : public LocalSocketWorker {
  Q_OBJECT
 public:
  explicit LocalClientWorker(QObject* parent = nullptr);
  ~LocalClientWorker() override;

 public slots:
  void connectToServer(QString server_name);
  void disconnectFromServer();
  void onServerDisconnected();
};

class LocalClientController : public LocalSocketController {
  Q_OBJECT
 public:
  LocalClientController();

 signals:
  void workerConnectToServer(QString server_name);
  void workerDisconnectFromServer();
};

// Process id of the peer of a connected local socket, or 0 when unknown.
qint64 localSocketPeerPid(const QLocalSocket* socket);
