// Private to libraries/sparameters: a parallel loop over independent
// iterations (points or elements of a matrix) that fails like the serial loop
// it replaces.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <optional>

#include <omp.h>

namespace SParametersParallel {

// Below this many values a matrix is processed on the calling thread alone:
// smaller passes cost less than waking the threads.
constexpr size_t kParallelValues = size_t(1) << 14;

// Runs body(i, scratch) for every i in [0, count) on all OpenMP threads (on
// `threads` of them when it is positive) when `parallel` holds, else on the
// calling thread alone; iterations are handed out in chunks of `chunk`. Each
// thread makes its own scratch object with make() before the first iteration:
// when any thread fails to make one, no iteration runs and that exception is
// rethrown.
//
// An iteration fails by returning false or by throwing. The result is the
// index of the first failing iteration (-1 when none fails), as the serial
// loop would have stopped there: iterations behind a known failure are
// skipped, those before it still run. When the first failing iteration threw,
// its exception is rethrown here, on the calling thread, after the loop;
// nothing escapes the parallel region, and nothing is reported from inside it.
template <typename Make, typename Body>
long long firstFailure(long long count, bool parallel, int chunk, Make make, Body body,
                       int threads = 0) {
  using Scratch = decltype(make());
  std::atomic<long long> first(count);
  std::exception_ptr setup_error;
  std::exception_ptr error;
  long long error_at = count;
  const auto lower = [&first](long long i) {
    long long seen = first.load();
    while (i < seen && !first.compare_exchange_weak(seen, i)) {
    }
  };
  if (chunk < 1)
    chunk = 1;
  if (threads < 1)
    threads = omp_get_max_threads();
#pragma omp parallel if (parallel) num_threads(threads)
  {
    std::optional<Scratch> scratch;
    try {
      scratch.emplace(make());
    } catch (...) {
#pragma omp critical(sparameters_parallel_loop)
      if (!setup_error)
        setup_error = std::current_exception();
    }
    // Nobody writes setup_error after this barrier, so all threads agree.
#pragma omp barrier
    const bool run = !setup_error;
#pragma omp for schedule(dynamic, chunk)
    for (long long i = 0; i < count; ++i) {
      if (!run || i > first.load(std::memory_order_relaxed))
        continue;
      try {
        if (!body(i, *scratch))
          lower(i);
      } catch (...) {
#pragma omp critical(sparameters_parallel_loop)
        if (i < error_at) {
          error_at = i;
          error = std::current_exception();
        }
        lower(i);
      }
    }
  }
  if (setup_error)
    std::rethrow_exception(setup_error);
  const long long at = first.load();
  if (at < count && at == error_at)
    std::rethrow_exception(error);
  return at < count ? at : -1;
}

}  // namespace SParametersParallel
