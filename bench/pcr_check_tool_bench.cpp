// The PCR check tool's side of a check of a 16-port with 10 000 points: storing the result
// into its row (enforced networks, quality cells, labels, the 256-button element picker) as the
// finished job does, and drawing one element's pulse-response plot of 64 001 samples.

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugins/tool_pcr_check/pcr_check_tool.h"
#include "plugins/tool_pcr_check/plugin_tool_pcr_check.h"

#include <QCoreApplication>
#include <QWidget>

#include "testing/synthetic_networks.h"
#include "testing/widgets/widget_test_env.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kPorts = 16;
constexpr int kPoints = 10000;
constexpr int kSamples = 64001;

PortNetworkPtr largeNetwork() {
  PortNetworkPtr network(new Core::PortNetwork());
  network->setMatrix(orim_test::decayingMatrix(kPorts, kPoints), true);
  network->setName(QStringLiteral("large.s16p"));
  return network;
}

// A complete result as the solver sends it: every element of the three checks with its
// estimate and responses on one time axis (shared, as the decoded record shares them), and
// the three model networks on the input's points.
Core::PcrCheckInfoPtr largeResult(const PortNetworkPtr& input) {
  auto info = Core::PcrCheckInfoPtr::create();
  QVector<double> time(kSamples);
  QVector<float> response(kSamples);
  for (int i = 0; i < kSamples; ++i) {
    time[i] = i * 1e-12;
    response[i] = float(std::exp(-0.5 * std::pow((i - 2000) / 300.0, 2)));
  }
  for (int t = Core::PcrCheckPassivity; t <= Core::PcrCheckReciprocity; ++t) {
    Core::PcrCommonInfo* check = info->checkInfo(t);
    for (int r = 0; r < kPorts; ++r)
      for (int c = 0; c < kPorts; ++c) {
        Core::PcrComponentInfo element;
        element.time_ = time;
        element.original_response_ = response;
        element.model_response_ = response;
        element.quality_estimation_ = {0.1 * (r + c), 1};
        element.percentage_ = 99.0;
        check->setComponentInfo(r, c, element);
      }
    check->model_pn_ = input->clone();
    check->percentage_ = 98.0;
  }
  info->passivity_info_.norms_ = QVector<double>(kPoints, 0.9);
  return info;
}

struct ToolFixture {
  ToolFixture() {
    orim_test::widgetTestApp();
    orim_test::initTestSettings();
    registerCoreMetaTypes();
    static PluginToolPcrCheck plugin;
    static const bool initialised = plugin.init();
    (void)initialised;
    tool = ToolBase::create(QStringLiteral("pcr_check")).dynamicCast<PcrCheckTool>();
    page = tool->run();
    page->resize(1400, 1000);
    page->show();
    tool->addToInputPnList(largeNetwork(), false);
    // What starting a check leaves in the row: how it was sent (whole, single-ended).
    tool->model()
        ->item(0, PcrCheckMatrixModel::kFileColumn)
        ->setData(QVariant::fromValue(PcrMatrixSettingsPtr::create()),
                  PcrCheckMatrixModel::kMatrixSettingsRole);
    tool->selectInputRow(0);
    QCoreApplication::processEvents();
  }
  QSharedPointer<PcrCheckTool> tool;
  QPointer<QWidget> page;
};

void BM_PcrToolStoreResult16Port10k(benchmark::State& state) {
  ToolFixture fixture;
  const Core::PcrCheckInfoPtr info = largeResult(fixture.tool->model()->networkAt(0));
  for (auto _ : state) {
    fixture.tool->storeCheckResults({info}, false);
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_PcrToolStoreResult16Port10k)->Unit(benchmark::kMillisecond);

void BM_PcrToolPulseResponsePlot64k(benchmark::State& state) {
  ToolFixture fixture;
  fixture.tool->storeCheckResults({largeResult(fixture.tool->model()->networkAt(0))}, false);
  fixture.tool->matrixWidget()->setButtonChecked(0, 1, 0, true);
  for (auto _ : state) {
    fixture.tool->renderPulseResponsePlot(false);
    fixture.tool->pulseResponsePlot()->getQwtPlot()->repaint();
    QCoreApplication::processEvents();
  }
  if (fixture.tool->pulseResponsePlot()->getCurves().size() != 2)
    state.SkipWithError("the pulse response has no curves");
}
BENCHMARK(BM_PcrToolPulseResponsePlot64k)->Unit(benchmark::kMillisecond);

}  // namespace
