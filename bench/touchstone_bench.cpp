// Reading and writing a 16-port Touchstone file of 10k points (about 110 MB) on
// one and on eight threads, beside a plain single-threaded from_chars/to_chars
// loop over the same numbers; and the script path's load + save of files from
// 1.8 MB to 110 MB on one thread beside the machine's count, as a ratio.
//   build/bench/orim_bench --benchmark_filter=Touchstone
// With ORIM_BENCH_TOUCHSTONE_FOLDER set, the ratio benchmarks also leave their input files
// there, so that another program can be timed on the same files by hand.

#include "core/port_network/port_network.h"
#include "libraries/sparameters/touchstone_reader.h"
#include "libraries/sparameters/touchstone_writer.h"
#include "libraries/support/errors.h"
#include "testing/thread_count.h"

#include <benchmark/benchmark.h>

#include <omp.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

PelzoParameterMatrix randomNetwork(size_t ports, size_t points) {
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
  static const PelzoParameterMatrix matrix = randomNetwork(16, 10000);
  return matrix;
}

const QByteArray& benchText() {
  static const QByteArray text = writeTouchstone(benchMatrix());
  return text;
}

// The single-core floor beside which the reader and writer are measured: one
// plain loop over the same numbers, from_chars to read them and shortest
// to_chars to write them.
std::vector<double> plainRead(const QByteArray& text) {
  std::vector<double> numbers;
  numbers.reserve(size_t(text.size()) / 8);
  const char* p = text.constData();
  const char* end = p + text.size();
  // Skip the comment and option lines of the header.
  while (p < end && (*p == '!' || *p == '#'))
    p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p))) + 1;
  while (p < end) {
    while (p < end && (*p == ' ' || *p == '\n')) ++p;
    if (p == end)
      break;
    double value = 0.0;
    p = std::from_chars(p, end, value).ptr;
    numbers.push_back(value);
  }
  return numbers;
}

size_t plainWrite(const std::vector<double>& numbers, std::vector<char>& out) {
  out.resize(numbers.size() * 26);
  char* w = out.data();
  for (const double value : numbers) {
    w = std::to_chars(w, w + 25, value).ptr;
    *w++ = ' ';
  }
  return size_t(w - out.data());
}

void BM_TouchstonePlainFloorRead(benchmark::State& state) {
  const QByteArray& text = benchText();
  for (auto _ : state) benchmark::DoNotOptimize(plainRead(text).data());
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_TouchstonePlainFloorRead)->Unit(benchmark::kMillisecond);

void BM_TouchstonePlainFloorWrite(benchmark::State& state) {
  const std::vector<double> numbers = plainRead(benchText());
  std::vector<char> out;
  for (auto _ : state) benchmark::DoNotOptimize(plainWrite(numbers, out));
}
BENCHMARK(BM_TouchstonePlainFloorWrite)->Unit(benchmark::kMillisecond);

void BM_TouchstonePlainFloorReadWrite(benchmark::State& state) {
  const QByteArray& text = benchText();
  std::vector<char> out;
  for (auto _ : state) benchmark::DoNotOptimize(plainWrite(plainRead(text), out));
}
BENCHMARK(BM_TouchstonePlainFloorReadWrite)->Unit(benchmark::kMillisecond);

PelzoParameterMatrix readBenchText(benchmark::State& state, const QByteArray& text) {
  TouchstoneData data;
  if (readTouchstone(data, text, 16) != TouchstoneResult::Ok)
    state.SkipWithError("read failed");
  PelzoParameterMatrix matrix;
  data.storeMatrix(matrix);
  return matrix;
}

