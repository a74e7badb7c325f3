// The wizard's two Component Plot menus with the real Component Plot tool in a real tool list:
// the total structure and the result go over as copies, and a menu used before there is a
// block hands over nothing.
#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugins/common_plot/component_plot_file_model.h"
#include "plugins/common_plot/public/component_plot_data.h"
#include "plugins/tool_component_plot/component_plot_tool.h"
#include "plugins/tool_component_plot/plugin_tool_component_plot.h"
#include "plugins/tool_smart_fixture_deembedding/plugin_tool_smart_fixture_deembedding.h"
#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_tool.h"
#include "ui_smart_fixture_deembedding_widget.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QStandardItem>

#include "testing/event_loop.h"
#include "testing/log_capture.h"
#include "testing/synthetic_networks.h"
#include "testing/tool_list_test_window.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

namespace {

using Tool = SmartFixtureDeembeddingTool;

// Reads the network back out of the plot tool's file model: the row's item carries a
// ComponentPlotDataPtr under kDataRole, and that data names its source network. The row must
// exist, because item() gives null for a missing one, so the test asserts getFileCount() first.
PortNetworkPtr sentTo(ComponentPlotTool& plot, int row) {
  return plot.fileModel()
      ->item(row)
      ->data(ComponentPlotFileModel::kDataRole)
      .value<ComponentPlotDataPtr>()
      ->getSourcePortNetwork();
}

PortNetworkPtr network(const QString& name, unsigned seed) {
  auto pn = PortNetworkPtr::create();
  pn->setMatrix(orim_test::randomPassive(2, 10, seed), true);
  pn->setName(name);
  return pn;
}

// Each test gets a fresh tool list window. The settings of both tools are removed before and after
// it, so nothing stored by one test steers the next.
class SfdPlotMenuTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    registerCoreMetaTypes();
    orim_test::initTestSettings();
    AppSettings::remove(Tool::kId);
    AppSettings::remove("component_plot");
    // Function-local statics make the plugins live once per process and run init() once, however
    // many tests use the class. Later SetUp calls only read the remembered result.
    static PluginToolSmartFixtureDeembedding plugin;
    static PluginToolComponentPlot plot_plugin;
    static const bool ready = plugin.init() && plot_plugin.init();
    ASSERT_TRUE(ready);
    window_ = std::make_unique<orim_test::ToolListTestWindow>();
  }
  void TearDown() override {
    // The window goes first, so settings written while its tools close are removed as well.
    window_.reset();
    AppSettings::remove(Tool::kId);
    AppSettings::remove("component_plot");
  }
  std::unique_ptr<orim_test::ToolListTestWindow> window_;
};

TEST_F(SfdPlotMenuTest, TheMenusHandOverCopiesOfTheTotalAndTheResult) {
  ToolList* list = window_->list();
  const auto tool = list->run(QString::fromLatin1(Tool::kId)).toStrongRef().dynamicCast<Tool>();
  ASSERT_TRUE(tool);
  const auto plot =
      list->run(QStringLiteral("component_plot")).toStrongRef().dynamicCast<ComponentPlotTool>();
  ASSERT_TRUE(plot);
  spinFor(50);  // the menus are rebuilt, queued, after the tool list changed
  ASSERT_TRUE(tool->totalBlockPlotMenu());
  ASSERT_TRUE(tool->resultPnPlotMenu());
  // The actions are fetched only after the queued rebuild has run. Taken earlier, the lists could
  // miss the entry for the open plot tool, which is index 1 in both menus.
  const QList<QAction*> total_actions = tool->totalBlockPlotMenu()->actions();
  const QList<QAction*> result_actions = tool->resultPnPlotMenu()->actions();
  ASSERT_EQ(total_actions.size(), 2);
  ASSERT_EQ(result_actions.size(), 2);

  // Before a load: the wizard's assertion, and the plot tool gets nothing to list.
  {
    orim_test::LogCapture log;
    total_actions.at(1)->trigger();  // the open plot tool
    EXPECT_TRUE(log.contains("total_block_info_.getBlock()")) << log.text();
  }
  EXPECT_EQ(plot->getFileCount(), 0);

  const PortNetworkPtr total = network("meas.s2p", 1);
  tool->setBlockAsTotalBlock(total);
  total_actions.at(1)->trigger();
  ASSERT_EQ(plot->getFileCount(), 1);
  const PortNetworkPtr sent_total = sentTo(*plot, 0);
  ASSERT_TRUE(sent_total);
  // A different pointer together with an equal matrix is what proves a copy: the same pointer
  // would share the wizard's block, a different matrix would be another network.
  EXPECT_NE(sent_total.data(), total.data());
  EXPECT_EQ(sent_total->getMatrix(), total->getMatrix());

  const PortNetworkPtr result = network("meas_result", 2);
  tool->resultPnInfo().setBlock(result);
  result_actions.at(1)->trigger();
  // The second hand-over adds a row and keeps the first, so the result is read from row 1.
  ASSERT_EQ(plot->getFileCount(), 2);
  const PortNetworkPtr sent_result = sentTo(*plot, 1);
  ASSERT_TRUE(sent_result);
  EXPECT_NE(sent_result.data(), result.data());
  EXPECT_EQ(sent_result->getName(), "meas_result");
  EXPECT_EQ(sent_result->getMatrix(), result->getMatrix());
}

}  // namespace
