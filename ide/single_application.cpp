#include "ide/single_application.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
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

// Reads exactly n bytes within the time left (for the sending side, which has no window yet).
bool readExactly(QLocalSocket& socket, qint64 n, int timeout_ms, QByteArray* out) {
  QElapsedTimer clock;
  clock.start();
  while (socket.bytesAvailable() < n) {
    const qint64 left = timeout_ms - clock.elapsed();
    if (left <= 0 || !socket.waitForReadyRead(int(left)))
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
    if (peerUid(*socket) != static_cast<long>(getuid())) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // The frame is collected as it arrives, never waited for: a client that sends slowly (or
    // not at all) gets one deadline for the whole frame and costs the window nothing.
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, [socket] {
      socket->abort();
      socket->deleteLater();
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onFrameBytes(socket); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    deadline->start(kFrameDeadlineMs);
    onFrameBytes(socket);
  }
}

void SingleApplication::onFrameBytes(QLocalSocket* socket) {
  // Done with this one: later bytes are no message.
  if (socket->property("orim_frame_done").toBool())
    return;
  if (socket->bytesAvailable() < 4)
    return;
  quint32 size = 0;
  QDataStream(socket->peek(4)) >> size;
  if (size > quint32(kMaxMessageBytes)) {
    socket->abort();
    socket->deleteLater();
    return;
  }
  if (socket->bytesAvailable() < 4 + qint64(size))
    return;
  socket->read(4);
  const QByteArray payload = socket->read(size);
  socket->setProperty("orim_frame_done", true);
  // The answer leaves now, before whatever the message starts; flush() does not block, and
  // closing waits for anything left without blocking either.
  socket->write("\x01", 1);
  socket->flush();
  socket->disconnectFromServer();
  emit messageReceived(QString::fromUtf8(payload));
  if (activate_on_message_)
    activateWindow();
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
