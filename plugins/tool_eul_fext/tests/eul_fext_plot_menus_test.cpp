// The eight plot buttons of the EUL FEXT page hand their networks to a Component Plot tool:
// the page and a stand-in plot tool open in a real tool list hosted by a small window.
#include "plugins/tool_eul_fext/eul_fext_widget.h"

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugins/common_plot/public/component_plot_interface.h"
#include "plugins/tool_eul_fext/eul_fext_tool.h"
#include "plugins/tool_eul_fext/tests/eul_fext_test_page.h"
#include "plugins/tool_eul_fext/tests/eul_fext_test_results.h"
#include "ui_eul_fext_widget.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include "testing/component_plot_stand_in.h"
#include "testing/event_loop.h"
#include "testing/log_capture.h"
#include "testing/tool_list_test_window.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using orim_test::StandInPlotTool;

// Keeps the menu order, so comparing with an expected list also catches a missing, extra or
// misplaced entry.
QStringList entries(const QMenu* menu) {
  QStringList texts;
  for (const QAction* action : menu->actions()) texts << action->text();
  return texts;
}

class EulFextPlotMenusTest : public orim_test::WidgetTest {
 protected:
  // Both tools are registered before the window's list is asked to run one. The list of received
  // plots is shared by the whole process, so it is emptied here; the tests compare its absolute
  // size.
  void SetUp() override {
    registerCoreMetaTypes();
    orim_test::initTestSettings();
    AppSettings::remove("eul_fext");
    eul_fext_test::plugin();
    StandInPlotTool::registerOnce();
    StandInPlotTool::received().clear();
    window_ = std::make_unique<orim_test::ToolListTestWindow>();
    list_ = window_->list();
    // The list hands out a weak reference; the strong one made from it keeps the page alive for
    // the test, and the cast yields null if another kind of tool was started.
    tool_ = list_->run(QStringLiteral("eul_fext")).toStrongRef().dynamicCast<EulFextTool>();
    ASSERT_TRUE(tool_);
    page_ = tool_->widget();
    ASSERT_NE(page_, nullptr);
    ui_ = page_->ui();
  }
  // The test's own reference goes first, so that it does not keep the tool alive beyond the window
  // and its list. The settings are removed last, which also clears what closing the page may have
  // stored.
  void TearDown() override {
    tool_.reset();
    window_.reset();
    AppSettings::remove("eul_fext");
  }

  // The order is a contract with plotButtonMenus() and the expected networks below: 0 to 3 are the
  // inputs, 4 and 5 the smooth and rough results, 6 and 7 the de-embedded DUTs.
  QList<QPushButton*> plotButtons() const {
    return {ui_->thru_input_pn1_plot_button,     ui_->thru_input_pn2_plot_button,
            ui_->eul_input_pn1_plot_button,      ui_->eul_input_pn2_plot_button,
            ui_->result_smooth_pn_plot_button,   ui_->result_rough_pn_plot_button,
            ui_->result_thru_dut_pn_plot_button, ui_->result_eul_dut_pn_plot_button};
  }

  // Every button shows its own current menu with these entries; the menus are new objects.
  void expectFreshMenus(QList<QPointer<QMenu>>& previous, const QStringList& expected) {
    const QList<QMenu*> menus = page_->plotButtonMenus();
    ASSERT_EQ(menus.size(), 8);
    for (int i = 0; i < 8; ++i) {
      SCOPED_TRACE(i);
      ASSERT_NE(menus[i], nullptr);
      EXPECT_EQ(plotButtons()[i]->menu(), menus[i]);
      EXPECT_EQ(entries(menus[i]), expected);
      // On the first call the list is empty and there is nothing to compare with.
      if (i < previous.size()) {
        EXPECT_TRUE(previous[i].isNull()) << "the previous menu is replaced";
      }
    }
    previous.clear();
    // A QPointer turns null when its menu is destroyed. Comparing plain addresses would not do, as
    // a new menu may get the address of a deleted one.
    for (QMenu* menu : menus) previous << menu;
  }

  std::unique_ptr<orim_test::ToolListTestWindow> window_;
  // Borrowed from window_, as page_ and ui_ are from tool_: none of the three may be used after
  // its owner is reset.
  ToolList* list_ = nullptr;
  QSharedPointer<EulFextTool> tool_;
  EulFextWidget* page_ = nullptr;
  Ui_EulFextWidget* ui_ = nullptr;
};

