/*
 * Checks the EUL FEXT page on three levels: the bare form as setupUi builds it, the page after
 * construction, and the ways its state travels. State moves between the controls and a settings
 * record, between the controls and the settings store, and between the controls and XML files
 * chosen in dialogs. A text snapshot of the controls, taken before and after a step, shows whether
 * anything was lost or changed. Store values have to be written before a page is opened, since
 * that is when they are restored, and dialog answers have to be queued before the call that asks.
 */
#include "plugins/tool_eul_fext/eul_fext_widget.h"

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "libraries/support_widgets/sized_frame.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/common_material_characterization/tests/material_settings_file_answers.h"
#include "plugins/tool_eul_fext/eul_fext_tool.h"
#include "plugins/tool_eul_fext/tests/eul_fext_test_page.h"
#include "ui_eul_fext_widget.h"

#include <QCoreApplication>
#include <QDoubleValidator>
#include <QFile>
#include <QTemporaryDir>

#include "testing/synthetic_networks.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using orim_test::Answer;

// Carries no file path, since the tests here only care whether the page holds a network and
// whether its port count fits the chosen trace type.
PortNetworkPtr network(int ports, const QString& name) {
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(orim_test::decayingMatrix(ports, 3), true);
  pn->setName(name);
  return pn;
}

// Every control the settings mapping and the UI state touch, with what it shows.
std::string controlTexts(const Ui_EulFextWidget& ui) {
  // Each entry reads objectName=value on a line of its own, so a failed comparison names the
  // control. The order is fixed by the three loops, and the expected list of the first-start test
  // has to follow it.
  QStringList texts;
  for (const QRadioButton* radio :
       {ui.thru_trace_type_se_radio, ui.thru_trace_type_diff_radio,
        ui.thru_calc_from_dut_fixtures_radio, ui.thru_calc_from_dut_radio,
        ui.eul_trace_type_se_radio, ui.eul_trace_type_diff_radio,
        ui.eul_calc_from_dut_fixtures_radio, ui.eul_calc_from_dut_radio})
    texts << radio->objectName() + "=" + (radio->isChecked() ? "1" : "0");
  // Combos are recorded by the text they show, not by index. For the editable conductivity combo
  // that is the typed text, so "5.2e7" and "5.20e+07" count as different.
  for (const QComboBox* combo : {ui.thru_input_pn_port_order_combo,
                                 ui.eul_input_pn_port_order_combo, ui.thru_dut_length_unit_combo,
                                 ui.thru_stackup_length_unit_combo, ui.eul_rise_time_unit_combo,
                                 ui.eul_window_width_unit_combo, ui.thru_copper_conductivity_combo})
    texts << combo->objectName() + "=" + combo->currentText();
  // The read-only EUL stack-up fields are left out; they repeat THRU values and are checked
  // separately.
  for (const QLineEdit* edit : {ui.thru_dut_length_lineedit, ui.thru_trace_long_width_lineedit,
                                ui.thru_trace_short_width_lineedit, ui.thru_trace_spacing_lineedit,
                                ui.thru_prepreg_height_lineedit, ui.thru_core_height_lineedit,
                                ui.thru_trace_thickness_lineedit, ui.eul_length_lineedit,
                                ui.eul_rise_time_lineedit, ui.eul_window_width_lineedit,
                                ui.eul_trace_long_width_lineedit, ui.eul_trace_short_width_lineedit,
                                ui.eul_trace_spacing_lineedit, ui.eul_pp_spacing_lineedit})
    texts << edit->objectName() + "=" + edit->text();
  // Returned as std::string so that a failed comparison prints readable text.
  return texts.join("\n").toStdString();
}

// setText does not pass through the validator as key presses do, so a test can place text such as
// "0" or "abc" that the validator would not accept.
void type(QLineEdit* edit, const QString& text) {
  edit->setText(text);
}

class EulFextWidgetTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    registerCoreMetaTypes();
    orim_test::initTestSettings();
    // Both groups are emptied before the page opens, because opening restores from the store. The
    // second group belongs to the test that saves under another prefix.
    AppSettings::remove("eul_fext");
    AppSettings::remove("eul_fext_other");
    tool_ = eul_fext_test::openPage();
    ASSERT_TRUE(tool_);
    page_ = tool_->widget();
    ui_ = page_->ui();
  }
  void TearDown() override {
    // The page goes first, so anything it stores while closing is still removed by the next lines.
    // page_ and ui_ point into it and are dead from here on.
    tool_.reset();
    AppSettings::remove("eul_fext");
    AppSettings::remove("eul_fext_other");
  }

  // A page of the second tab, with its state restored from the store.
  QSharedPointer<EulFextTool> secondPage() { return eul_fext_test::openPage(); }

  // A settings file written through the export with the page as it stands.
  QString exportTo(const QString& name) {
    // Hands back the path of the file, ready to be given to importFrom or to the settings loader.
    return material_settings_test::exportThroughDialog(page_, dir_.filePath(name));
  }
  // The caller supplies the queue so that it can look at the questions after the import. The file
  // answer is added before the call because the dialog opens inside it.
  void importFrom(const QString& path, orim_test::AnsweredQuestions& answers) {
    answers.answer(Answer::openFile(path));
    page_->importSettings();
  }

  QSharedPointer<EulFextTool> tool_;
  EulFextWidget* page_ = nullptr;
  Ui_EulFextWidget* ui_ = nullptr;
  QTemporaryDir dir_;
};

