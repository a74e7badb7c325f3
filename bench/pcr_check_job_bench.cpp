// The PCR check tool's job end to end on the realistic 16-port (10 000 points to 20 GHz):
// the workbench sends the network, the built orim checks it as the solver and sends the
// 1.1 GB record back, and the workbench end decodes it. This is what a user of the tool
// waits for. The solver's peak resident memory is read from its /proc status when the job
// has finished. ORIM_BENCH_SOLVER names another orim to run as the solver (a build to
// compare with).
#include "bench/realistic_vna_network.h"
#include "core/pcr/pcr_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugins/tool_pcr_check/pcr_check_jobs.h"
#include "testing/solver_session/solver_session_test.h"

#include <QFile>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

namespace {

// The job-test fixture driven by hand: one solver for the run.
class BenchSession : public orim_test::SolverSessionTest {
 public:
  void TestBody() override {}
  bool start() {
    SetUp();
    const QString other = qEnvironmentVariable("ORIM_BENCH_SOLVER");
    if (!other.isEmpty())
      AppSettings::setValue(QStringLiteral("ide/solver_runner/solver_program"), other);
    return startSolver();
  }
  void stop() { TearDown(); }
  qint64 pid() const { return solverPid(); }
};

// VmHWM of a process in MB; 0 when it cannot be read.
double peakResidentMb(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly))
    return 0;
  const QRegularExpressionMatch match =
      QRegularExpression(QStringLiteral("VmHWM:\\s+(\\d+) kB")).match(status.readAll());
  return match.hasMatch() ? match.captured(1).toDouble() / 1024.0 : 0;
}

void BM_PcrCheckJobRealisticVna(benchmark::State& state) {
  Core::registerPcrMetaTypes();
  const PortNetworkPtr network = orim_bench::realisticVnaNetwork();
  BenchSession session;
  if (!session.start()) {
    state.SkipWithError("the solver did not start");
    return;
  }
  const qint64 pid = session.pid();
  for (auto _ : state) {
    PcrCheckAllJob job;
    orim_test::JobResult finished(job);
    if (!job.execute({network}, Core::PcrSettings()) || !finished.wait(900000) ||
        !finished.all_ok() || job.results_.size() != 1 || !job.results_[0]) {
      state.SkipWithError("the job did not bring its record");
      break;
    }
    benchmark::DoNotOptimize(job.results_[0]->passivity_info_.percentage_);
  }
  state.counters["solver_peak_rss_MB"] = peakResidentMb(pid);
  session.stop();
}
BENCHMARK(BM_PcrCheckJobRealisticVna)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
