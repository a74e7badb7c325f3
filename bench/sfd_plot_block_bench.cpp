// The fixture de-embedding wizard: the mixed-mode copy of a total structure that every
// differential plot of its total page asks for (a 12-port of 10 000 points, odd/even port
// order, made sequential, reordered into near and far pairs and converted), and the settings
// assembly (one core).

#include "core/port_network/port_network.h"
#include "plugins/tool_smart_fixture_deembedding/sfd_plot_block.h"
#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_tool.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/widget_test_env.h"
#include "ui_smart_fixture_deembedding_widget.h"

#include <QPointer>
#include <QRadioButton>

#include <benchmark/benchmark.h>

namespace {

void BM_SfdTotalStructureDifferentialBlock12Port(benchmark::State& state) {
  auto total = PortNetworkPtr::create();
  total->setMatrix(orim_test::decayingMatrix(12, 10000), true);
  total->setPortOrder(Core::PortNetwork::PortOrderOddEven);
  total->setName(QStringLiteral("total.s12p"));
  for (auto _ : state) {
    PortNetworkPtr copy = makeTotalStructureDifferentialBlock(total);
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_SfdTotalStructureDifferentialBlock12Port)->Unit(benchmark::kMillisecond);

// The wizard's settings assembly, which runs before every de-embedding and sensitivity
// redraw: a 12-port total structure with 2-port fixtures, six fixtures of 10 000 points on
// the structure page, the shared-fixture clone included (left ports take fixture 0, right
// ports fixture 1, so fixture 0 is split off once).
void BM_SfdGetSettings12Port(benchmark::State& state) {
  orim_test::widgetTestApp();
  auto tool = QSharedPointer<SmartFixtureDeembeddingTool>::create();
  QPointer<QWidget> top = tool->run();
  tool->ui()->dut_12_fixture_2_radiobutton->click();
  auto total = PortNetworkPtr::create();
  total->setMatrix(orim_test::decayingMatrix(12, 10000), true);
  tool->totalBlockInfo().setBlock(total);
  for (int i = 0; i < 6; ++i) {
    Core::SmartFixture fixture;
    fixture.name_ = QStringLiteral("fixture %1").arg(i + 1);
    auto block = PortNetworkPtr::create();
    block->setMatrix(orim_test::decayingMatrix(2, 10000), true);
    fixture.setBlock(block);
    tool->fixtures1x().append(fixture);
  }
  tool->prepareStructureTab();
  for (auto _ : state) {
    Core::SmartFixtureDeembeddingSettings settings;
    QSet<int> used;
    tool->getSettings(settings, used);
    benchmark::DoNotOptimize(settings.fixtures_.size());
  }
  delete top.data();
}
BENCHMARK(BM_SfdGetSettings12Port)->Unit(benchmark::kMillisecond);

}  // namespace
