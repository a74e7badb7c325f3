// Binary form of a 16-port network with 10k frequency points (about 41 MB),
// the size of the largest networks that travel between workbench and solver.

#include "core/port_network/port_network.h"
#include "libraries/support/safe_data_stream.h"

#include <benchmark/benchmark.h>

namespace {

Core::PortNetwork largeNetwork() {
  constexpr int kPorts = 16;
  constexpr int kPoints = 10000;
  PelzoParameterMatrix matrix;
  matrix.setNumPorts(kPorts);
  std::vector<double> freq(kPoints);
  for (int p = 0; p < kPoints; ++p) freq[p] = 1e7 * (p + 1);
  matrix.setFreq(freq, 0);
  std::vector<double> re(size_t(kPorts) * kPorts * kPoints), im(re.size());
  for (size_t i = 0; i < re.size(); ++i) {
    re[i] = 1.0 / double(i + 1);
    im[i] = -0.5 / double(i + 2);
  }
  matrix.setReIm(std::move(re), std::move(im));
  Core::PortNetwork network;
  network.setMatrix(matrix, true);
  return network;
}

void BM_PortNetworkEncode(benchmark::State& state) {
  const Core::PortNetwork network = largeNetwork();
  for (auto _ : state) {
    QByteArray bytes;
    bytes.reserve(int(network.encodedSize()));
    SafeDataStream stream(&bytes);
    network.encode(stream);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(state.iterations() * network.encodedSize());
}
BENCHMARK(BM_PortNetworkEncode)->Unit(benchmark::kMillisecond);

void BM_PortNetworkUnserialize(benchmark::State& state) {
  const Core::PortNetwork network = largeNetwork();
  QByteArray bytes;
  {
    SafeDataStream stream(&bytes);
    network.encode(stream);
  }
  for (auto _ : state) {
    Core::PortNetwork read;
    SafeDataStream stream(bytes);
    read.unserialize(stream);
    benchmark::DoNotOptimize(read.getNumPorts());
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_PortNetworkUnserialize)->Unit(benchmark::kMillisecond);

}  // namespace
