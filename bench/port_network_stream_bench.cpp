// Binary form of a 16-port network with 10k frequency points (about 41 MB),
// the size of the largest networks that travel between workbench and solver.

#include "core/port_network/port_network.h"
#include "libraries/support/safe_data_stream.h"
#include "testing/synthetic_networks.h"

#include <benchmark/benchmark.h>

namespace {

Core::PortNetwork largeNetwork() {
  const PelzoParameterMatrix matrix = orim_test::decayingMatrix(16, 10000);
  Core::PortNetwork network;
  network.setMatrix(matrix, true);
  return network;
}

void BM_PortNetworkEncode(benchmark::State& state) {
  const Core::PortNetwork network = largeNetwork();
  for (auto _ : state) {
    QByteArray bytes;
    // Reserving the encoded size first keeps reallocation while the array grows out of the timing.
    // The cast to int holds because 16 x 16 x 10 000 complex doubles are about 41 MB, far below
    // the int limit.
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
    // The writing stream ends with this block, so the bytes are complete before the loop opens its
    // own stream on them.
    SafeDataStream stream(&bytes);
    network.encode(stream);
  }
  for (auto _ : state) {
    // A new network and stream per pass make each read start at the first byte, with nothing left
    // from the pass before.
    Core::PortNetwork read;
    SafeDataStream stream(bytes);
    read.unserialize(stream);
    benchmark::DoNotOptimize(read.getNumPorts());
  }
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_PortNetworkUnserialize)->Unit(benchmark::kMillisecond);

}  // namespace
