// The Component Plot tool's identity, fresh page, stored UI state and the hand-over from other
// tools, driven offscreen through the registry.
#include "plugins/tool_component_plot/tests/component_plot_test_page.h"

#include "libraries/support/app_settings.h"
#include "testing/widgets/answered_questions.h"

#include <QComboBox>
#include <QRadioButton>

namespace {

using component_plot_test::PageTest;
using orim_test::Answer;

// The page is the widget run() returned. ownsWidget is true for that page but false for a list
// view taken from the tool's ui, so it can't be used to ask whether some inner control belongs to
// the tool.
TEST_F(PageTest, PluginAndToolIdentity) {
  PluginToolComponentPlot& p = component_plot_test::plugin();
  EXPECT_EQ(p.getName(), "Plot Tool");
  EXPECT_EQ(p.getKind(), "tool");
  EXPECT_EQ(p.getOrder(), 210);
  EXPECT_EQ(tool_->getId(), "component_plot");
  EXPECT_EQ(tool_->getTitle(true, false), "Plot");
  EXPECT_EQ(tool_->getTitle(false, true), "Plot");
  ASSERT_EQ(tool_->getPublicMenuActions().size(), 1);
  // Id 0 is the value handOver passes to handlePublicAction, so the menu entry and the hand-over
  // must keep the same number.
  EXPECT_EQ(tool_->getPublicMenuActions()[0].id, 0);
  EXPECT_EQ(tool_->getPublicMenuActions()[0].text, "Open in Plot Tool");
  EXPECT_TRUE(tool_->ownsWidget(page_));
  EXPECT_FALSE(tool_->ownsWidget(ui()->plot_list_view));
}

TEST_F(PageTest, AFreshPageShowsItsDefaults) {
  EXPECT_EQ(ui()->component_type_combo->currentText(), "Magnitude / Phase");
  // The item data is the stored type value, not the position in the combo: index 0 carries 1 here,
  // and index 1 (real / imaginary) carries 0 in the next test.
  EXPECT_EQ(ui()->component_type_combo->currentData().toInt(), 1);
  QStringList types;
  for (int i = 0; i < ui()->component_type_combo->count(); ++i)
    types << ui()->component_type_combo->itemText(i);
  EXPECT_EQ(types, QStringList({"Magnitude / Phase", "Real / Imaginary", "PDN", "Smith"}));
  EXPECT_TRUE(ui()->x_axis_linear_plot_radio->isChecked());
  EXPECT_TRUE(ui()->y_axis_linear_plot_radio->isChecked());
  EXPECT_FALSE(ui()->diff_mode_checkbox->isChecked());
  EXPECT_FALSE(ui()->diff_mode_port_order_combo->isEnabled());
  EXPECT_TRUE(ui()->plot_check_all_checkbox->isChecked());
  EXPECT_EQ(tool_->frequencyUnit(), 3);
  EXPECT_FALSE(tool_->plotWidget()->hasPlotItems());
  EXPECT_EQ(tool_->plotWidget()->getSettings()->plot_title_text_, "Plot");
  EXPECT_FALSE(ui()->export_plot_info_button->isEnabled());
  EXPECT_FALSE(ui()->remove_file_button->isEnabled());
  EXPECT_FALSE(ui()->remove_all_files_button->isEnabled());
  EXPECT_EQ(tool_->getToolTipText(), "Matrices: none");
  // Qt's button group gives negative ids, counting down from -2, to buttons added without an id of
  // their own. The next test shows that these ids are what gets stored, so reordering the radio
  // buttons would change what saved settings mean.
  EXPECT_EQ(ui()->x_axis_radiogroup->id(ui()->x_axis_linear_plot_radio), -2);
  EXPECT_EQ(ui()->x_axis_radiogroup->id(ui()->x_axis_log_plot_radio), -3);
}

TEST_F(PageTest, UiStateComesBack) {
  ui()->x_axis_log_plot_radio->click();
  ui()->component_type_combo->setCurrentIndex(1);  // real / imaginary
  tool_->setFrequencyUnit(2);
  tool_->saveUiState("");
  EXPECT_EQ(AppSettings::getValue("component_plot/x_axis_radiogroup").toInt(), -3);
  EXPECT_EQ(AppSettings::getValue("component_plot/y_axis_radiogroup").toInt(), -2);
  EXPECT_EQ(AppSettings::getValue("component_plot/frequency_unit").toString(), "MHz");
  // Combo index 1 was chosen above, but the stored number is that item's data, 0.
  EXPECT_EQ(AppSettings::getValue("component_plot/plot_component_type").toInt(), 0);
  EXPECT_EQ(AppSettings::getValue("component_plot/diff_mode_port_order").toString(), "oddEven");

  // The first tool stays open while a second one is made. SetUp cleared the settings before the
  // save, so what the second page shows beyond its defaults comes from the keys just written.
  QSharedPointer<ComponentPlotTool> other;
  QPointer<QWidget> other_page;
  open(other, other_page);
  EXPECT_TRUE(other->ui()->x_axis_log_plot_radio->isChecked());
  EXPECT_TRUE(other->ui()->y_axis_linear_plot_radio->isChecked());
  EXPECT_EQ(other->ui()->component_type_combo->currentData().toInt(), 0);
  EXPECT_EQ(other->frequencyUnit(), 2);

  // The stored port order: a missing key is odd/even, any text but "oddEven" sequential.
  struct Case {
    const char* name;
    QVariant stored;
    int expected;
  };
  const Case cases[] = {
      {"missing", QVariant(), 0},
      {"oddEven", QString("oddEven"), 0},
      {"sequential", QString("sequential"), 1},
      {"other text", QString("zigzag"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An invalid QVariant stands for a missing key. The key has to be removed explicitly, because
    // saveUiState above has already stored "oddEven" under it.
    if (c.stored.isValid())
      AppSettings::setValue("component_plot/diff_mode_port_order", c.stored);
    else
      AppSettings::remove("component_plot/diff_mode_port_order");
    // A new tool is opened for each case because open() is where the stored state is read; a page
    // already open would keep its earlier choice.
    open(other, other_page);
    EXPECT_EQ(other->ui()->diff_mode_port_order_combo->currentData().toInt(), c.expected);
  }
}

TEST_F(PageTest, TheHandOverAddsCheckedDataAsTheSelectedLastRow) {
  orim_test::AnsweredQuestions questions;
  handOver(component_plot_test::network("first", 2, {{0.1, 0.5, 0.5, 0.1}, {0.1, 0.5, 0.5, 0.1}}));
  handOver(component_plot_test::network("second", 2, {{0.1, 0.5, 0.5, 0.1}, {0.1, 0.5, 0.5, 0.1}}));
  ASSERT_EQ(tool_->getFileCount(), 2);
  EXPECT_EQ(ui()->file_list_view->currentIndex().row(), 1);
  EXPECT_EQ(tool_->componentsModel()->rowCount(), 8);
  EXPECT_EQ(tool_->getToolTipText(), "Matrices:\nfirst\nsecond");

  // A listed name is refused with the checker's reason; nothing changes.
  questions.answer(Answer::press(QMessageBox::Close));
  handOver(component_plot_test::network("first", 2, {{0.1, 0.5, 0.5, 0.1}, {0.1, 0.5, 0.5, 0.1}}));
  ASSERT_EQ(questions.asked().size(), 1u);
  EXPECT_EQ(questions.asked()[0].title, "Error Adding Plot Data");
  EXPECT_EQ(questions.asked()[0].text, "Data with the same name is already loaded.");
  EXPECT_EQ(questions.asked()[0].icon, QMessageBox::Critical);
  EXPECT_EQ(tool_->getFileCount(), 2);
  EXPECT_EQ(ui()->file_list_view->currentIndex().row(), 1);

  // Null data and other actions are refused without a box.
  tool_->handlePublicAction(0, ComponentPlotDataPtr());
  // This network isn't null and its name isn't listed yet, which leaves the action id as the
  // reason for refusal: 1 is not the id the tool offers.
  auto data = ComponentPlotDataPtr::create();
  data->setSourcePortNetwork(component_plot_test::network("third", 1, {{0.2}, {0.2}}));
  tool_->handlePublicAction(1, data);
  EXPECT_EQ(tool_->getFileCount(), 2);
}

}  // namespace
