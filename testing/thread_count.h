#pragma once
// Pinning the OpenMP thread count for one test or benchmark.

#include <omp.h>

namespace orim_test {

// OpenMP regions opened while it lives run on `threads` threads; the previous count comes back
// afterwards.
struct ThreadCountScope {
  explicit ThreadCountScope(int threads) : saved_(omp_get_max_threads()) {
    omp_set_num_threads(threads);
  }
  ~ThreadCountScope() { omp_set_num_threads(saved_); }
  ThreadCountScope(const ThreadCountScope&) = delete;
  ThreadCountScope& operator=(const ThreadCountScope&) = delete;
  int saved_;
};

}  // namespace orim_test