// The argument is the thread count.
void BM_TouchstoneWrite16Port(benchmark::State& state) {
  const PelzoParameterMatrix& matrix = benchMatrix();
  orim_test::ThreadCountScope threads(int(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    QByteArray text = writeTouchstone(matrix);
    bytes += size_t(text.size());
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_TouchstoneWrite16Port)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_TouchstoneRead16Port(benchmark::State& state) {
  const QByteArray& text = benchText();
  orim_test::ThreadCountScope threads(int(state.range(0)));
  for (auto _ : state) {
    const PelzoParameterMatrix matrix = readBenchText(state, text);
    benchmark::DoNotOptimize(matrix.getFirstValues().data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_TouchstoneRead16Port)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_TouchstoneReadWrite16Port(benchmark::State& state) {
  const QByteArray& text = benchText();
  orim_test::ThreadCountScope threads(int(state.range(0)));
  for (auto _ : state) {
    QByteArray written = writeTouchstone(readBenchText(state, text));
    if (written != text)
      state.SkipWithError("the written text differs from the text read");
    benchmark::DoNotOptimize(written.data());
  }
}
BENCHMARK(BM_TouchstoneReadWrite16Port)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

// The path a script takes, loadBlockFromFile and then saveMatrixToTouchstone: a port network
// loads the file and saves its matrix as stored. Compare with BM_TouchstonePlainFloorReadWrite
// of the same run. The argument is the thread count.
void scriptPathLoadSave(benchmark::State& state, const QByteArray& text, const QString& name) {
  orim_test::ThreadCountScope threads(int(state.range(0)));
  QTemporaryDir folder;
  const QString input = folder.filePath(name);
  const QString output = folder.filePath(QStringLiteral("out_") + name);
  QFile file(input);
  if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
    state.SkipWithError("cannot write the input file");
  file.close();
  for (auto _ : state) {
    Core::PortNetwork network;
    if (!network.loadMatrixFromTouchstone(input).isEmpty())
      state.SkipWithError("load failed");
    if (!network.saveMatrixToTouchstone(output, false, Core::PortNetwork::ExportAsStored).isEmpty())
      state.SkipWithError("save failed");
  }
  QFile written(output);
  if (!written.open(QIODevice::ReadOnly) || written.readAll() != text)
    state.SkipWithError("the saved file differs from the file loaded");
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

void BM_TouchstoneScriptPath16Port(benchmark::State& state) {
  scriptPathLoadSave(state, benchText(), QStringLiteral("bench.s16p"));
}
BENCHMARK(BM_TouchstoneScriptPath16Port)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

// A 4-port of 201 points (about 60 KB), the size most scripts handle, beside its own floor.
const QByteArray& smallText() {
  static const QByteArray text = [] {
    PelzoParameterMatrix matrix;
    const size_t ports = 4, points = 201;
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> re(ports * ports * points), im(re.size()), freq(points);
    for (size_t i = 0; i < re.size(); ++i) {
      re[i] = value(random);
      im[i] = value(random);
    }
    for (size_t p = 0; p < points; ++p) freq[p] = 1e8 * double(p + 1);
    matrix.setNumPorts(int(ports));
    matrix.setFreq(freq, 0);
    matrix.setReIm(re, im);
    return writeTouchstone(matrix);
  }();
  return text;
}

void BM_TouchstoneScriptPathSmall(benchmark::State& state) {
  scriptPathLoadSave(state, smallText(), QStringLiteral("small.s4p"));
}
BENCHMARK(BM_TouchstoneScriptPathSmall)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_TouchstonePlainFloorReadWriteSmall(benchmark::State& state) {
  const QByteArray& text = smallText();
  std::vector<char> out;
  for (auto _ : state) benchmark::DoNotOptimize(plainWrite(plainRead(text), out));
}
BENCHMARK(BM_TouchstonePlainFloorReadWriteSmall)->Unit(benchmark::kMillisecond);

// Load + save of one file on one thread and on the machine's count, alternated in one process
// (which goes first alternates too), so that a busy machine slows both alike. The counters are
// the minimum and median times of each and the ratio of the medians (machine count / one);
// the iteration time is the machine count's. Arguments: ports, points.
void BM_TouchstoneScriptPathThreadRatio(benchmark::State& state) {
  const size_t ports = size_t(state.range(0));
  const size_t points = size_t(state.range(1));
  const QString name = QStringLiteral("ratio_%1.s%2p").arg(points).arg(ports);
  const QByteArray text = writeTouchstone(randomNetwork(ports, points));
  QTemporaryDir folder;
  const QString input = folder.filePath(name);
  const QString output = folder.filePath(QStringLiteral("out_") + name);
  for (const QString& path :
       {input, QString::fromLocal8Bit(std::getenv("ORIM_BENCH_TOUCHSTONE_FOLDER"))}) {
    if (path.isEmpty())
      continue;
    QFile file(path == input ? input : QDir(path).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
      state.SkipWithError("cannot write the input file");
  }
  const int machine = omp_get_num_procs();
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  struct Times {
    std::vector<double> load_save, save;
  };
  Times one, many;
  const auto loadSave = [&](int threads, Times& times) {
    orim_test::ThreadCountScope scope(threads);
    const auto start = Clock::now();
    Core::PortNetwork network;
    if (!network.loadMatrixFromTouchstone(input).isEmpty())
      state.SkipWithError("load failed");
    const auto loaded = Clock::now();
    if (!network.saveMatrixToTouchstone(output, false, Core::PortNetwork::ExportAsStored).isEmpty())
      state.SkipWithError("save failed");
    const auto saved = Clock::now();
    times.load_save.push_back(ms(saved - start));
    times.save.push_back(ms(saved - loaded));
  };
  bool one_first = true;
  for (auto _ : state) {
    if (one_first) {
      loadSave(1, one);
      loadSave(machine, many);
    } else {
      loadSave(machine, many);
      loadSave(1, one);
    }
    one_first = !one_first;
    state.SetIterationTime(many.load_save.back() / 1e3);
  }
  QFile written(output);
  if (!written.open(QIODevice::ReadOnly) || written.readAll() != text)
    state.SkipWithError("the saved file differs from the file loaded");
  const auto median = [](std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times.empty() ? 0.0 : times[times.size() / 2];
  };
  const auto least = [](const std::vector<double>& times) {
    return times.empty() ? 0.0 : *std::min_element(times.begin(), times.end());
  };
  state.counters["threads"] = machine;
  state.counters["one_min_ms"] = least(one.load_save);
  state.counters["one_med_ms"] = median(one.load_save);
  state.counters["all_min_ms"] = least(many.load_save);
  state.counters["all_med_ms"] = median(many.load_save);
  state.counters["all_over_one"] = median(many.load_save) / std::max(median(one.load_save), 1e-9);
  state.counters["save_one_med_ms"] = median(one.save);
  state.counters["save_all_med_ms"] = median(many.save);
  state.counters["save_all_over_one"] = median(many.save) / std::max(median(one.save), 1e-9);
}
BENCHMARK(BM_TouchstoneScriptPathThreadRatio)
    ->Args({2, 10000})
    ->Args({4, 10000})
    ->Args({16, 1000})
    ->Args({16, 10000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The reader and the writer alone, in memory, on one thread and on the machine's count,
// alternated: the ratios of the medians (machine count / one) of reading the text and of
// writing it to a sink that keeps nothing. Arguments: ports, points.
void BM_TouchstoneReadWriteThreadRatio(benchmark::State& state) {
  const int ports = int(state.range(0));
  const PelzoParameterMatrix matrix = randomNetwork(size_t(ports), size_t(state.range(1)));
  const QByteArray text = writeTouchstone(matrix);
  const int machine = omp_get_num_procs();
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
  };
  std::vector<double> read[2], write[2];
  for (auto _ : state) {
    for (const int k : {0, 1}) {
      orim_test::ThreadCountScope scope(k == 0 ? 1 : machine);
      const auto start = Clock::now();
      TouchstoneData data;
      if (readTouchstone(data, text, ports) != TouchstoneResult::Ok)
        state.SkipWithError("read failed");
      const auto parsed = Clock::now();
      writeTouchstone(matrix, [](const char* piece, size_t size) {
        benchmark::DoNotOptimize(piece);
        benchmark::DoNotOptimize(size);
      });
      read[k].push_back(ms(parsed - start));
      write[k].push_back(ms(Clock::now() - parsed));
    }
  }
  const auto median = [](std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times.empty() ? 0.0 : times[times.size() / 2];
  };
  state.counters["threads"] = machine;
  state.counters["read_one_ms"] = median(read[0]);
  state.counters["read_all_over_one"] = median(read[1]) / std::max(median(read[0]), 1e-9);
  state.counters["write_one_ms"] = median(write[0]);
  state.counters["write_all_over_one"] = median(write[1]) / std::max(median(write[0]), 1e-9);
}
BENCHMARK(BM_TouchstoneReadWriteThreadRatio)
    ->Args({2, 3000})
    ->Args({2, 10000})
    ->Args({4, 10000})
    ->Args({16, 1000})
    ->Args({16, 10000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
