// The IL/RL Envelope tool offscreen: the redraw of a selected 4-port of 10 000 points (its
// check in the workbench and both plots), and the PDF report of 100 checked networks with the
// peak resident memory it took (meaningful when the case runs alone).
#include "core/cat/cat_meta_types.h"
#include "core/startup/core_meta_types.h"
#include "plugins/tool_cat_ilrl_envelope/cat_ilrl_envelope_tool.h"
#include "plugins/tool_cat_ilrl_envelope/cat_ilrl_report.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/widget_test_env.h"
#include "ui_cat_ilrl_envelope_tool.h"

#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <complex>

namespace {

// Times two paths of the IL/RL tool on synthetic 4-ports that hold two uncoupled through lines.
// The redraw case gives the tool one single-ended network and then times only the plot rendering.
// The report case converts and checks its networks up front, so the timed part is only the PDF
// export. Both start with the shared setup, because the tool and the report need the application,
// test settings and meta types in place.
PortNetworkPtr pair(const QString& name, double through_db, int points) {
  // The loss is an amplitude ratio, hence the 20: -3.0 dB gives about 0.708.
  const double through = std::pow(10.0, through_db / 20.0);
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(orim_test::makeMatrix(4, orim_test::linearFreqs(1e6, 1e6, points),
                                      [through](int r, int c, double f) {
                                        if (r == c)
                                          return std::complex<double>(0.01);
                                        // Integer division pairs port 0 with 1 and port 2 with 3;
                                        // entries between the two pairs are zero. The fixed 0.2 ns
                                        // delay turns the phase by -72 degrees at 1 GHz.
                                        if (r / 2 == c / 2)
                                          return through * std::polar(1.0, -2 * M_PI * f * 0.2e-9);
                                        return std::complex<double>(0.0);
                                      }),
                true);
  pn->setName(name);
  return pn;
}

// The library may call a benchmark function several times to settle its iteration count, so these
// steps can run more than once in a process.
void setUp() {
  orim_test::widgetTestApp();
  orim_test::initTestSettings();
  registerCoreMetaTypes();
  Core::catRegisterMetaTypes();
}

void BM_CatILRLSelectionRedraw(benchmark::State& state) {
  setUp();
  CatILRLEnvelopeTool tool;
  // The tool deletes its page.
  tool.run();
  tool.restoreUiState("");
  tool.addInputPortNetworks({pair("bench.s4p", -3.0, 10000)});
  for (auto _ : state) tool.renderResultPlots();
}
BENCHMARK(BM_CatILRLSelectionRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CatILRLPdfReport(benchmark::State& state) {
  setUp();
  const int count = static_cast<int>(state.range(0));
  const auto algorithm = Core::catCreateILRLCriterionAlgorithm(Core::CatILRLZeroLengthTestLoad);
  const Core::CatILRLCriterionSettings settings = algorithm->getDefaultSettings();
  QList<PortNetworkPtr> networks;
  QList<Core::CatILRLResultPtr> results;
  for (int k = 0; k < count; ++k) {
    // The loss grows with k, from -1.0 dB to -5.95 dB at k = 99, so the networks differ in name
    // and in curve.
    PortNetworkPtr pn = pair(QStringLiteral("n%1.s4p").arg(k), -1.0 - 0.05 * k, 1000);
    pn->setPortOrder(0);
    pn->convertMatrixToDifferentialWithDefaultMapping(true);
    // Network and result are appended in the same pass, so equal indexes in the two lists belong
    // together.
    networks << pn;
    results << Core::CatILRLResultPtr(new Core::CatILRLResult(algorithm->check(pn, settings)));
  }
  QTemporaryDir folder;
  for (auto _ : state) {
    const QString error = exportILRLResultsToPdf(folder.filePath("report.pdf"), "bench_ilrl",
                                                 networks, settings, results);
    if (!error.isEmpty())
      state.SkipWithError(error.toStdString().c_str());
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in KiB, so 1024 KiB count as 1 here. It is the high-water mark of the
  // whole process, which includes building and checking the inputs.
  state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_CatILRLPdfReport)
    ->Arg(100)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
