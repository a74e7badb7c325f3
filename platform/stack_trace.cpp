#include "platform/stack_trace.h"

#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr int kMaxFrames = 256;

struct sigaction previous_segv_action;
struct sigaction previous_abrt_action;
bool handlers_installed = false;

// An alternate stack, so that a stack overflow still gets its dump.
alignas(16) char alternate_stack[64 * 1024];

void writeAll(int fd, const char* text, size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, text, length);
    if (written <= 0)
      return;
    text += written;
    length -= static_cast<size_t>(written);
  }
}

// Decimal text of a signal number without the C library's formatting.
size_t formatInt(int value, char* out) {
  char digits[16];
  size_t count = 0;
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0 && count < sizeof(digits));
  size_t length = 0;
  if (value < 0)
    out[length++] = '-';
  while (count > 0) out[length++] = digits[--count];
  return length;
}

}  // namespace

void printStackTrace(FILE* stream) {
  if (stream == nullptr)
    return;
  void* frames[kMaxFrames];
  const int count = ::backtrace(frames, kMaxFrames);
  // Whatever the stream has buffered goes out before the frames, which are
  // written straight to its descriptor.
  std::fflush(stream);
  ::backtrace_symbols_fd(frames, count, ::fileno(stream));
}

void onFatalSignal(int signal_number) {
  char text[64];
  size_t length = 0;
  const char head[] = "\nError: signal ";
  std::memcpy(text, head, sizeof(head) - 1);
  length += sizeof(head) - 1;
  length += formatInt(signal_number, text + length);
  text[length++] = ':';
  text[length++] = '\n';
  writeAll(STDERR_FILENO, text, length);

  void* frames[kMaxFrames];
  const int count = ::backtrace(frames, kMaxFrames);
  ::backtrace_symbols_fd(frames, count, STDERR_FILENO);

  const struct sigaction* previous = nullptr;
  if (signal_number == SIGSEGV)
    previous = &previous_segv_action;
  else if (signal_number == SIGABRT)
    previous = &previous_abrt_action;
  if (previous != nullptr)
    ::sigaction(signal_number, previous, nullptr);
  else
    ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void installFatalSignalHandlers() {
  if (handlers_installed)
    return;
  handlers_installed = true;

  // The first backtrace call loads the unwinder; doing it now keeps the
  // handler free of allocation.
  void* warm_up[4];
  ::backtrace(warm_up, 4);

  stack_t stack{};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof(alternate_stack);
  stack.ss_flags = 0;
  ::sigaltstack(&stack, nullptr);

  struct sigaction action {};
  action.sa_handler = &onFatalSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_ONSTACK;
  ::sigaction(SIGSEGV, &action, &previous_segv_action);
  ::sigaction(SIGABRT, &action, &previous_abrt_action);
}
