// The IL/RL envelope job end to end through the built orim as solver: ten mixed-mode 4-ports
// of 10 000 points (10 MHz .. 100 GHz, the grid of the PCR benchmark) under the zero-length
// criterion, with and without the PCR check.
#include "core/cat/cat_ilrl.h"
#include "core/cat/cat_meta_types.h"
#include "core/pcr/pcr_meta_types.h"
#include "plugins/tool_cat_ilrl_envelope/cat_ilrl_envelope_job.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/synthetic_networks.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>

namespace {

// The job-test fixture driven by hand: it starts the solver once for all iterations.
class BenchSession : public orim_test::SolverSessionTest {
 public:
  void TestBody() override {}
  bool start() {
    SetUp();
    return startSolver();
  }
  void stop() { TearDown(); }
};

QList<PortNetworkPtr> networks(int count, int points) {
  QList<PortNetworkPtr> list;
  for (int k = 0; k < count; ++k) {
    const double through = std::pow(10.0, -(1.0 + k) / 20.0);
    PortNetworkPtr pn(new Core::PortNetwork());
    pn->setMatrix(orim_test::makeMatrix(4, orim_test::linearFreqs(10e6, 10e6, points),
                                        [through](int r, int c, double f) {
                                          if (r == c)
                                            return std::complex<double>(0.01);
                                          if (r / 2 == c / 2)
                                            return through *
                                                   std::polar(1.0, -2 * M_PI * f * 0.2e-9);
                                          return std::complex<double>(0.0);
                                        }),
                  true);
    pn->setPortOrder(0);
    pn->convertMatrixToDifferentialWithDefaultMapping(true);
    list.append(pn);
  }
  return list;
}

void BM_CatILRLEnvelopeJob(benchmark::State& state) {
  const bool check_pcr = state.range(0) != 0;
  Core::catRegisterMetaTypes();
  Core::registerPcrMetaTypes();
  BenchSession session;
  if (!session.start()) {
    state.SkipWithError("the solver did not start");
    return;
  }
  const QList<PortNetworkPtr> inputs = networks(static_cast<int>(state.range(1)), 10000);
  const Core::CatILRLCriterionSettings settings =
      Core::catCreateILRLCriterionAlgorithm(Core::CatILRLZeroLengthTestLoad)->getDefaultSettings();
  for (auto _ : state) {
    CatILRLEnvelopeJob job;
    orim_test::JobResult finished(job);
    if (!job.execute(inputs, settings, check_pcr, Core::PcrSettings()) || !finished.wait(600000)) {
      state.SkipWithError("the job did not finish");
      break;
    }
    benchmark::DoNotOptimize(job.results_);
  }
  session.stop();
}
// Arguments: PCR check on, number of networks.
BENCHMARK(BM_CatILRLEnvelopeJob)
    ->Args({0, 10})
    ->Args({1, 10})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
