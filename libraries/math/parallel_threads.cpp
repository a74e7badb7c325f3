/*
 * Settles one thread count for OpenMP and OpenBLAS and answers later questions about it.
 * limitParallelThreads combines the user's setting or the processor count with the memory limits
 * read from the system, and stores the result in an atomic. parallelThreadCount returns that
 * value, and parallelThreadsFitting bounds it again by the memory in use at the time of the call.
 * Throughout, a limit of 0 means none and a count setting of 0 means unusable.
 */
#include "libraries/math/parallel_threads.h"

#include <cblas.h>
#include <omp.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace ParallelThreads {

namespace {

// Zero until limitParallelThreads has run; parallelThreadCount then falls back to the processor
// count.
std::atomic<int> g_thread_count{0};

// Reads the soft limit, the one the kernel enforces. A real limit of 0 bytes is returned as 1,
// because 0 stands for no limit; a failed query also gives 0.
std::uint64_t limitOf(int resource) {
  rlimit limit{};
  if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
    return 0;
  return std::max<std::uint64_t>(limit.rlim_cur, 1);
}

// The first field of statm is the total mapped size in pages: 25600 pages of 4096 bytes are 100
// MiB.
std::uint64_t addressSpaceInUse() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr)
    return 0;
  unsigned long long pages = 0;
  const bool read = std::fscanf(statm, "%llu", &pages) == 1;
  std::fclose(statm);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  return read && page_size > 0 ? pages * std::uint64_t(page_size) : 0;
}

// The private writable mappings, the count the kernel checks against the
// data limit ("VmData:" in kB).
std::uint64_t dataInUse() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr)
    return 0;
  char line[256];
  unsigned long long kib = 0;
  bool found = false;
  // Lines that do not begin with the label convert nothing, so the loop goes on until VmData or
  // the end of the file.
  while (!found && std::fgets(line, sizeof(line), status) != nullptr)
    found = std::sscanf(line, "VmData: %llu kB", &kib) == 1;
  std::fclose(status);
  return found ? kib << 10 : 0;
}

}  // namespace

MemoryLimits processMemoryLimits() {
  MemoryLimits limits;
  limits[0] = {MemoryLimitKind::AddressSpace, limitOf(RLIMIT_AS), 0};
  limits[1] = {MemoryLimitKind::Data, limitOf(RLIMIT_DATA), 0};
  // Reading what is held costs a file each; without a limit it is not needed.
  if (limits[0].limit != 0)
    limits[0].in_use = addressSpaceInUse();
  if (limits[1].limit != 0)
    limits[1].in_use = dataInUse();
  return limits;
}

bool processHasMemoryLimit() {
  return limitOf(RLIMIT_AS) != 0 || limitOf(RLIMIT_DATA) != 0;
}

int threadsFittingAddressSpace(std::uint64_t limit, std::uint64_t in_use,
                               std::uint64_t reserved_later, int processors,
                               std::uint64_t per_thread) {
  const int wanted = std::max(processors, 1);
  if (limit == 0)
    return wanted;
  // With a limit of 4096 MiB, 496 in use and 600 reserved, 3000 remain; half is 1500, and at 200
  // MiB per thread 7 fit. So 16 processors give 7 threads and 4 give 4.
  const std::uint64_t held = in_use + reserved_later;
  // Also keeps the unsigned subtraction below from wrapping.
  if (held >= limit)
    return 1;
  const std::uint64_t fitting = (limit - held) / 2 / std::max<std::uint64_t>(per_thread, 1);
  return int(std::clamp<std::uint64_t>(fitting, 1, std::uint64_t(wanted)));
}

// The whole list is checked before the first count is returned: "4,2" gives 4, while "4,x" and
// "4," give 0.
int threadCountSetting(const char* value) {
  if (value == nullptr)
    return 0;
  unsigned long first = 0;
  const char* p = value;
  for (;;) {
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    // strtoul would accept a minus sign and wrap the value, so "-3" has to be rejected here.
    if (!std::isdigit(static_cast<unsigned char>(*p)) && *p != '+')
      return 0;
    char* end = nullptr;
    errno = 0;
    const unsigned long count = std::strtoul(p, &end, 10);
    // end == p catches a lone "+", which passed the test above.
    if (end == p || errno != 0 || count == 0 || count > ULONG_MAX / 2)
      return 0;
    if (first == 0)
      first = count;
    p = end;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (*p == '\0')
      return int(std::min<unsigned long>(first, INT_MAX));
    if (*p != ',')
      return 0;
    ++p;
  }
}

bool isUsableThreadCountSetting(const char* value) {
  return threadCountSetting(value) > 0;
}

int threadsFittingMemoryLimits(const MemoryLimits& limits, std::uint64_t reserved_later,
                               int processors, std::uint64_t per_thread) {
  // A limit that is absent yields the full processor count and so never lowers the minimum.
  int threads = std::max(processors, 1);
  for (const MemoryLimit& limit : limits)
    threads = std::min(threads, threadsFittingAddressSpace(limit.limit, limit.in_use,
                                                           reserved_later, processors, per_thread));
  return threads;
}

bool librariesLoadWithThreadCountSetting(const char* value) {
  return isUsableThreadCountSetting(value) && !processHasMemoryLimit();
}

void limitParallelThreads(std::uint64_t reserved_later) {
  // Without a limit the libraries loaded with the user's count as it stands, nested levels
  // and all.
  const char* setting = std::getenv("OMP_NUM_THREADS");
  if (librariesLoadWithThreadCountSetting(setting)) {
    g_thread_count.store(std::max(omp_get_max_threads(), 1));
    return;
  }
  // They loaded with one thread. More threads of OpenBLAS take their buffers when the count is
  // set here (and at its first call with a larger OpenMP count), so the count must fit by then.
  const int asked = threadCountSetting(setting);
  const int threads = threadsFittingMemoryLimits(processMemoryLimits(), reserved_later,
                                                 asked > 0 ? asked : omp_get_num_procs());
  openblas_set_num_threads(threads);
  omp_set_num_threads(threads);
  g_thread_count.store(threads);
}

int parallelThreadCount() {
  const int threads = g_thread_count.load();
  return threads > 0 ? threads : std::max(omp_get_num_procs(), 1);
}

int parallelThreadsFitting(std::uint64_t per_thread) {
  // Nothing is added for later reservations; what is already mapped counts through in_use.
  return threadsFittingMemoryLimits(processMemoryLimits(), 0, parallelThreadCount(), per_thread);
}

int loopThreads(std::int64_t iterations) {
  // Zero iterations still give 1, since a num_threads clause needs a positive value. With 16
  // threads available, 3 iterations give 3.
  return int(std::clamp<std::int64_t>(iterations, 1, std::max(1, omp_get_max_threads())));
}

}  // namespace ParallelThreads
