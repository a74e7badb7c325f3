/*
 * Turns the owner's session, output, progress and script requests into messages, and received
 * parcels back into messages for listeners. Outgoing messages pass through sendMessage, which
 * checks the controller and, while sendStreamed hands out pieces, parks the parcel in held_back_.
 * Incoming parcels arrive in onParcelReceive, which updates the session before it announces the
 * message. Both directions share sid_, where 0 means no session, and change it through
 * beginSession and endSession.
 */
#include "common/comm/local_message_comm.h"

#include "common/comm/comm_log_p.h"

#include <algorithm>

LocalMessageComm::LocalMessageComm() {
  registerLocalMessageMetaTypes();
}

LocalMessageComm::~LocalMessageComm() = default;

void LocalMessageComm::setSocketController(LocalSocketController* controller) {
  // Cutting the old links first also covers attaching the same controller twice, which would
  // otherwise deliver each of its parcels twice. The QPointer reads null once the old controller
  // is destroyed.
  if (socket_controller_)
    socket_controller_->disconnect(this);
  socket_controller_ = controller;
  if (controller != nullptr) {
    connect(controller, &LocalSocketController::parcelReceived, this,
            &LocalMessageComm::onParcelReceive);
    connect(controller, &LocalSocketController::disconnected, this,
            &LocalMessageComm::onSocketDisconnect);
  }
}

bool LocalMessageComm::controllerReady() const {
  if (!PELZO_SOFT_ASSERT(socket_controller_))
    return false;
  if (!PELZO_SOFT_ASSERT(socket_controller_->isConnected()))
    return false;
  return true;
}

bool LocalMessageComm::sendMessage(LocalMessage& message) {
  if (!controllerReady())
    return false;
  const bool with_size = message.includesSizeHeader();
  // The parcel is encoded now, so later changes to the message don't reach it. True here means
  // that it waits its turn, not that the controller has it.
  if (streaming_) {
    held_back_.append(qMakePair(message.toParcel(), with_size));
    return true;
  }
  return socket_controller_->sendParcel(message.toParcel(), with_size);
}

void LocalMessageComm::setStreamPieceSize(int bytes) {
  stream_piece_size_ = std::max(bytes, 1);
}

bool LocalMessageComm::sendStreamed(
    const std::function<bool(int piece_size, const ParcelPieceWriter::Sink& sink)>& stream) {
  if (!PELZO_SOFT_ASSERT(!streaming_))
    return false;
  LocalSocketController* const controller = socket_controller_.data();
  bool handed = false;
  const ParcelPieceWriter::Sink sink = [controller, &handed](const QByteArray& piece) {
    // Set before the call, so an exception out of sendParcel itself also counts as a started
    // parcel.
    handed = true;
    // The flag keeps the worker from putting a size header in front of each piece, which would
    // split the one parcel into several.
    return controller->sendParcel(piece, true);
  };
  streaming_ = true;
  bool sent = false;
  try {
    sent = stream(stream_piece_size_, sink);
  } catch (...) {
    // Left set, the flag would make sendMessage park all later messages.
    streaming_ = false;
    held_back_.clear();
    // The pieces handed over so far are a parcel without its end: the peer
    // would take whatever follows as its missing bytes. Ending the
    // connection ends the session on both sides as a failure instead.
    if (handed)
      controller->abortConnection();
    throw;
  }
  streaming_ = false;
  // Moved out before the flush, so the loop walks a list that no new send can change. The parcels
  // leave in the order they were held back.
  const QList<QPair<QByteArray, bool>> waiting = std::move(held_back_);
  held_back_.clear();
  for (const auto& parcel : waiting)
    if (controller->isConnected())
      controller->sendParcel(parcel.first, parcel.second);
  return sent;
}

bool LocalMessageComm::dataSendAllowed() const {
  if (sid_ == 0) {
    logWarning(
        QStringLiteral("LocalMessageComm::sendDataAuto(): Cannot send message, no session "
                       "active."));
    return false;
  }
  return controllerReady();
}

qulonglong LocalMessageComm::sendBeginSession() {
  if (sid_ != 0) {
    COMM_LOG_WARN(
        QStringLiteral("Cannot start new session, session with SID %1 already active.").arg(sid_));
    return 0;
  }
  if (!controllerReady())
    return 0;
  const QSharedPointer<BeginSessionMessage> message = BeginSessionMessage::createWithRandomSid();
  // The parcel goes out before sessionBegun is emitted, so whatever a listener sends from its slot
  // follows BeginSession on the wire.
  sendMessage(*message);
  beginSession(message->getSid());
  return message->getSid();
}