TEST(EulFextFormTest, ControlsAsTheFormBuildsThem) {
  // Qt needs an application object before the first QWidget is made, so this call comes before
  // host.
  orim_test::widgetTestApp();
  QWidget host;
  Ui_EulFextWidget ui;
  // Only the generated form is set up, without the page class. What is checked below is therefore
  // the state before the page fills combos, units and validators.
  ui.setupUi(&host);
  EXPECT_EQ(host.windowTitle(), "Form");
  EXPECT_EQ(ui.main_tabwidget->currentWidget(), ui.main_input_tab);
  EXPECT_EQ(ui.main_tabwidget->tabText(0), "&Input");
  EXPECT_EQ(ui.main_tabwidget->tabText(1), "&Results");

  // Every control the page's code reaches, by name and kind.
  const std::pair<const char*, QStringList> kinds[] = {
      {"QRadioButton",
       {"thru_trace_type_se_radio", "thru_trace_type_diff_radio",
        "thru_calc_from_dut_fixtures_radio", "thru_calc_from_dut_radio", "eul_trace_type_se_radio",
        "eul_trace_type_diff_radio", "eul_calc_from_dut_fixtures_radio",
        "eul_calc_from_dut_radio"}},
      {"QLineEdit",
       {"thru_input_pn1_lineedit",
        "thru_input_pn2_lineedit",
        "eul_input_pn1_lineedit",
        "eul_input_pn2_lineedit",
        "thru_dut_length_lineedit",
        "thru_trace_long_width_lineedit",
        "thru_trace_short_width_lineedit",
        "thru_trace_spacing_lineedit",
        "thru_prepreg_height_lineedit",
        "thru_core_height_lineedit",
        "thru_trace_thickness_lineedit",
        "eul_length_lineedit",
        "eul_rise_time_lineedit",
        "eul_window_width_lineedit",
        "eul_trace_long_width_lineedit",
        "eul_trace_short_width_lineedit",
        "eul_trace_spacing_lineedit",
        "eul_pp_spacing_lineedit",
        "eul_prepreg_height_lineedit",
        "eul_core_height_lineedit",
        "eul_trace_thickness_lineedit",
        "eul_copper_conductivity_lineedit",
        "result_dk_prepreg_lineedit",
        "result_dk_core_lineedit",
        "result_df_lineedit",
        "result_roughness_level_lineedit"}},
      {"QComboBox",
       {"thru_input_pn_port_order_combo", "eul_input_pn_port_order_combo",
        "thru_dut_length_unit_combo", "thru_stackup_length_unit_combo", "eul_rise_time_unit_combo",
        "eul_window_width_unit_combo", "thru_copper_conductivity_combo"}},
      {"QPushButton",
       {"thru_input_pn1_browse_button", "thru_input_pn2_browse_button",
        "eul_input_pn1_browse_button", "eul_input_pn2_browse_button", "thru_input_pn1_plot_button",
        "thru_input_pn2_plot_button", "eul_input_pn1_plot_button", "eul_input_pn2_plot_button",
        "calculate_button", "result_smooth_pn_export_button", "result_rough_pn_export_button",
        "result_thru_dut_pn_export_button", "result_eul_dut_pn_export_button",
        "result_smooth_pn_plot_button", "result_rough_pn_plot_button",
        "result_thru_dut_pn_plot_button", "result_eul_dut_pn_plot_button",
        "result_recalculate_rough_block_button"}},
      {"QLabel",
       {"thru_input_pn1_label", "thru_input_pn2_label", "eul_input_pn1_label",
        "eul_input_pn2_label", "thru_input_pn_port_order_label", "eul_input_pn_port_order_label",
        "thru_trace_spacing_label", "eul_trace_spacing_label", "eul_pp_spacing_label",
        "thru_stripline_image_container_label", "eul_stripline_image_container_label",
        "result_smooth_pn_label", "result_rough_pn_label", "result_thru_dut_pn_label",
        "result_eul_dut_pn_label"}},
      {"QFrame", {"frame_3", "frame_4"}},
      {"QGroupBox", {"groupBox", "groupBox_2", "groupBox_4", "groupBox_5", "groupBox_6"}},
      {"QWidget",
       {"main_input_tab", "main_results_tab", "thru_input_pn2_container", "eul_input_pn2_container",
        "thru_trace_spacing_container", "eul_trace_spacing_container", "eul_pp_spacing_container",
        "result_thru_dut_pn_container", "result_eul_dut_pn_container", "result_dkdf_plot_container",
        "result_fext_plot_container", "result_comparison_plot_container",
        "result_plot_button_matrix_container"}}};
  // findChild searches by object name through all levels, so moving a control into another
  // container passes while renaming it fails.
  for (const auto& [kind, names] : kinds) {
    for (const QString& name : names) {
      QWidget* widget = host.findChild<QWidget*>(name);
      ASSERT_NE(widget, nullptr) << name.toStdString();
      // className() gives the exact class, so replacing a control with a subclass fails here too.
      // The null check before it has to stop the test, as the pointer is used at once.
      EXPECT_STREQ(widget->metaObject()->className(), kind) << name.toStdString();
    }
  }
  EXPECT_EQ(ui.groupBox->title(), "THRU Structure");
  EXPECT_EQ(ui.groupBox_4->title(), "EUL Structure");
  EXPECT_EQ(ui.groupBox_2->title(), "Calculation Results");
  EXPECT_EQ(ui.groupBox_5->title(), "Calculated Matrices");
  EXPECT_EQ(ui.groupBox_6->title(), "Comparison");
  // A pixmap that is not null shows that the image resource was found and loaded.
  EXPECT_FALSE(ui.thru_stripline_image_container_label->pixmap(Qt::ReturnByValue).isNull());

  // The ids the UI state stores: the groups number their buttons -2, -3 as the form adds them.
  const std::tuple<QButtonGroup*, QAbstractButton*, QAbstractButton*> groups[] = {
      {ui.thru_trace_type_radiogroup, ui.thru_trace_type_diff_radio, ui.thru_trace_type_se_radio},
      {ui.thru_calc_from_radiogroup, ui.thru_calc_from_dut_fixtures_radio,
       ui.thru_calc_from_dut_radio},
      {ui.eul_trace_type_radiogroup, ui.eul_trace_type_se_radio, ui.eul_trace_type_diff_radio},
      {ui.eul_calc_from_radiogroup, ui.eul_calc_from_dut_radio,
       ui.eul_calc_from_dut_fixtures_radio}};
  // The order is not the same for both sides: -2 means differential in the THRU trace group but
  // single-ended in the EUL one, and the two calculation groups are swapped likewise. Since these
  // ids are stored, reordering the radios in the form would make saved states select the opposite
  // choice.
  for (const auto& [group, first, second] : groups) {
    EXPECT_TRUE(group->exclusive());
    EXPECT_EQ(group->id(first), -2) << group->objectName().toStdString();
    EXPECT_EQ(group->id(second), -3) << group->objectName().toStdString();
  }

  // One expected button; checked is the state the form itself gives, which a page keeps when a
  // stored id names no button.
  struct Text {
    QAbstractButton* button;
    const char* text;
    const char* tip;
    bool checked;
  };
  const char* two_line = "Raw S-parameters of the trace with fixtures and a 2X Thru fixture";
  const char* dut = "S-parameters of the trace after de-embedding";
  const Text buttons[] = {
      {ui.thru_trace_type_se_radio, "Sin&gle-ended", "", false},
      {ui.thru_trace_type_diff_radio, "&Differential", "", true},
      {ui.eul_trace_type_se_radio, "Sin&gle-ended", "", false},
      {ui.eul_trace_type_diff_radio, "&Differential", "", true},
      {ui.thru_calc_from_dut_fixtures_radio, "2 &line structure", two_line, false},
      {ui.eul_calc_from_dut_fixtures_radio, "&2 line structure", two_line, false},
      {ui.thru_calc_from_dut_radio, "D&UT", dut, true},
      {ui.eul_calc_from_dut_radio, "DU&T", dut, true},
      {ui.thru_input_pn1_browse_button, "", "Browse...", false},
      {ui.eul_input_pn2_browse_button, "", "Browse...", false},
      {ui.thru_input_pn2_plot_button, "", "Plot matrix", false},
      {ui.result_smooth_pn_export_button, "", "Export...", false},
      {ui.result_eul_dut_pn_plot_button, "", "Plot matrix", false},
      {ui.calculate_button, "&Calculate", "", false},
      {ui.result_recalculate_rough_block_button, "Recalculate Rough Matrix",
       "Recalculate rough S-parameter matrix using new DK, DF and roughness level values", false},
  };
  // text() includes the ampersand that marks the shortcut letter, so the expected strings carry it
  // as well.
  for (const Text& b : buttons) {
    SCOPED_TRACE(b.button->objectName().toStdString());
    EXPECT_EQ(b.button->text(), b.text);
    EXPECT_EQ(b.button->toolTip(), b.tip);
    EXPECT_EQ(b.button->isChecked(), b.checked);
  }
  EXPECT_EQ(ui.thru_trace_type_se_radio->styleSheet(), "min-width: 8em;");

  const std::pair<QLabel*, const char*> labels[] = {
      {ui.thru_input_pn1_label, "Total structure:"},
      {ui.eul_input_pn2_label, "2x THRU:"},
      {ui.thru_input_pn_port_order_label, "Port order:"},
      {ui.thru_trace_spacing_label, "Trace spacing (S<sub>THRU</sub>):"},
      {ui.eul_pp_spacing_label, "Pair to pair spacing (S<sub>pp</sub>):"},
      {ui.result_smooth_pn_label, "Smooth matrix not calculated yet"},
      {ui.result_rough_pn_label, "Rough matrix not calculated yet"},
      {ui.result_thru_dut_pn_label, "THRU DUT not calculated yet"},
      {ui.result_eul_dut_pn_label, "EUL DUT not calculated yet"}};
  for (const auto& [label, text] : labels) EXPECT_EQ(label->text(), text);
  EXPECT_EQ(ui.result_rough_pn_label->toolTip(), "You may drag and drop this text as a matrix");
  // Until a page fills them in, the unit labels hold a placeholder. They are found by the ending
  // of their name, so a new label with that ending is checked too.
  for (QLabel* label : host.findChildren<QLabel*>()) {
    if (label->objectName().endsWith("_unit_label")) {
      EXPECT_EQ(label->text(), "[unit]") << label->objectName().toStdString();
    }
  }
  // The loop above would pass if it found no label at all, so the count is checked as well. Adding
  // a unit label to the form means raising this number.
  EXPECT_EQ(host.findChildren<QLabel*>(QRegularExpression("_unit_label$")).size(), 13);

  // These fields are not for typing: four show the chosen input matrices and four show stack-up
  // values and conductivity on the EUL side that are entered on the THRU side.
  for (QLineEdit* edit :
       {ui.thru_input_pn1_lineedit, ui.thru_input_pn2_lineedit, ui.eul_input_pn1_lineedit,
        ui.eul_input_pn2_lineedit, ui.eul_prepreg_height_lineedit, ui.eul_core_height_lineedit,
        ui.eul_trace_thickness_lineedit, ui.eul_copper_conductivity_lineedit})
    EXPECT_TRUE(edit->isReadOnly()) << edit->objectName().toStdString();
  EXPECT_FALSE(ui.thru_dut_length_lineedit->isReadOnly());
  EXPECT_TRUE(ui.thru_dut_length_lineedit->text().isEmpty());
  EXPECT_TRUE(ui.thru_copper_conductivity_combo->isEditable());
  // With NoInsert, typing a conductivity and pressing Enter does not add it to the list of
  // presets.
  EXPECT_EQ(ui.thru_copper_conductivity_combo->insertPolicy(), QComboBox::NoInsert);
  // The port orders are added by the page and not by the form, so the list is still empty here.
  EXPECT_EQ(ui.thru_input_pn_port_order_combo->count(), 0);
  EXPECT_EQ(ui.eul_rise_time_unit_combo->minimumContentsLength(), 5);
  EXPECT_EQ(ui.thru_stackup_length_unit_combo->sizeAdjustPolicy(), QComboBox::AdjustToContents);
  EXPECT_EQ(ui.frame_3->styleSheet(), "background-color: white;");
  EXPECT_EQ(ui.frame_4->frameShape(), QFrame::Box);
  for (const char* name :
       {"result_dkdf_plot_container_layout", "result_fext_plot_container_layout",
        "result_comparison_plot_container_layout", "result_plot_button_matrix_container_layout"})
    EXPECT_NE(host.findChild<QLayout*>(name), nullptr) << name;
}

