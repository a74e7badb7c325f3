#include "platform/process_job.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <mutex>

namespace {

// Everything the tree keeper does is a plain system call: it is the child of
// a threaded process, forked without exec, so locks of the C library (malloc,
// stdio, fork handlers) may be held by threads that do not exist here.

// A fork that runs no fork handlers and takes no locks.
pid_t rawFork() {
  return pid_t(::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0));
}

void closeDescriptorsFrom(int first) {
  if (::syscall(SYS_close_range, unsigned(first), ~0u, 0u) == 0)
    return;
  rlimit limit{};
  const rlim_t last = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                          ? limit.rlim_cur
                          : 65536;
  for (rlim_t fd = rlim_t(first); fd < last; ++fd) ::close(int(fd));
}

// Appends the decimal digits of value at text; returns the end.
char* appendNumber(char* text, long value) {
  char digits[24];
  int count = 0;
  do {
    digits[count++] = char('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (count > 0) *text++ = digits[--count];
  return text;
}

// The parent of a process from /proc/<pid>/stat, -1 when unknown. The line
// is "pid (name) state ppid ..."; the name may hold anything, so its last
// ')' ends it.
pid_t parentOf(long pid) {
  char path[40] = "/proc/";
  char* end = appendNumber(path + 6, pid);
  const char kStat[] = "/stat";
  for (const char* c = kStat; *c != '\0'; ++c) *end++ = *c;
  *end = '\0';
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return -1;
  char text[512];
  const ssize_t size = ::read(fd, text, sizeof(text));
  ::close(fd);
  ssize_t at = size - 1;
  while (at >= 0 && text[at] != ')') --at;
  at += 4;  // ") S "
  if (at <= 4 || at >= size)
    return -1;
  long parent = 0;
  for (; at < size && text[at] >= '0' && text[at] <= '9'; ++at)
    parent = parent * 10 + (text[at] - '0');
  return pid_t(parent);
}

// Sends SIGKILL to every child of the calling process (a zombie ignores it).
// The children are found in /proc; a child stays this process's own until it
// is reaped here, so none of the numbers can name a stranger meanwhile.
void killChildren() {
  const pid_t self = ::getpid();
  const int dir = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0)
    return;
  struct Entry {
    std::uint64_t inode;
    std::int64_t offset;
    unsigned short length;
    unsigned char type;
    char name[1];
  };
  alignas(8) char buffer[8192];
  for (;;) {
    const long size = ::syscall(SYS_getdents64, dir, buffer, sizeof(buffer));
    if (size <= 0)
      break;
    for (long at = 0; at < size;) {
      const Entry* entry = reinterpret_cast<const Entry*>(buffer + at);
      at += entry->length;
      long pid = 0;
      const char* c = entry->name;
      for (; *c >= '0' && *c <= '9'; ++c) pid = pid * 10 + (*c - '0');
      if (*c == '\0' && pid > 0 && pid != self && parentOf(pid) == self)
        ::kill(pid_t(pid), SIGKILL);
    }
  }
  ::close(dir);
}

// Kills the program's group while the unreaped program still holds the
// group's number, then every process the tree leaves below the keeper, until
// none is left; returns the program's wait status.
int endTree(pid_t program) {
  ::kill(-program, SIGKILL);
  int program_status = 0;
  for (;;) {
    killChildren();
    int status = 0;
    const pid_t ended = ::waitpid(-1, &status, 0);
    if (ended < 0) {
      if (errno == EINTR)
        continue;
      break;  // no child left
    }
    if (ended == program)
      program_status = status;
  }
  return program_status;
}

[[noreturn]] void endBySignal(int signal_number) {
  // No core file of the keeper's copy of the starter.
  ::prctl(PR_SET_DUMPABLE, 0);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  ::sigaction(signal_number, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::kill(::getpid(), signal_number);
  ::_exit(128 + signal_number);
}

// SIGKILL for the calling child when its parent goes; it leaves at once when
// the parent is no longer the owner (gone before the request).
void tieToOwner(pid_t owner) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != owner)
    ::_exit(1);
}

