/*
 * Carries parcels between the owner's thread and a local socket served by a worker thread. On the
 * way out, the controller reserves room in the shared send bound and posts the parcel; the worker
 * queues it and writes one queue entry per timer step. On the way in, the worker collects bytes in
 * read_buffer_, cuts whole parcels from it, counts them in the shared receive bound and posts them
 * to the controller, which wakes a paused worker once enough are handled. Write errors, bad
 * framing and lack of memory end in abortAndResetSocket, which also clears the state of both
 * directions.
 */
#include "common/comm/local_socket_worker.h"

#include "common/comm/comm_log_p.h"

#include <QDataStream>

namespace {

// QDataStream writes big-endian by default, and a qint64 takes 8 bytes, so a size of 5 becomes
// seven zero bytes and a 5. The parameter type fixes the header length: an int would yield only 4
// bytes.
QByteArray sizeHeader(qint64 size) {
  QByteArray header;
  QDataStream stream(&header, QIODevice::WriteOnly);
  stream << size;
  return header;
}

// Needs kSizeHeaderSize readable bytes. The unsigned casts keep bytes from 0x80 up from being
// sign-extended over the others. A header ending in 1, 2 after six zero bytes gives 1 * 256 + 2 =
// 258; one with its top bit set comes out negative and is refused by readFromSocket.
qint64 readSizeHeader(const char* bytes) {
  qint64 value = 0;
  for (int i = 0; i < LocalSocketWorker::kSizeHeaderSize; ++i)
    value = static_cast<qint64>((static_cast<quint64>(value) << 8) |
                                static_cast<unsigned char>(bytes[i]));
  return value;
}

}  // namespace

QString localSocketStateName(int state) {
  switch (state) {
    case QLocalSocket::UnconnectedState:
      return QStringLiteral("Unconnected");
    case QLocalSocket::ConnectingState:
      return QStringLiteral("Connecting");
    case QLocalSocket::ConnectedState:
      return QStringLiteral("Connected");
    case QLocalSocket::ClosingState:
      return QStringLiteral("Closing");
    default:
      return QString();
  }
}

// As a child of the worker, the timer moves along when attachWorker moves the worker to its
// thread.
LocalSocketWorker::LocalSocketWorker(QObject* parent) : QObject(parent), abort_timer_(this) {}

LocalSocketWorker::~LocalSocketWorker() = default;

void LocalSocketWorker::setReceiveQueueBound(std::shared_ptr<ReceiveQueueBound> bound) {
  receive_bound_ = std::move(bound);
}

void LocalSocketWorker::setSendQueueBound(std::shared_ptr<SendQueueBound> bound) {
  bound_ = std::move(bound);
  const std::shared_ptr<SendQueueBound> opened = bound_;
  // The direct connection opens the bound in the worker's thread while connected is being emitted.
  // The controller gets that signal queued, so the bound is open before the owner learns that it
  // can send.
  connect(
      this, &LocalSocketWorker::connected, this, [opened] { opened->setOpen(true); },
      Qt::DirectConnection);
}

// With 300 bytes in the queue and 100 in the socket's buffer, the bound is told 400. Without a
// socket only the queue counts.
void LocalSocketWorker::reportHeld() {
  const qint64 buffered = socket_ ? socket_->bytesToWrite() : 0;
  bound_->setHeld(queued_bytes_ + buffered);
}

void LocalSocketWorker::failForMemory(const char* slot) {
  try {
    COMM_LOG_ERROR(
        QStringLiteral("Out of memory in %1, ending the connection.").arg(QString::fromUtf8(slot)));
  } catch (const std::bad_alloc&) {
    // Not even the log line fits; the abort below still ends the session.
  }
  abortAndResetSocket();
}

// The count stands outside the guarded body, so it is made even when queuing the parcel runs out
// of memory. It has to match what LocalSocketController::sendParcel acquired.
void LocalSocketWorker::sendParcel(QByteArray data, bool includes_size_header) {
  // The sender counted these bytes as on their way here.
  bound_->arrived(data.size() + (includes_size_header ? 0 : kSizeHeaderSize));
  guardedSlot("LocalSocketWorker::sendParcel", [&] {
    COMM_LOG_DUMP(QStringLiteral("Queued sending parcel of size %1.").arg(data.size()));
    if (includes_size_header) {
      packets_to_send_.push_back(std::move(data));
    } else {
      // Sized exactly, like the parcel: the bound counts sizes.
      QByteArray framed;
      framed.reserve(kSizeHeaderSize + data.size());
      framed.append(sizeHeader(data.size()));
      framed.append(data);
      packets_to_send_.push_back(std::move(framed));
    }
    // Taken from the queue entry, since data may have been moved from by now and the entry
    // includes an added header.
    queued_bytes_ += packets_to_send_.back().size();
    reportHeld();
    // Scheduling whenever the step is idle (not only on the first entry) keeps a
    // queue from stalling behind an entry whose write failed.
    scheduleSendNextDataChunk();
  });
}

