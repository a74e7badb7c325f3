// The USB cable check: the calculation over fifteen 4-port files of 10 000 points, its result
// crossing the solver channel (encode and decode), the fifteen plot CSV files and the PDF report
// of that result.

#include "core/usb_cable/usb_cable_algo.h"
#include "core/usb_cable/usb_cable_result.h"
#include "libraries/math/pelzo_error_mode.h"
#include "libraries/support/safe_data_stream.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/common_usb_cable/usb_cable_exports.h"
#include "testing/thread_count.h"
#include "testing/usb_cable/usb_cable_cables.h"
#include "testing/widgets/widget_test_env.h"

#include <QTemporaryDir>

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

QSharedPointer<Core::UsbCableResult> result10k() {
  static const QSharedPointer<Core::UsbCableResult> result = [] {
    PelzoErrorModeScope throwing(true);
    auto r = QSharedPointer<Core::UsbCableResult>::create();
    Core::usbCableCalculate31TypeC(cable10k(), Core::UsbCableSettings(), *r);
    return r;
  }();
  return result;
}

// The type-0 result of those files, as the solver sends it and the workbench reads it.
void BM_UsbCableResultEncodeDecode(benchmark::State& state) {
  orim_test::ThreadCountScope one_core(1);
  const Core::UsbCableResult& result = *result10k();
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

// The fifteen plot CSV files of that result.
void BM_UsbCablePlotCsvFiles(benchmark::State& state) {
  orim_test::widgetTestApp();
  orim_test::initTestSettings();
  orim_test::ThreadCountScope one_core(1);
  const auto settings = QSharedPointer<Core::UsbCableSettings>::create();
  QTemporaryDir dir;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        saveUsbCableResultPlotCsvFiles("/usb_cable_bench", dir.path(), settings, result10k()));
}
BENCHMARK(BM_UsbCablePlotCsvFiles)->Unit(benchmark::kMillisecond);

// The full report: the table and fifteen plots at 1200 dpi on US Letter pages.
void BM_UsbCablePdfReport(benchmark::State& state) {
  orim_test::widgetTestApp();
  orim_test::initTestSettings();
  orim_test::ThreadCountScope one_core(1);
  const auto settings = QSharedPointer<Core::UsbCableSettings>::create();
  QSharedPointer<PlotWidget> plot(new PlotWidget(QStringLiteral("/usb_cable_bench/result_plot")));
  QTemporaryDir dir;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        writeUsbCablePdfReport(plot, dir.filePath("report.pdf"), settings, result10k()));
}
BENCHMARK(BM_UsbCablePdfReport)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
