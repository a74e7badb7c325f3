#pragma once
// Running a step as if the disk filled up: a forked child process with a
// small file size limit (RLIMIT_FSIZE) and SIGXFSZ ignored, so a write past
// the limit is cut short or fails with EFBIG instead of killing the process.
// Works for root as well, which permissions and read-only folders do not.

#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

namespace orim_test {

// Runs `body` in a child whose files cannot grow past `bytes` and returns
// its result (the child's exit code), or -1 when the child did not exit.
inline int runWithFileSizeLimit(rlim_t bytes, const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
      _exit(99);
    _exit(body());
  }
  if (pid < 0)
    return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid)
    return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace orim_test