TEST_F(EulFextWidgetTest, ConstructionFillsCombosValidatorsAndPlots) {
  QComboBox* copper = ui_->thru_copper_conductivity_combo;
  ASSERT_EQ(copper->count(), 3);
  EXPECT_EQ(copper->itemText(0), "4.70e+07 (Room temp.)");
  EXPECT_EQ(copper->itemText(1), "5.80e+07 (Ideal copper)");
  EXPECT_EQ(copper->itemText(2), "Custom");
  // The item text carries a remark in brackets, while the item data holds the bare number that
  // goes into the edit field when the preset is chosen.
  EXPECT_EQ(copper->itemData(1).toString(), "5.80e+07");
  // An editable combo has a completer by default, which could extend a typed "5.8" to the text of
  // a preset. Without one the typed number stays as it is.
  EXPECT_EQ(copper->completer(), nullptr);
  for (QComboBox* combo :
       {ui_->thru_input_pn_port_order_combo, ui_->eul_input_pn_port_order_combo}) {
    // The data value, not the text, identifies the order: 1 is the sequential order, as the
    // settings test below shows with PortOrderSequential.
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), "1->2, 3->4, ... , 2N-1->2N");
    EXPECT_EQ(combo->itemData(0).toInt(), 0);
    EXPECT_EQ(combo->itemText(1), "1->N+1, 2->N+2, ... , N->2N");
    EXPECT_EQ(combo->itemData(1).toInt(), 1);
  }
  QStringList times, lengths;
  for (int i = 0; i < ui_->eul_window_width_unit_combo->count(); ++i)
    times << ui_->eul_window_width_unit_combo->itemText(i);
  for (int i = 0; i < ui_->thru_stackup_length_unit_combo->count(); ++i)
    lengths << ui_->thru_stackup_length_unit_combo->itemText(i);
  // The lists run from the unit the page offers first to the last, so both a missing unit and a
  // changed order are noticed.
  EXPECT_EQ(times, QStringList({"fs", "ps", "ns", QString::fromUtf8("µs"), "ms", "s"}));
  EXPECT_EQ(lengths, QStringList({"m", "cm", "mm", QString::fromUtf8("µm"), "ft", "in", "mil"}));

  // Each plot has its own prefix below eul_fext, so the three do not overwrite one another's
  // settings.
  EXPECT_EQ(page_->comparisonPlot()->getSettingsPrefix(), "eul_fext/comparison_plot");
  EXPECT_EQ(page_->fextPlot()->getSettingsPrefix(), "eul_fext/fext_plot");
  EXPECT_EQ(page_->dkdfPlot()->getSettingsPrefix(), "eul_fext/dkdf_plot");
  EXPECT_EQ(page_->fextPlot()->getWidget()->parentWidget(), ui_->result_fext_plot_container);

  QStringList smooth;
  for (QAction* action : page_->smoothExportMenu()->actions()) smooth << action->text();
  EXPECT_EQ(smooth, QStringList({"Export Matrix...", "Export IMP File...",
                                 "Export TAB (W-Element) File..."}));
  // Compares pointers: the button has to open the very menu that the page hands out, not one that
  // merely looks the same.
  EXPECT_EQ(ui_->result_rough_pn_export_button->menu(), page_->roughExportMenu());

  // Lengths and times must be positive, the copper conductivity may be 0, results negative.
  const auto accepts = [](QLineEdit* edit, QString text) {
    // validate() takes the position by reference, so a variable is needed. Only Acceptable counts;
    // a text that is merely on its way to being valid is treated as refused.
    int pos = 0;
    return edit->validator()->validate(text, pos) == QValidator::Acceptable;
  };
  // Zero is refused but 1e-10 is accepted, so the lower limit lies just above zero. "1,5" is
  // refused as well, so a decimal comma does not pass.
  EXPECT_FALSE(accepts(ui_->eul_pp_spacing_lineedit, "0"));
  EXPECT_TRUE(accepts(ui_->eul_pp_spacing_lineedit, "1e-10"));
  EXPECT_FALSE(accepts(ui_->eul_pp_spacing_lineedit, "1,5"));
  EXPECT_TRUE(accepts(copper->lineEdit(), "0"));
  EXPECT_TRUE(accepts(ui_->result_roughness_level_lineedit, "-14.5"));
  // Because setText bypasses the validator, the 0 does arrive in the field, and the page answers
  // with red text. The valid 10 below must take the colour away again.
  type(ui_->thru_trace_long_width_lineedit, "0");
  EXPECT_NE(ui_->thru_trace_long_width_lineedit->styleSheet().indexOf("color: red;"), -1);
  type(ui_->thru_trace_long_width_lineedit, "10");
  EXPECT_EQ(ui_->thru_trace_long_width_lineedit->styleSheet().indexOf("color: red;"), -1);
}

