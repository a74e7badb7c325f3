// The 2L/3L PDF report of a 3L result: three fits, three tables (the
// impedance table converts each 4-port input to time) and four plot pictures
// of 2800 pixels, printed to a PDF. Runs on the machine's threads (the time
// conversions are parallel); points 2500 .. 10 000 show how it grows.

#include "core/delta_l/delta_l_deembedding.h"
#include "plugins/common_deltal/delta_l_23l_pdf_report.h"
#include "testing/delta_l_traces.h"
#include "testing/widgets/widget_test_env.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_DeltaL23LPdfReport(benchmark::State& state) {
  orim_test::widgetTestApp();
  const orim_test::DeltaLLineModel model;
  const std::vector<double> hz =
      orim_test::evenlySpacedHz(1e7, 40e9, static_cast<int>(state.range(0)));
  DeltaLResultList inputs, results;
  for (double inches : {10.0, 5.0, 2.0}) {
    Core::PortNetworkPtr trace(new Core::PortNetwork());
    trace->setMatrix(orim_test::deltaLFourPortTrace(model, inches, hz, false), true);
    inputs.append(trace);
  }
  for (auto pair : {std::make_pair(0, 1), std::make_pair(1, 2), std::make_pair(0, 2)}) {
    Core::PortNetworkPtr result(new Core::PortNetwork());
    Core::calculateDeltaL2L(inputs[pair.first], inputs[pair.second], result);
    results.append(result);
  }
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("report.pdf"));
  for (auto _ : state) {
    const QString error = deltaL23LSavePdfReport(
        QStringLiteral("/bench"), file, inputs, results, {}, {4.0, 8.0, 12.89, 16.0, 28.0},
        {10.0, LengthIn}, {5.0, LengthIn}, {2.0, LengthIn});
    if (!error.isEmpty())
      state.SkipWithError(error.toUtf8().constData());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DeltaL23LPdfReport)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->ArgName("points")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
