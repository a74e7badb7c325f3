// The Material Characterization page's three plots for a 4-port measurement and model of 6 401
// points: the input plot, the comparison plot with three checked elements and the Dk/Df plot,
// drawn and painted together as refreshing the results does.

#include "core/material_characterization/material_characterization.h"
#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugins/tool_material_characterization/material_characterization_tool.h"
#include "plugins/tool_material_characterization/material_characterization_widget.h"
#include "plugins/tool_material_characterization/plugin_tool_material_characterization.h"
#include "ui_material_characterization_widget.h"

#include <QCoreApplication>
#include <QWidget>

#include "testing/synthetic_networks.h"
#include "testing/widgets/widget_test_env.h"

#include <benchmark/benchmark.h>

namespace {

// Also the length of the Dk and Df vectors in the fixture, which have to match the frequency
// points of the networks. With 10 MHz steps the band ends at 64.01 GHz.
constexpr int kPoints = 6401;

// Uses one line for both halves of the 4-port, with dk as the sole difference between measurement
// and model, so their curves lie apart in the comparison plot.
PortNetworkPtr pair(const QString& name, double dk) {
  orim_test::RlgcLineSpec spec;
  spec.dk = dk;
  const PelzoParameterMatrix line =
      orim_test::makeRlgcLine(spec, orim_test::linearFreqs(1e7, 1e7, kPoints));
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(orim_test::uncoupledPair(line, line, true), true);
  pn->setPortOrder(Core::PortNetwork::PortOrderOddEven);
  pn->setName(name);
  return pn;
}

// Brings the page to the state it has after a calculation. The order matters: the application
// exists before any widget, the plugin is initialised before the tool is created by its name, and
// the input is set before it is cloned for the results. The library may call the benchmark
// function several times, so the plugin is static and initialised once while the tool is created
// anew.
struct PageFixture {
  PageFixture() {
    orim_test::widgetTestApp();
    orim_test::initTestSettings();
    registerCoreMetaTypes();
    static PluginToolMaterialCharacterization plugin;
    static const bool initialised = plugin.init();
    (void)initialised;
    tool = ToolBase::create(QStringLiteral("material_characterization"))
               .dynamicCast<MaterialCharacterizationTool>();
    tool->run();
    tool->restoreUiState(QString());
    page = tool->widget();
    page->resize(1400, 900);
    page->show();
    // click() goes through the same signals as a user's choice, so the page's own handlers switch
    // the trace type and mode.
    page->ui()->trace_type_diff_radio->click();
    page->ui()->mode_dual_radio->click();
    page->setInputPn1(pair(QStringLiteral("measured"), 3.9));
    auto result = QSharedPointer<Core::MaterialCharacterizationResult>::create();
    result->dk_ = 3.9;
    result->df_ = 0.01;
    result->dkVector_ = QVector<double>(kPoints, 3.9);
    result->dfVector_ = QVector<double>(kPoints, 0.01);
    result->roughnessLevel_ = 1.0;
    const PortNetworkPtr model = pair(QStringLiteral("rough"), 4.0);
    page->setResults(page->cloneInputPn1(false), result, model, model);
    // S21 is checked by the results; two more elements.
    page->plotButtonMatrix()->setButtonChecked(0, 3, 2, true);
    page->plotButtonMatrix()->setButtonChecked(1, 1, 0, true);
    // Handles the events queued by the setup now, so that they do not fall into the first timed
    // iteration.
    QCoreApplication::processEvents();
  }
  QSharedPointer<MaterialCharacterizationTool> tool;
  MaterialCharacterizationWidget* page = nullptr;
};

// repaint() paints at once, where update() would merely queue the work; the final processEvents()
// then handles whatever the drawing has posted.
void BM_MaterialCharacterizationPlots4Port6401(benchmark::State& state) {
  PageFixture fixture;
  MaterialCharacterizationWidget* page = fixture.page;
  for (auto _ : state) {
    page->renderInputPlot(false);
    page->renderComparisonPlot(false);
    page->renderDkdfPlot(false);
    for (const QSharedPointer<PlotWidget>& plot :
         {page->inputPlot(), page->comparisonPlot(), page->dkdfPlot()})
      plot->getQwtPlot()->repaint();
    QCoreApplication::processEvents();
  }
  // Guards against timing empty plots: three checked elements with two curves each make six in the
  // comparison plot. A mismatch marks the run as failed.
  if (page->comparisonPlot()->getCurves().size() != 6 || page->inputPlot()->getCurves().size() != 2)
    state.SkipWithError("the plots lack curves");
}
BENCHMARK(BM_MaterialCharacterizationPlots4Port6401)->Unit(benchmark::kMillisecond);

}  // namespace
