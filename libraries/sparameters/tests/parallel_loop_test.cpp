#include "libraries/sparameters/parallel_loop_p.h"

#include "libraries/sparameters/tests/algo_fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

using algo_fixtures::ThreadCountScope;

namespace {

constexpr long long kCount = 5000;

// A loop over kCount iterations on 4 threads where iteration i fails when
// fails[i] is 'f' (returns false) or 't' (throws); returns the result or -2
// when the loop threw, with the exception's text in `thrown`.
long long run(const std::vector<char>& fails, std::string& thrown, bool parallel = true) {
  ThreadCountScope threads(4);
  try {
    return SParametersParallel::firstFailure(
        kCount, parallel, 7, [] { return 0; },
        [&](long long i, int) {
          if (fails[size_t(i)] == 't')
            throw std::runtime_error("at " + std::to_string(i));
          return fails[size_t(i)] != 'f';
        });
  } catch (const std::runtime_error& e) {
    thrown = e.what();
    return -2;
  }
}

}  // namespace

// Whatever order the threads reach them in, the loop fails at its lowest
// failing iteration, by value or by exception, as the serial loop would.
TEST(ParallelLoop, FirstFailureIsTheLowestFailingIteration) {
  struct Case {
    std::vector<std::pair<long long, char>> failures;
    long long result;
    const char* thrown;
  } cases[] = {
      {{}, -1, ""},
      {{{4990, 'f'}, {3000, 'f'}, {3001, 't'}}, 3000, ""},
      {{{4990, 'f'}, {2999, 't'}, {3000, 'f'}}, -2, "at 2999"},
      {{{0, 'f'}, {kCount - 1, 't'}}, 0, ""},
      {{{kCount - 1, 't'}}, -2, "at 4999"},
  };
  for (const Case& c : cases)
    for (bool parallel : {true, false}) {
      std::vector<char> fails(kCount, '.');
      for (const auto& [at, kind] : c.failures) fails[size_t(at)] = kind;
      std::string thrown;
      EXPECT_EQ(run(fails, thrown, parallel), c.result) << c.failures.size() << parallel;
      EXPECT_EQ(thrown, c.thrown);
    }
}

// Every iteration before a failure runs exactly once; a scratch object that
// cannot be made stops the loop before any iteration.
TEST(ParallelLoop, IterationsAndScratch) {
  ThreadCountScope threads(4);
  std::vector<std::atomic<int>> runs(kCount);
  EXPECT_EQ(SParametersParallel::firstFailure(
                kCount, true, 3, [] { return std::vector<int>(3); },
                [&](long long i, std::vector<int>& scratch) {
                  scratch[size_t(i) % 3] += 1;
                  ++runs[size_t(i)];
                  return i != 4000;
                }),
            4000);
  for (long long i = 0; i <= 4000; ++i) ASSERT_EQ(runs[size_t(i)].load(), 1) << i;

  std::atomic<int> made(0), ran(0);
  EXPECT_THROW(SParametersParallel::firstFailure(
                   kCount, true, 1,
                   [&] {
                     if (made++ == 0)
                       throw std::bad_alloc();
                     return 0;
                   },
                   [&](long long, int) {
                     ++ran;
                     return true;
                   }),
               std::bad_alloc);
  EXPECT_EQ(ran.load(), 0);
}
