// The fixture de-embedding wizard's plot redraws on one core, with a 12-port total structure of
// 10 000 points in differential mode: the total page with four checked elements (one
// mixed-mode copy, four dB curves, the render) and the fixture-quality plot with all 24 boxes
// checked in S-parameters (the shared mixed-mode copy of the total, a mixed-mode copy of the
// fixture for each of the twelve fixture curves, twelve total curves, the render).

#include "plugin_tools/plot/plot_widget.h"
#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_tool.h"
#include "testing/synthetic_networks.h"
#include "testing/thread_count.h"
#include "testing/widgets/widget_test_env.h"
#include "ui_smart_fixture_deembedding_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QRadioButton>

#include <benchmark/benchmark.h>

namespace {

PortNetworkPtr decaying(int ports, const QString& name) {
  auto network = PortNetworkPtr::create();
  network->setMatrix(orim_test::decayingMatrix(ports, 10000), true);
  network->setPortOrder(Core::PortNetwork::PortOrderSequential);
  network->setName(name);
  return network;
}

// A 12-port total structure with differential (4-port) fixtures.
struct WizardOf12Ports {
  WizardOf12Ports() {
    orim_test::widgetTestApp();
    tool = QSharedPointer<SmartFixtureDeembeddingTool>::create();
    top = tool->run();
    tool->ui()->dut_12_fixture_4_radiobutton->click();
    tool->setBlockAsTotalBlock(decaying(12, QStringLiteral("total.s12p")));
  }
  ~WizardOf12Ports() { delete top.data(); }
  QSharedPointer<SmartFixtureDeembeddingTool> tool;
  QPointer<QWidget> top;
};

void BM_SfdTotalPageRedraw12PortDifferential(benchmark::State& state) {
  orim_test::ThreadCountScope one_core(1);
  WizardOf12Ports wizard;
  SmartFixtureDeembeddingTool& tool = *wizard.tool;
  tool.ui()->tabWidget->setCurrentWidget(tool.ui()->load_total_matrix_page);
  tool.ui()->differential_total_radiobutton->setChecked(true);
  const auto& grid = tool.totalComponentCheckboxes();
  for (const auto& column : grid)
    for (QCheckBox* box : column) box->setChecked(false);
  for (const auto& [c, r] : {std::pair{0, 0}, {0, 1}, {1, 0}, {6, 6}}) grid[c][r]->setChecked(true);
  for (auto _ : state) benchmark::DoNotOptimize(tool.plotSTParameters());
  state.counters["curves"] = static_cast<double>(tool.plot(0)->getCurves().size());
}
BENCHMARK(BM_SfdTotalPageRedraw12PortDifferential)->Unit(benchmark::kMillisecond);

void BM_SfdQualityRedraw12PortAllBoxes(benchmark::State& state) {
  orim_test::ThreadCountScope one_core(1);
  WizardOf12Ports wizard;
  SmartFixtureDeembeddingTool& tool = *wizard.tool;
  for (int i = 0; i < 2; ++i) {
    Core::SmartFixture fixture;
    fixture.name_ = QStringLiteral("fixture %1").arg(i + 1);
    fixture.setBlock(decaying(4, fixture.name_));
    tool.fixtures1x().append(fixture);
  }
  tool.prepareStructureTab();
  tool.ui()->tabWidget->setCurrentWidget(tool.ui()->create_structure_page);
  tool.ui()->sparameters_fixture_quality_radiobutton->setChecked(true);
  tool.ui()->differential_fixture_quality_radiobutton->setChecked(true);
  for (const auto& row : tool.fixtureQualityComponentCheckboxes())
    for (QCheckBox* box : row) box->setChecked(true);
  for (auto _ : state) benchmark::DoNotOptimize(tool.plotFixtureQualityComponents());
  state.counters["curves"] = static_cast<double>(tool.plot(5)->getCurves().size());
}
BENCHMARK(BM_SfdQualityRedraw12PortAllBoxes)->Unit(benchmark::kMillisecond);

}  // namespace