// The process whose forks on this thread are tied (0: none); in a child the
// copy of the forking thread's value.
thread_local pid_t t_tied_fork_owner = 0;

// Runs in every child of a fork through the C library, before the code that
// called fork goes on.
void tieForkedChild() {
  const pid_t owner = t_tied_fork_owner;
  t_tied_fork_owner = 0;
  if (owner != 0)
    tieToOwner(owner);
}

// The process groups tied to this process (0: a free slot), read by the signal handler.
constexpr int kTiedGroupSlots = 8;
std::atomic<pid_t> g_tied_groups[kTiedGroupSlots];
static_assert(std::atomic<pid_t>::is_always_lock_free, "read in a signal handler");

// The signals that end a process by default and can be caught.
constexpr int kEndingSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// Kills the tied groups, then ends the process by the signal as its default
// action would have (SA_RESETHAND restored it; the signal is blocked until the
// handler returns, then delivered again).
void endTiedGroupsAndProcess(int signal_number) {
  const int saved_errno = errno;
  for (std::atomic<pid_t>& slot : g_tied_groups) {
    const pid_t group = slot.load();
    if (group > 0)
      ::kill(-group, SIGKILL);
  }
  ::kill(::getpid(), signal_number);
  errno = saved_errno;
}

void installEndingSignalHandlers() {
  for (const int signal_number : kEndingSignals) {
    struct sigaction current {};
    if (::sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
        (current.sa_flags & SA_SIGINFO) != 0)
      continue;
    struct sigaction action {};
    action.sa_handler = &endTiedGroupsAndProcess;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace

void tieProcessGroupToProcess(pid_t group) {
  if (group <= 0)
    return;
  static std::once_flag installed;
  std::call_once(installed, installEndingSignalHandlers);
  for (std::atomic<pid_t>& slot : g_tied_groups) {
    pid_t free_slot = 0;
    if (slot.load() == group || slot.compare_exchange_strong(free_slot, group))
      return;
  }
}

void endProcessGroup(pid_t group) {
  if (group <= 0)
    return;
  ::kill(-group, SIGKILL);
  for (std::atomic<pid_t>& slot : g_tied_groups) {
    pid_t tied = group;
    slot.compare_exchange_strong(tied, 0);
  }
}

TiedForkScope::TiedForkScope() : previous_owner_(t_tied_fork_owner) {
  static std::once_flag registered;
  std::call_once(registered, [] { ::pthread_atfork(nullptr, nullptr, &tieForkedChild); });
  t_tied_fork_owner = ::getpid();
}

TiedForkScope::~TiedForkScope() {
  t_tied_fork_owner = previous_owner_;
}

ProcessJobObject::ProcessJobObject(bool allow_breakaway)
    : owner_(::getpid()), allow_breakaway_(allow_breakaway) {}

void ProcessJobObject::enterAsChild() const {
  tieToOwner(owner_);
}

void ProcessJobObject::enterAsTreeKeeper() const {
  // The signals that end the tree wait for sigwaitinfo; the program gets the
  // mask back.
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal_number : {SIGCHLD, SIGTERM, SIGINT, SIGHUP, SIGQUIT})
    sigaddset(&ending, signal_number);
  sigset_t previous;
  ::sigprocmask(SIG_BLOCK, &ending, &previous);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  ::sigaction(SIGCHLD, &default_action, nullptr);

  // The owner's death asks the keeper to end the tree.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != owner_)
    ::_exit(1);
  ::prctl(PR_SET_CHILD_SUBREAPER, 1);
  // Out of the owner's group: a kill of that group must leave the keeper to end the tree.
  ::setpgid(0, 0);

  const pid_t keeper = ::getpid();
  const pid_t program = rawFork();
  if (program == 0) {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != keeper)
      ::_exit(1);
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
    return;
  }
  if (program < 0)
    ::_exit(127);
  // The starter learns that the program runs when the exec closes the
  // descriptors it shares with it; the keeper holds none of them.
  closeDescriptorsFrom(3);

  int asked_to_end = 0;
  for (;;) {
    siginfo_t info{};
    const int signal_number = ::sigwaitinfo(&ending, &info);
    if (signal_number < 0)
      continue;
    if (signal_number != SIGCHLD) {
      asked_to_end = signal_number;
      break;
    }
    // Ended, but left unreaped: its number keeps naming its group.
    siginfo_t program_info{};
    if (::waitid(P_PID, id_t(program), &program_info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        program_info.si_pid == program)
      break;
  }
  const int status = endTree(program);
  if (asked_to_end != 0)
    endBySignal(asked_to_end);
  if (WIFSIGNALED(status))
    endBySignal(WTERMSIG(status));
  ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

pid_t createProcessGroupAnchor() {
  // vfork: the child borrows the parent's memory for its two calls, so a large
  // workbench is not copied for it.
  const pid_t anchor = ::vfork();
  if (anchor == 0) {
    // Named for whoever lists the processes and finds it ended but unreaped.
    ::prctl(PR_SET_NAME, "group anchor");
    ::setpgid(0, 0);
    ::_exit(0);
  }
  if (anchor < 0)
    return 0;
  // Ended, and kept unreaped.
  siginfo_t info{};
  while (::waitid(P_PID, id_t(anchor), &info, WEXITED | WNOWAIT) != 0) {
    if (errno != EINTR)
      return 0;  // reaped already: nothing names the group
  }
  if (::getpgid(anchor) != anchor) {
    releaseProcessGroupAnchor(anchor);
    return 0;
  }
  return anchor;
}

void releaseProcessGroupAnchor(pid_t anchor) {
  if (anchor > 0)
    ::waitpid(anchor, nullptr, WNOHANG);
}

std::vector<RunningProcess> processesWithEnvironmentEntry(const std::string& entry) {
  std::vector<RunningProcess> found;
  DIR* dir = ::opendir("/proc");
  if (dir == nullptr)
    return found;
  const pid_t self = ::getpid();
  const uid_t user = ::getuid();
  std::string text;
  while (const dirent* item = ::readdir(dir)) {
    char* end = nullptr;
    const long pid = std::strtol(item->d_name, &end, 10);
    if (pid <= 0 || *end != '\0' || pid == self)
      continue;
    const std::string folder = std::string("/proc/") + item->d_name;
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0 || status.st_uid != user)
      continue;
    const int fd = ::open((folder + "/environ").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      continue;
    text.clear();
    char buffer[16384];
    ssize_t size = 0;
    while ((size = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(size));
    ::close(fd);
    // Entries are NUL-terminated; an entry matches whole.
    const std::string wanted = entry + '\0';
    const size_t at = text.find(wanted);
    if (at == std::string::npos || (at > 0 && text[at - 1] != '\0'))
      continue;
    RunningProcess process{pid_t(pid), std::string()};
    const int comm = ::open((folder + "/comm").c_str(), O_RDONLY | O_CLOEXEC);
    if (comm >= 0) {
      const ssize_t length = ::read(comm, buffer, 64);
      ::close(comm);
      if (length > 0)
        process.name.assign(buffer, size_t(length));
      while (!process.name.empty() && process.name.back() == '\n') process.name.pop_back();
    }
    found.push_back(std::move(process));
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end(),
            [](const RunningProcess& a, const RunningProcess& b) { return a.pid < b.pid; });
  return found;
}

ProcessJobHandle createProcessJobObject(bool allow_breakaway) {
  return std::make_shared<const ProcessJobObject>(allow_breakaway);
}

bool isDescendantProcess(pid_t pid, pid_t ancestor) {
  if (pid <= 1 || ancestor <= 0 || pid == ancestor)
    return false;
  // A process tree deeper than this is no program's start-up chain.
  constexpr int kMostGenerations = 64;
  pid_t at = pid;
  for (int generation = 0; generation < kMostGenerations && at > 1; ++generation) {
    at = parentOf(at);
    if (at == ancestor)
      return true;
  }
  return false;
}

bool tieToParentProcess() {
  const pid_t parent = ::getppid();
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
    return parent != 1;
  // Orphans are handed to init (or a sub-reaper); a parent of 1 means the
  // starter is already gone and nobody would ever end this process.
  return ::getppid() == parent && parent != 1;
}
