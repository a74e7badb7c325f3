// The workbench side of one Convert of the Network Parameters tool over four
// 16-port inputs of 10 000 points: the clones sent to the channel, the four
// results received, decoded and listed under their names. The channel ends
// in a recording controller, so no solver's work is in the figure.

#include "common/comm/data_chunk_core.h"
#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugins/tool_network_parameter/network_parameter_jobs.h"
#include "plugins/tool_network_parameter/network_parameter_operations.h"
#include "plugins/tool_network_parameter/network_parameter_tool.h"
#include "plugins/tool_network_parameter/plugin_tool_network_parameter.h"
#include "ui_network_parameter_tool.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QWidget>

#include "testing/recording_controller.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/widget_test_env.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kPorts = 16;
constexpr int kPoints = 10000;

QByteArray payloadOf(LocalMessage&& message) {
  QByteArray parcel = message.toParcel();
  return message.includesSizeHeader() ? parcel.mid(8) : parcel;
}

void BM_NetworkParameterToolConvertRoundTrip(benchmark::State& state) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  orim_test::widgetTestApp();
  orim_test::initTestSettings();
  registerCoreMetaTypes();
  static PluginToolNetworkParameter plugin;
  static const bool initialised = plugin.init();
  (void)initialised;

  orim_test::TestIdeApplication application;
  orim_test::RecordingController controller;
  controller.setSendQueueLimit(qint64(1) << 40);
  application.comm_->setSocketController(&controller);
  emit controller.connected();

  const auto tool =
      ToolBase::create(QStringLiteral("network_parameter")).dynamicCast<NetworkParameterTool>();
  std::unique_ptr<QWidget> page(tool->run().data());
  tool->restoreUiState(QString());
  tool->ui()->param_conversion_mode_combo->setCurrentIndex(NetworkParameterToZ);
  QList<QByteArray> result_payloads;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    PortNetworkPtr pn(new Core::PortNetwork());
    pn->setMatrix(orim_test::randomPassive(kPorts, kPoints, seed), true);
    pn->setName(QStringLiteral("large%1.s16p").arg(seed));
    tool->addToInputPnList(pn, false);
    // What the solver would send back: the network under its result id.
    result_payloads.append(payloadOf(std::move(*DataChunkMessage::create(pn, int(seed - 1)))));
  }
  const QByteArray marker = payloadOf(std::move(*DataChunkMessage::create(true, -1)));
  const QByteArray end = payloadOf(EndSessionMessage());

  for (auto _ : state) {
    controller.sent.clear();
    tool->ui()->convert_all_button->click();
    for (const QByteArray& payload : result_payloads) controller.deliver(payload);
    controller.deliver(marker);
    controller.deliver(end);
    QCoreApplication::processEvents();
    if (tool->resultModel()->rowCount() != 4 || !tool->resultModel()->isValidAt(3))
      state.SkipWithError("the results were not listed");
  }
  application.comm_->setSocketController(nullptr);
}
BENCHMARK(BM_NetworkParameterToolConvertRoundTrip)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

}  // namespace
