#include "ide/public/solver_job.h"

#include "common/comm/local_message_comm.h"
#include "ide/public/ide_application_interface.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <exception>
#include <new>

qulonglong SolverJob::stopped_sid_ = 0;

namespace {

// The record a failure names for the user ("its PcrCheckInfo record"), by the name scripts
// know it by; empty for other messages. Record type names read "class Core::PcrCheckInfo".
QString chunkDescription(const LocalMessagePtr& msg) {
  const auto chunk = msg.dynamicCast<DataChunkMessage>();
  if (!chunk)
    return QString();
  QString type = QString::fromLatin1(chunk->getTypeName());
  const int scope = type.lastIndexOf(QLatin1String("::"));
  type = scope >= 0 ? type.mid(scope + 2) : type.mid(type.lastIndexOf(QLatin1Char(' ')) + 1);
  return SolverJob::tr("its %1 record").arg(type);
}

}  // namespace

SolverJob::SolverJob() = default;

SolverJob::~SolverJob() = default;

QString SolverJob::perNetworkScript(const char* settings_getter, const char* calculation,
                                    const char* result_sender, int count) {
  QString text = QStringLiteral("var settings = %1(1);\nvar blocks = [];\n")
                     .arg(QLatin1String(settings_getter));
  for (int k = 0; k < count; ++k)
    text += QStringLiteral("blocks[blocks.length] = getDataPortNetwork(%1);\n").arg(k + 2);
  text += QStringLiteral(
              "for (var i = 0; i < blocks.length; ++i) {\n"
              "\tsetProgress(Progress.Value, i / blocks.length);\n"
              "\tvar result = %1(blocks[i], settings);  // This throws on error\n"
              "\tif (result) {\n"
              "\t\t%2(result, i);\n"
              "\t}\n"
              "}\n"
              "status = true;\n")
              .arg(QLatin1String(calculation), QLatin1String(result_sender));
  return text;
}

void SolverJob::noteStopByUser() {
  emitMessageOutput(MessageLevel::Warning, tr("Calculation aborted."));
  IdeApplicationInterface* application = IdeApplicationInterface::instance();
  const QSharedPointer<LocalMessageComm> comm =
      application ? application->getLocalMessageComm() : QSharedPointer<LocalMessageComm>();
  if (comm && comm->hasActiveSession())
    stopped_sid_ = comm->getActiveSid();
}

void SolverJob::reportFailure(const SolverJob* job, const QString& message) {
  if (job == nullptr || !job->stoppedByUser())
    emitMessageOutput(MessageLevel::Error, message);
}

QSharedPointer<LocalMessageComm> SolverJob::beginSession() {
  all_ok_ = false;
  stopped_by_user_ = false;
  failure_reason_.clear();
  IdeApplicationInterface* application = IdeApplicationInterface::instance();
  if (!PELZO_SOFT_ASSERT(application))
    return QSharedPointer<LocalMessageComm>();
  QSharedPointer<LocalMessageComm> comm = application->getLocalMessageComm();
  if (!PELZO_SOFT_ASSERT(comm))
    return QSharedPointer<LocalMessageComm>();
  // One session at a time; the refusal is the caller's to handle.
  if (comm->hasActiveSession())
    return QSharedPointer<LocalMessageComm>();
  LocalSocketController* controller = comm->getSocketController();
  if (controller == nullptr || !controller->isConnected()) {
    emitMessageOutput(MessageLevel::Error, tr("Not connected to a solver."));
    return QSharedPointer<LocalMessageComm>();
  }
  // A job whose earlier session it never heard the end of starts afresh.
  comm->disconnect(this);
  comm_ = comm;
  connect(comm.data(), &LocalMessageComm::messageReceived, this, &SolverJob::dispatchMessage);
  connect(comm.data(), &LocalMessageComm::sessionEnded, this, &SolverJob::onSessionEnd);
  if (comm->sendBeginSession() == 0) {
    comm->disconnect(this);
    comm_.reset();
    return QSharedPointer<LocalMessageComm>();
  }
  return comm;
}

void SolverJob::dispatchMessage(LocalMessagePtr msg) {
  try {
    onMessageReceived(msg);
    return;
  } catch (const std::bad_alloc&) {
    // The results do not fit: they are dropped and the job fails, while the
    // workbench and its connection go on.
    try {
      logError(QString::fromUtf8(PELZO_FUNCTION_PREFIX) +
               QStringLiteral("Out of memory while handling a received message, the job's "
                              "results are dropped."));
      failure_reason_ = tr("the solver's results do not fit into memory");
    } catch (const std::bad_alloc&) {
    }
  } catch (const LocalMessageError& error) {
    logError(
        QString::fromUtf8(PELZO_FUNCTION_PREFIX) +
        QStringLiteral("Cannot read a received message: %1.").arg(QString::fromUtf8(error.what())));
    failure_reason_ = unreadableResultReason(msg);
  } catch (const std::exception& error) {
    logError(QString::fromUtf8(PELZO_FUNCTION_PREFIX) +
             QStringLiteral("Handling a received message failed: %1")
                 .arg(QString::fromUtf8(error.what())));
    failure_reason_ =
        tr("the solver's result could not be taken (%1)").arg(QString::fromUtf8(error.what()));
  } catch (...) {
    logError(QString::fromUtf8(PELZO_FUNCTION_PREFIX) +
             QStringLiteral("Handling a received message failed."));
    failure_reason_ = tr("the solver's result could not be taken");
  }
  // The job's results are in doubt: it hears no more of this session and
  // reports failure when the session ends.
  if (comm_)
    disconnect(comm_.data(), &LocalMessageComm::messageReceived, this, &SolverJob::dispatchMessage);
  all_ok_ = false;
}

QString SolverJob::unreadableResultReason(const LocalMessagePtr& msg) const {
  const QString chunk = chunkDescription(msg);
  return chunk.isEmpty()
             ? tr("the solver's result could not be read")
             : tr("the solver's result could not be read (%1 does not decode)").arg(chunk);
}

void SolverJob::stopListening() {
  if (!comm_)
    return;
  if (disconnect(comm_.data(), &LocalMessageComm::messageReceived, this,
                 &SolverJob::dispatchMessage)) {
    logDump(QString::fromUtf8(PELZO_FUNCTION_PREFIX) +
            QStringLiteral("Stopped listening to new messages."));
    all_ok_ = true;
  }
}

void SolverJob::onSessionEnd(qulonglong sid, bool session_ok) {
  if (!comm_)
    return;
  // A marker that arrived before the Stop took effect still counts as a finished run.
  stopped_by_user_ = !all_ok_ && sid != 0 && sid == stopped_sid_;
  // A result that did not read says so already; otherwise the session's own end tells why.
  if (!all_ok_ && failure_reason_.isEmpty())
    failure_reason_ = session_ok ? tr("the solver ended the session before its script finished")
                                 : tr("the solver stopped before all results arrived");
  const QSharedPointer<LocalMessageComm> comm = comm_;
  comm_.reset();
  if (comm->disconnect(this)) {
    logDump(QString::fromUtf8(PELZO_FUNCTION_PREFIX) + QStringLiteral("Session ended."));
    emit jobFinished(all_ok_);
  }
}