TEST_F(EulFextPlotMenusTest, MenusFollowTheToolListAndHandCopies) {
  QList<QPointer<QMenu>> menus;
  spinFor(50);
  expectFreshMenus(menus, {"New Instance"});

  // Two rounds of opening and closing a plot tool rebuild all eight menus each time.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    list_->run(QStringLiteral("component_plot"));
    spinFor(50);  // the rebuild is queued after the tool list changed
    expectFreshMenus(menus, {"New Instance", "Existing Instance: Plot"});
    list_->closeTool(list_->getRunningTools(QStringLiteral("component_plot")).first());
    spinFor(50);
    expectFreshMenus(menus, {"New Instance"});
  }

  // Each entry hands a copy of its network as it is when the entry is chosen.
  list_->run(QStringLiteral("component_plot"));
  spinFor(50);
  const eul_fext_test::Results r = eul_fext_test::closedFormResults();
  ui_->thru_calc_from_dut_fixtures_radio->setChecked(true);
  ui_->eul_calc_from_dut_fixtures_radio->setChecked(true);
  PortNetworkPtr inputs[4];
  // The four inputs are built from the same line and frequencies, so it is the name, input1 to
  // input4, that reveals a button handing over the wrong slot's network.
  for (int i = 0; i < 4; ++i)
    inputs[i] = eul_fext_test::linePair(eul_fext_test::kThruLine, eul_fext_test::thruFreqs(),
                                        QStringLiteral("input%1").arg(i + 1), false);
  ASSERT_EQ(page_->setThruTotalStructurePn(inputs[0], true), "");
  ASSERT_EQ(page_->setThru2xThruPn(inputs[1], true, true), "");
  ASSERT_EQ(page_->setEulTotalStructurePn(inputs[2], true), "");
  ASSERT_EQ(page_->setEul2xThruPn(inputs[3], true, true), "");
  page_->takeResults(r.result, r.thru_dut, r.eul_dut, r.smooth, r.rough);
  const PortNetworkPtr expected[8] = {inputs[0], inputs[1], inputs[2],  inputs[3],
                                      r.smooth,  r.rough,   r.thru_dut, r.eul_dut};
  const QList<QMenu*> current = page_->plotButtonMenus();
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(plotButtons()[i]->isEnabled());
    // Entry 1 is the running plot tool. Entry 0 would open a new instance, which changes the tool
    // list and queues a rebuild of the menus held in current.
    current[i]->actions().at(1)->trigger();
    ASSERT_EQ(StandInPlotTool::received().size(), i + 1);
    const ComponentPlotDataPtr data = StandInPlotTool::received().last().second;
    ASSERT_TRUE(data);
    const PortNetworkPtr handed = data->getSourcePortNetwork();
    ASSERT_TRUE(handed);
    // A different object with an equal name and matrix is what proves a copy.
    EXPECT_NE(handed.data(), expected[i].data());
    EXPECT_EQ(handed->getName(), expected[i]->getName());
    EXPECT_EQ(handed->getMatrix(), expected[i]->getMatrix());
  }

  // A stale menu whose network is gone hands nothing.
  page_->clearResults();
  orim_test::LogCapture log;
  // Index 4 is the smooth result. The plot tool is still called, after the eight calls above, so
  // the count becomes 9, but the data it gets is null.
  current[4]->actions().at(1)->trigger();
  ASSERT_EQ(StandInPlotTool::received().size(), 9);
  EXPECT_FALSE(StandInPlotTool::received().last().second);
  EXPECT_TRUE(log.contains("ASSERTION FAILED: result_smooth_pn_ at ")) << log.text();
}

// Runs without the fixture, so it prepares the application, meta types and settings itself.
TEST(EulFextPlotMenusWithoutListTest, APageWithoutToolListBuildsNoMenus) {
  orim_test::widgetTestApp();
  registerCoreMetaTypes();
  orim_test::initTestSettings();
  const QSharedPointer<EulFextTool> tool = eul_fext_test::openPage();
  ASSERT_TRUE(tool);
  for (QMenu* menu : tool->widget()->plotButtonMenus()) EXPECT_EQ(menu, nullptr);
  // Asks a button directly too, because the loop compares nothing if the list of menus is empty.
  EXPECT_EQ(tool->widget()->ui()->result_smooth_pn_plot_button->menu(), nullptr);
}

}  // namespace
