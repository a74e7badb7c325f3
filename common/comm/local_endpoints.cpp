#include "common/comm/local_endpoints.h"

#include "common/comm/comm_log_p.h"
#include "platform/process_job.h"

#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/types.h>

qint64 localSocketPeerPid(const QLocalSocket* socket) {
  if (socket == nullptr)
    return 0;
  const qintptr fd = socket->socketDescriptor();
  if (fd < 0)
    return 0;
  struct ucred credentials {};
  socklen_t length = sizeof(credentials);
  if (getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
    return 0;
  return credentials.pid;
}

LocalServerWorker::LocalServerWorker(QObject* parent) : LocalSocketWorker(parent) {}

LocalServerWorker::~LocalServerWorker() {
  // The accepted socket goes with the server; its last signals must not reach
  // a worker that is being destroyed.
  if (socket_)
    socket_->disconnect(this);
  delete server_;
}

bool LocalServerWorker::listenRemovingStaleName(const QString& server_name, QString* reason) {
  // With an access option set, QLocalServer binds in a private folder and
  // renames the socket onto the name, silently replacing whatever is there.
  // So a live server is detected first by connecting to it, and a socket
  // file that nobody answers on (left by a crashed workbench) is removed.
  QLocalSocket probe;
  probe.connectToServer(server_name);
  if (probe.waitForConnected(1000)) {
    probe.abort();
    *reason = tr("QLocalServer::listen: Address in use");
    return false;
  }
  if (probe.error() == QLocalSocket::ConnectionRefusedError) {
    COMM_LOG_INFO(QStringLiteral("Removing the stale local server name \"%1\".").arg(server_name));
    QLocalServer::removeServer(server_name);
  }
  if (server_->listen(server_name))
    return true;
  *reason = server_->errorString();
  return false;
}

void LocalServerWorker::startListening(QString server_name) {
  guardedSlot("LocalServerWorker::startListening", [&] {
    if (server_ == nullptr) {
      server_ = new QLocalServer();
      server_->setSocketOptions(QLocalServer::UserAccessOption);
      connect(server_, &QLocalServer::newConnection, this, &LocalServerWorker::onNewConnection);
    }
    QString reason;
    if (listenRemovingStaleName(server_name, &reason)) {
      COMM_LOG_INFO(
          QStringLiteral("Local server \"%1\" listening for new connections.").arg(server_name));
      emit startedListening();
      return;
    }
    const QString text = tr("Local server cannot enter listening mode: %1").arg(reason);
    COMM_LOG_ERROR(text);
    emit connectionError(text);
  });
}

void LocalServerWorker::setExpectedClientPid(qint64 pid) {
  expected_client_pid_ = pid;
}

void LocalServerWorker::dropClient(QLocalSocket* socket) {
  socket->disconnect(this);
  socket->abort();
  socket->deleteLater();
}

void LocalServerWorker::onNewConnection() {
  guardedSlot("LocalServerWorker::onNewConnection", [&] {
    QLocalSocket* incoming = server_ != nullptr ? server_->nextPendingConnection() : nullptr;
    if (incoming != nullptr && expected_client_pid_ != 0) {
      const qint64 peer = localSocketPeerPid(incoming);
      if (peer != expected_client_pid_) {
        COMM_LOG_WARN(QStringLiteral("Refusing a connection from process %1, expecting process %2.")
                          .arg(peer)
                          .arg(expected_client_pid_));
        // Asked and told while the peer still waits on its connection: it is alive, and its end
        // (and so its parent's) comes after the news.
        if (isDescendantProcess(pid_t(peer), pid_t(expected_client_pid_)))
          emit refusedChildOfExpectedClient(peer, expected_client_pid_);
        dropClient(incoming);
        return;
      }
    }
    if (!PELZO_SOFT_ASSERT(!socket_)) {
      // The new client replaces the old one, which is closed rather than left
      // connected and unserved; listeners see its end before the new start.
      dropClient(socket_.data());
      socket_ = nullptr;
      resetFraming();
      emit disconnected();
    }
    COMM_LOG_INFO(QStringLiteral("New client connected."));
    socket_ = incoming;
    if (!PELZO_SOFT_ASSERT(socket_)) {
      const QString text = tr(
          "No socket returned by nextPendingConnection() even though one was pending, returning.");
      COMM_LOG_ERROR(text);
      emit connectionError(text);
      return;
    }
    resetFraming();
    setUpSocket();
    connect(socket_.data(), &QLocalSocket::disconnected, this,
            &LocalServerWorker::onClientDisconnect);
    emit connected();
  });
}

void LocalServerWorker::onClientDisconnect() {
  guardedSlot("LocalServerWorker::onClientDisconnect", [&] {
    if (sender() != nullptr && sender() != socket_.data())
      return;
    COMM_LOG_INFO(QStringLiteral("Local server: Client disconnect detected."));
    dumpSocketState(QString::fromUtf8(PELZO_FUNCTION_PREFIX));
    // What a paused reader left in the socket is the client's last word:
    // its parcels still go to the owner, ahead of the disconnect.
    if (socket_ && socket_->bytesAvailable() > 0)
      readFromSocket(true);
    if (socket_) {
      COMM_LOG_DUMP(QStringLiteral("Deleting server socket."));
      socket_->disconnect(this);
      socket_->deleteLater();
      socket_ = nullptr;
    }
    resetFraming();
    emit disconnected();
  });
}

LocalServerController::LocalServerController() {
  // A window busy with solver output reads no more than it can keep up with.
  setReceiveQueueLimit(ReceiveQueueBound::kWorkbenchLimit);
  auto* worker = new LocalServerWorker();
  attachWorker(worker);
  connect(worker, &LocalServerWorker::startedListening, this,
          &LocalServerController::startedListening, Qt::QueuedConnection);
  connect(worker, &LocalServerWorker::refusedChildOfExpectedClient, this,
          &LocalServerController::refusedChildOfExpectedClient, Qt::QueuedConnection);
  connect(this, &LocalServerController::workerStartListening, worker,
          &LocalServerWorker::startListening, Qt::QueuedConnection);
  connect(this, &LocalServerController::workerSetExpectedClientPid, worker,
          &LocalServerWorker::setExpectedClientPid, Qt::QueuedConnection);
  startWorkerThread();
}

LocalClientWorker::LocalClientWorker(QObject* parent) : LocalSocketWorker(parent) {}

LocalClientWorker::~LocalClientWorker() {
  // Parcels still queued (the solver's last output and its EndSession) are
  // written before the connection is closed.
  if (socket_ && socket_->state() == QLocalSocket::ConnectedState) {
    for (const QByteArray& parcel : packets_to_send_) socket_->write(parcel);
    packets_to_send_.clear();
    socket_->flush();
    socket_->waitForBytesWritten(3000);
  }
  disconnectFromServer();
  if (socket_) {
    socket_->disconnect(this);
    if (socket_->state() != QLocalSocket::UnconnectedState)
      socket_->waitForDisconnected(3000);
  }
}

void LocalClientWorker::connectToServer(QString server_name) {
  guardedSlot("LocalClientWorker::connectToServer", [&] {
    if (!socket_) {
      socket_ = new QLocalSocket(this);
      connect(socket_.data(), &QLocalSocket::disconnected, this,
              &LocalClientWorker::onServerDisconnected);
      setUpSocket();
    }
    resetFraming();
    COMM_LOG_INFO(QStringLiteral("Connecting to local server: \"%1\".").arg(server_name));
    dumpSocketState(QString::fromUtf8(PELZO_FUNCTION_PREFIX));
    socket_->connectToServer(server_name, QIODevice::ReadWrite);
    if (socket_->waitForConnected(timeout_ms_)) {
      COMM_LOG_INFO(QStringLiteral("Connected to local server."));
      dumpSocketState(QString::fromUtf8(PELZO_FUNCTION_PREFIX));
      emit connected();
      return;
    }
    const QString text = tr("Couldn't connect to local server: %1").arg(socket_->errorString());
    abortAndResetSocket();
    emit connectionError(text);
  });
}

void LocalClientWorker::disconnectFromServer() {
  guardedSlot("LocalClientWorker::disconnectFromServer", [&] {
    COMM_LOG_INFO(QStringLiteral("Disconnecting from local server if connected."));
    dumpSocketState(QString::fromUtf8(PELZO_FUNCTION_PREFIX));
    if (!socket_ || socket_->state() == QLocalSocket::UnconnectedState)
      return;
    abort_timer_.disconnect();
    connect(&abort_timer_, &QTimer::timeout, this, &LocalSocketWorker::abortAndResetSocket);
    abort_timer_.setSingleShot(true);
    abort_timer_.start(timeout_ms_);
    socket_->disconnectFromServer();
    COMM_LOG_INFO(QStringLiteral("Disconnect request sent."));
    dumpSocketState(QString::fromUtf8(PELZO_FUNCTION_PREFIX));
  });
}

void LocalClientWorker::onServerDisconnected() {
  guardedSlot("LocalClientWorker::onServerDisconnected", [&] {
    COMM_LOG_DUMP(QStringLiteral("Server disconnect detected."));
    dumpSocketState(QString::fromUtf8(PELZO_FUNCTION_PREFIX));
    resetFraming();
    emit disconnected();
  });
}

LocalClientController::LocalClientController() {
  auto* worker = new LocalClientWorker();
  attachWorker(worker);
  connect(this, &LocalClientController::workerConnectToServer, worker,
          &LocalClientWorker::connectToServer, Qt::QueuedConnection);
  connect(this, &LocalClientController::workerDisconnectFromServer, worker,
          &LocalClientWorker::disconnectFromServer, Qt::QueuedConnection);
  startWorkerThread();
}
