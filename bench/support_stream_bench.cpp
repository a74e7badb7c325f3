/*
 * Times binary stream writes and reads of complex and double vectors, and the parsing of CSV text,
 * all on buffers in memory. The read and parse inputs are built before the timed loop. Each
 * iteration makes a new stream or table and an empty destination, so filling that destination from
 * nothing is part of the time.
 */
#include "libraries/support/csv.h"
#include "libraries/support/safe_data_stream.h"

#include <benchmark/benchmark.h>

#include <complex>
#include <vector>

// A 16-port network with 10k frequency points: 16 * 16 * 10000 complex values.
static void BM_SafeStreamWriteComplexVector(benchmark::State& state) {
  const std::vector<std::complex<double>> values(static_cast<size_t>(state.range(0)),
                                                 std::complex<double>(0.25, -0.5));
  for (auto _ : state) {
    QByteArray data;
    SafeDataStream out(&data);
    out << values;
    benchmark::DoNotOptimize(data.data());
  }
  // 16 is the size of one complex double: 2 560 000 values give 40.96 MB per iteration. Bytes the
  // stream adds around the values are not counted.
  state.SetBytesProcessed(state.iterations() * state.range(0) * 16);
}
BENCHMARK(BM_SafeStreamWriteComplexVector)->Arg(16 * 16 * 10000)->Unit(benchmark::kMillisecond);

static void BM_SafeStreamReadComplexVector(benchmark::State& state) {
  QByteArray data;
  {
    // The inner scope destroys the writer, which points at data, before the loop reads the buffer.
    SafeDataStream out(&data);
    out << QVector<std::complex<double>>(static_cast<int>(state.range(0)),
                                         std::complex<double>(0.25, -0.5));
  }
  for (auto _ : state) {
    // A new stream starts at the first byte; one kept across iterations would already stand past
    // the vector.
    SafeDataStream in(data);
    QVector<std::complex<double>> values;
    in >> values;
    benchmark::DoNotOptimize(values.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * 16);
}
BENCHMARK(BM_SafeStreamReadComplexVector)->Arg(16 * 16 * 10000)->Unit(benchmark::kMillisecond);

static void BM_SafeStreamReadDoubleVector(benchmark::State& state) {
  QByteArray data;
  {
    SafeDataStream out(&data);
    out << std::vector<double>(static_cast<size_t>(state.range(0)), 1.5);
  }
  for (auto _ : state) {
    SafeDataStream in(data);
    std::vector<double> values;
    in >> values;
    benchmark::DoNotOptimize(values.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * 8);
}
BENCHMARK(BM_SafeStreamReadDoubleVector)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// A waveform import: 200k rows of time and two values.
static void BM_ParseCsv(benchmark::State& state) {
  QByteArray data;
  for (int i = 0; i < state.range(0); ++i)
    data += QByteArray::number(i * 1e-12, 'g', 17) + ",0.125," + QByteArray::number(i) + "\n";
  for (auto _ : state) {
    CsvTable table;
    benchmark::DoNotOptimize(parseCsv(data, table));
  }
  // Rows lengthen as i gains digits, so the rate uses the real text size.
  state.SetBytesProcessed(state.iterations() * data.size());
}
BENCHMARK(BM_ParseCsv)->Arg(200000)->Unit(benchmark::kMillisecond);
