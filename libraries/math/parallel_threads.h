#pragma once
// How many threads the process's parallel work may use: the OpenMP loops and
// the threaded BLAS and LAPACK calls alike.
//
// Threads cost address space. OpenBLAS keeps a work buffer of 128 MiB for
// every thread of its count, made for all of them as soon as the count is
// set, and an OpenMP worker adds its stack and a malloc arena. Under a memory
// limit (ulimit -v or ulimit -d on batch systems and shared workstations) a
// count as large as the CPU count leaves no room, and OpenBLAS retries a
// failed buffer reservation for ever. The count is therefore bounded by what
// the limits leave.
//
// Every parallel region of ours runs with at most parallelThreadCount()
// threads: code that picks a count of its own (a num_threads clause, a
// solver's thread setting) takes the smaller of the two.

#include <array>
#include <cstdint>

namespace ParallelThreads {

// Address space one thread of the parallel work may take: the OpenBLAS
// buffer, a malloc arena and a stack. All of it is private and writable, so
// it is also what the thread takes of the data limit.
constexpr std::uint64_t kAddressSpacePerThread = std::uint64_t(200) << 20;

// The two limits on what the process may map. Linux counts every mapping
// against the address-space limit (RLIMIT_AS, ulimit -v) and every private
// writable one (thread buffers and stacks, the heap, the script engine's code
// pool) against the data limit (RLIMIT_DATA, ulimit -d) too; a mapping
// without access (PROT_NONE) counts against the first alone.
enum class MemoryLimitKind { AddressSpace, Data };

struct MemoryLimit {
  MemoryLimitKind kind = MemoryLimitKind::AddressSpace;
  // In bytes; 0 for none.
  std::uint64_t limit = 0;
  // What the process holds of what the limit counts (0 when unknown).
  std::uint64_t in_use = 0;
};
using MemoryLimits = std::array<MemoryLimit, 2>;

// The rule: `processors` threads, bounded so that they take at most half of
// the address space the limit leaves beside what the process holds
// (`in_use`) and what it will reserve later (`reserved_later`); at least 1.
// A `limit` of 0 means no limit.
int threadsFittingAddressSpace(std::uint64_t limit, std::uint64_t in_use,
                               std::uint64_t reserved_later, int processors,
                               std::uint64_t per_thread = kAddressSpacePerThread);

// The rule under both limits: the smaller of the counts each allows. Every
// thread and `reserved_later` count against both.
int threadsFittingMemoryLimits(const MemoryLimits& limits, std::uint64_t reserved_later,
                               int processors, std::uint64_t per_thread = kAddressSpacePerThread);

// This process's limits and what it holds of each now, the address-space limit first.
MemoryLimits processMemoryLimits();
// Whether the process has an address-space or a data limit.
bool processHasMemoryLimit();

// Whether the OpenMP run time takes `value` of OMP_NUM_THREADS as the
// user's count: a comma-separated list of positive decimal counts, blanks
// around them allowed. It rejects anything else (an empty value, "abc", "0")
// and takes its default, the CPU count, so such a value counts as unset.
bool isUsableThreadCountSetting(const char* value);

// The count a usable OMP_NUM_THREADS names for the outermost parallel work
// (its first one, at most INT_MAX); 0 when it names none.
int threadCountSetting(const char* value);

// Whether the libraries may load with OMP_NUM_THREADS as it stands: it names
// a count and the process has no memory limit of either kind. The OpenMP build of
// OpenBLAS makes a 128 MiB buffer for every thread of the OpenMP count while
// it loads, before main, and retries a reservation that fails for ever, so
// under a limit the libraries load with one thread and
// limitParallelThreads sets the count that fits.
bool librariesLoadWithThreadCountSetting(const char* value);

// Sets the process's thread count (OpenMP's and OpenBLAS's) and keeps it as
// parallelThreadCount(): the user's OMP_NUM_THREADS, or the CPU count when it
// names none, bounded under a memory limit by the rule above. Called
// once at start-up, before any parallel work; `reserved_later` is address
// space the process will reserve beside it.
void limitParallelThreads(std::uint64_t reserved_later);

// The bound set by limitParallelThreads (the CPU count before it ran).
int parallelThreadCount();

// Threads for parallel work each of whose threads takes `per_thread` of address space beyond
// what the process holds now (a solver's records and factors, say): parallelThreadCount(),
// bounded by the same rule for what the limits leave now.
int parallelThreadsFitting(std::uint64_t per_thread);

// The threads a parallel loop of `iterations` iterations runs on: OpenMP's count, but no more
// than there are iterations (the others would only be woken to wait). A user's count far
// above the CPU count (OMP_NUM_THREADS=99999) thus makes no more threads than the work has
// items, instead of failing to start tens of thousands of them.
int loopThreads(std::int64_t iterations);

}  // namespace ParallelThreads
