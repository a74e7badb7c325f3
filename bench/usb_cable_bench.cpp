// The USB cable check: its result crossing the solver channel (encode and decode).

#include "core/usb_cable/usb_cable_result.h"
#include "libraries/support/safe_data_stream.h"
#include "testing/usb_cable/usb_cable_results.h"

#include <benchmark/benchmark.h>

namespace {

// Every table of the result under two keys with 10 000 points: more than a calculation over
// fifteen 10 000-point files stores (its curves stop at 12.5 GHz), so an upper bound.
void BM_UsbCableResultEncodeDecode(benchmark::State& state) {
  const Core::UsbCableResult result = orim_test::filledUsbCableResult(10000);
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
