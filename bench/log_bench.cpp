/*
 * Times formatLogLine on texts of 16, 256 and 4096 characters, with throughput counted in bytes of
 * that text alone.
 */
#include "libraries/support/log.h"

#include <benchmark/benchmark.h>

static void BM_FormatLogLine(benchmark::State& state) {
  debugProgramName = "solver";
  const std::string text(static_cast<size_t>(state.range(0)), 'x');
  for (auto _ : state) benchmark::DoNotOptimize(formatLogLine(2, 13, text));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FormatLogLine)->Arg(16)->Arg(256)->Arg(4096);
