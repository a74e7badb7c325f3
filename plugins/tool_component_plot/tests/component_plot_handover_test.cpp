// Another tool's "Open in Plot Tool" menu reaches the real Component Plot tool: the PCR check
// tool and a plot tool open in one tool list, and a network handed over is listed and selected.
#include "plugins/tool_component_plot/tests/component_plot_test_page.h"

#include "plugins/tool_pcr_check/pcr_check_tool.h"
#include "plugins/tool_pcr_check/plugin_tool_pcr_check.h"
#include "testing/event_loop.h"
#include "testing/tool_list_test_window.h"

#include <QAction>
#include <QListView>
#include <QMenu>

#include <memory>

namespace {

class HandOverTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    registerCoreMetaTypes();
    orim_test::initTestSettings();
    AppSettings::remove("pcr_check");
    AppSettings::remove("component_plot");
    component_plot_test::plugin();
    static PluginToolPcrCheck pcr;
    static const bool pcr_ready = pcr.init();
    ASSERT_TRUE(pcr_ready);
    window_ = std::make_unique<orim_test::ToolListTestWindow>();
  }
  void TearDown() override {
    window_.reset();
    AppSettings::remove("pcr_check");
    AppSettings::remove("component_plot");
  }
  std::unique_ptr<orim_test::ToolListTestWindow> window_;
};

TEST_F(HandOverTest, ThePcrPlotMenuListsTheNetworkInThePlotTool) {
  ToolList* list = window_->list();
  const auto pcr = list->run("pcr_check").toStrongRef().dynamicCast<PcrCheckTool>();
  ASSERT_TRUE(pcr);
  const auto plot = list->run("component_plot").toStrongRef().dynamicCast<ComponentPlotTool>();
  ASSERT_TRUE(plot);
  spinFor(50);  // the menus are rebuilt, queued, after the tool list changed

  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(orim_test::decayingMatrix(4, 5), true);
  pn->setName("four");
  ASSERT_EQ(pcr->addToInputPnList(pn, false), "");
  pcr->selectInputRow(0);
  const QList<QMenu*> submenus = pcr->plotSubmenus();
  ASSERT_EQ(submenus.size(), 4);
  ASSERT_NE(submenus[0], nullptr);
  ASSERT_GE(submenus[0]->actions().size(), 2);
  EXPECT_EQ(submenus[0]->actions().at(1)->text(), "Existing Instance: Plot");
  submenus[0]->actions().at(1)->trigger();

  ASSERT_EQ(plot->getFileCount(), 1);
  EXPECT_EQ(plot->fileModel()->item(0)->text(), "four");
  EXPECT_EQ(plot->ui()->file_list_view->currentIndex().row(), 0);
  EXPECT_EQ(plot->componentsModel()->rowCount(), 32);
}

}  // namespace
