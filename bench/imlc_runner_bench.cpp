// The IMLCRun runner against the fake: a whole run (start, poll, load, mixed-mode conversion
// of the 4-port), the fake alone started and awaited the same way, and the load and
// conversion alone. The runner's overhead is the first minus the second; an EUL FEXT
// extraction makes 21 to 58 runs.

#include "core/material_characterization/material_characterization_common.h"
#include "libraries/support/app_settings.h"
#include "testing/fake_imlcrun/fake_imlcrun_deck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// A private settings store that names the fake, and a folder with a deck of `points` points.
class Workspace {
 public:
  explicit Workspace(int points) {
    static QTemporaryDir settings_folder;
    static const bool settings_ready = [] {
      QCoreApplication::setOrganizationName("Calvorin Bench");
      QCoreApplication::setApplicationName("imlc_bench");
      QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_folder.path());
      return AppSettings::init();
    }();
    (void)settings_ready;
    AppSettings::setValue(ImlcSettings::kBinary, QStringLiteral(FAKE_IMLCRUN_BINARY));
    QFile deck(deckPath());
    if (deck.open(QIODevice::WriteOnly))
      deck.write(fake_imlcrun::sampleDeck(points));
  }
  QString deckPath() const { return folder_.path() + "/smooth.imp"; }
  QString folder() const { return folder_.path(); }
  // Runs the fake on the deck as the runner would, without the runner.
  void runFake() const {
    QProcess process;
    process.setWorkingDirectory(folder());
    process.start(FAKE_IMLCRUN_BINARY, {"smooth.imp", "-f", "smooth_imlc.s4p"});
    process.waitForFinished(-1);
  }

 private:
  QTemporaryDir folder_;
};

// 1601 to 12801 points, in milliseconds, with the growth in points fitted.
void pointCounts(benchmark::internal::Benchmark* bench) {
  bench->Arg(1601)->Arg(3201)->Arg(6401)->Arg(12801)->ArgName("points");
  bench->Unit(benchmark::kMillisecond)->Complexity();
}

void BM_ImlcRunnerWholeRun(benchmark::State& state) {
  Workspace workspace(int(state.range(0)));
  for (auto _ : state) {
    const Core::PortNetworkPtr network = Core::materialCharacterizationRunImlcOnFile(
        workspace.deckPath(), true, "smooth_imlc.s4p", nullptr);
    benchmark::DoNotOptimize(network.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ImlcRunnerWholeRun)->Apply(pointCounts);

void BM_ImlcFakeAlone(benchmark::State& state) {
  Workspace workspace(int(state.range(0)));
  for (auto _ : state) workspace.runFake();
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ImlcFakeAlone)->Apply(pointCounts);

void BM_ImlcResultLoadAndConvert(benchmark::State& state) {
  Workspace workspace(int(state.range(0)));
  workspace.runFake();
  const QString result = workspace.folder() + "/smooth_imlc.s4p";
  for (auto _ : state) {
    Core::PortNetwork network;
    if (!network.loadMatrixFromTouchstone(result).isEmpty())
      state.SkipWithError("the fake wrote no result");
    network.setPortOrder(Core::PortNetwork::PortOrderOddEven);
    network.convertMatrixToDifferentialWithDefaultMapping(true);
    benchmark::DoNotOptimize(network.getMatrix().getFirstValues().data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ImlcResultLoadAndConvert)->Apply(pointCounts);

}  // namespace