TEST_F(EulFextWidgetTest, FirstStartShowsTheRecordDefaults) {
  const QStringList expected = {"thru_trace_type_se_radio=0",
                                "thru_trace_type_diff_radio=1",
                                "thru_calc_from_dut_fixtures_radio=0",
                                "thru_calc_from_dut_radio=1",
                                "eul_trace_type_se_radio=0",
                                "eul_trace_type_diff_radio=1",
                                "eul_calc_from_dut_fixtures_radio=0",
                                "eul_calc_from_dut_radio=1",
                                "thru_input_pn_port_order_combo=1->2, 3->4, ... , 2N-1->2N",
                                "eul_input_pn_port_order_combo=1->2, 3->4, ... , 2N-1->2N",
                                "thru_dut_length_unit_combo=in",
                                "thru_stackup_length_unit_combo=mil",
                                "eul_rise_time_unit_combo=ps",
                                "eul_window_width_unit_combo=ns",
                                "thru_copper_conductivity_combo=4.70e+07",
                                "thru_dut_length_lineedit=10",
                                "thru_trace_long_width_lineedit=10",
                                "thru_trace_short_width_lineedit=8",
                                "thru_trace_spacing_lineedit=10",
                                "thru_prepreg_height_lineedit=8",
                                "thru_core_height_lineedit=4",
                                "thru_trace_thickness_lineedit=2",
                                "eul_length_lineedit=3",
                                "eul_rise_time_lineedit=35",
                                "eul_window_width_lineedit=2",
                                "eul_trace_long_width_lineedit=10",
                                "eul_trace_short_width_lineedit=8",
                                "eul_trace_spacing_lineedit=10",
                                "eul_pp_spacing_lineedit=20"};
  // Compares the full snapshot in one go, so the list above must keep the order in which
  // controlTexts visits the controls.
  EXPECT_EQ(controlTexts(*ui_), expected.join("\n").toStdString());
  // The EUL length has no unit combo of its own; its label repeats the unit chosen for the THRU
  // DUT length.
  EXPECT_EQ(ui_->eul_length_unit_label->text(), "in");
  EXPECT_EQ(ui_->eul_core_height_unit_label->text(), "mil");
  // The read-only EUL fields repeat the THRU entries, here the core height 4 and the conductivity
  // 4.70e+07.
  EXPECT_EQ(ui_->eul_core_height_lineedit->text(), "4");
  EXPECT_EQ(ui_->eul_copper_conductivity_lineedit->text(), "4.70e+07");
  EXPECT_EQ(ui_->thru_input_pn1_label->text(), "DUT");
  EXPECT_TRUE(ui_->thru_input_pn2_container->isHidden());
  // With no input matrix there is nothing to calculate, and with no result there is nothing to
  // show on the second tab.
  EXPECT_FALSE(ui_->calculate_button->isEnabled());
  EXPECT_FALSE(ui_->main_tabwidget->isTabEnabled(1));
  // Reading the controls back must give the default record again, so showing the defaults neither
  // rounds nor drops a value.
  page_->uiToSettings();
  EXPECT_EQ(*page_->settings(), Core::EulFextSettings());

  // A stored unit without its length shows the default in that unit; an id naming no button
  // leaves the form's radio.
  AppSettings::setValue("eul_fext/thru_dut_length_unit_combo", "mm");
  // The form numbers its two buttons -2 and -3, so -7 belongs to neither, and "abc" in the next
  // line is not a number at all.
  AppSettings::setValue("eul_fext/thru_trace_type_radiogroup", -7);
  AppSettings::setValue("eul_fext/eul_calc_from_radiogroup", "abc");
  // An unknown port order falls back to the first entry, whose data is 0.
  AppSettings::setValue("eul_fext/eul_input_pn_port_order_combo", "sideways");
  // The odd values are in the store by now; the page opened in SetUp has already done its
  // restoring and would not show them.
  auto second = secondPage();
  ASSERT_TRUE(second);
  const Ui_EulFextWidget* ui2 = second->widget()->ui();
  // The default of 10 in is converted to the stored unit: 10 times 25.4 gives 254 mm. Showing 10
  // mm instead would silently change the length.
  EXPECT_EQ(ui2->thru_dut_length_lineedit->text(), "254");
  EXPECT_EQ(ui2->eul_length_unit_label->text(), "mm");
  EXPECT_TRUE(ui2->thru_trace_type_diff_radio->isChecked());
  EXPECT_TRUE(ui2->eul_calc_from_dut_radio->isChecked());
  EXPECT_EQ(ui2->eul_input_pn_port_order_combo->currentData().toInt(), 0);
}

