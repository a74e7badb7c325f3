// The S4P to S16P page on sixteen 4-port files of 10 000 points: the folder load with the
// mixed-mode copies beside the sixteen plain Touchstone loads of the same files, and Calculate
// (Asymmetric) with the result label, picker and a plot of four result elements.

#include "core/port_network/port_network.h"
#include "core/startup/core_meta_types.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugins/tool_snp_to_smp/plugin_tool_snp_to_smp.h"
#include "plugins/tool_snp_to_smp/snp_to_smp_tool.h"
#include "testing/snp_to_smp/snp_to_smp_networks.h"
#include "testing/thread_count.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"
#include "ui_snp_to_smp_tool.h"

#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Saves the pieces of one known sixteen-port matrix as Touchstone files on the first call and
// returns the same folder afterwards. The plain loads read those files directly, as the yardstick
// for the folder load, which goes through the page's button. The calculation benchmark loads the
// folder once, untimed, and then times only clicks on Calculate.
const QString& sixteenFiles() {
  static QTemporaryDir dir;
  // Must stay below dir: the initialiser writes into that directory, which is removed when the
  // static is destroyed at exit.
  static const QString path = [] {
    const SnpToSmp::InputMap pieces = orim_test::sixteenPortPieces(
        orim_test::knownSixteenPort(SnpToSmp::Asymmetric, 10000), SnpToSmp::Asymmetric);
    for (auto it = pieces.cbegin(); it != pieces.cend(); ++it)
      it.value()->saveMatrixToTouchstone(dir.filePath(snpToSmpPortLabelFileName(it.key())), false,
                                         0);
    return dir.path();
  }();
  return path;
}

QSharedPointer<SnpToSmpTool> openAsymmetricPage() {
  orim_test::widgetTestApp();
  orim_test::initTestSettings();
  registerCoreMetaTypes();
  static PluginToolSnpToSmp plugin;
  // Being static, this runs once per process however often a benchmark reopens the page, and it
  // comes before the tool is created by its id.
  static const bool ready = plugin.init();
  (void)ready;
  auto tool = ToolBase::create("snp_to_smp").dynamicCast<SnpToSmpTool>();
  tool->run();
  tool->ui()->method_combo->setCurrentIndex(1);
  return tool;
}

void loadFolder(SnpToSmpTool& tool, const QString& folder) {
  // The answer is registered before the click, because click() runs directly connected slots
  // before it returns.
  orim_test::AnsweredQuestions questions;
  questions.answer(orim_test::Answer::directory(folder));
  tool.ui()->load_all_files_button->click();
}

void BM_SnpToSmpPlainLoads(benchmark::State& state) {
  orim_test::ThreadCountScope one_core(1);
  const QString& folder = sixteenFiles();
  // Listed before the loop, so the directory scan is not timed.
  const QStringList files = QDir(folder).entryList(QDir::Files);
  for (auto _ : state)
    for (const QString& file : files) {
      Core::PortNetwork network;
      benchmark::DoNotOptimize(network.loadMatrixFromTouchstone(QDir(folder).filePath(file)));
    }
}
BENCHMARK(BM_SnpToSmpPlainLoads)->Unit(benchmark::kMillisecond);

void BM_SnpToSmpFolderLoad(benchmark::State& state) {
  orim_test::ThreadCountScope one_core(1);
  const QString& folder = sixteenFiles();
  // One page serves every pass, so passes after the first load over inputs already there.
  const QSharedPointer<SnpToSmpTool> tool = openAsymmetricPage();
  for (auto _ : state) loadFolder(*tool, folder);
}
BENCHMARK(BM_SnpToSmpFolderLoad)->Unit(benchmark::kMillisecond);

void BM_SnpToSmpCalculate(benchmark::State& state) {
  orim_test::ThreadCountScope one_core(1);
  const QSharedPointer<SnpToSmpTool> tool = openAsymmetricPage();
  loadFolder(*tool, sixteenFiles());
  // This untimed run gives the page a result before elements 2, 3 and 4 of row 0 are checked.
  tool->ui()->calculate_button->click();
  for (int element = 2; element < 5; ++element)
    tool->resultMatrixWidget()->setButtonChecked(0, element, 0, true);
  for (auto _ : state) tool->ui()->calculate_button->click();
}
BENCHMARK(BM_SnpToSmpCalculate)->Unit(benchmark::kMillisecond);

}  // namespace
