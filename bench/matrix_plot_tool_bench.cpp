// The Matrix Plot tool with a 32-port file: selecting it builds the 1024 element buttons of
// each of its two tabs (2048 in all), offscreen on the shown page.

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugins/tool_matrix_plot/matrix_plot_tool.h"
#include "plugins/tool_matrix_plot/plugin_tool_matrix_plot.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QWidget>

#include "testing/synthetic_networks.h"
#include "testing/widgets/widget_test_env.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kPorts = 32;

ComponentPlotDataPtr dataOf(int ports, int points, const QString& name) {
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(orim_test::decayingMatrix(ports, points), true);
  pn->setName(name);
  auto data = ComponentPlotDataPtr::create();
  data->setSourcePortNetwork(pn);
  return data;
}

void BM_MatrixPlotSelect32Port(benchmark::State& state) {
  orim_test::widgetTestApp();
  registerCoreMetaTypes();
  orim_test::initTestSettings();
  static PluginToolMatrixPlot plugin;
  static const bool initialised = plugin.init();
  (void)initialised;
  const auto tool = ToolBase::create(QStringLiteral("matrix_plot")).dynamicCast<MatrixPlotTool>();
  QWidget* page = tool->run();
  page->resize(1400, 900);
  page->show();
  tool->addPlotData(dataOf(kPorts, 100, QStringLiteral("large.s32p")), false);
  // A small second file to select between runs, so each run builds the large grids anew.
  tool->addPlotData(dataOf(2, 2, QStringLiteral("small.s2p")), false);
  QCoreApplication::processEvents();

  for (auto _ : state) {
    state.PauseTiming();
    tool->selectFile(1);
    QCoreApplication::processEvents();
    state.ResumeTiming();

    tool->selectFile(0);
    QCoreApplication::processEvents();  // the page lays out and paints the buttons
  }
  int buttons = 0;
  for (const QPushButton* button : page->findChildren<QPushButton*>())
    buttons += button->property("component_number").isValid() ? 1 : 0;
  state.counters["buttons"] = buttons;
  delete page;
  AppSettings::remove(QStringLiteral("matrix_plot"));
}
BENCHMARK(BM_MatrixPlotSelect32Port)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
