// Loading a folder of THRU/NEXT/FEXT systems into the compliance tools' input list, offscreen:
// ten systems of three generated 4-port files of 10 000 points each.
#include "core/cat/cat_meta_types.h"
#include "core/port_network/port_network.h"
#include "core/startup/core_meta_types.h"
#include "plugins/common_cat/cat_system_list.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/widget_test_env.h"

#include <QDir>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

namespace {

// Writes thirty Touchstone files to a temporary folder before the timing starts, then times
// loading that folder into a new list. Each iteration builds its own model, view and list, so the
// list starts empty, and their construction and destruction count in the time. The file names
// carry the grouping: chan0_THRU, chan0_NEXT and chan0_FEXT make up one system.
void BM_CatSystemListLoadFolder(benchmark::State& state) {
  orim_test::widgetTestApp();
  orim_test::initTestSettings();
  registerCoreMetaTypes();
  Core::catRegisterMetaTypes();
  QTemporaryDir folder;
  Core::PortNetwork pn;
  pn.setMatrix(orim_test::decayingMatrix(4, 10000), true);
  for (int k = 0; k < 10; ++k)
    for (const char* kind : {"THRU", "NEXT", "FEXT"})
      pn.saveMatrixToTouchstone(
          QDir(folder.path()).filePath(QStringLiteral("chan%1_%2.s4p").arg(k).arg(kind)), false, 0);
  for (auto _ : state) {
    // Model and view are declared before the list that points to them, so they are destroyed after
    // it.
    QStandardItemModel model;
    QTreeView view;
    view.setModel(&model);
    CatSystemList list(&model, &view, 2);
    const int added = list.loadSystemsFromDirectories({folder.path()}, nullptr);
    // Ten prefixes with three kinds each must give ten systems; another count means that a
    // different load was timed.
    if (added != 10)
      state.SkipWithError("the folder did not give ten systems");
    benchmark::DoNotOptimize(added);
  }
}
BENCHMARK(BM_CatSystemListLoadFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
