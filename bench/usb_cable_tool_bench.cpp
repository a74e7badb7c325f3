// The USB cable page offscreen over fifteen 4-port files of 10 000 points: the folder load
// beside the fifteen plain Touchstone loads and the fifteen mixed-mode copies it is made of,
// "Set" for all rows, the input plot of fifteen checked files and the switch of the result
// type. All on one core (orim_test::ThreadCountScope); the page is shown on the offscreen
// platform and every timed step includes the paints it causes.

#include "core/startup/core_meta_types.h"
#include "core/usb_cable/usb_cable_algo.h"
#include "libraries/math/pelzo_error_mode.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugins/tool_usb_cable/usb_cable_tool.h"
#include "plugins/tool_usb_cable/usb_cable_widget.h"
#include "testing/thread_count.h"
#include "testing/usb_cable/usb_cable_cables.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The fifteen files, written once per process.
const QString& cableFolder() {
  static QTemporaryDir dir;
  static const QString folder = [] {
    orim_test::writeUsbCableFiles(
        orim_test::makeUsbCable(orim_test::usbCableA(), orim_test::usbCableFrequencies(10000),
                                Core::PortNetwork::PortOrderOddEven),
        dir.path());
    return dir.path();
  }();
  return folder;
}

// A page that has loaded the folder.
struct LoadedPage {
  LoadedPage() {
    orim_test::widgetTestApp();
    orim_test::initTestSettings();
    registerCoreMetaTypes();
    QWidget* page = tool.run();
    // Shown, so that the plots are painted: each timed step ends with the pending paints.
    page->resize(1600, 1000);
    page->show();
    QCoreApplication::processEvents();
    load();
  }
  void load() {
    orim_test::AnsweredQuestions answers;
    answers.answer(orim_test::Answer::directory(cableFolder()));
    tool.ui()->load_all_files_button->click();
    QCoreApplication::processEvents();
  }
  void checkAllRows() {
    for (QCheckBox* check : tool.ui()->input_files_container->findChildren<QCheckBox*>())
      check->setChecked(true);
  }
  UsbCableTool tool;
};

// What the folder load is measured against: the fifteen files read by the Touchstone reader.
void BM_UsbCableFifteenTouchstoneLoads(benchmark::State& state) {
  orim_test::ThreadCountScope one_core(1);
  const QStringList files = QDir(cableFolder()).entryList({"*.s4p"}, QDir::Files);
  for (auto _ : state) {
    for (const QString& file : files) {
      auto network = Core::PortNetworkPtr::create();
      network->loadMatrixFromTouchstone(cableFolder() + '/' + file);
      benchmark::DoNotOptimize(network);
    }
  }
}
BENCHMARK(BM_UsbCableFifteenTouchstoneLoads)->Unit(benchmark::kMillisecond)->UseRealTime();

// The least the folder load can cost: the fifteen loads and their mixed-mode copies, each
// replacing the network of the set held from the previous round, as the page's rows do.
void BM_UsbCableFifteenLoadsWithHeldCopies(benchmark::State& state) {
  orim_test::ThreadCountScope one_core(1);
  const QStringList files = QDir(cableFolder()).entryList({"*.s4p"}, QDir::Files);
  QMap<int, Core::PortNetworkPtr> held, copies;
  for (auto _ : state) {
    int k = 0;
    for (const QString& file : files) {
      auto network = Core::PortNetworkPtr::create();
      network->loadMatrixFromTouchstone(cableFolder() + '/' + file);
      network->setPortOrder(Core::PortNetwork::PortOrderOddEven);
      held[k] = network;
      Core::PortNetworkPtr copy = network->clone();
      copy->setPortOrder(network->getPortOrder());
      copy->convertMatrixToDifferentialWithDefaultMapping(true);
      copies[k++] = copy;
    }
  }
}
BENCHMARK(BM_UsbCableFifteenLoadsWithHeldCopies)->Unit(benchmark::kMillisecond)->UseRealTime();

