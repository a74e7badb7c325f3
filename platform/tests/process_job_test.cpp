#include "platform/process_job.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <utility>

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

// The live children of this process, from /proc; sends them SIGKILL when told.
int countChildren(bool kill = false) {
  int count = 0;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr)
    return -1;
  while (const dirent* entry = ::readdir(proc)) {
    const int pid = std::atoi(entry->d_name);
    if (pid <= 0)
      continue;
    char path[64];
    std::snprintf(path, sizeof(path), "/proc/%d/stat", pid);
    if (FILE* file = std::fopen(path, "r")) {
      int parent = 0;
      char state = 0;
      // "pid (name) state ppid": the names here hold no blank or parenthesis.
      if (std::fscanf(file, "%*d %*s %c %d", &state, &parent) == 2 && parent == ::getpid() &&
          state != 'Z') {
        ++count;
        if (kill)
          ::kill(pid, SIGKILL);
      }
      std::fclose(file);
    }
  }
  ::closedir(proc);
  return count;
}

// A child started into a job as the workbench and the solver start theirs.
// Qt forks the child of a QProcess subclass with fork(), then holds it in a
// blocking read until the parent has recorded it.
class JobChild : public QProcess {
 public:
  explicit JobChild(ProcessJobHandle job) : job_(std::move(job)) {}

 protected:
  void setupChildProcess() override { job_->enterAsChild(); }

 private:
  ProcessJobHandle job_;
};

// In a harness process that adopts orphans: a starter is killed inside its
// QProcess start, after the fork made the child and before the start let the
// child go on. Exit code 0 when that child ended with its starter.
int runKilledInForkHarness() {
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  const pid_t starter = ::fork();
  if (starter == 0) {
    // Dies in the fork's parent handler: the child exists, QProcess has not let it go on.
    ::pthread_atfork(
        nullptr, [] { ::kill(::getpid(), SIGKILL); }, nullptr);
    JobChild process(createProcessJobObject(false));
    const TiedForkScope tied;
    process.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ::_exit(20);
  }
  int status = 0;
  if (!waitFor(starter, &status) || !WIFSIGNALED(status))
    return 21;
  // The orphan was handed to this harness; ended, it is a zombie here.
  for (int i = 0; i < 300; ++i) {
    if (countChildren() == 0)
      return 0;
    ::usleep(10000);
  }
  countChildren(true);
  return 22;
}

TEST(ProcessJob, AStarterKilledInItsForkLeavesNoChild) {
  // The child may run before or after its starter died: both orders, a few times.
  for (int round = 0; round < 4; ++round) {
    const pid_t harness = ::fork();
    ASSERT_GE(harness, 0);
    if (harness == 0) {
      ::alarm(50);
      ::_exit(runKilledInForkHarness());
    }
    int status = 0;
    ASSERT_TRUE(waitFor(harness, &status) || (::kill(harness, SIGKILL), false));
    ASSERT_TRUE(WIFEXITED(status)) << "round " << round;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "round " << round;
  }
}

// In a harness process that adopts orphans: a "workbench" starts a "solver" in a process
// group of its own and ties the group to itself; the solver's group also holds a process of
// the solver. The harness ends the workbench by the signal. Exit code 0 when the workbench
// ended by that signal and the solver's group with it, or, with `ignored`, when a signal that
// the workbench ignored left it and the group running (then killed outright, which leaves the
// group: only the solver's own tie to its parent reaches it).
int runTiedGroupHarness(int signal_number, bool ignored) {
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  int ready[2];
  if (::pipe(ready) != 0)
    return 30;
  const pid_t workbench = ::fork();
  if (workbench == 0) {
    // Whatever the test inherited (a shell's background job ignores SIGINT and SIGQUIT).
    ::signal(signal_number, ignored ? SIG_IGN : SIG_DFL);
    const pid_t solver = ::fork();
    if (solver == 0) {
      ::setpgid(0, 0);
      if (::fork() == 0)
        for (;;) ::pause();  // what the solver started
      for (;;) ::pause();
    }
    ::setpgid(solver, solver);
    tieProcessGroupToProcess(solver);
    if (::write(ready[1], &solver, sizeof(solver)) != sizeof(solver))
      ::_exit(31);
    for (;;) ::pause();
  }
  pid_t solver = 0;
  if (::read(ready[0], &solver, sizeof(solver)) != sizeof(solver))
    return 32;
  ::usleep(100000);  // the solver's own child is forked
  ::kill(workbench, signal_number);
  int status = 0;
  if (ignored) {
    ::usleep(200000);
    if (::waitpid(workbench, &status, WNOHANG) != 0)
      return 33;
    ::kill(workbench, SIGKILL);
  }
  if (!waitFor(workbench, &status)) {
    ::kill(workbench, SIGKILL);
    countChildren(true);
    return 34;
  }
  if (!WIFSIGNALED(status) || WTERMSIG(status) != (ignored ? SIGKILL : signal_number))
    return 37;
  // The solver and its child, handed to this harness.
  int ended = 0;
  for (int i = 0; i < 100 && ended < 2; ++i) {
    const pid_t pid = ::waitpid(-1, &status, WNOHANG);
    if (pid > 0)
      ++ended;
    else
      ::usleep(10000);
  }
  if (ignored) {
    const bool left = ended == 0 && ::kill(-solver, 0) == 0;
    ::kill(-solver, SIGKILL);
    for (int i = 0; i < 2; ++i) ::wait(&status);
    return left ? 0 : 35;
  }
  return ended == 2 ? 0 : 36;
}

TEST(ProcessJob, ATiedGroupEndsWhenASignalEndsTheProcess) {
  const struct {
    int signal_number;
    bool ignored;
  } cases[] = {
      {SIGINT, false}, {SIGQUIT, false}, {SIGTERM, false}, {SIGHUP, false}, {SIGHUP, true}};
  for (const auto& c : cases) {
    const pid_t harness = ::fork();
    ASSERT_GE(harness, 0);
    if (harness == 0) {
      ::alarm(50);
      ::_exit(runTiedGroupHarness(c.signal_number, c.ignored));
    }
    int status = 0;
    ASSERT_TRUE(waitFor(harness, &status) || (::kill(harness, SIGKILL), false));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "signal " << c.signal_number << (c.ignored ? ", ignored" : "");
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

// A member of an anchored group does not lead it, so it can start a session of its own
// without a fork (what setsid(1) then does); the group ends with the anchor's release. Where
// children are reaped on their own there is no anchor, and the caller is told so.
TEST(ProcessJob, AGroupAnchorLetsItsMemberLeaveWithoutAFork) {
  const pid_t anchor = createProcessGroupAnchor();
  ASSERT_GT(anchor, 0);
  EXPECT_EQ(::getpgid(anchor), anchor);
  const pid_t member = ::fork();
  ASSERT_GE(member, 0);
  if (member == 0)
    ::_exit(::setpgid(0, anchor) == 0 && ::getpgrp() == anchor && ::setsid() == ::getpid() ? 0 : 1);
  int status = 0;
  ASSERT_TRUE(waitFor(member, &status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  endProcessGroup(anchor);
  releaseProcessGroupAnchor(anchor);
  EXPECT_EQ(::waitpid(anchor, nullptr, WNOHANG), -1);

  const pid_t harness = ::fork();
  ASSERT_GE(harness, 0);
  if (harness == 0) {
    ::signal(SIGCHLD, SIG_IGN);
    ::_exit(createProcessGroupAnchor() == 0 ? 0 : 1);
  }
  ASSERT_TRUE(waitFor(harness, &status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
