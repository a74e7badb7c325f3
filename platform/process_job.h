#pragma once
// Child processes that end with the process that started them.
//
// A job object stands for "children started into me die with me". On Linux a
// child is put into it in the child itself, right after fork: it asks the
// kernel for SIGKILL when its parent goes away, then checks that the parent
// is still the one that made the job (it may have died before the request).
// A program that starts processes of its own is started under a keeper that
// ends its whole process tree (enterAsTreeKeeper).
//
// The request in the child comes too late on its own: QProcess forks the
// child of a subclass (one with setupChildProcess) with fork() and holds it in
// a blocking read until the parent has recorded it, so a parent killed in
// between leaves that child, a copy of itself, waiting for ever with nobody to
// end it. A start made inside a TiedForkScope is tied from the fork on.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

class ProcessJobObject {
 public:
  explicit ProcessJobObject(bool allow_breakaway);

  // The process that made the job; its children are tied to it.
  pid_t owner() const { return owner_; }
  // Whether a process may be started outside the job (detached tools).
  bool allowsBreakaway() const { return allow_breakaway_; }

  // For the child between fork and exec (QProcess::setupChildProcess): ties
  // the calling process to the owner. Uses only async-signal-safe calls.
  void enterAsChild() const;

  // For the child between fork and exec of a program that may start
  // processes of its own (the outside field solver). Ties the child to the
  // owner like enterAsChild, but the child stays behind as the keeper of the
  // program's process tree: only a process forked from it returns, to exec
  // the program in a process group of its own. The keeper takes a group of
  // its own as well, so that a kill of the owner's group (the workbench
  // ending its solver's) leaves it alive to end the tree. It adopts orphans
  // (PR_SET_CHILD_SUBREAPER), so the whole tree stays below it, a process
  // that left the group or lost its parent included. When the program ends,
  // when the keeper is asked to end (SIGTERM, SIGINT, SIGHUP, SIGQUIT) and
  // when the owner dies, it kills the whole tree and then ends as the
  // program did (its exit code or its signal), or by the signal that asked
  // it to end. The starter therefore sees the program's own end; it must not
  // SIGKILL the keeper (QProcess::kill) while the tree should be ended.
  void enterAsTreeKeeper() const;

 private:
  pid_t owner_;
  bool allow_breakaway_;
};

// While it lives, every child the calling thread forks asks for SIGKILL when
// its parent goes, right in the fork (a fork handler), and leaves at once when
// the parent has already gone; enterAsChild or enterAsTreeKeeper in the child
// then refine the tie. Only for starts of children that must end with this
// process: a detached start would lose its grandchild with the middle process.
class TiedForkScope {
 public:
  TiedForkScope();
  ~TiedForkScope();
  TiedForkScope(const TiedForkScope&) = delete;
  TiedForkScope& operator=(const TiedForkScope&) = delete;

 private:
  pid_t previous_owner_;
};

// A process group that must end with the calling process (a partner program
// started in a group of its own, with the processes it starts). The owner
// ends the group itself where it ends the program (endProcessGroup); this
// covers the ends it does not see coming: a signal that ends the calling
// process by default (SIGINT and SIGQUIT from its terminal, which reach the
// terminal's foreground group only and so no longer the partner's; SIGTERM;
// SIGHUP when the terminal goes) first kills every tied group, then ends the
// process as it would have. A signal whose action is not the default when the
// first group is tied (ignored, or handled by someone else) is left alone.
// SIGKILL cannot be caught: after kill -9 the partner still dies of its own
// tie to the parent, the rest of its group is left. Async-signal-safe; at
// most eight groups at a time (a further one is simply not tied).
void tieProcessGroupToProcess(pid_t group);
// Ends the group (SIGKILL to every member) and unties it. A group that no
// longer exists is no error.
void endProcessGroup(pid_t group);

// A new process group for a partner program that must not lead its group.
// A program that leads its group cannot move to a session of its own without
// a fork: setsid(1) then forks, and the process that was started ends while
// its copy goes on. So the group is made by a child that ends at once, and is
// left unreaped: its number, which no other process can take meanwhile, names
// the group while the program joins it (setpgid in the child before its exec)
// and until the group is ended. Returns the group, or 0 when none could be
// made (children reaped on their own, SIGCHLD ignored): the caller then gives
// the program a group of its own.
pid_t createProcessGroupAnchor();
// Reaps the child that made the group, once the group is ended.
void releaseProcessGroupAnchor(pid_t anchor);

struct RunningProcess {
  pid_t pid;
  std::string name;  // as the kernel names it (at most 15 characters)
};
// The processes that still carry `entry` ("NAME=value") in the environment they
// were started with, lowest number first, the calling process and those of
// other users left out. A partner's start puts a mark of its own there, which
// tells what it left running when it ended, wherever its parent link went.
std::vector<RunningProcess> processesWithEnvironmentEntry(const std::string& entry);

using ProcessJobHandle = std::shared_ptr<const ProcessJobObject>;

// A job object of the calling process; null when none could be made.
ProcessJobHandle createProcessJobObject(bool allow_breakaway);

// For a process started by a parent that expects it to end with it (the
// solver started with "--from-ide="): SIGKILL when the parent dies. Returns
// false when the parent is already gone.
bool tieToParentProcess();

// Whether `ancestor` is a parent of `pid`, or a parent of a parent and so on
// (false for the process itself, and when either is unknown).
bool isDescendantProcess(pid_t pid, pid_t ancestor);
