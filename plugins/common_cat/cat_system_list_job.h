#pragma once
// The session both system-list compliance jobs hold with the solver: one settings record and a
// list of THRU/NEXT/FEXT systems go out, one result per system comes back.
//
// Data ids to the solver: 1 the settings, 2 the number of systems n, i + 3 system i. The result
// of system i comes back under i (a system whose calculation failed leaves its slot null and
// prints its error), the script's status under -1. catSystemListScript() is the script side of
// that exchange; each job names only what it reads, calls and sends.

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_message_comm.h"
#include "core/cat/cat_common.h"
#include "ide/public/solver_job.h"
#include "libraries/support/log.h"

#include <QCoreApplication>
#include <QList>
#include <QSharedPointer>
#include <QString>

#include <algorithm>

// The script that reads the settings with getData<settings_type>(1) and the systems, calls
// `<calculation>(system, settings)` on each of them with progress, and sends each result with
// sendData<result_type>(result, i); a system that throws prints its error and is skipped.
QString catSystemListScript(const QString& settings_type, const QString& calculation,
                            const QString& result_type);

template <class Settings, class Result>
class CatSystemListJob : public SolverJob {
 public:
  // One slot per system sent, in list order; null until its result arrived.
  QList<QSharedPointer<Result>> results_;

 protected:
  // `log_name` names the job in the log; `done_message`, when not empty, is shown once the
  // script has ended.
  CatSystemListJob(QString log_name, QString done_message)
      : log_name_(std::move(log_name)), done_message_(std::move(done_message)) {}

  // False, with nothing sent and no jobFinished, for an empty list, an active session or no
  // solver; otherwise whether the script went out.
  bool sendSystems(const QList<Core::CatPortNetworkSystemPtr>& systems, const Settings& settings,
                   const QString& script) {
    if (systems.isEmpty())
      return false;
    const QSharedPointer<LocalMessageComm> comm = beginSession();
    if (!comm)
      return false;
    results_.clear();
    for (int i = 0; i < systems.size(); ++i) results_.append(QSharedPointer<Result>());
    comm->sendDataAuto(settings, 1);
    comm->sendDataAuto(qint32(systems.size()), 2);
    for (int i = 0; i < systems.size(); ++i) comm->sendDataAuto(*systems[i], i + 3);
    return comm->sendScript(script);
  }

  void onMessageReceived(LocalMessagePtr msg) override {
    if (msg->getType() != LocalMessage::DataChunk)
      return;
    const auto chunk = msg.template staticCast<DataChunkMessage>();
    const int id = chunk->getDataId();
    if (id == -1) {
      stopListening();
      if (!done_message_.isEmpty())
        reportDone();
      return;
    }
    if (id < 0 || id >= results_.size()) {
      logError(
          QStringLiteral("%1: result under unexpected data id %2 dropped.").arg(log_name_).arg(id));
      return;
    }
    // A chunk that does not decode throws here and leaves the slot empty; the job base ends the
    // job with failure.
    const QSharedPointer<Result> result(new Result());
    DataChunkMessage::getData(*chunk, *result);
    results_[id] = result;
  }

 private:
  // The results have all arrived: the done message, and how many systems failed when any
  // did; when every system failed the calculation is not reported as complete.
  void reportDone() {
    const int total = results_.size();
    const int failed = int(std::count(results_.begin(), results_.end(), nullptr));
    const QString count =
        QCoreApplication::translate("CatSystemListJob", "%1 of %2 systems failed.")
            .arg(failed)
            .arg(total);
    if (failed > 0 && failed == total) {
      emitMessageOutput(
          MessageLevel::Warning,
          QCoreApplication::translate("CatSystemListJob", "Calculation failed: %1").arg(count));
      return;
    }
    emitMessageOutput(MessageLevel::Important, done_message_);
    if (failed > 0)
      emitMessageOutput(MessageLevel::Warning, count);
  }

  QString log_name_;
  QString done_message_;
};
