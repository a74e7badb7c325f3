// The NEXT/FEXT envelope tool's selection redraw, offscreen: the check of the selected system
// in the workbench, its totals plot and its six criterion plots, for a THRU with six NEXT and
// six FEXT aggressors of 5 000 points.
#include "core/cat/cat_meta_types.h"
#include "core/cat/tests/cat_test_networks.h"
#include "core/startup/core_meta_types.h"
#include "plugins/tool_cat_next_fext_envelope/cat_next_fext_envelope_tool.h"
#include "testing/widgets/widget_test_env.h"
#include "ui_cat_next_fext_envelope_tool.h"

#include <QTreeView>

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>

namespace {

PortNetworkPtr network(const QString& name, double sdd21_db) {
  const std::vector<double> f = orim_test::linearFreqs(1.2e6, 1.2e6, 5000);
  return cat_test::singleEnded(cat_test::mixedNetwork(
      f,
      [sdd21_db](int r, int c, double x) -> std::complex<double> {
        if ((r == 1 && c == 0) || (r == 0 && c == 1))
          return cat_test::fromDb(sdd21_db) * std::polar(1.0, -2 * M_PI * x * 1e-9);
        return r == c ? 0.05 : 1e-4;
      },
      name));
}

void BM_CatNextFextSelectionRedraw(benchmark::State& state) {
  orim_test::widgetTestApp();
  orim_test::initTestSettings();
  registerCoreMetaTypes();
  Core::catRegisterMetaTypes();
  CatNextFextEnvelopeTool tool;
  // The tool deletes its page.
  tool.run();
  tool.restoreUiState("");
  tool.ui()->port_order_combo->setCurrentIndex(1);
  Core::CatPortNetworkSystemPtr system(new Core::CatPortNetworkSystem());
  system->thru_pn = network("thru", -2.0);
  for (int k = 0; k < 6; ++k) {
    system->next_pns << network(QStringLiteral("next%1").arg(k), -40.0 - k);
    system->fext_pns << network(QStringLiteral("fext%1").arg(k), -45.0 - k);
  }
  tool.addEntryToInputList(system);
  tool.ui()->input_files_treeview->selectionModel()->select(
      tool.inputModel()->index(0, 0),
      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  for (auto _ : state) tool.renderResultPlots();
}
BENCHMARK(BM_CatNextFextSelectionRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
