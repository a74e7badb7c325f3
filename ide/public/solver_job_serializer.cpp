/*
 * Walks the function list by index and is re-entered by the comm's sessionEnded signal. Each entry
 * that starts a session returns control to the event loop, and the end of that session brings the
 * next entry.
 */
#include "ide/public/solver_job_serializer.h"

#include "common/comm/local_message_comm.h"
#include "ide/public/ide_application_interface.h"
#include "libraries/support/errors.h"

namespace {

QSharedPointer<LocalMessageComm> applicationComm() {
  IdeApplicationInterface* application = IdeApplicationInterface::instance();
  return application != nullptr ? application->getLocalMessageComm()
                                : QSharedPointer<LocalMessageComm>();
}

}  // namespace

SolverJobSerializer::SolverJobSerializer() = default;

SolverJobSerializer::~SolverJobSerializer() = default;

bool SolverJobSerializer::executeNextFunc(qulonglong sid, bool all_ok) {
  const QSharedPointer<LocalMessageComm> comm = applicationComm();
  for (;;) {
    // Drops the previous connection so that one session end advances the chain by one step only.
    if (comm)
      disconnect(comm.data(), &LocalMessageComm::sessionEnded, this,
                 &SolverJobSerializer::executeNextFunc);
    ++index;
    std::function<bool()> func;
    if (index >= 0 && index < funcs.size())
      func = funcs[index];
    // With two functions the chain ends when index reaches 2, or earlier when a real session (sid
    // not 0) was lost.
    if (!func || (sid != 0 && !all_ok)) {
      index = -1;
      // A copy: the handler may delete this serializer.
      if (const std::function<void(bool)> done = finished)
        done(all_ok);
      return false;
    }
    if (!PELZO_SOFT_ASSERT(comm)) {
      index = -1;
      if (const std::function<void(bool)> done = finished)
        done(false);
      return false;
    }
    // Connected before the function runs, and queued so that the next start happens outside the
    // signal's emission.
    connect(comm.data(), &LocalMessageComm::sessionEnded, this,
            &SolverJobSerializer::executeNextFunc, Qt::QueuedConnection);
    if (func())
      return true;
  }
}