// Bytes leave the socket's buffer without passing through the queue, so the bound has to be told
// the new total here.
void LocalSocketWorker::onBytesWritten() {
  reportHeld();
}

// A single-shot timer with interval 0 returns to the event loop between two writes, so reads and
// aborts get their turn during a long queue. Several parcels queued in one go share one pending
// step.
void LocalSocketWorker::scheduleSendNextDataChunk() {
  if (send_timer_ == nullptr) {
    send_timer_ = new QTimer(this);
    connect(send_timer_, &QTimer::timeout, this, &LocalSocketWorker::sendNextDataChunk);
    send_timer_->setSingleShot(true);
    send_timer_->setInterval(0);
  }
  if (!send_timer_->isActive())
    send_timer_->start();
}

void LocalSocketWorker::sendNextDataChunk() {
  guardedSlot("LocalSocketWorker::sendNextDataChunk", [&] { writeNextDataChunk(); });
}

void LocalSocketWorker::writeNextDataChunk() {
  if (!PELZO_SOFT_ASSERT(!packets_to_send_.empty()))
    return;
  if (socket_.isNull() || socket_->state() != QLocalSocket::ConnectedState) {
    COMM_LOG_WARN(QStringLiteral("No connected socket, dropping %1 queued parcel(s).")
                      .arg(packets_to_send_.size()));
    // The dropped bytes leave the count as well; otherwise the bound would go on holding room for
    // parcels that are never written.
    packets_to_send_.clear();
    queued_bytes_ = 0;
    reportHeld();
    return;
  }
  // This reference into the queue dies with pop_front and with the clear inside
  // abortAndResetSocket, so the length is kept apart and the entry isn't touched after either.
  QByteArray& front = packets_to_send_.front();
  const qint64 length = front.size();
  COMM_LOG_DUMP(QStringLiteral("Sending data chunk of size %1.").arg(length));
  const qint64 written = socket_->write(front);
  if (written < 0) {
    COMM_LOG_WARN(QStringLiteral("Socket couldn't write the data chunk using write()."));
    COMM_LOG_WARN(QStringLiteral("Aborting socket connection because of the previous error."));
    abortAndResetSocket();
    // The abort ends the connection and clears the queue; should anything be
    // left, the next step deals with it instead of letting it wait for ever.
    if (!packets_to_send_.empty())
      scheduleSendNextDataChunk();
    return;
  }
  if (written < length) {
    COMM_LOG_DUMP(QStringLiteral("Socket wrote %1 of %2 bytes.").arg(written).arg(length));
    COMM_LOG_DUMP(
        QStringLiteral("Socket wrote the data chunk partially, will send the rest the next time."));
    // The rest stays at the front, so no other parcel can get in between. If 600 of 1000 bytes
    // were taken, the next step starts with the remaining 400.
    front.remove(0, static_cast<int>(written));
  } else {
    COMM_LOG_DUMP(QStringLiteral("Socket wrote the data chunk fully."));
    packets_to_send_.pop_front();
  }
  // The bytes moved into the socket's buffer; they count until written.
  queued_bytes_ -= written;
  reportHeld();
  if (!packets_to_send_.empty()) {
    COMM_LOG_DUMP(QStringLiteral(
        "Packet queue contains more data chunks to send, requeuing sending function."));
    scheduleSendNextDataChunk();
  }
  dumpSocketState(QString::fromUtf8(PELZO_FUNCTION_PREFIX));
}

void LocalSocketWorker::onReadyRead() {
  readFromSocket(false);
}

// Bytes that arrived before or during the pause raise no new readyRead, so they have to be picked
// up here or the transfer would stall.
void LocalSocketWorker::resumeReading() {
  guardedLog([&] { COMM_LOG_DUMP(QStringLiteral("Received parcels handled, reading resumes.")); });
  if (socket_ && socket_->bytesAvailable() > 0)
    readFromSocket(false);
}

