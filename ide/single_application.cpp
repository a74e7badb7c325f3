#include "ide/single_application.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

QString socketFolder() {
  const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists())
    return QString::fromLocal8Bit(runtime);
  return QDir::tempPath();
}

// The user id of the process at the other end, or -1 when unknown.
long peerUid(const QLocalSocket& socket) {
  ucred credentials{};
  socklen_t size = sizeof(credentials);
  if (getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials,
                 &size) != 0)
    return -1;
  return static_cast<long>(credentials.uid);
}

// Reads exactly n bytes within the time left.
bool readExactly(QLocalSocket& socket, qint64 n, int timeout_ms, QByteArray* out) {
  while (socket.bytesAvailable() < n) {
    if (!socket.waitForReadyRead(timeout_ms))
      return false;
  }
  *out = socket.read(n);
  return out->size() == n;
}

}  // namespace

SingleApplication::SingleApplication(int& argc, char** argv) : QApplication(argc, argv) {
  const QByteArray key = QByteArray::number(static_cast<qulonglong>(getuid())) + '\n' +
                         QCoreApplication::applicationFilePath().toUtf8();
  const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex();
  server_path_ =
      QDir(socketFolder())
          .filePath(QStringLiteral("orim-instance-") + QString::fromLatin1(hash.left(24)));
}

SingleApplication::~SingleApplication() = default;

bool SingleApplication::sendMessage(const QString& text, int timeout_ms) {
  QLocalSocket socket;
  socket.connectToServer(server_path_);
  if (!socket.waitForConnected(timeout_ms))
    return false;
  const QByteArray payload = text.toUtf8().left(kMaxMessageBytes);
  QByteArray frame;
  QDataStream(&frame, QIODevice::WriteOnly) << quint32(payload.size());
  frame += payload;
  socket.write(frame);
  if (!socket.waitForBytesWritten(timeout_ms))
    return false;
  QByteArray ack;
  return readExactly(socket, 1, timeout_ms, &ack);
}

bool SingleApplication::isListening() const {
  return server_ != nullptr && server_->isListening();
}

bool SingleApplication::listen() {
  if (isListening())
    return true;
  if (server_ == nullptr) {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleApplication::onNewConnection);
  }
  // A server with access options moves its new socket over any file of that name, so a
  // running instance would lose its name to this one: look first, and remove the name only
  // when nobody answers on it.
  QLocalSocket probe;
  probe.connectToServer(server_path_);
  if (probe.waitForConnected(500))
    return false;
  QLocalServer::removeServer(server_path_);
  return server_->listen(server_path_);
}

void SingleApplication::onNewConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    QByteArray header;
    QByteArray payload;
    bool ok =
        peerUid(*socket) == static_cast<long>(getuid()) && readExactly(*socket, 4, 1000, &header);
    if (ok) {
      quint32 size = 0;
      QDataStream(header) >> size;
      ok = size <= quint32(kMaxMessageBytes) && readExactly(*socket, size, 1000, &payload);
    }
    if (ok) {
      socket->write("\x01", 1);
      socket->waitForBytesWritten(1000);
    }
    socket->disconnectFromServer();
    socket->deleteLater();
    if (ok) {
      const QString message = QString::fromUtf8(payload);
      emit messageReceived(message);
      if (activate_on_message_)
        activateWindow();
    }
  }
}

void SingleApplication::setActivationWindow(QWidget* window, bool activate_on_message) {
  activation_window_ = window;
  activate_on_message_ = activate_on_message;
}

void SingleApplication::activateWindow() {
  if (!activation_window_)
    return;
  activation_window_->setWindowState(activation_window_->windowState() & ~Qt::WindowMinimized);
  activation_window_->raise();
  activation_window_->activateWindow();
}
