// The 1L exports of 20 DUTs of 10 measurements: the statistics tables as CSV
// texts (loss at five frequencies, impedance from each time network) and the
// CSV files of the 40 plots. The measurements are 2-ports of a lossy line;
// the DUTs share them, which changes nothing in the work. Run on one core:
// OMP_NUM_THREADS=1.

#include "core/matrix_operations/parameter_matrix_operations.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/common_deltal/delta_l_1l_plots.h"
#include "plugins/common_deltal/delta_l_1l_report.h"
#include "plugins/common_deltal/delta_l_1l_statistics.h"
#include "testing/delta_l_traces.h"
#include "testing/widgets/widget_test_env.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <limits>

namespace {

// Times three consumers of the same 1L data: the statistics tables as CSV texts, the CSV files of
// the plots, and the refresh of the page. Each builds its DUT maps before its loop, one with
// frequency networks and one with their time-domain counterparts. Both maps use the same DUT names
// as keys, and their measurement lists run in the same order. The point count is the benchmark
// argument.
struct DutMaps {
  DeltaL1LDutMap input, tdr;
};

// Computes ten measurements and their time networks once, then enters the same two lists under
// twenty names. The consumers thus see 200 measurements, while the costly conversion to time runs
// only ten times.
DutMaps dutMaps(int points) {
  DutMaps maps;
  const std::vector<double> hz = orim_test::evenlySpacedHz(1e7, 40e9, points);
  QVector<Core::PortNetworkPtr> measurements, times;
  for (int m = 0; m < 10; ++m) {
    orim_test::DeltaLLineModel model;
    // The model is new in each pass, so the factors do not pile up: the loss is scaled by 1.00 for
    // the first measurement and 1.09 for the last.
    model.dielectricLoss *= 1.0 + 0.01 * m;
    Core::PortNetworkPtr network(new Core::PortNetwork());
    network->setMatrix(orim_test::deltaLTwoPortTrace(model, 5.0, hz), true);
    network->setName(QStringLiteral("meas_%1.s2p").arg(m));
    measurements.append(network);
    PelzoParameterMatrix time;
    Core::ParameterMatrixOperations::convertFreqParametersToTime(
        network->getMatrix(), time, TimeValue{std::numeric_limits<double>::quiet_NaN(), TimeS},
        TimeValue{0.0, TimeS});
    // The clone takes the time matrix, so the original keeps its frequency data for the input map.
    Core::PortNetworkPtr time_network = network->clone();
    time_network->setMatrix(std::move(time), true);
    times.append(time_network);
  }
  for (int d = 0; d < 20; ++d) {
    // Padding to two digits makes the text order of the keys match the numbers, DUT 00 to DUT 19;
    // unpadded, DUT 10 would sort before DUT 2.
    const QString name = QStringLiteral("DUT %1").arg(d, 2, 10, QLatin1Char('0'));
    maps.input.insert(name, measurements);
    maps.tdr.insert(name, times);
  }
  return maps;
}

void BM_DeltaL1LTableCsvs(benchmark::State& state) {
  const DutMaps maps = dutMaps(static_cast<int>(state.range(0)));
  QString loss, impedance;
  for (auto _ : state) {
    // The length of 5.0 is the one the traces were generated with. The two strings are outputs and
    // are passed again in each iteration.
    deltaL1LGetTableCsvs(maps.input, maps.tdr, {5.0, LengthIn}, {4.0, 8.0, 12.89, 16.0, 28.0}, loss,
                         impedance);
    benchmark::DoNotOptimize(loss.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DeltaL1LTableCsvs)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->ArgName("points")
    ->Unit(benchmark::kMillisecond);

void BM_DeltaL1LPlotCsvs(benchmark::State& state) {
  // Qt needs an application object before any widget exists, and the plots are widgets.
  orim_test::widgetTestApp();
  const DutMaps maps = dutMaps(static_cast<int>(state.range(0)));
  QTemporaryDir folder;
  for (auto _ : state) {
    // Each iteration writes to the same folder under the same DUT names. An empty return text
    // means success.
    const QString error = deltaL1LSavePlotCsvs(QStringLiteral("/bench"), folder.path(), maps.input,
                                               maps.tdr, {5.0, LengthIn});
    if (!error.isEmpty())
      state.SkipWithError(error.toUtf8().constData());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DeltaL1LPlotCsvs)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->ArgName("points")
    ->Unit(benchmark::kMillisecond);

// The 1L page's refresh after a calculation: the selected DUT's SDD21 and TDR
// plots and both statistics tables of all DUTs.
void BM_DeltaL1LPageRefresh(benchmark::State& state) {
  orim_test::widgetTestApp();
  const DutMaps maps = dutMaps(static_cast<int>(state.range(0)));
  // The two plot widgets are created once and filled again in each iteration, so their
  // construction is not timed.
  QSharedPointer<PlotWidget> sdd21(new PlotWidget(QStringLiteral("/bench/dut_plot")));
  QSharedPointer<PlotWidget> tdr(new PlotWidget(QStringLiteral("/bench/tdr_plot")));
  // The first key is DUT 00. The plots show this DUT alone, while the tables below cover all
  // twenty.
  const QString dut = maps.input.firstKey();
  for (auto _ : state) {
    deltaL1LBuildSdd21Plot(sdd21, dut, maps.input.value(dut), {5.0, LengthIn}, {}, false);
    deltaL1LBuildTdrPlot(tdr, dut, maps.tdr.value(dut), {}, false);
    // The tables are new in each iteration, so no rows carry over from the one before.
    DeltaLReportTable loss, impedance;
    deltaL1LBuildStatisticsTable(maps.input, maps.tdr, {5.0, LengthIn},
                                 {4.0, 8.0, 12.89, 16.0, 28.0}, loss, impedance);
    benchmark::DoNotOptimize(loss.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DeltaL1LPageRefresh)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->ArgName("points")
    ->Unit(benchmark::kMillisecond);

}  // namespace