// Works in three stages: append the available bytes to read_buffer_, cut out the whole parcels,
// then announce them. An unfinished parcel survives between calls in read_buffer_ and
// expected_parcel_size_.
void LocalSocketWorker::readFromSocket(bool ignore_bound) {
  // A slot: running out of memory for a parcel ends the connection, not the
  // process.
  try {
    if (!PELZO_SOFT_ASSERT(socket_))
      return;
    // The socket's own buffer is bounded too: while paused, the bytes stay
    // in the kernel and the peer's sender waits.
    if (!ignore_bound && receive_bound_->pauseIfFull()) {
      COMM_LOG_DUMP(QStringLiteral("%1 received bytes wait to be handled, reading pauses.")
                        .arg(receive_bound_->pending()));
      return;
    }
    const qint64 available = socket_->bytesAvailable();
    COMM_LOG_DUMP(QStringLiteral("Called with %1 bytes available.").arg(available));
    if (available <= 0)
      return;
    const int old_size = read_buffer_.size();
    // Keeps the buffer length within an int, which the casts below rely on. With 100 bytes already
    // buffered, up to 2147483647 - 8 - 100 = 2147483539 more are accepted.
    if (available > kMaxParcelSize - kSizeHeaderSize - old_size) {
      COMM_LOG_WARN(QStringLiteral("Could not read all bytes from the socket."));
      COMM_LOG_WARN(QStringLiteral("Aborting socket connection because of the previous error."));
      abortAndResetSocket();
      return;
    }
    read_buffer_.resize(old_size + static_cast<int>(available));
    const qint64 got = socket_->read(read_buffer_.data() + old_size, available);
    COMM_LOG_DUMP(QStringLiteral("Read %1 of %2 bytes from socket.").arg(got).arg(available));
    if (got != available) {
      read_buffer_.resize(old_size);
      COMM_LOG_WARN(QStringLiteral("Could not read all bytes from the socket."));
      COMM_LOG_WARN(QStringLiteral("Aborting socket connection because of the previous error."));
      abortAndResetSocket();
      return;
    }

    // Parcels are cut from the front through a read position; the buffer is
    // compacted once at the end, so many small parcels cost no repeated moves.
    QList<QByteArray> completed;
    int pos = 0;
    // Take 30 buffered bytes: a header for 5, its 5 bytes, a header for 10 and 9 more bytes. The
    // first round moves pos to 13; the second reads the header, moves pos to 21 and stops because
    // 9 is less than 10. Those 9 bytes stay, with expected_parcel_size_ at 10 for the next call.
    while (true) {
      const int remaining = read_buffer_.size() - pos;
      // The value -1 says that a size header comes next; any other value means the header was
      // already consumed and payload follows.
      if (expected_parcel_size_ == -1) {
        if (remaining < kSizeHeaderSize) {
          COMM_LOG_DUMP(QStringLiteral("Read data chunk size (%1) is less than size header size "
                                       "(%2), waiting for more data.")
                            .arg(remaining)
                            .arg(kSizeHeaderSize));
          break;
        }
        const qint64 size = readSizeHeader(read_buffer_.constData() + pos);
        // A negative size must not get through: -1 would read as no header pending. The upper
        // limit makes the later cast to int lossless. A size of 0 is valid and yields an empty
        // parcel.
        if (size < 0 || size > kMaxParcelSize) {
          COMM_LOG_WARN(QStringLiteral("Invalid size header received (%1).").arg(size));
          COMM_LOG_WARN(
              QStringLiteral("Aborting socket connection because of the previous error."));
          abortAndResetSocket();
          return;
        }
        dumpSocketState(QString::fromUtf8(PELZO_FUNCTION_PREFIX));
        COMM_LOG_DUMP(
            QStringLiteral("Received data has a size header. Parcel of size %1 is expected.")
                .arg(size));
        expected_parcel_size_ = size;
        pos += kSizeHeaderSize;
      }
      const int left = read_buffer_.size() - pos;
      if (left < expected_parcel_size_) {
        COMM_LOG_DUMP(QStringLiteral("Read data chunk size (%1) is less than expected parcel size "
                                     "(%2), waiting for more data.")
                          .arg(left)
                          .arg(expected_parcel_size_));
        break;
      }
      COMM_LOG_DUMP(QStringLiteral("Read parcel of size %1.").arg(left));
      const int size = static_cast<int>(expected_parcel_size_);
      // When the header was consumed in an earlier call and the buffer now holds exactly the
      // payload, the parcel shares the buffer's data instead of copying it, which spares a second
      // copy of a large parcel.
      if (pos == 0 && size == read_buffer_.size()) {
        completed.append(read_buffer_);
        read_buffer_.clear();
      } else {
        completed.append(read_buffer_.mid(pos, size));
        pos += size;
      }
      expected_parcel_size_ = -1;
      COMM_LOG_DUMP(
          QStringLiteral("Remaining read data chunk size: %1.").arg(read_buffer_.size() - pos));
      if (read_buffer_.size() - pos < kSizeHeaderSize)
        break;
    }
    if (pos > 0)
      read_buffer_.remove(0, pos);
    for (const QByteArray& parcel : completed) {
      // Counted before the signal, because the owner's thread could otherwise handle the parcel
      // and subtract its bytes before they were added.
      receive_bound_->posted(parcel.size());
      emit parcelReceived(parcel);
    }
  } catch (const std::bad_alloc&) {
    failForMemory("LocalSocketWorker::onReadyRead");
  }
}

