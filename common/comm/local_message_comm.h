#pragma once
// The message channel of one process (the workbench's and the solver's are the
// same class). It turns send requests into parcels for the attached socket
// controller, keeps the id of the active session and announces received
// messages. All of it runs on the thread that owns the channel.
//
// A session brackets one job: the workbench begins it, sends data chunks and
// the script; the solver answers with chunks, output and progress and ends
// it. Each side follows the other's BeginSession and EndSession; a lost
// socket ends the active session with all_ok false.

#include "common/comm/local_message.h"
#include "common/comm/local_socket_worker.h"
#include "common/comm/parcel_piece_writer.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>

#include <functional>

class LocalMessageComm : public QObject {
  Q_OBJECT
 public:
  LocalMessageComm();
  ~LocalMessageComm() override;

  // Attaches a controller (or detaches with null); the session is untouched.
  void setSocketController(LocalSocketController* controller);
  LocalSocketController* getSocketController() const { return socket_controller_.data(); }
  // The active session id; 0 when no session is active.
  qulonglong getActiveSid() const { return sid_; }
  bool hasActiveSession() const { return sid_ != 0; }

  // True (or a sid) means the parcel was handed to the controller, not that
  // the peer has it.
  qulonglong sendBeginSession();
  bool sendEndSession();
  bool sendOutput(MessageLevel::Type level, QString text);
  bool sendProgress(ProgressState::Type state, double progress, bool text_displayed, QString text);
  // Wraps the job script so that it always reports its status as a bool
  // chunk under data id -1 (true only when the script ran to its end).
  bool sendScript(QString script);

  // Sends one value as a data chunk under data_id (data_chunk.h). A value
  // whose type is sent while it is encoded goes out in pieces of one parcel;
  // this then returns when the last piece is handed to the controller.
  template <class T>
  bool sendDataAuto(const T& value, qint32 data_id);

  // The piece length of values sent while they are encoded: what one piece
  // holds in memory until the socket worker has written it.
  static constexpr int kStreamPieceSize = 1 << 20;
  // Test hook: smaller pieces, so that small values come in many.
  void setStreamPieceSize(int bytes);

  // The job script wrapped as sendScript sends it.
  static QString wrapScript(const QString& script);

 signals:
  void sessionBegun(qulonglong sid);
  void sessionEnded(qulonglong sid, bool all_ok);
  void messageReceived(LocalMessagePtr msg);

 protected slots:
  void onParcelReceive(QByteArray data);
  void onSocketDisconnect();

 protected:
  void beginSession(qulonglong sid);
  void endSession(bool all_ok);

 private:
  // The controller checks shared by every send; false after its soft assertion.
  bool controllerReady() const;
  bool sendMessage(LocalMessage& message);
  // Runs `stream` (piece length, sink) with a sink that hands the pieces of
  // one parcel to the controller; its result is the send's.
  bool sendStreamed(
      const std::function<bool(int piece_size, const ParcelPieceWriter::Sink& sink)>& stream);
  // The session rule and controller checks of sendDataAuto.
  bool dataSendAllowed() const;

  QPointer<LocalSocketController> socket_controller_;
  qulonglong sid_ = 0;
  int stream_piece_size_ = kStreamPieceSize;
  // While the pieces of a parcel go out, nothing may come between them:
  // parcels of other sends wait here (with their size-header flag) and
  // follow the last piece.
  bool streaming_ = false;
  QList<QPair<QByteArray, bool>> held_back_;
};
