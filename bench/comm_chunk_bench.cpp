// A 16-port, 10k-point port network as a data chunk: building the parcel and
// reading it back should cost about what encoding and decoding the network
// costs, since the value is streamed once and never copied around it. And
// the record of a large PCR check on its way to the workbench through a real
// local socket, whole or sent while it is encoded.

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_endpoints.h"
#include "core/pcr/pcr.h"
#include "core/startup/core_meta_types.h"
#include "testing/event_loop.h"
#include "testing/synthetic_networks.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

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

// The record of the realistic 16-port's check as the calculation leaves it: 256 elements
// of 320 001 samples on one time axis, three responses each, and three model networks of
// 10 000 points (1.1 GB encoded).
Core::PcrCheckInfo largeCheckRecord() {
  constexpr int kPorts = 16;
  constexpr int kSamples = 320001;
  Core::PcrCheckInfo check;
  QVector<double> time(kSamples);
  for (int i = 0; i < kSamples; ++i) time[i] = (i - kSamples / 2) * 1.5625e-12;
  QVector<QVector<float>> measured(kPorts * kPorts);
  for (int e = 0; e < kPorts * kPorts; ++e) {
    measured[e].resize(kSamples);
    for (int i = 0; i < kSamples; ++i) measured[e][i] = float(std::sin(1e-4 * i * (e + 1)));
  }
  for (int r = 0; r < kPorts; ++r)
    for (int c = 0; c < kPorts; ++c) {
      Core::PcrComponentInfo base;
      base.time_ = time;
      base.original_response_ = measured[r * kPorts + c];
      Core::PcrComponentInfo p = base, ca = base, re = base;
      p.model_response_ = QVector<float>(kSamples, 0.5f);
      ca.model_response_ = QVector<float>(kSamples, 0.25f);
      re.model_response_ = measured[c * kPorts + r];
      check.passivity_info_.setComponentInfo(r, c, p);
      check.causality_info_.setComponentInfo(r, c, ca);
      check.reciprocity_info_.setComponentInfo(r, c, re);
    }
  for (int t = Core::PcrCheckPassivity; t <= Core::PcrCheckReciprocity; ++t)
    check.checkInfo(t)->model_pn_ = largeNetwork();
  return check;
}

// Encoding the record into the pieces the solver sends, each dropped at once (argument 1),
// or whole into one reserved buffer as before (argument 0): the encoding's own speed,
// without the socket.
void BM_PcrRecordEncode(benchmark::State& state) {
  const bool streamed = state.range(0) != 0;
  registerCoreMetaTypes();
  const Core::PcrCheckInfo record = largeCheckRecord();
  qint64 bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    if (streamed) {
      DataChunkMessage::streamParcel(record, 0, LocalMessageComm::kStreamPieceSize,
                                     [&](const QByteArray& piece) {
                                       bytes += piece.size();
                                       return true;
                                     });
    } else {
      const QByteArray parcel = DataChunkMessage::create(record, 0)->toParcel();
      bytes = parcel.size();
    }
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_PcrRecordEncode)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// From the solver's send until the workbench end has the whole parcel. Argument 0 encodes
// the chunk whole first and hands the parcel over; 1 sends it while it is encoded, as the
// solver does. Both ends run in this process (the receiving end holds the parcel), so the
// peak memory says nothing about the solver alone; bench/memory_peaks.sh has that.
void BM_PcrRecordToWorkbench(benchmark::State& state) {
  const bool streamed = state.range(0) != 0;
  testApp();
  registerCoreMetaTypes();
  const Core::PcrCheckInfo record = largeCheckRecord();
  auto server = std::make_unique<LocalServerController>();
  auto client = std::make_unique<LocalClientController>();
  bool listening = false;
  QObject::connect(server.get(), &LocalServerController::startedListening,
                   [&] { listening = true; });
  const QString name = uniqueServerName();
  emit server->workerStartListening(name);
  waitUntil([&] { return listening; });
  LocalMessageComm ide, solver;
  ide.setSocketController(server.get());
  solver.setSocketController(client.get());
  qint64 received = 0;
  QObject::connect(server.get(), &LocalSocketController::parcelReceived,
                   [&](const QByteArray& parcel) { received = parcel.size(); });
  emit client->workerConnectToServer(name);
  if (!waitUntil([&] { return server->isConnected() && client->isConnected(); }) ||
      ide.sendBeginSession() == 0 || !waitUntil([&] { return solver.hasActiveSession(); })) {
    state.SkipWithError("no connection");
    return;
  }
  for (auto _ : state) {
    received = 0;
    bool sent = false;
    if (streamed) {
      sent = solver.sendDataAuto(record, 0);
    } else {
      sent = client->sendParcel(DataChunkMessage::create(record, 0)->toParcel(), true);
    }
    if (!sent || !waitUntil([&] { return received > 0; }, 600000)) {
      state.SkipWithError("the record did not arrive");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * received);
}
BENCHMARK(BM_PcrRecordToWorkbench)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
