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

class LocalSocketWorker : public QObject {
  Q_OBJECT
 public:
  explicit LocalSocketWorker(QObject* parent = nullptr);
  ~LocalSocketWorker() override;

  // The largest payload a size header may announce.
  static constexpr qint64 kMaxParcelSize = 2147483647;
  static constexpr int kSizeHeaderSize = 8;

 signals:
  void connectionError(QString error_msg);
  void connected();
  void disconnected();
  void parcelReceived(QByteArray data);

 public slots:
  void sendParcel(QByteArray data, bool includes_size_header);
  void sendNextDataChunk();
  void onReadyRead();
  void onSocketError(QLocalSocket::LocalSocketError error);
  void onSocketStateChanged(QLocalSocket::LocalSocketState state);
  void abortAndResetSocket();

 protected:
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

  // Queues a parcel for the worker and returns at once. data already starts
  // with its size header when includes_size_header is true.
  void sendParcel(const QByteArray& data, bool includes_size_header);
  bool isConnected() const { return connected_; }

 signals:
  void connectionError(QString error);
  void connected();
  void disconnected();
  void parcelReceived(QByteArray data);
  void workerSendParcel(QByteArray data, bool includes_size_header);

 protected:
  LocalSocketController();
  // Moves the worker into the worker thread and wires the common signals.
  void attachWorker(LocalSocketWorker* worker);
  void startWorkerThread();

 private:
  bool connected_ = false;
  QThread thread_;
};
