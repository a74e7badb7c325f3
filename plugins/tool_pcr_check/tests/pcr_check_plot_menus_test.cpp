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

#include "testing/event_loop.h"
#include "testing/synthetic_networks.h"
#include "testing/tool_list_test_window.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using M = PcrCheckMatrixModel;

// A stand-in Component Plot tool that keeps what it is handed.
class DummyPlotTool : public ComponentPlotInterface {
 public:
  QString getId() const override { return QStringLiteral("component_plot"); }
  QString getTitle(bool, bool) const override { return QStringLiteral("Plot"); }
  QIcon getIcon() const override { return QIcon(); }
  void onToolDeactivated(ToolBaseWeakPtr, IdeWindowInterface*) override {}
  void onToolActivated(ToolBaseWeakPtr, IdeWindowInterface*) override {}
  bool ownsWidget(QPointer<QWidget> widget) const override { return widget == getToolWidget(); }
  QPointer<QWidget> run() override {
    setToolWidget(new QLabel(QStringLiteral("plot")));
    return getToolWidget();
  }
  void saveUiState(QString) override {}
  void restoreUiState(QString) override {}
  bool acceptDrop(QDropEvent*, bool) override { return false; }
  QList<PublicMenuAction> getPublicMenuActions() const override {
    return {PublicMenuAction{0, QStringLiteral("Open in Plot Tool")}};
  }
  void handlePublicAction(int action, ComponentPlotDataPtr plot_data) override {
    received().append({action, plot_data});
  }
  QString addPlotData(ComponentPlotDataPtr, bool) override { return QString(); }
  void selectFile(int) override {}
  int getFileCount() const override { return 0; }
  void setPlotComponentType(int) override {}
  void setXAxisLogScale(bool) override {}
  void setYAxisLogScale(bool) override {}
  void setFrequencyUnit(int) override {}
  static QList<QPair<int, ComponentPlotDataPtr>>& received() {
    static QList<QPair<int, ComponentPlotDataPtr>> list;
    return list;
  }
};

using pcr_check_test::plugin;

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
    static const bool registered = [] {
      ToolBase::registerTool(QStringLiteral("component_plot"),
                             [] { return ToolBasePtr(new DummyPlotTool()); });
      return true;
    }();
    (void)registered;
    DummyPlotTool::received().clear();
    window_ = std::make_unique<orim_test::ToolListTestWindow>();
    list_ = window_->list();
  }
  void TearDown() override {
    window_.reset();
    AppSettings::remove("pcr_check");
  }

  std::unique_ptr<orim_test::ToolListTestWindow> window_;
  ToolList* list_ = nullptr;
};

TEST_F(PcrCheckPlotMenusTest, TheSubmenusHandCopiesToThePlotTool) {
  const auto tool =
      list_->run(QStringLiteral("pcr_check")).toStrongRef().dynamicCast<PcrCheckTool>();
  ASSERT_TRUE(tool);
  list_->run(QStringLiteral("component_plot"));
  spinFor(50);  // the menus are rebuilt, queued, after the tool list changed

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
  enforced->passive = passive;
  QStandardItem* item = tool->model()->item(0, 0);
  item->setData(QVariant::fromValue(info), M::kCheckInfoRole);
  item->setData(QVariant::fromValue(enforced), M::kEnforcedInfoRole);
  tool->updateWidgetStates();
  EXPECT_TRUE(submenus[1]->isEnabled());
  EXPECT_FALSE(submenus[2]->isEnabled());

  submenus[1]->actions().at(1)->trigger();
  ASSERT_EQ(DummyPlotTool::received().size(), 1);
  const ComponentPlotDataPtr data = DummyPlotTool::received()[0].second;
  ASSERT_TRUE(data);
  ASSERT_TRUE(data->getSourcePortNetwork());
  EXPECT_NE(data->getSourcePortNetwork().data(), passive.data());
  EXPECT_EQ(data->getSourcePortNetwork()->getName(), "passive");
  EXPECT_EQ(data->getSourcePortNetwork()->getMatrix().getComplex(1, 2, 3),
            passive->getMatrix().getComplex(1, 2, 3));

  submenus[0]->actions().at(1)->trigger();
  ASSERT_EQ(DummyPlotTool::received().size(), 2);
  EXPECT_EQ(DummyPlotTool::received()[1].second->getSourcePortNetwork()->getName(), "four");

  // Closing the plot tool rebuilds the menus without its entry.
  list_->closeTool(list_->getRunningTools(QStringLiteral("component_plot")).first());
  spinFor(50);
  EXPECT_EQ(entries(tool->plotSubmenus()[1]), QStringList({"New Instance"}));
  EXPECT_EQ(tool->plotMenu()->actions().size(), 4);
}

}  // namespace