// The one mixed-mode copy per row that the page keeps: clone and conversion of the fifteen
// loaded networks.
void BM_UsbCableFifteenMixedModeCopies(benchmark::State& state) {
  orim_test::ThreadCountScope one_core(1);
  QVector<Core::PortNetworkPtr> loaded;
  for (const QString& file : QDir(cableFolder()).entryList({"*.s4p"}, QDir::Files)) {
    loaded.append(Core::PortNetworkPtr::create());
    loaded.back()->loadMatrixFromTouchstone(cableFolder() + '/' + file);
    loaded.back()->setPortOrder(Core::PortNetwork::PortOrderOddEven);
  }
  for (auto _ : state) {
    for (const Core::PortNetworkPtr& network : loaded) {
      Core::PortNetworkPtr copy = network->clone();
      copy->setPortOrder(network->getPortOrder());
      copy->convertMatrixToDifferentialWithDefaultMapping(true);
      benchmark::DoNotOptimize(copy);
    }
  }
}
BENCHMARK(BM_UsbCableFifteenMixedModeCopies)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Load All Files From Folder...": the fifteen loads, their mixed-mode copies, the picker and
// the redraws of the page (nothing checked, as after the first load).
void BM_UsbCableFolderLoad(benchmark::State& state) {
  orim_test::ThreadCountScope one_core(1);
  LoadedPage page;
  for (auto _ : state) page.load();
}
BENCHMARK(BM_UsbCableFolderLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// "Set" for all rows with every row checked: fifteen conversions and one redraw of the input
// plot (SDD21 of the fifteen files) and of the TDR plot.
void BM_UsbCableSetPortOrderForAllRows(benchmark::State& state) {
  orim_test::ThreadCountScope one_core(1);
  LoadedPage page;
  page.checkAllRows();
  int index = 0;
  for (auto _ : state) {
    index = 1 - index;
    page.tool.ui()->port_order_all_combo->setCurrentIndex(index);
    page.tool.ui()->port_order_all_set_button->click();
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_UsbCableSetPortOrderForAllRows)->Unit(benchmark::kMillisecond)->UseRealTime();

// The input plot of fifteen checked files with SDD21 on the magnitude and the phase tab: 30
// curves of 10 000 points.
void BM_UsbCableInputPlot(benchmark::State& state) {
  orim_test::ThreadCountScope one_core(1);
  LoadedPage page;
  page.checkAllRows();
  page.tool.matrixWidget()->setButtonChecked(1, 1, 0, true);
  for (auto _ : state) {
    page.tool.renderInputPlot(false);
    QCoreApplication::processEvents();
  }
  state.counters["curves"] = double(page.tool.inputPlot()->getCurves().size());
}
BENCHMARK(BM_UsbCableInputPlot)->Unit(benchmark::kMillisecond)->UseRealTime();

// Another result type: the input combo refilled and the result plot redrawn for its first file.
void BM_UsbCableResultTypeSwitch(benchmark::State& state) {
  orim_test::ThreadCountScope one_core(1);
  LoadedPage page;
  auto result = QSharedPointer<Core::UsbCableResult>::create();
  {
    PelzoErrorModeScope throwing(true);
    // The calculation converts its inputs: it gets copies.
    QVector<Core::PortNetworkPtr> networks;
    for (const Core::PortNetworkPtr& network : page.tool.inputPns())
      networks.append(network->clone());
    Core::usbCableCalculate31TypeC(networks, Core::UsbCableSettings(), *result);
  }
  page.tool.setResult(result);
  page.tool.ui()->main_tabwidget->setCurrentWidget(page.tool.ui()->result_tab);
  QComboBox* types = page.tool.ui()->result_type_combo;
  int index = 0;
  for (auto _ : state) {
    index = (index + 1) % types->count();
    types->setCurrentIndex(index);
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_UsbCableResultTypeSwitch)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