TEST_F(EulFextWidgetTest, UiStateTravelsToTheNextPage) {
  // The radios, units and port orders are moved away from their defaults, so a second page that
  // simply shows defaults cannot pass for a restored one.
  ui_->thru_trace_type_se_radio->click();
  ui_->thru_calc_from_dut_fixtures_radio->click();
  ui_->eul_trace_type_se_radio->click();
  ui_->eul_calc_from_dut_fixtures_radio->click();
  ui_->thru_dut_length_unit_combo->setCurrentIndex(ui_->thru_dut_length_unit_combo->findText("cm"));
  ui_->thru_stackup_length_unit_combo->setCurrentIndex(
      ui_->thru_stackup_length_unit_combo->findText("mm"));
  ui_->eul_rise_time_unit_combo->setCurrentIndex(ui_->eul_rise_time_unit_combo->findText("fs"));
  ui_->eul_window_width_unit_combo->setCurrentIndex(
      ui_->eul_window_width_unit_combo->findText("s"));
  ui_->thru_input_pn_port_order_combo->setCurrentIndex(1);
  ui_->eul_input_pn_port_order_combo->setCurrentIndex(1);
  ui_->thru_copper_conductivity_combo->setEditText("5.5e7");
  // Each field gets its own number, 1.1, 1.2 and so on, so two swapped keys are noticed. A tenth
  // field gets "1.10", which equals 1.1 as a number but not as text, so the typed text has to
  // survive.
  int n = 1;
  // The line edit inside the conductivity combo is also found as a child of the tab, so it is
  // skipped to keep the 5.5e7 set above.
  for (QLineEdit* edit : ui_->main_input_tab->findChildren<QLineEdit*>())
    if (!edit->isReadOnly() && edit != ui_->thru_copper_conductivity_combo->lineEdit())
      edit->setText(QString("1.%1").arg(n++));
  // Taken before saving, so it also covers the case that saving itself alters a control.
  const std::string shown = controlTexts(*ui_);

  tool_->saveUiState("");
  const QStringList keys = {"thru_trace_type_radiogroup",
                            "thru_calc_from_radiogroup",
                            "thru_input_pn_port_order_combo",
                            "thru_dut_length_lineedit",
                            "thru_dut_length_unit_combo",
                            "thru_stackup_length_unit_combo",
                            "thru_trace_long_width_lineedit",
                            "thru_trace_short_width_lineedit",
                            "thru_trace_spacing_lineedit",
                            "thru_prepreg_height_lineedit",
                            "thru_core_height_lineedit",
                            "thru_trace_thickness_lineedit",
                            "thru_copper_conductivity_combo",
                            "eul_trace_type_radiogroup",
                            "eul_calc_from_radiogroup",
                            "eul_input_pn_port_order_combo",
                            "eul_length_lineedit",
                            "eul_rise_time_lineedit",
                            "eul_rise_time_unit_combo",
                            "eul_window_width_lineedit",
                            "eul_window_width_unit_combo",
                            "eul_trace_long_width_lineedit",
                            "eul_trace_short_width_lineedit",
                            "eul_trace_spacing_lineedit",
                            "eul_pp_spacing_lineedit"};
  // Both lists are sorted because the order of keys in the store does not matter. The match is
  // exact in both directions, so a newly stored control needs its key in the list above.
  QStringList stored = AppSettings::getKeys("eul_fext");
  stored.sort();
  QStringList sorted_keys = keys;
  sorted_keys.sort();
  EXPECT_EQ(stored, sorted_keys);
  // Both sides were set to single-ended and to the two-line structure, yet the ids differ between
  // THRU and EUL because the form adds the radios in a different order.
  EXPECT_EQ(AppSettings::getValue("eul_fext/thru_trace_type_radiogroup").toInt(), -3);
  EXPECT_EQ(AppSettings::getValue("eul_fext/thru_calc_from_radiogroup").toInt(), -2);
  EXPECT_EQ(AppSettings::getValue("eul_fext/eul_trace_type_radiogroup").toInt(), -2);
  EXPECT_EQ(AppSettings::getValue("eul_fext/eul_calc_from_radiogroup").toInt(), -3);
  // Port order and units are stored as words and not as indexes, so rearranging a combo does not
  // change the meaning of a saved state.
  EXPECT_EQ(AppSettings::getValue("eul_fext/thru_input_pn_port_order_combo").toString(),
            "sequential");
  EXPECT_EQ(AppSettings::getValue("eul_fext/eul_rise_time_unit_combo").toString(), "fs");
  EXPECT_EQ(AppSettings::getValue("eul_fext/thru_stackup_length_unit_combo").toString(), "mm");

  auto second = secondPage();
  ASSERT_TRUE(second);
  EXPECT_EQ(controlTexts(*second->widget()->ui()), shown);
  // isVisibleTo asks whether the row would show if the page did, so the answer does not depend on
  // the page being on screen.
  EXPECT_TRUE(second->widget()->ui()->thru_input_pn2_container->isVisibleTo(second->widget()));
  // The EUL widths share the stack-up unit of the THRU side, which was set to mm above.
  EXPECT_EQ(second->widget()->ui()->eul_trace_long_width_unit_label->text(), "mm");

  // Another prefix keeps its own state.
  tool_->saveUiState("eul_fext_other");
  EXPECT_TRUE(AppSettings::valueExists("eul_fext_other/eul_pp_spacing_lineedit"));
}