void LocalSocketWorker::setUpSocket() {
  dumpSocketState(QString::fromUtf8(PELZO_FUNCTION_PREFIX));
  connect(socket_.data(), &QLocalSocket::errorOccurred, this, &LocalSocketWorker::onSocketError);
  connect(socket_.data(), &QLocalSocket::stateChanged, this,
          &LocalSocketWorker::onSocketStateChanged);
  connect(socket_.data(), &QLocalSocket::readyRead, this, &LocalSocketWorker::onReadyRead);
  // A local socket's read buffer is unlimited by default, so without this limit it would go on
  // taking bytes from the kernel while reading pauses.
  socket_->setReadBufferSize(kSocketReadBufferSize);
  connect(socket_.data(), &QLocalSocket::bytesWritten, this, &LocalSocketWorker::onBytesWritten);
}

// The send timer stops first, so no write step follows the abort. resetFraming runs even without a
// socket, because senders may still be waiting on the bound and parcels may still be queued.
void LocalSocketWorker::abortAndResetSocket() {
  if (send_timer_ != nullptr)
    send_timer_->stop();
  abort_timer_.disconnect();
  // The abort itself must happen even when there is no memory for its log lines.
  guardedLog([&] {
    COMM_LOG_WARN(QStringLiteral("Aborting socket connection (resetting socket)."));
    dumpSocketState(QString::fromUtf8(PELZO_FUNCTION_PREFIX));
  });
  if (socket_) {
    socket_->abort();
    guardedLog([&] {
      COMM_LOG_WARN(QStringLiteral("Socket connection abort request sent."));
      dumpSocketState(QString::fromUtf8(PELZO_FUNCTION_PREFIX));
    });
  } else {
    guardedLog([&] {
      COMM_LOG_DUMP(QStringLiteral("Socket doesn't exist, cannot abort the connection."));
    });
  }
  // The connection is over: nothing of it may leak into the next one.
  resetFraming();
}

void LocalSocketWorker::onSocketError(QLocalSocket::LocalSocketError error) {
  guardedSlot("LocalSocketWorker::onSocketError", [&] { reportSocketError(error); });
}

void LocalSocketWorker::reportSocketError(QLocalSocket::LocalSocketError error) {
  // A peer that closes the connection is an ordinary end, so it raises no connectionError.
  if (error == QLocalSocket::PeerClosedError)
    return;
  COMM_LOG_PLAIN(DebugLevel::Warn,
                 QStringLiteral("Socket error occurred: %1.").arg(static_cast<int>(error)));
  dumpSocketState(QString::fromUtf8(PELZO_FUNCTION_PREFIX));
  // The QPointer is null when the socket is already deleted; then only the error number is left to
  // report.
  const QString detail =
      socket_ ? socket_->errorString()
              : tr("Socket deleted, socker error code %1").arg(static_cast<int>(error));
  emit connectionError(tr("Local socket error occurred: %1").arg(detail));
}

void LocalSocketWorker::onSocketStateChanged(QLocalSocket::LocalSocketState state) {
  guardedLog([&] {
    const int number = static_cast<int>(state);
    COMM_LOG_PLAIN(DebugLevel::Dump, QStringLiteral("Socket state changed: %1 (%2).")
                                         .arg(localSocketStateName(number))
                                         .arg(number));
    dumpSocketState(QString::fromUtf8(PELZO_FUNCTION_PREFIX));
  });
}

void LocalSocketWorker::dumpSocketState(const QString& prefix) {
  if (socket_) {
    const int code = static_cast<int>(socket_->error());
    const int state = static_cast<int>(socket_->state());
    // Code -1 is UnknownSocketError, which a socket also shows when no error has occurred, hence
    // the separate text.
    COMM_LOG_PLAIN(
        DebugLevel::Dump,
        prefix + QStringLiteral("--- Socket error code: %1; Socket error string: %2; "
                                "Socket state: %3 (%4).")
                     .arg(code)
                     .arg(code == -1 ? QStringLiteral("All good") : socket_->errorString())
                     .arg(localSocketStateName(state))
                     .arg(state));
  } else {
    COMM_LOG_PLAIN(DebugLevel::Dump,
                   prefix + QStringLiteral("--- dumpSocketState(): Socket is null pointer."));
  }
}

