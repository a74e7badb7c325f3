// The Network Parameters job end to end: four 16-port networks of 10 000
// points sent to a real solver, converted to Z-parameters there and sent
// back. Run by hand; the solver is the built orim.

#include "plugins/tool_network_parameter/network_parameter_jobs.h"

#include "testing/event_loop.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/synthetic_networks.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kPorts = 16;
constexpr int kPoints = 10000;

// The job tests' session (the workbench side of the channel and a solver
// process), opened and closed by hand.
class BenchSolverSession : public orim_test::SolverSessionTest {
 public:
  void TestBody() override {}
  bool open() {
    SetUp();
    return startSolver();
  }
  void close() { TearDown(); }
};

void BM_NetworkParameterConvertToZ(benchmark::State& state) {
  testApp();
  BenchSolverSession session;
  if (!session.open()) {
    state.SkipWithError("no solver connected");
    session.close();
    return;
  }
  QVector<PortNetworkPtr> inputs;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    PortNetworkPtr pn(new Core::PortNetwork());
    pn->setMatrix(orim_test::randomPassive(kPorts, kPoints, seed), true);
    pn->setName(QStringLiteral("large%1.s16p").arg(seed));
    inputs.append(pn);
  }
  for (auto _ : state) {
    NetworkParameterJob job;
    orim_test::JobResult finished(job);
    if (!job.executeConvertParameterType(inputs, ParameterZ) || !finished.wait(120000)) {
      state.SkipWithError("the job did not finish");
      break;
    }
    for (const PortNetworkPtr& result : job.result_pns)
      if (!result || result->getMatrix().getParameterType() != ParameterZ)
        state.SkipWithError("a result is missing");
  }
  session.close();
}
BENCHMARK(BM_NetworkParameterConvertToZ)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