bool LocalMessageComm::sendEndSession() {
  if (sid_ == 0) {
    COMM_LOG_WARN(QStringLiteral("Cannot end session, no session is active."));
    return false;
  }
  EndSessionMessage message;
  // When the parcel can't be handed over, the session stays active and a later disconnect can
  // still end it with all_ok false.
  if (!sendMessage(message))
    return false;
  endSession(true);
  return true;
}

// Unlike progress and script messages, output needs no active session.
bool LocalMessageComm::sendOutput(MessageLevel::Type level, QString text) {
  OutputMessage message(level, std::move(text));
  return sendMessage(message);
}

bool LocalMessageComm::sendProgress(ProgressState::Type state, double progress, bool text_displayed,
                                    QString text) {
  if (sid_ == 0) {
    COMM_LOG_WARN(QStringLiteral("Cannot send progress message, no session active."));
    return false;
  }
  ProgressMessage message(state, progress, text_displayed, std::move(text));
  return sendMessage(message);
}

QString LocalMessageComm::wrapScript(const QString& script) {
  // The line break after the script keeps a trailing // comment from
  // swallowing the closing brace.
  QString wrapped = QStringLiteral("var status = false;\ntry {\n");
  wrapped += script;
  if (!script.isEmpty() && !script.endsWith(QLatin1Char('\n')))
    wrapped += QLatin1Char('\n');
  wrapped += QStringLiteral(
      "}\ncatch(ex) {\n\tOut.warning('Solver error: ' + ex.message, false);\n}\n"
      "sendDataBool(status, -1);\n");
  return wrapped;
}

bool LocalMessageComm::sendScript(QString script) {
  script = wrapScript(script);
  if (sid_ == 0) {
    COMM_LOG_WARN(QStringLiteral("Cannot send script message, no session active."));
    return false;
  }
  ScriptMessage message(std::move(script));
  return sendMessage(message);
}

void LocalMessageComm::onParcelReceive(QByteArray data) {
  // A slot: nothing may escape into the event loop.
  try {
    const LocalMessagePtr message = LocalMessage::createFromData(std::move(data));
    if (message.isNull())
      return;
    if (message->getType() == LocalMessage::BeginSession) {
      const quint64 sid = message.staticCast<BeginSessionMessage>()->getSid();
      if (sid == 0) {
        COMM_LOG_WARN(QStringLiteral("Refusing a BeginSession message without a session id."));
        return;
      }
      // A session begun without a connection would have no later disconnect to end it. The message
      // itself is still announced below.
      if (socket_controller_ && socket_controller_->isConnected())
        beginSession(sid);
    } else if (message->getType() == LocalMessage::EndSession) {
      endSession(true);
    }
    // The session state is updated by now: after an EndSession, listeners find no session active.
    emit messageReceived(message);
  } catch (const std::bad_alloc&) {
    // A message that does not fit leaves its session incomplete: the
    // connection ends, and with it the session, as a failure on both sides.
    COMM_LOG_ERROR(QStringLiteral("Out of memory while handling a received message."));
    if (socket_controller_)
      socket_controller_->abortConnection();
  } catch (const std::exception& error) {
    COMM_LOG_ERROR(QStringLiteral("Handling a received message failed: %1")
                       .arg(QString::fromUtf8(error.what())));
  } catch (...) {
    COMM_LOG_ERROR(QStringLiteral("Handling a received message failed."));
  }
}

void LocalMessageComm::onSocketDisconnect() {
  COMM_LOG_INFO(QStringLiteral("Socket disconnected, ending sessions (if any)."));
  if (sid_ != 0)
    endSession(false);
}

void LocalMessageComm::beginSession(qulonglong sid) {
  // Set before the signal, so that a listener can send data or a script from its slot.
  sid_ = sid;
  COMM_LOG_DUMP(QStringLiteral("Session began: %1.").arg(sid));
  emit sessionBegun(sid);
}

void LocalMessageComm::endSession(bool all_ok) {
  // After sendEndSession on this side, an EndSession from the peer ends up here and only logs, so
  // sessionEnded isn't emitted twice.
  if (sid_ == 0) {
    COMM_LOG_WARN(QStringLiteral("Called while there is no active session."));
    return;
  }
  COMM_LOG_DUMP(QStringLiteral("Session ended: %1.").arg(sid_));
  emit sessionEnded(sid_, all_ok);
  sid_ = 0;
}
