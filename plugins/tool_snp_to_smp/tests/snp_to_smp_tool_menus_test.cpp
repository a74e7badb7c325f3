// The result's Component Plot menu: both tools open in a real tool list hosted by a small
// window; the plot tool receives a copy of the result.
#include "plugins/tool_snp_to_smp/snp_to_smp_tool.h"

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugins/common_plot/component_plot_file_model.h"
#include "plugins/common_plot/public/component_plot_data.h"
#include "plugins/tool_component_plot/component_plot_tool.h"
#include "plugins/tool_component_plot/plugin_tool_component_plot.h"
#include "plugins/tool_snp_to_smp/tests/snp_to_smp_test_page.h"
#include "testing/event_loop.h"
#include "testing/tool_list_test_window.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"
#include "ui_snp_to_smp_tool.h"

#include <QMenu>
#include <QPushButton>
#include <QStandardItem>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Takes one result all the way from a folder of .s4p files, through the calculation and a menu
// action, to the plot tool's file list. The menu follows the tool list, so both tools must be
// running and the event loop must have turned before the menu is read. Both tools' settings are
// cleared at the start and the end, which keeps the run independent of stored state.
TEST(SnpToSmpToolMenus, TheComponentPlotMenuHandsACopyToThePlotTool) {
  orim_test::widgetTestApp();
  registerCoreMetaTypes();
  orim_test::initTestSettings();
  AppSettings::remove("snp_to_smp");
  AppSettings::remove("component_plot");
  snp_to_smp_test::plugin();
  // Static, so a repeated run in the same process does not initialise the plugin again.
  static PluginToolComponentPlot plot_plugin;
  static const bool plot_ready = plot_plugin.init();
  ASSERT_TRUE(plot_ready);
  auto window = std::make_unique<orim_test::ToolListTestWindow>();
  ToolList* list = window->list();
  auto tool = list->run(QStringLiteral("snp_to_smp")).toStrongRef().dynamicCast<SnpToSmpTool>();
  ASSERT_TRUE(tool);
  auto plot =
      list->run(QStringLiteral("component_plot")).toStrongRef().dynamicCast<ComponentPlotTool>();
  ASSERT_TRUE(plot);
  spinFor(50);  // the menus are rebuilt, queued, after the tool list changed
  ASSERT_TRUE(tool->componentPlotMenu());
  EXPECT_EQ(tool->ui()->result_pn_plot_button->menu(), tool->componentPlotMenu());

  QTemporaryDir dir;
  // A failed write ends only the helper, not this test; it would show up below as a missing
  // result.
  snp_to_smp_test::writePieces(orim_test::knownSixteenPort(SnpToSmp::Symmetric, 11),
                               SnpToSmp::Symmetric, dir.path());
  {
    orim_test::AnsweredQuestions questions;
    // Queued before the click, because click() runs the slot, dialog included, before it returns.
    questions.answer(orim_test::Answer::directory(dir.path()));
    tool->ui()->load_all_files_button->click();
  }
  tool->ui()->calculate_button->click();
  ASSERT_TRUE(tool->result() && tool->result()->getOutput16());
  ASSERT_TRUE(tool->ui()->result_pn_plot_button->isEnabled());
  // The index counts separators too, so an entry inserted above this one changes which action is
  // triggered.
  tool->componentPlotMenu()->actions().at(1)->trigger();  // "Existing Instance: Plot"
  ASSERT_EQ(plot->getFileCount(), 1);
  // value() gives a null pointer if the role holds another type; the next assertion catches that.
  const ComponentPlotDataPtr data = plot->fileModel()
                                        ->item(0)
                                        ->data(ComponentPlotFileModel::kDataRole)
                                        .value<ComponentPlotDataPtr>();
  ASSERT_TRUE(data && data->getSourcePortNetwork());
  // Different pointers with equal matrices show a copy, not a shared network.
  EXPECT_NE(data->getSourcePortNetwork().data(), tool->result()->getOutput16().data());
  EXPECT_EQ(data->getSourcePortNetwork()->getMatrix(), tool->result()->getOutput16()->getMatrix());
  // The tools go before the tool list and its window.
  tool.reset();
  plot.reset();
  window.reset();
  // Removed last, so nothing stored while the tools close is left behind.
  AppSettings::remove("snp_to_smp");
  AppSettings::remove("component_plot");
}

}  // namespace
