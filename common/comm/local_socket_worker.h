#pragma once
// One end of the workbench-solver connection: the controller lives in the
// owner's thread, the worker does all socket traffic on the controller's own
// thread. Only parcel byte arrays cross between them, through queued signals.
//
// Framing on the wire: an 8-byte big-endian signed size N, then N payload
// bytes; parcels follow one another with nothing between them.

#include <QByteArray>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QTimer>

#include <deque>
#include <memory>
#include <new>

#include "common/comm/receive_queue_bound.h"
#include "common/comm/send_queue_bound.h"

class LocalSocketWorker : public QObject {
  Q_OBJECT
 public:
  explicit LocalSocketWorker(QObject* parent = nullptr);
  ~LocalSocketWorker() override;

  // The largest payload a size header may announce.
  static constexpr qint64 kMaxParcelSize = 2147483647;
  static constexpr int kSizeHeaderSize = 8;

  // What the socket itself buffers of received bytes; the rest waits in the
  // kernel while reading pauses.
  static constexpr qint64 kSocketReadBufferSize = qint64(1) << 20;

  // The bound the controller's senders wait on; the worker reports to it
  // what it and its socket still hold.
  void setSendQueueBound(std::shared_ptr<SendQueueBound> bound);
  // The bound of received parcels the owner has not handled yet; reading
  // pauses while it is full.
  void setReceiveQueueBound(std::shared_ptr<ReceiveQueueBound> bound);

 signals:
  void connectionError(QString error_msg);
  void connected();
  void disconnected();
  void parcelReceived(QByteArray data);

 public slots:
  void sendParcel(QByteArray data, bool includes_size_header);
  void sendNextDataChunk();
  void onReadyRead();
  // The owner caught up with the received parcels: reading goes on.
  void resumeReading();
  void onSocketError(QLocalSocket::LocalSocketError error);
  void onSocketStateChanged(QLocalSocket::LocalSocketState state);
  void abortAndResetSocket();
  void onBytesWritten();

 protected:
  // Runs the body of a slot; running out of memory in it ends the
  // connection (and so the session, as a failure) instead of the process.
  template <class F>
  void guardedSlot(const char* slot, F&& body) {
    try {
      body();
    } catch (const std::bad_alloc&) {
      failForMemory(slot);
    }
  }
  void failForMemory(const char* slot);
  // Log lines of a step that must go on when there is no memory for them.
  template <class F>
  static void guardedLog(F&& body) {
    try {
      body();
    } catch (const std::bad_alloc&) {
    }
  }
  // Reads what the socket holds and hands every whole parcel to the owner;
  // nothing while the receive bound is full, unless ignore_bound (the last
  // bytes of a connection that ended).
  void readFromSocket(bool ignore_bound);
  void writeNextDataChunk();
  void reportSocketError(QLocalSocket::LocalSocketError error);
  // Tells the bound what is left to send: the queue and the socket's buffer.
  void reportHeld();
  // Wires a socket the worker has just taken.
  void setUpSocket();
  void scheduleSendNextDataChunk();
  void dumpSocketState(const QString& prefix);
  // Forgets everything of the previous connection: unsent parcels, received
  // bytes and a pending size. Called when a connection starts and ends.
  void resetFraming();

  QPointer<QLocalSocket> socket_;
  QTimer abort_timer_;
  int timeout_ms_ = 30000;
  std::deque<QByteArray> packets_to_send_;
  qint64 queued_bytes_ = 0;
  std::shared_ptr<SendQueueBound> bound_ = std::make_shared<SendQueueBound>();
  std::shared_ptr<ReceiveQueueBound> receive_bound_ = std::make_shared<ReceiveQueueBound>();
  QTimer* send_timer_ = nullptr;
  qint64 expected_parcel_size_ = -1;
  QByteArray read_buffer_;
};

// Name of a socket state as the log lines show it ("Connected").
QString localSocketStateName(int state);

class LocalSocketController : public QObject {
  Q_OBJECT
 public:
  ~LocalSocketController() override;

  // Queues a parcel for the worker. data already starts with its size header
  // when includes_size_header is true. While the connection holds more than
  // the send bound this waits for the worker to write; false when the
  // connection was lost meanwhile and the parcel is dropped.
  bool sendParcel(const QByteArray& data, bool includes_size_header);
  bool isConnected() const { return connected_; }
  // Ends the connection from the owner's side (queued to the worker).
  void abortConnection() { emit workerAbort(); }
  // Test hook: the bytes a connection may hold for sending.
  void setSendQueueLimit(qint64 bytes) { bound_->setLimit(bytes); }
  qint64 pendingSendBytes() const { return bound_->pending(); }
  // The bytes of received parcels waiting for this thread before the worker
  // stops reading (none: no bound).
  void setReceiveQueueLimit(qint64 bytes) { receive_bound_->setLimit(bytes); }
  qint64 pendingReceivedBytes() const { return receive_bound_->pending(); }

 signals:
  void connectionError(QString error);
  void connected();
  void disconnected();
  void parcelReceived(QByteArray data);
  void workerSendParcel(QByteArray data, bool includes_size_header);
  void workerAbort();
  void workerResumeReading();

 protected:
  LocalSocketController();
  // Moves the worker into the worker thread and wires the common signals.
  void attachWorker(LocalSocketWorker* worker);
  void startWorkerThread();

 private:
  std::shared_ptr<SendQueueBound> bound_ = std::make_shared<SendQueueBound>();
  std::shared_ptr<ReceiveQueueBound> receive_bound_ = std::make_shared<ReceiveQueueBound>();
  bool connected_ = false;
  QThread thread_;
};
