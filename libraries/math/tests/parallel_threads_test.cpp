// How many threads fit an address-space limit.

#include "libraries/math/parallel_threads.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <climits>
#include <cstdint>

namespace {

using ParallelThreads::kAddressSpacePerThread;
using ParallelThreads::threadsFittingAddressSpace;

constexpr std::uint64_t kGiB = std::uint64_t(1) << 30;
constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;

TEST(ParallelThreads, ThreadsTakeAtMostHalfOfWhatTheLimitLeaves) {
  struct Case {
    const char* name;
    std::uint64_t limit;
    std::uint64_t in_use;
    std::uint64_t reserved_later;
    int processors;
    int threads;
  };
  const Case cases[] = {
      {"no limit", 0, 3 * kGiB, 2 * kGiB, 15, 15},
      {"no limit, no CPU count", 0, 0, 0, 0, 1},
      {"ample limit", 64 * kGiB, 300 * kMiB, 2 * kGiB, 15, 15},
      // ulimit -v 4 GB beside a script engine: three threads, about 1 GB for the data.
      {"4 GB beside a script engine", 4000000000, 280 * kMiB, 2 * kGiB + 64 * kMiB, 15, 3},
      {"4 GB, nothing held", 4000000000, 0, 0, 15, 9},
      {"exactly one thread's share", 2 * kAddressSpacePerThread, 0, 0, 8, 1},
      {"just under two threads' share", 4 * kAddressSpacePerThread - 1, 0, 0, 8, 1},
      {"two threads' share", 4 * kAddressSpacePerThread, 0, 0, 8, 2},
      {"fewer CPUs than fit", 8 * kGiB, 0, 0, 2, 2},
      {"2 GB beside a script engine", 2000000000, 280 * kMiB, 2 * kGiB + 64 * kMiB, 15, 1},
      {"limit below what is held", kGiB, 2 * kGiB, 0, 15, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(threadsFittingAddressSpace(c.limit, c.in_use, c.reserved_later, c.processors),
              c.threads)
        << c.name;
  }
}

// Work whose threads each take more (a field-solver worker with its factors) gets fewer of them
// under the same limit, and never more than the CPUs.
TEST(ParallelThreads, ALargerShareGivesFewerThreads) {
  EXPECT_EQ(threadsFittingAddressSpace(4000000000, kGiB, 0, 15, 400 * kMiB), 3);
  EXPECT_EQ(threadsFittingAddressSpace(4000000000, kGiB, 0, 15, kAddressSpacePerThread), 6);
  EXPECT_EQ(threadsFittingAddressSpace(4000000000, 3900000000, 0, 15, 400 * kMiB), 1);
  EXPECT_EQ(threadsFittingAddressSpace(0, kGiB, 0, 15, 400 * kMiB), 15);
}

// Linux checks a private writable mapping against the data limit as well as the address-space
// limit, each against what the process holds of what it counts: the threads fit both.
TEST(ParallelThreads, ThreadsFitTheTighterOfTheTwoLimits) {
  using ParallelThreads::MemoryLimitKind;
  using ParallelThreads::MemoryLimits;
  constexpr std::uint64_t kEngine = 2 * kGiB + 64 * kMiB;
  const struct {
    const char* name;
    MemoryLimits limits;
    std::uint64_t reserved_later;
    int threads;
  } cases[] = {
      {"no limit", {{{MemoryLimitKind::AddressSpace, 0, 0}, {MemoryLimitKind::Data, 0, 0}}}, 0, 15},
      {"address space alone",
       {{{MemoryLimitKind::AddressSpace, 4000000000, 280 * kMiB}, {MemoryLimitKind::Data, 0, 0}}},
       kEngine,
       3},
      // ulimit -d 1 GiB (the address space unbounded): two threads, not the CPU count.
      {"data alone",
       {{{MemoryLimitKind::AddressSpace, 0, 0}, {MemoryLimitKind::Data, kGiB, 150 * kMiB}}},
       0,
       2},
      {"data alone, no room beside a script engine",
       {{{MemoryLimitKind::AddressSpace, 0, 0}, {MemoryLimitKind::Data, kGiB, 150 * kMiB}}},
       kEngine,
       1},
      {"data the tighter",
       {{{MemoryLimitKind::AddressSpace, 64 * kGiB, kGiB},
         {MemoryLimitKind::Data, 8 * kGiB, 200 * kMiB}}},
       kEngine,
       14},
      {"address space the tighter",
       {{{MemoryLimitKind::AddressSpace, 8 * kGiB, kGiB},
         {MemoryLimitKind::Data, 64 * kGiB, 200 * kMiB}}},
       kEngine,
       12},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ParallelThreads::threadsFittingMemoryLimits(c.limits, c.reserved_later, 15),
              c.threads)
        << c.name;
}

}  // namespace

// What the OpenMP run time takes from OMP_NUM_THREADS as the user's count, and the count it
// names for the outermost work; the rest it rejects for its default, so they choose nothing.
TEST(ParallelThreads, OnlyACountTheRunTimeTakesIsTheUsersChoice) {
  const struct {
    const char* value;
    int count;
  } usable[] = {{"1", 1},   {"4", 4},     {" 8 ", 8},       {"+3", 3},
                {"4,2", 4}, {"4 , 2", 4}, {"99999", 99999}, {"2147483648", INT_MAX}};
  for (const auto& c : usable) {
    EXPECT_TRUE(ParallelThreads::isUsableThreadCountSetting(c.value)) << '"' << c.value << '"';
    EXPECT_EQ(ParallelThreads::threadCountSetting(c.value), c.count) << '"' << c.value << '"';
  }
  for (const char* rejected :
       {"", " ", "abc", "0", "-1", "4x", "4,", ",4", "4,0", "1e3", "99999999999999999999999"}) {
    EXPECT_FALSE(ParallelThreads::isUsableThreadCountSetting(rejected)) << '"' << rejected << '"';
    EXPECT_EQ(ParallelThreads::threadCountSetting(rejected), 0) << '"' << rejected << '"';
  }
  EXPECT_FALSE(ParallelThreads::isUsableThreadCountSetting(nullptr));
  EXPECT_EQ(ParallelThreads::threadCountSetting(nullptr), 0);
}

TEST(ParallelThreads, ALoopStartsNoMoreThreadsThanItHasIterations) {
  const int saved = omp_get_max_threads();
  omp_set_num_threads(99999);
  const struct {
    std::int64_t iterations;
    int threads;
  } cases[] = {{0, 1}, {1, 1}, {136, 136}, {99999, 99999}, {std::int64_t(1) << 40, 99999}};
  for (const auto& c : cases)
    EXPECT_EQ(ParallelThreads::loopThreads(c.iterations), c.threads) << c.iterations;
  omp_set_num_threads(saved);
}
