// The fixture de-embedding wizard receiving a de-embedding result with both error bounds: a
// 12-port total of 10 000 points on the Results page with four elements checked; the result,
// the upper and the lower bound arrive as data chunks, are decoded, named, stored and the
// result view is redrawn. The channel ends in a recording controller, so the solver's work
// and the sending of the total are not in the figure (the de-embedding itself has its own
// benchmark).

#include "common/comm/data_chunk_core.h"
#include "core/sfd/sfd_meta_types.h"
#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugins/tool_smart_fixture_deembedding/plugin_tool_smart_fixture_deembedding.h"
#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_tool.h"
#include "testing/recording_controller.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/widget_test_env.h"
#include "ui_smart_fixture_deembedding_widget.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPointer>
#include <QRadioButton>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPorts = 12;
constexpr int kPoints = 10000;

QByteArray payloadOf(LocalMessage&& message) {
  QByteArray parcel = message.toParcel();
  return message.includesSizeHeader() ? parcel.mid(8) : parcel;
}

PortNetworkPtr largeNetwork(const QString& name, unsigned seed) {
  auto pn = PortNetworkPtr::create();
  pn->setMatrix(orim_test::randomPassive(kPorts, kPoints, seed), true);
  pn->setName(name);
  return pn;
}

void BM_SfdWizardReceiveResultWithBounds12Port(benchmark::State& state) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  orim_test::widgetTestApp();
  orim_test::initTestSettings();
  registerCoreMetaTypes();
  registerSfdMetaTypes();
  static PluginToolSmartFixtureDeembedding plugin;
  static const bool initialised = plugin.init();
  (void)initialised;

  orim_test::TestIdeApplication application;
  orim_test::RecordingController controller;
  controller.setSendQueueLimit(qint64(1) << 40);
  application.comm_->setSocketController(&controller);
  emit controller.connected();

  const auto tool = ToolBase::create(QString::fromLatin1(SmartFixtureDeembeddingTool::kId))
                        .dynamicCast<SmartFixtureDeembeddingTool>();
  QPointer<QWidget> top = tool->run();
  Ui_SmartFixtureDeembeddingWidget& ui = *tool->ui();
  ui.dut_12_fixture_2_radiobutton->click();
  tool->setBlockAsTotalBlock(largeNetwork(QStringLiteral("total.s12p"), 1));
  ui.tabWidget->setCurrentWidget(ui.results_page);
  tool->updateWidgetStates();
  tool->updateComponents();
  // Four elements of the result grid: S11, S21, S12 and S22 of the first ports.
  QList<QCheckBox*> boxes = ui.components_result_widget->findChildren<QCheckBox*>();
  for (QCheckBox* box : boxes) box->setChecked(false);
  for (int i = 0; i < 4 && i < boxes.size(); ++i) boxes[i]->setChecked(true);

  // What the solver sends back: the result, the upper and the lower bound, then the marker.
  QList<QByteArray> payloads;
  const char* names[] = {"result_pn", "upbound_block", "bottombound_block"};
  for (int i = 0; i < 3; ++i)
    payloads.append(payloadOf(std::move(*DataChunkMessage::create(
        largeNetwork(QString::fromLatin1(names[i]), unsigned(i + 2)), i))));
  payloads.append(payloadOf(std::move(*DataChunkMessage::create(true, -1))));
  payloads.append(payloadOf(EndSessionMessage()));

  for (auto _ : state) {
    state.PauseTiming();
    controller.sent.clear();
    if (!tool->runSfdSolver())
      state.SkipWithError("the de-embedding did not start");
    state.ResumeTiming();
    for (const QByteArray& payload : payloads) controller.deliver(payload);
    QCoreApplication::processEvents();
    const PortNetworkPtr result = tool->resultPnInfo().getBlock();
    if (!result || result->getName() != QStringLiteral("total_result") || !tool->lowerBoundPn())
      state.SkipWithError("the result was not taken");
  }
  delete top.data();
  application.comm_->setSocketController(nullptr);
}
BENCHMARK(BM_SfdWizardReceiveResultWithBounds12Port)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

}  // namespace