void LocalSocketWorker::resetFraming() {
  packets_to_send_.clear();
  queued_bytes_ = 0;
  // Whoever waits to send on this connection is released: it is over.
  bound_->setOpen(false);
  reportHeld();
  read_buffer_.clear();
  // A size left over from the old connection would make the next one take its first header for
  // payload.
  expected_parcel_size_ = -1;
  if (send_timer_ != nullptr)
    send_timer_->stop();
}

LocalSocketController::LocalSocketController() {
  // Made first, so the flag is right for every other listener of the signals.
  connect(
      this, &LocalSocketController::connected, this, [this] { connected_ = true; },
      Qt::DirectConnection);
  // The worker's signals reach the controller queued, so the flag changes in the controller's own
  // thread. It is plain and unlocked, and isConnected belongs in that thread too.
  connect(
      this, &LocalSocketController::disconnected, this, [this] { connected_ = false; },
      Qt::DirectConnection);
}

LocalSocketController::~LocalSocketController() {
  // A disconnected signal still to come from the worker can't be delivered to a destroyed
  // controller, so listeners are told here and can end their session.
  if (connected_)
    emit disconnected();
  // Ending the event loop emits finished, which deletes the worker. The wait is required because
  // destroying a QThread that is still running aborts the program.
  thread_.quit();
  thread_.wait();
}

bool LocalSocketController::sendParcel(const QByteArray& data, bool includes_size_header) {
  // The header that the worker will add is reserved too: a payload of 100 bytes counts as 108, or
  // as 100 when its header is already inside.
  const qint64 bytes =
      data.size() + (includes_size_header ? 0 : LocalSocketWorker::kSizeHeaderSize);
  if (!bound_->acquire(bytes)) {
    COMM_LOG_WARN(
        QStringLiteral("The connection ended while a parcel waited to be sent, it is "
                       "dropped."));
    return false;
  }
  emit workerSendParcel(data, includes_size_header);
  return true;
}

// The worker must come without a parent, since an object with a parent can't change threads. From
// here on its life is tied to the thread: deleteLater runs when the thread finishes.
void LocalSocketController::attachWorker(LocalSocketWorker* worker) {
  worker->setSendQueueBound(bound_);
  worker->moveToThread(&thread_);
  connect(&thread_, &QThread::finished, worker, &QObject::deleteLater);
  connect(worker, &LocalSocketWorker::connectionError, this,
          &LocalSocketController::connectionError, Qt::QueuedConnection);
  connect(worker, &LocalSocketWorker::connected, this, &LocalSocketController::connected,
          Qt::QueuedConnection);
  // Queued signals to the same receiver arrive in the order they were emitted, so parcels read
  // before the connection ended are handled before the owner hears of the disconnect.
  connect(worker, &LocalSocketWorker::disconnected, this, &LocalSocketController::disconnected,
          Qt::QueuedConnection);
  worker->setReceiveQueueBound(receive_bound_);
  // Each parcel counts as waiting until its listeners returned (or threw);
  // the handling that ends a pause wakes the worker.
  connect(
      worker, &LocalSocketWorker::parcelReceived, this,
      [this](const QByteArray& data) {
        // The size given back is the payload without its header, the same number the worker passed
        // to posted, so the count returns to 0 when all parcels are handled.
        struct Handled {
          LocalSocketController* controller;
          qint64 bytes;
          ~Handled() {
            if (controller->receive_bound_->handled(bytes))
              emit controller->workerResumeReading();
          }
        } handled{this, data.size()};
        emit parcelReceived(data);
      },
      Qt::QueuedConnection);
  connect(this, &LocalSocketController::workerResumeReading, worker,
          &LocalSocketWorker::resumeReading, Qt::QueuedConnection);
  connect(this, &LocalSocketController::workerSendParcel, worker, &LocalSocketWorker::sendParcel,
          Qt::QueuedConnection);
  // Queued because the socket may only be touched in the worker's thread. The abort comes after
  // parcels posted earlier and drops what is still unsent of them.
  connect(this, &LocalSocketController::workerAbort, worker,
          &LocalSocketWorker::abortAndResetSocket, Qt::QueuedConnection);
}

// Call this after attachWorker, which still sets the receive bound once the worker has moved; a
// running thread could already be using it.
void LocalSocketController::startWorkerThread() {
  thread_.start(QThread::InheritPriority);
}
