// The plot button of the PCR check tool hands the row's networks to a Component Plot tool:
// both tools open in a real tool list hosted by a small window.
#include "plugins/tool_pcr_check/pcr_check_tool.h"

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugins/common_plot/public/component_plot_interface.h"
#include "plugins/tool_pcr_check/plugin_tool_pcr_check.h"
#include "plugins/tool_pcr_check/tests/pcr_check_test_page.h"
#include "ui_pcr_check_tool.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStandardItem>

#include "testing/component_plot_stand_in.h"
#include "testing/event_loop.h"
#include "testing/synthetic_networks.h"
#include "testing/tool_list_test_window.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using M = PcrCheckMatrixModel;

using orim_test::StandInPlotTool;

using pcr_check_test::plugin;

// Texts come in menu order, so comparing with a literal list checks order and count as well as
// wording. A submenu shows up in its parent under its own title. The menu must not be null.
QStringList entries(QMenu* menu) {
  QStringList texts;
  for (QAction* action : menu->actions()) texts << action->text();
  return texts;
}

class PcrCheckPlotMenusTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    registerCoreMetaTypes();
    orim_test::initTestSettings();
    AppSettings::remove("pcr_check");
    plugin();
    StandInPlotTool::registerOnce();
    // The list of received data belongs to the class, not to one tool, so it outlives a test.
    // Emptying it here lets the tests count from 0.
    StandInPlotTool::received().clear();
    window_ = std::make_unique<orim_test::ToolListTestWindow>();
    list_ = window_->list();
  }
  void TearDown() override {
    // The window goes first, so that settings written while it closes are still removed by the
    // next line.
    window_.reset();
    AppSettings::remove("pcr_check");
  }

  std::unique_ptr<orim_test::ToolListTestWindow> window_;
  // Borrowed from window_ in SetUp and not to be used once window_ is reset.
  ToolList* list_ = nullptr;
};

TEST_F(PcrCheckPlotMenusTest, TheSubmenusHandCopiesToThePlotTool) {
  // The list hands out a weak reference. The strong one taken here keeps the tool alive for the
  // whole test, and the cast gives null for a tool of another type.
  const auto tool =
      list_->run(QStringLiteral("pcr_check")).toStrongRef().dynamicCast<PcrCheckTool>();
  ASSERT_TRUE(tool);
  list_->run(QStringLiteral("component_plot"));
  spinFor(50);  // the menus are rebuilt, queued, after the tool list changed

  // Taken after the queued rebuild. The indices follow the titles below: 0 original, 1 passive, 2
  // causal, 3 reciprocal. After the next rebuild the test asks for the list again instead of using
  // these pointers.
  const QList<QMenu*> submenus = tool->plotSubmenus();
  ASSERT_EQ(submenus.size(), 4);
  for (QMenu* menu : submenus) ASSERT_NE(menu, nullptr);
  EXPECT_EQ(entries(tool->plotMenu()),
            QStringList({"Original", "Passive", "Causal", "Reciprocal"}));
  EXPECT_EQ(entries(submenus[1]), QStringList({"New Instance", "Existing Instance: Plot"}));
  EXPECT_EQ(tool->ui()->plot_entry_button->menu(), tool->plotMenu());

  // A row without result: only the original can be plotted.
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(orim_test::decayingMatrix(4, 5), true);
  pn->setName("four");
  ASSERT_EQ(tool->addToInputPnList(pn, false), "");
  tool->selectInputRow(0);
  EXPECT_TRUE(submenus[0]->isEnabled());
  for (int i = 1; i < 4; ++i) EXPECT_FALSE(submenus[i]->isEnabled()) << i;

  // With a result the passive model is handed over as a copy.
  auto info = Core::PcrCheckInfoPtr::create();
  PortNetworkPtr passive = tool->model()->networkAt(0)->clone();
  passive->setName("passive");
  info->passivity_info_.model_pn_ = passive;
  auto enforced = PcrInterpolatedEnforcedPnInfoPtr::create();
  // Just the passive model is set. The causal one stays null, which is why submenu 2 is still
  // disabled after the update.
  enforced->passive = passive;
  QStandardItem* item = tool->model()->item(0, 0);
  item->setData(QVariant::fromValue(info), M::kCheckInfoRole);
  item->setData(QVariant::fromValue(enforced), M::kEnforcedInfoRole);
  tool->updateWidgetStates();
  EXPECT_TRUE(submenus[1]->isEnabled());
  EXPECT_FALSE(submenus[2]->isEnabled());

  // Action 0 is "New Instance" and action 1 the running plot tool, so this sends to the tool
  // opened above.
  submenus[1]->actions().at(1)->trigger();
  ASSERT_EQ(StandInPlotTool::received().size(), 1);
  const ComponentPlotDataPtr data = StandInPlotTool::received()[0].second;
  ASSERT_TRUE(data);
  ASSERT_TRUE(data->getSourcePortNetwork());
  // A different pointer with the same name and the same sampled element shows that the plot tool
  // got a copy, not the row's own model.
  EXPECT_NE(data->getSourcePortNetwork().data(), passive.data());
  EXPECT_EQ(data->getSourcePortNetwork()->getName(), "passive");
  EXPECT_EQ(data->getSourcePortNetwork()->getMatrix().getComplex(1, 2, 3),
            passive->getMatrix().getComplex(1, 2, 3));

  submenus[0]->actions().at(1)->trigger();
  ASSERT_EQ(StandInPlotTool::received().size(), 2);
  EXPECT_EQ(StandInPlotTool::received()[1].second->getSourcePortNetwork()->getName(), "four");

  // Closing the plot tool rebuilds the menus without its entry.
  list_->closeTool(list_->getRunningTools(QStringLiteral("component_plot")).first());
  spinFor(50);
  EXPECT_EQ(entries(tool->plotSubmenus()[1]), QStringList({"New Instance"}));
  EXPECT_EQ(tool->plotMenu()->actions().size(), 4);
}

}  // namespace
