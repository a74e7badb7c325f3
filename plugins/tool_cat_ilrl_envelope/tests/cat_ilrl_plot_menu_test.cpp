// "Open in Plot Tool" of the IL/RL Envelope tool: both real tools run in a real tool list, and
// the plot tool receives a single-ended copy of the selected network.
#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugins/common_plot/component_plot_file_model.h"
#include "plugins/common_plot/public/component_plot_data.h"
#include "plugins/tool_cat_ilrl_envelope/cat_ilrl_envelope_tool.h"
#include "plugins/tool_cat_ilrl_envelope/tests/cat_ilrl_test_support.h"
#include "plugins/tool_component_plot/component_plot_tool.h"
#include "plugins/tool_component_plot/plugin_tool_component_plot.h"
#include "ui_cat_ilrl_envelope_tool.h"
#include "ui_component_plot_tool.h"

#include <QAction>
#include <QMenu>
#include <QStandardItem>

#include "testing/event_loop.h"
#include "testing/tool_list_test_window.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

namespace {

// Runs its tests on a fresh tool list window, while the two plugins behind the tools live for the
// whole test process.
class CatILRLPlotMenuTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    registerCoreMetaTypes();
    orim_test::initTestSettings();
    // Settings left by an earlier test or run would be restored into the tools, so both groups are
    // dropped before the window exists.
    AppSettings::remove("cat_ilrl_envelope");
    AppSettings::remove("component_plot");
    cat_ilrl_test::plugin();
    // Function statics: the plugin is built and initialised once per process, and a later SetUp()
    // only reads the remembered result.
    static PluginToolComponentPlot plot_plugin;
    static const bool plot_ready = plot_plugin.init();
    ASSERT_TRUE(plot_ready);
    window_ = std::make_unique<orim_test::ToolListTestWindow>();
  }
  void TearDown() override {
    // The window goes before the settings are removed, so that anything stored while it closes is
    // removed too.
    window_.reset();
    AppSettings::remove("cat_ilrl_envelope");
    AppSettings::remove("component_plot");
  }
  std::unique_ptr<orim_test::ToolListTestWindow> window_;
};

TEST_F(CatILRLPlotMenuTest, ThePlotToolGetsASingleEndedCopy) {
  ToolList* list = window_->list();
  const auto tool = list->run(QStringLiteral("cat_ilrl_envelope"))
                        .toStrongRef()
                        .dynamicCast<CatILRLEnvelopeTool>();
  ASSERT_TRUE(tool);
  const auto plot =
      list->run(QStringLiteral("component_plot")).toStrongRef().dynamicCast<ComponentPlotTool>();
  ASSERT_TRUE(plot);
  spinFor(50);  // the menu is rebuilt, queued, after the tool list changed
  ASSERT_TRUE(tool->plotToolMenu());
  EXPECT_EQ(tool->ui()->input_file_plot_button->menu(), tool->plotToolMenu());

  // A through loss of -0.05 dB is an amplitude of 10^(-0.05/20), about 0.994, between ports 1-2
  // and 3-4.
  const PortNetworkPtr network = cat_ilrl_test::pair("thin.s4p", -0.05);
  tool->addInputPortNetworks({network});
  ASSERT_TRUE(tool->ui()->input_file_plot_button->isEnabled());
  const QList<QAction*> actions = tool->plotToolMenu()->actions();
  // Must stop the test on a mismatch, because at(1) below needs a second action.
  ASSERT_EQ(actions.size(), 2);
  actions.at(1)->trigger();  // the open plot tool
  ASSERT_EQ(plot->getFileCount(), 1);
  EXPECT_EQ(plot->fileModel()->item(0)->text(), "thin.s4p");
  const PortNetworkPtr sent = plot->fileModel()
                                  ->item(0)
                                  ->data(ComponentPlotFileModel::kDataRole)
                                  .value<ComponentPlotDataPtr>()
                                  ->getSourcePortNetwork();
  ASSERT_TRUE(sent);
  // A different object with an equal matrix: together these checks tell a copy from a shared
  // pointer and from altered data.
  EXPECT_NE(sent.data(), network.data());
  EXPECT_EQ(sent->getMatrix().getPortDefinitionType(), PortDefinitionSingleEnded);
  EXPECT_EQ(sent->getMatrix(), network->getMatrix());

  // Renamed in the plot tool, the listed network keeps its name.
  plot->ui()->file_list_view->setCurrentIndex(plot->fileModel()->index(0, 0));
  // Setting the text alone does not finish a rename; the commit handler takes no row, hence the
  // current index set beforehand.
  plot->fileModel()->item(0)->setText("renamed.s4p");
  plot->onFileListEditorCommit();
  EXPECT_EQ(plot->fileModel()->item(0)->text(), "renamed.s4p");
  // The name is held twice in the row, in the network under kNetworkRole and as the cell text. A
  // network shared with the plot tool would show the new name in the first even if the text
  // stayed.
  const QStandardItem* row = tool->inputModel()->item(0, 0);
  EXPECT_EQ(row->data(CatILRLEnvelopeTool::kNetworkRole).value<PortNetworkPtr>()->getName(),
            "thin.s4p");
  EXPECT_EQ(row->text(), "thin.s4p");
}

}  // namespace
