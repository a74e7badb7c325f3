// The Analysis tool on the GUI thread: the panel's preparation of its inputs before every
// frequency plot and job (eight 16-port networks with 10 000 points each, copied, turned into
// mixed-mode ports and converted to Z-parameters), and a whole frequency-mode redraw.

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "libraries/support_widgets/sized_frame.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugins/common_tdr_tdt/common_tdr_tdt.h"
#include "plugins/tool_analysis/analysis_dock_widget.h"
#include "plugins/tool_analysis/analysis_tool.h"
#include "plugins/tool_analysis/plugin_tool_analysis.h"
#include "ui_analysis_dock_widget.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStandardItem>
#include <QWidget>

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

// A frequency-mode redraw of the Analysis tool: eight 16-port inputs of 10 000 points with four
// elements picked on each tab, eight plots of 1200 x 800 with 64 curves, painted offscreen.
void BM_AnalysisToolFrequencyRedraw(benchmark::State& state) {
  orim_test::widgetTestApp();
  orim_test::initTestSettings();
  registerCoreMetaTypes();
  static PluginToolAnalysis plugin;
  static const bool initialised = plugin.init();
  benchmark::DoNotOptimize(initialised);
  QSharedPointer<AnalysisTool> tool =
      ToolBase::create(QStringLiteral("analysis")).dynamicCast<AnalysisTool>();
  tool->setKey(QStringLiteral("analysis_bench"));
  QPointer<QWidget> page = tool->run();
  QList<PortNetworkPtr> inputs;
  for (int k = 0; k < kInputs; ++k) {
    PortNetworkPtr pn(new Core::PortNetwork());
    pn->setMatrix(orim_test::decayingMatrix(kPorts, kPoints), true);
    pn->setName(QStringLiteral("input%1.s16p").arg(k));
    inputs.append(pn);
  }
  tool->dockWidget()->addPortNetworks(inputs);
  for (int tab = 0; tab < 2; ++tab)
    for (int k = 0; k < 4; ++k)
      tool->dockWidget()->matrixWidget()->setButtonChecked(tab, k, 1, true);
  // Two columns of four rows: each plot gets 1200 x 800 pixels of the page.
  page->resize(2400, 3200);
  page->show();
  for (auto _ : state) {
    tool->showPlots();
    // Lays the new plots out and paints them, as the event loop does after a change.
    QCoreApplication::processEvents();
  }
  const QSize size = tool->plots().isEmpty() ? QSize() : tool->plots()[0]->getWidget()->size();
  state.counters["plot_width"] = size.width();
  state.counters["plot_height"] = size.height();
  state.counters["plots"] = tool->plots().size();
}
BENCHMARK(BM_AnalysisToolFrequencyRedraw)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
