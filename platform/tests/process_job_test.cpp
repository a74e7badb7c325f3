#include "platform/process_job.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>

namespace {

enum class Tie { SolverItself, StartedIntoJob };

// Waits for the process, a minute at most (a loaded machine can hold a fresh
// process back for seconds); true with its status when it ended.
bool waitFor(pid_t pid, int* status) {
  for (int i = 0; i < 6000; ++i) {
    if (::waitpid(pid, status, WNOHANG) == pid)
      return true;
    ::usleep(10000);
  }
  return false;
}

// In a harness process that adopts orphans: a "workbench" starts a "solver"
// that ties itself to it, then the workbench ends. Exit code 0 when the
// solver was killed with the workbench.
int runHarness(Tie tie) {
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  int ready[2];
  if (::pipe(ready) != 0)
    return 10;
  const pid_t workbench = ::fork();
  if (workbench == 0) {
    const ProcessJobHandle job = createProcessJobObject(false);
    const pid_t solver = ::fork();
    if (solver == 0) {
      char ok = 1;
      if (tie == Tie::SolverItself)
        ok = tieToParentProcess() ? 1 : 0;
      else
        job->enterAsChild();
      if (::write(ready[1], &ok, 1) != 1)
        ::_exit(11);
      for (;;) ::pause();
    }
    char ok = 0;
    if (::read(ready[0], &ok, 1) != 1 || ok != 1)
      ::_exit(12);
    ::_exit(0);  // the workbench goes; its solver must follow
  }
  int status = 0;
  if (::waitpid(workbench, &status, 0) != workbench || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return 13;
  // The orphaned solver was handed to this harness.
  const pid_t solver = ::wait(&status);
  if (solver <= 0)
    return 14;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? 0 : 15;
}

TEST(ProcessJob, ChildrenEndWithTheirStarter) {
  for (const Tie tie : {Tie::SolverItself, Tie::StartedIntoJob}) {
    const pid_t harness = ::fork();
    ASSERT_GE(harness, 0);
    if (harness == 0) {
      // Should a tie fail, the harness would wait for ever for its solver.
      ::alarm(50);
      ::_exit(runHarness(tie));
    }
    int status = 0;
    ASSERT_TRUE(waitFor(harness, &status) || (::kill(harness, SIGKILL), false));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "tie " << int(tie);
  }
}

TEST(ProcessJob, ChildWhoseStarterIsGoneLeavesAtOnce) {
  // A job made by another process: the child sees a different parent.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
      // Made here, so its owner is this process and not the parent.
      ProcessJobObject(false).enterAsChild();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(grandchild, &status, 0);
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 99);
  }
  int status = 0;
  ASSERT_TRUE(waitFor(child, &status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_TRUE(createProcessJobObject(true)->allowsBreakaway());
  EXPECT_EQ(createProcessJobObject(false)->owner(), ::getpid());
}

}  // namespace