TEST_F(EulFextWidgetTest, SettingsToUiConvertsLengthsAndRoundTripsNumbers) {
  // The record mixes units on purpose, because the page has one unit for both lengths and one for
  // the stack-up values. Values given in another unit must be converted when they are shown.
  Core::EulFextSettings s;
  s.thruDutLength_ = {4.0, LengthIn};
  s.eulLength_ = {0.5, LengthFt};
  s.eulIsDifferential_ = false;
  s.thruTraceLongWidth_ = {0.1 + 0.2, LengthMil};
  s.eulPpSpacing_ = {1.0, LengthMm};
  s.eulRiseTime_ = {20.0, TimeFs};
  s.copperConductivity_ = 5.96e7;
  s.eulPortOrder_ = Core::PortNetwork::PortOrderSequential;
  page_->settingsToUi(s);
  // The length unit is taken from the THRU DUT length, here inches, so 0.5 ft is shown as 6.
  EXPECT_EQ(ui_->eul_length_lineedit->text(), "6");
  EXPECT_EQ(ui_->eul_length_unit_label->text(), "in");
  EXPECT_TRUE(ui_->eul_trace_type_se_radio->isChecked());
  // In floating point 0.1 + 0.2 is not exactly 0.3. The field shows as many digits as it takes to
  // read back the identical number, which the exact comparison below depends on.
  EXPECT_EQ(ui_->thru_trace_long_width_lineedit->text(), "0.30000000000000004");
  // Here a conversion is involved: 1 mm divided by 0.0254 mm per mil is 39.3700787..., and the
  // result is shown rounded to 39.370079.
  EXPECT_EQ(ui_->eul_pp_spacing_lineedit->text(), "39.370079");
  EXPECT_EQ(ui_->eul_rise_time_lineedit->text(), "20");
  EXPECT_EQ(ui_->eul_rise_time_unit_combo->currentText(), "fs");
  EXPECT_EQ(ui_->thru_copper_conductivity_combo->currentText(), "5.96e+07");
  EXPECT_EQ(ui_->eul_input_pn_port_order_combo->currentData().toInt(), 1);
  // A single-ended EUL disables the pair spacing, but the field still holds its converted value.
  EXPECT_TRUE(ui_->eul_pp_spacing_container->isEnabled() == false);

  // Back into the record: the widths in the stack-up unit, unreadable text as 0.
  type(ui_->thru_trace_short_width_lineedit, "abc");
  page_->uiToSettings();
  const Core::EulFextSettings& r = *page_->settings();
  // The record takes value and unit from the controls, so the length returns as 6 in and not as
  // the 0.5 ft it was set from.
  EXPECT_EQ(r.eulLength_.value, 6.0);
  EXPECT_EQ(r.eulLength_.unit, LengthIn);
  // Compared exactly and not with a tolerance, since text and back must not lose a single bit.
  EXPECT_EQ(r.thruTraceLongWidth_.value, 0.1 + 0.2);
  EXPECT_EQ(r.thruTraceShortWidth_.value, 0.0);
  EXPECT_EQ(r.eulRiseTime_.unit, TimeFs);
  EXPECT_EQ(r.copperConductivity_, 5.96e7);
  EXPECT_FALSE(r.eulIsDifferential_);

  // Choosing a preset writes its bare number.
  ui_->thru_copper_conductivity_combo->setCurrentIndex(1);
  // Qt does not emit activated when code changes the index, so the slot is called by hand, as a
  // user's choice would do it.
  page_->onCopperConductivityActivated(1);
  // The remark in brackets is gone, which leaves text that can be read as a number. The read-only
  // field on the EUL side follows at once.
  EXPECT_EQ(ui_->thru_copper_conductivity_combo->currentText(), "5.80e+07");
  EXPECT_EQ(ui_->eul_copper_conductivity_lineedit->text(), "5.80e+07");
}

