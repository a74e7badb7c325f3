// The Analysis panel's preparation of its inputs before every frequency plot and job: eight
// 16-port networks with 10 000 points each, copied, turned into mixed-mode ports and converted
// to Z-parameters, as the GUI thread does it.

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugins/common_tdr_tdt/common_tdr_tdt.h"
#include "plugins/tool_analysis/analysis_dock_widget.h"
#include "ui_analysis_dock_widget.h"

#include <QStandardItem>

#include "testing/synthetic_networks.h"
#include "testing/widgets/widget_test_env.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kInputs = 8;
constexpr int kPorts = 16;
constexpr int kPoints = 10000;

void BM_AnalysisDockPrepareDiffZInputs(benchmark::State& state) {
  orim_test::widgetTestApp();
  orim_test::initTestSettings();
  registerCoreMetaTypes();
  initCommonTdrTdtResources();
  AnalysisDockWidget dock(QStringLiteral("analysis_bench"));
  for (int k = 0; k < kInputs; ++k) {
    PortNetworkPtr pn(new Core::PortNetwork());
    pn->setMatrix(orim_test::randomPassive(kPorts, kPoints, 100u + k), true);
    pn->setName(QStringLiteral("input%1.s16p").arg(k));
    auto* item = new QStandardItem(pn->getName());
    item->setData(QVariant::fromValue(pn), Qt::UserRole);
    dock.inputModel()->appendRow(item);
  }
  dock.ui()->freq_diff_mode_checkbox->setChecked(true);
  dock.ui()->freq_parameter_type_combo->setCurrentIndex(
      dock.ui()->freq_parameter_type_combo->findText(QStringLiteral("Z")));
  for (auto _ : state) {
    const QList<PortNetworkPtr> inputs = dock.getInputPortNetworks();
    benchmark::DoNotOptimize(inputs.size());
  }
}
BENCHMARK(BM_AnalysisDockPrepareDiffZInputs)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
