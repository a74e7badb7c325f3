// The plot buttons of the Network Parameters tool hand clones of the chosen
// rows' networks to an open Component Plot tool: both real tools run in a real
// tool list hosted by a small window.
#include "plugins/tool_network_parameter/network_parameter_tool.h"

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugins/common_plot/component_plot_file_model.h"
#include "plugins/common_plot/public/component_plot_data.h"
#include "plugins/tool_component_plot/component_plot_tool.h"
#include "plugins/tool_component_plot/plugin_tool_component_plot.h"
#include "plugins/tool_network_parameter/network_parameter_jobs.h"
#include "plugins/tool_network_parameter/network_parameter_operations.h"
#include "plugins/tool_network_parameter/tests/network_parameter_test_page.h"
#include "ui_network_parameter_tool.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStandardItem>

#include "testing/event_loop.h"
#include "testing/synthetic_networks.h"
#include "testing/tool_list_test_window.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The data the plot tool keeps for its file list's row.
ComponentPlotDataPtr listedData(ComponentPlotTool* plot, int row) {
  // Follows a network from a row of one tool to the file list of another. The fixture clears both
  // tools' settings, initialises both plugins and then opens the window whose tool list runs them.
  // The test triggers menu entries as a user would and reads back what the plot tool received,
  // comparing pointers to prove a copy and matrices to prove equal data. Menu rebuilds are queued,
  // so the event loop must spin after a tool opens or closes before the entries are read.
  return plot->fileModel()
      ->item(row)
      ->data(ComponentPlotFileModel::kDataRole)
      .value<ComponentPlotDataPtr>();
}

QStringList entries(QMenu* menu) {
  QStringList texts;
  for (QAction* action : menu->actions()) texts << action->text();
  return texts;
}

class NetworkParameterPlotMenusTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    registerCoreMetaTypes();
    orim_test::initTestSettings();
    AppSettings::remove("network_parameter");
    AppSettings::remove("component_plot");
    network_parameter_test::plugin();
    // Static, so the plugin is built and initialised once per process however many tests use the
    // fixture.
    static PluginToolComponentPlot plot_plugin;
    static const bool plot_ready = plot_plugin.init();
    ASSERT_TRUE(plot_ready);
    // Comes after both plugins are ready, because the list starts tools by their registered names.
    window_ = std::make_unique<orim_test::ToolListTestWindow>();
  }
  void TearDown() override {
    // The window goes first, so settings its tools may store while closing are removed as well.
    window_.reset();
    AppSettings::remove("network_parameter");
    AppSettings::remove("component_plot");
  }
  std::unique_ptr<orim_test::ToolListTestWindow> window_;
};

TEST_F(NetworkParameterPlotMenusTest, TheMenusHandClonesToThePlotTool) {
  ToolList* list = window_->list();
  // The list hands out weak pointers; the strong one taken here keeps the tool alive for the whole
  // test.
  const auto tool = list->run(QStringLiteral("network_parameter"))
                        .toStrongRef()
                        .dynamicCast<NetworkParameterTool>();
  ASSERT_TRUE(tool);
  const auto plot =
      list->run(QStringLiteral("component_plot")).toStrongRef().dynamicCast<ComponentPlotTool>();
  ASSERT_TRUE(plot);
  spinFor(50);  // the menus are rebuilt, queued, after the tool list changed
  ASSERT_TRUE(tool->inputPlotMenu());
  ASSERT_TRUE(tool->resultPlotMenu());
  EXPECT_EQ(tool->ui()->plot_input_pn_button->menu(), tool->inputPlotMenu());
  EXPECT_EQ(entries(tool->inputPlotMenu()),
            QStringList({"New Instance", "Existing Instance: Plot"}));

  PortNetworkPtr input(new Core::PortNetwork());
  input->setMatrix(orim_test::decayingMatrix(2, 5), true);
  input->setName("line.s2p");
  ASSERT_EQ(tool->addToInputPnList(input, false), "");
  tool->selectInputPnRow(0);
  ASSERT_TRUE(tool->ui()->plot_input_pn_button->isEnabled());
  // Entry 1 is the running plot tool, entry 0 would open a new one.
  tool->inputPlotMenu()->actions().at(1)->trigger();
  ASSERT_EQ(plot->getFileCount(), 1);
  EXPECT_EQ(plot->fileModel()->item(0)->text(), "line.s2p");
  const PortNetworkPtr sent = listedData(plot.data(), 0)->getSourcePortNetwork();
  ASSERT_TRUE(sent);
  // A different object with the same name and matrix, so later edits in one tool can't reach the
  // other's network.
  EXPECT_NE(sent.data(), input.data());
  EXPECT_EQ(sent->getName(), "line.s2p");
  EXPECT_EQ(sent->getMatrix(), input->getMatrix());

  // A result row: the result's clone.
  tool->ui()->param_conversion_mode_combo->setCurrentIndex(NetworkParameterToZ);
  tool->onConvertAllClicked();
  ASSERT_TRUE(tool->job());
  PortNetworkPtr result = input->clone();
  // The test fills in the job's result and reports success itself, so the result row doesn't
  // depend on a solver's answer.
  tool->job()->result_pns = {result};
  tool->onConvertJobFinished(true);
  tool->ui()->result_pns_tableview->selectRow(0);
  ASSERT_TRUE(tool->ui()->plot_result_pn_button->isEnabled());
  tool->resultPlotMenu()->actions().at(1)->trigger();
  ASSERT_EQ(plot->getFileCount(), 2);
  // The chosen mode is Z, yet the name ends in _S: the suffix follows the type of the returned
  // matrix, here a clone of the input.
  EXPECT_EQ(plot->fileModel()->item(1)->text(), "line_S.s2p");
  const PortNetworkPtr sent_result = listedData(plot.data(), 1)->getSourcePortNetwork();
  ASSERT_TRUE(sent_result);
  EXPECT_NE(sent_result.data(), result.data());
  EXPECT_EQ(sent_result->getMatrix(), result->getMatrix());

  // Closing the plot tool rebuilds the menus without its entry.
  list->closeTool(list->getRunningTools(QStringLiteral("component_plot")).first());
  spinFor(50);
  EXPECT_EQ(entries(tool->inputPlotMenu()), QStringList({"New Instance"}));
}

}  // namespace