TEST_F(EulFextWidgetTest, SettingsFilesThroughTheDialogs) {
  // A page unlike the defaults, exported and changed, comes back on import.
  ui_->thru_trace_type_se_radio->click();
  // One option is changed on each side, which leaves the EUL traces differential; the four-port
  // networks near the end of this test depend on that.
  ui_->eul_calc_from_dut_fixtures_radio->click();
  // Looked up by the unit stored as item data, which avoids writing the µ sign in the source.
  ui_->thru_stackup_length_unit_combo->setCurrentIndex(
      ui_->thru_stackup_length_unit_combo->findData(int(LengthUm)));
  ui_->eul_window_width_unit_combo->setCurrentIndex(
      ui_->eul_window_width_unit_combo->findText("ps"));
  type(ui_->thru_trace_spacing_lineedit, "123.25");
  type(ui_->eul_window_width_lineedit, "750");
  ui_->thru_copper_conductivity_combo->setEditText("5.2e7");
  const QString exported = exportTo("page.xml");
  ASSERT_TRUE(QFile::exists(exported));
  const std::string shown = controlTexts(*ui_);
  // The export remembers the folder of its dialog under this key, and the import further down
  // starts from it.
  EXPECT_TRUE(AppSettings::valueExists("eul_fext/import_export/dialog_path"));

  page_->settingsToUi(Core::EulFextSettings());
  // If resetting to the defaults changed nothing, the import would have nothing to bring back and
  // the test would prove nothing.
  ASSERT_NE(controlTexts(*ui_), shown);
  {
    orim_test::AnsweredQuestions answers;
    importFrom(exported, answers);
    EXPECT_EQ(answers.asked()[0].title, "Import from File");
    EXPECT_EQ(answers.asked()[0].start, dir_.path());
  }
  // The copper conductivity comes back in its exponent form.
  QString restored = QString::fromStdString(shown);
  // The conductivity passes through the file as a number and is then shown in the page's own
  // format. The other controls must return with exactly the text they had, such as 123.25 and 750.
  restored.replace("thru_copper_conductivity_combo=5.2e7",
                   "thru_copper_conductivity_combo=5.20e+07");
  EXPECT_EQ(controlTexts(*ui_), restored.toStdString());

  // An export writes what the controls show now.
  type(ui_->eul_pp_spacing_lineedit, "33");
  const QString edited = exportTo("edited.xml");
  Core::EulFextSettings read;
  // An empty string means success here; any other text would be the error message.
  ASSERT_EQ(Core::loadEulFextSettingsFile(read, edited), "");
  EXPECT_EQ(read.eulPpSpacing_.value, 33.0);
  // The unit comes from the stack-up combo, set to µm at the start of the test, while the default
  // record would give mil.
  EXPECT_EQ(read.eulPpSpacing_.unit, LengthUm);

  // A file of another kind: the box, and neither the controls nor the record change.
  const QString other = dir_.filePath("other.xml");
  {
    // The inner scope closes the file, so its content is on disk before the import reads it.
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // This is well-formed XML with another document type and root element, so the refusal has to
    // come from checking the kind of file and not from a syntax error.
    file.write(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE PelzoMaterialCharacterizationSettings>\n"
        "<materialCharacterizationSettings version=\"1\"/>\n");
  }
  const std::string before = controlTexts(*ui_);
  // A copy and not a reference, so the comparison after the failed import is made against the old
  // values.
  const Core::EulFextSettings record = *page_->settings();
  {
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::openFile(other));
    // The answers are used in the order of the questions: first the file dialog, then the error
    // box.
    answers.answer(Answer::press(QMessageBox::Ok));
    page_->importSettings();
    ASSERT_EQ(answers.asked().size(), 2u);
    EXPECT_EQ(answers.asked()[1].icon, QMessageBox::Critical);
    EXPECT_EQ(answers.asked()[1].title, "Error Loading File");
    EXPECT_FALSE(answers.asked()[1].text.isEmpty());
  }
  EXPECT_EQ(controlTexts(*ui_), before);
  EXPECT_EQ(*page_->settings(), record);

  // A cancelled import changes nothing.
  {
    orim_test::AnsweredQuestions answers;
    // A cancelled dialog ends the import without an error box, so no second answer is queued.
    answers.answer(Answer::cancel(orim_test::QuestionKind::OpenFile));
    page_->importSettings();
  }
  EXPECT_EQ(controlTexts(*ui_), before);

  // A file that selects DUT empties that side's 2x THRU.
  ASSERT_EQ(page_->setEulTotalStructurePn(network(4, "eul_total"), true), "");
  // Four ports fit because the EUL side is still differential, and its calculation source is still
  // the two-line structure, which needs a 2x THRU.
  ASSERT_EQ(page_->setEul2xThruPn(network(4, "eul_2x"), true, true), "");
  // A default record already selects DUT on both sides, so it can be saved as it is to get the
  // file needed here.
  Core::EulFextSettings dut;
  const QString dut_file = dir_.filePath("dut.xml");
  ASSERT_EQ(dut.saveToXmlFile(dut_file), "");
  {
    orim_test::AnsweredQuestions answers;
    importFrom(dut_file, answers);
  }
  // Importing the option alone must drop the stored matrix; otherwise the hidden row would go on
  // holding an input that the user cannot see.
  EXPECT_FALSE(page_->inputEulPn2());
  EXPECT_TRUE(ui_->eul_calc_from_dut_radio->isChecked());
  EXPECT_TRUE(ui_->eul_input_pn2_container->isHidden());
  EXPECT_EQ(ui_->eul_input_pn1_label->text(), "DUT");
}

TEST_F(EulFextWidgetTest, ExportFailureIsShown) {
  // A plain file takes the place of the folder in the path below. Nothing can be created beneath
  // it, so saving fails whatever rights the test runs with.
  QFile blocker(dir_.filePath("file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  orim_test::AnsweredQuestions answers;
  answers.answer(Answer::saveFile(dir_.filePath("file/settings.xml")));
  answers.answer(Answer::press(QMessageBox::Ok));
  page_->exportSettings();
  // The first question is the file dialog and the second the error box, so the checks below look
  // at index 1.
  ASSERT_EQ(answers.asked().size(), 2u);
  EXPECT_EQ(answers.asked()[1].title, "Error Saving File");
  // Just the beginning is compared, which leaves the wording of the reason after it open.
  EXPECT_TRUE(answers.asked()[1].text.startsWith("Cannot save to file: "));
}

}  // namespace
