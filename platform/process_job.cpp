#include "platform/process_job.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

ProcessJobObject::ProcessJobObject(bool allow_breakaway)
    : owner_(::getpid()), allow_breakaway_(allow_breakaway) {}

void ProcessJobObject::enterAsChild() const {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != owner_)
    ::_exit(1);
}

ProcessJobHandle createProcessJobObject(bool allow_breakaway) {
  return std::make_shared<const ProcessJobObject>(allow_breakaway);
}

bool tieToParentProcess() {
  const pid_t parent = ::getppid();
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
    return parent != 1;
  // Orphans are handed to init (or a sub-reaper); a parent of 1 means the
  // starter is already gone and nobody would ever end this process.
  return ::getppid() == parent && parent != 1;
}
