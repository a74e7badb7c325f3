// The time-to-S conversion of TDR and TDT records at the loader's stop frequency (the Nyquist
// frequency of the sample interval), where the grid holds every bin the transforms provide.

#include "core/time_to_snp/time_to_snp.h"
#include "core/time_to_snp/time_to_snp_result.h"
#include "core/time_to_snp/time_to_snp_settings.h"
#include "testing/thread_count.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

Core::TimeToSnpSettings waveformRecord(int n) {
  const double dt = 1e-11;
  QVector<double> time(n), tdr(n), tdt(n);
  for (int j = 0; j < n; ++j) {
    const double edge = 0.25 / (1.0 + std::exp(-(j - 50) / 3.0));
    time[j] = j * dt;
    tdr[j] = edge + 0.02 * std::exp(-std::abs(j - n / 3) / 40.0);
    tdt[j] = 0.25 / (1.0 + std::exp(-(j - n / 2) / 5.0));
  }
  Core::TimeToSnpSettings settings;
  settings.setTime(time);
  settings.setTdr(tdr);
  settings.setTdt(tdt);
  settings.setStopFrequency({0.5 / dt * 1e-6, FrequencyMHz});
  return settings;
}

void BM_TimeToSnpCalculate(benchmark::State& state) {
  orim_test::ThreadCountScope one_core(1);
  const Core::TimeToSnpSettings settings = waveformRecord(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Core::TimeToSnpResult result;
    Core::timeToSnpCalculate(settings, &result);
    benchmark::DoNotOptimize(result.getFreqDomainPn().data());
  }
}
BENCHMARK(BM_TimeToSnpCalculate)->Arg(20001)->Arg(1000001)->Unit(benchmark::kMillisecond);

}  // namespace
