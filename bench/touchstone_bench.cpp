// Reading and writing a 16-port Touchstone file of 10k points (about 110 MB).
//   build/bench/orim_bench --benchmark_filter=Touchstone

#include "libraries/sparameters/touchstone_reader.h"
#include "libraries/sparameters/touchstone_writer.h"
#include "libraries/support/errors.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

PelzoParameterMatrix sixteenPort() {
  const size_t ports = 16;
  const size_t points = 10000;
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  std::vector<double> re(ports * ports * points);
  std::vector<double> im(re.size());
  for (size_t i = 0; i < re.size(); ++i) {
    re[i] = value(random);
    im[i] = value(random);
  }
  std::vector<double> freq(points);
  for (size_t p = 0; p < points; ++p) freq[p] = 1e7 * double(p + 1);
  PelzoParameterMatrix matrix;
  matrix.setNumPorts(int(ports));
  matrix.setFreq(freq, 0);
  matrix.setReIm(re, im);
  return matrix;
}

const PelzoParameterMatrix& benchMatrix() {
  static const PelzoParameterMatrix matrix = sixteenPort();
  return matrix;
}

const QByteArray& benchText() {
  static const QByteArray text = writeTouchstone(benchMatrix());
  return text;
}

void BM_TouchstoneWrite16Port(benchmark::State& state) {
  const PelzoParameterMatrix& matrix = benchMatrix();
  size_t bytes = 0;
  for (auto _ : state) {
    QByteArray text = writeTouchstone(matrix);
    bytes += size_t(text.size());
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_TouchstoneWrite16Port)->Unit(benchmark::kMillisecond);

void BM_TouchstoneRead16Port(benchmark::State& state) {
  const QByteArray& text = benchText();
  for (auto _ : state) {
    TouchstoneData data;
    if (readTouchstone(data, text, 16) != TouchstoneResult::Ok)
      state.SkipWithError("read failed");
    PelzoParameterMatrix matrix;
    data.storeMatrix(matrix);
    benchmark::DoNotOptimize(matrix.getFirstValues().data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_TouchstoneRead16Port)->Unit(benchmark::kMillisecond);

}  // namespace
