// The USB cable check: the calculation over fifteen 4-port files of 10 000 points, and its
// result crossing the solver channel (encode and decode).

#include "core/usb_cable/usb_cable_algo.h"
#include "core/usb_cable/usb_cable_result.h"
#include "libraries/math/pelzo_error_mode.h"
#include "libraries/support/safe_data_stream.h"
#include "testing/thread_count.h"
#include "testing/usb_cable/usb_cable_cables.h"

#include <benchmark/benchmark.h>

namespace {

QVector<Core::PortNetworkPtr> cable10k() {
  return orim_test::makeUsbCable(orim_test::usbCableA(), orim_test::usbCableFrequencies(10000),
                                 Core::PortNetwork::PortOrderSequential);
}

QVector<Core::PortNetworkPtr> clones(const QVector<Core::PortNetworkPtr>& networks) {
  QVector<Core::PortNetworkPtr> copies;
  for (const Core::PortNetworkPtr& network : networks) copies.append(network->clone());
  return copies;
}

// The whole calculation, the conversion of the fifteen networks to mixed mode included.
void BM_UsbCableCalculate(benchmark::State& state) {
  orim_test::ThreadCountScope one_core(1);
  PelzoErrorModeScope throwing(true);
  const QVector<Core::PortNetworkPtr> single_ended = cable10k();
  Core::UsbCableSettings settings;
  for (auto _ : state) {
    state.PauseTiming();
    const QVector<Core::PortNetworkPtr> networks = clones(single_ended);
    Core::UsbCableResult result;
    state.ResumeTiming();
    Core::usbCableCalculate31TypeC(networks, settings, result);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_UsbCableCalculate)->Unit(benchmark::kMillisecond);

// The type-0 result of those files, as the solver sends it and the workbench reads it.
void BM_UsbCableResultEncodeDecode(benchmark::State& state) {
  orim_test::ThreadCountScope one_core(1);
  PelzoErrorModeScope throwing(true);
  Core::UsbCableResult result;
  Core::usbCableCalculate31TypeC(cable10k(), Core::UsbCableSettings(), result);
  for (auto _ : state) {
    QByteArray bytes;
    {
      SafeDataStream out(&bytes);
      result.encode(out);
    }
    Core::UsbCableResult read;
    SafeDataStream in(bytes);
    read.unserialize(in);
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(BM_UsbCableResultEncodeDecode)->Unit(benchmark::kMillisecond);

}  // namespace
