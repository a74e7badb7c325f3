#include "solver/client_session.h"

#include "common/comm/data_chunk.h"
#include "common/comm/local_endpoints.h"
#include "common/comm/local_message_comm.h"
#include "libraries/support/log.h"
#include "libraries/support/progress_relay.h"
#include "platform/keep_awake.h"
#include "solver/public/script_functions.h"
#include "solver/script_base/script_base.h"
#include "solver/script_client_functions.h"
#include "solver/script_runner.h"

#include <QCoreApplication>
#include <QTimer>

#include <exception>
#include <new>

namespace {

// The solver's channel. A job whose script was queued behind another one
// runs in the session it arrived in, so the solver side re-enters that
// session before the run (the channel may meanwhile stand in a later one, or
// in none when an earlier run of the same session has ended it).
class SolverMessageComm : public LocalMessageComm {
 public:
  void enterSession(qulonglong sid) {
    if (sid != 0 && getActiveSid() != sid)
      beginSession(sid);
  }
};

// Runs `action` when the scope ends, however it ends.
template <class F>
class ScopeExit {
 public:
  explicit ScopeExit(F action) : action_(std::move(action)) {}
  ~ScopeExit() { action_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F action_;
};

}  // namespace

ClientSession::ClientSession(QObject* parent) : QObject(parent), comm_(new SolverMessageComm) {}

ClientSession::~ClientSession() {
  // The controller reports its end while it goes; nobody here listens any more.
  if (controller_)
    controller_->disconnect(this);
  comm_.reset();
  controller_.reset();
}

bool ClientSession::connected() const {
  return controller_ && controller_->isConnected();
}

QSharedPointer<DataChunkMessage> ClientSession::receivedData(int data_id) const {
  const ReceivedDataTable& table = running_data_ != nullptr ? *running_data_ : received_data_;
  const auto found = table.constFind(data_id);
  if (found != table.constEnd() && !found.value().isNull())
    return found.value();
  logError(QString("There is no received data with ID: %1.").arg(data_id));
  return nullptr;
}

void ClientSession::start(const QString& server_name, const PluginList& plugins, bool debug) {
  plugins_ = plugins;
  debug_ = debug;
  connect(comm_.data(), &LocalMessageComm::messageReceived, this,
          &ClientSession::onLocalMessageReceived, Qt::UniqueConnection);
  comm_->setSocketController(nullptr);
  controller_.reset(new LocalClientController);
  comm_->setSocketController(controller_.get());
  connect(
      controller_.get(), &LocalSocketController::connectionError, this,
      [this](const QString& error) {
        logError("Local client error: " + error);
        onDisconnected();
      },
      Qt::DirectConnection);
  connect(
      controller_.get(), &LocalSocketController::connected, this,
      [] { logInfo("Local client connected to server."); }, Qt::DirectConnection);
  connect(controller_.get(), &LocalSocketController::disconnected, this,
          &ClientSession::onDisconnected);
  emit controller_->workerConnectToServer(server_name);
}

void ClientSession::onDisconnected() {
  logDump("SolverApplication::quit(): Trying to exit the main loop...");
  QCoreApplication::exit(0);
}

void ClientSession::onLocalMessageReceived(LocalMessagePtr message) {
  if (message.isNull())
    return;
  const QString prefix = QStringLiteral("SolverApplication::onLocalMessageReceived(): ");
  const qint32 type = message->getType();
  switch (type) {
    case LocalMessage::BeginSession:
      logDump(prefix + QStringLiteral("Received BeginSession message with SID: %1.")
                           .arg(message.staticCast<BeginSessionMessage>()->getSid()));
      receiving_sid_ = message.staticCast<BeginSessionMessage>()->getSid();
      received_data_.clear();
      break;
    case LocalMessage::DataChunk: {
      const QSharedPointer<DataChunkMessage> chunk = message.staticCast<DataChunkMessage>();
      // Data and scripts belong to a session; outside one nobody waits for
      // their end.
      if (receiving_sid_ == 0) {
        logWarning(prefix + QStringLiteral("Dropping DataChunk message with Data ID %1 received "
                                           "outside a session.")
                                .arg(chunk->getDataId()));
        break;
      }
      logDump(
          prefix +
          QStringLiteral("Received DataChunk message with Data ID: %1.").arg(chunk->getDataId()));
      received_data_.insert(chunk->getDataId(), chunk);
      break;
    }
    case LocalMessage::Script: {
      if (receiving_sid_ == 0) {
        logWarning(prefix + QStringLiteral("Dropping Script message received outside a session."));
        break;
      }
      logDump(prefix +
              QStringLiteral("Received Script message, executing on event loop enter... "));
      ClientJob job;
      job.script = message.staticCast<ScriptMessage>()->getScript();
      // The chunks stay for later scripts of the same session, which may
      // arrive before or after this one has run.
      job.data = received_data_;
      job.sid = receiving_sid_;
      jobs_.enqueue(job);
      // One run per queued job: every script runs once, in arrival order.
      QTimer::singleShot(0, this, &ClientSession::executeClientScript);
      break;
    }
    case LocalMessage::EndSession:
      // Not expected from the workbench; should it end the session itself,
      // what follows belongs to none.
      logError(QStringLiteral("Received message of invalid type: %1").arg(type));
      receiving_sid_ = 0;
      received_data_.clear();
      break;
    default:
      if (type >= 0 && type <= LocalMessage::EndSession)
        logError(QStringLiteral("Received message of invalid type: %1").arg(type));
      break;
  }
}

void ClientSession::executeClientScript() {
  try {
    runNextJob();
  } catch (const std::bad_alloc&) {
    // The job could not even be set up: the workbench learns of it through
    // the end of the connection, which fails its session.
    logError("Out of memory while starting a job, ending the connection.");
    if (controller_)
      controller_->abortConnection();
  }
}

void ClientSession::runNextJob() {
  if (jobs_.isEmpty())
    return;
  const ClientJob job = jobs_.dequeue();
  static_cast<SolverMessageComm*>(comm_.data())->enterSession(job.sid);
  bool standard_end = true;
  {
    // Whatever the run does, its data goes and the workbench hears the end
    // of the session: it must never be left waiting.
    ScopeExit end_session([this] {
      running_data_ = nullptr;
      try {
        if (!comm_->sendEndSession())
          logWarning("The end of the session could not be sent.");
      } catch (...) {
        logError("The end of the session could not be sent.");
      }
    });
    standard_end = runClientJob(job);
  }
  if (!standard_end)
    QCoreApplication::exit(1);
}

bool ClientSession::runClientJob(const ClientJob& job) {
  KeepSystemAwake keep_awake;
  running_data_ = &job.data;
  int status = 0;
  try {
    if (qint64(job.script.size()) > kMaxScriptBytes) {
      emitMessageOutput(
          MessageLevel::Error,
          tr("The script is larger than %1 bytes and is not run.").arg(kMaxScriptBytes));
      return true;
    }
    ScriptRunner runner(plugins_);
    setGlobalProgress(ProgressState::Unknown, 0.0, true, QString(), false);
    scriptRunsInClientMode = true;
    setupScriptBaseSymbols(runner.engine());
    setupScriptCompatibilityBaseFunctions(runner.engine());
    setupScriptClientFunctions(runner.engine());
    runner.setDebuggerAttached(debug_);
    status = runner.execute(job.script);
  } catch (const std::bad_alloc& error) {
    emitMessageOutput(MessageLevel::Error, solverOutOfMemoryMessage(error));
    status = 0;
  } catch (const std::exception& exception) {
    emitMessageOutput(MessageLevel::Error, QString::fromUtf8(exception.what()));
    return true;
  } catch (...) {
    emitMessageOutput(MessageLevel::Error, tr("Unknown exception while running the script."));
    return false;
  }
  // The math library keeps no buffers between calls that could be released here.
  if (status != 0)
    emitMessageOutput(MessageLevel::Error, tr("Script exited with status: %1").arg(status));
  return true;
}
