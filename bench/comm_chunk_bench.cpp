// A 16-port, 10k-point port network as a data chunk: building the parcel and
// reading it back should cost about what encoding and decoding the network
// costs, since the value is streamed once and never copied around it.

#include "common/comm/data_chunk_core.h"
#include "core/startup/core_meta_types.h"
#include "testing/synthetic_networks.h"

#include <benchmark/benchmark.h>

namespace {

PortNetworkPtr largeNetwork() {
  const PelzoParameterMatrix matrix = orim_test::decayingMatrix(16, 10000);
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
