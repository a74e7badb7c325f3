// The Component Plot tool with a 32-port file of 10 000 points: selecting it lists its 2048
// magnitude/phase components, and rendering 64 of them draws 64 curves of 10 000 points on
// the shown page (offscreen).

#include "bench/component_plot_bench_page.h"
#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/tool_component_plot/component_plot_tool.h"
#include "plugins/tool_component_plot/plugin_tool_component_plot.h"

#include <QCoreApplication>
#include <QWidget>

#include "testing/synthetic_networks.h"
#include "testing/widgets/widget_test_env.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kPorts = 32;
constexpr int kPoints = 10000;
constexpr int kPlotted = 64;

void BM_ComponentPlotSelectAndRender32Port(benchmark::State& state) {
  QWidget* page = nullptr;
  const auto tool = shownComponentPlotTool(page);

  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(orim_test::decayingMatrix(kPorts, kPoints), true);
  pn->setName(QStringLiteral("large.s32p"));
  auto data = ComponentPlotDataPtr::create();
  data->setSourcePortNetwork(pn);
  tool->addPlotData(data, false);
  // A small second file to select between runs, so each run lists the large one anew.
  PortNetworkPtr small(new Core::PortNetwork());
  small->setMatrix(orim_test::decayingMatrix(2, 2), true);
  small->setName(QStringLiteral("small.s2p"));
  auto other = ComponentPlotDataPtr::create();
  other->setSourcePortNetwork(small);
  tool->addPlotData(other, false);

  for (auto _ : state) {
    state.PauseTiming();
    tool->onRemoveAllComponentsClicked();
    tool->renderPlot();
    tool->selectFile(1);
    QCoreApplication::processEvents();
    state.ResumeTiming();

    tool->selectFile(0);
    for (int k = 0; k < kPlotted; ++k) tool->addComponentToPlotList(k * 31);
    tool->renderPlot();
    QCoreApplication::processEvents();  // the page paints the curves
  }
  state.counters["components"] = tool->componentsModel()->rowCount();
  state.counters["curves"] = static_cast<double>(tool->plotWidget()->getCurves().size());
  delete page;
  AppSettings::remove(QStringLiteral("component_plot"));
}
BENCHMARK(BM_ComponentPlotSelectAndRender32Port)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
