// A 16-port, 10k-point port network as a data chunk: building the parcel and
// reading it back should cost about what encoding and decoding the network
// costs, since the value is streamed once and never copied around it.

#include "common/comm/data_chunk_core.h"
#include "core/records/core_meta_types.h"

#include <benchmark/benchmark.h>

namespace {

PortNetworkPtr largeNetwork() {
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
  PortNetworkPtr network(new Core::PortNetwork());
  network->setMatrix(matrix, true);
  return network;
}

void BM_PortNetworkChunkBuild(benchmark::State& state) {
  const PortNetworkPtr network = largeNetwork();
  qint64 bytes = 0;
  for (auto _ : state) {
    QSharedPointer<DataChunkMessage> chunk = DataChunkMessage::create(network, 1);
    const QByteArray parcel = chunk->toParcel();
    bytes = parcel.size();
    benchmark::DoNotOptimize(parcel.constData());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_PortNetworkChunkBuild)->Unit(benchmark::kMillisecond);

void BM_PortNetworkChunkRead(benchmark::State& state) {
  registerCoreMetaTypes();
  const QByteArray payload = DataChunkMessage::create(largeNetwork(), 1)->toParcel().mid(8);
  for (auto _ : state) {
    auto chunk = LocalMessage::createFromData(payload).staticCast<DataChunkMessage>();
    PortNetworkPtr network;
    DataChunkMessage::getData(*chunk, network);
    benchmark::DoNotOptimize(network->getNumPorts());
  }
  state.SetBytesProcessed(state.iterations() * payload.size());
}
BENCHMARK(BM_PortNetworkChunkRead)->Unit(benchmark::kMillisecond);

}  // namespace
