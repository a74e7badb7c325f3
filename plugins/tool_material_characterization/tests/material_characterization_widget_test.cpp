// The page offscreen: the form as the widget builds it, the first start, the settings mapping,
// the settings files and the UI state.
#include "plugins/tool_material_characterization/material_characterization_widget.h"

#include "core/material_characterization/material_characterization_common.h"
#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugins/common_material_characterization/tests/material_settings_file_answers.h"
#include "plugins/tool_material_characterization/tests/material_characterization_test_page.h"
#include "ui_material_characterization_widget.h"

#include <QButtonGroup>
#include <QFile>
#include <QTemporaryDir>
#include <QValidator>

#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

namespace {

using material_characterization_test::network;
using orim_test::Answer;

// The keys checked in these tests start with this word and a slash, so removing the group in SetUp
// leaves the page an empty store to start from.
const char kPrefix[] = "material_characterization";

// Every control the settings mapping and the UI state touch, with what it shows.
std::string controlTexts(const Ui_MaterialCharacterizationWidget& ui) {
  // The result holds one "name=value" line per control, so one string comparison covers the whole
  // page and a failed one prints the name of the control that differs.
  QStringList texts;
  // The element type is written out because a braced list can only be deduced from pointers of one
  // type, and radio buttons mixed with a check box do not give one.
  for (const QAbstractButton* button : std::initializer_list<const QAbstractButton*>{
           ui.trace_type_se_radio, ui.trace_type_diff_radio, ui.mode_single_radio,
           ui.mode_dual_radio, ui.calc_from_dut_fixtures, ui.calc_from_dut,
           ui.fixture_autocorrection_checkbox})
    texts << button->objectName() + "=" + (button->isChecked() ? "1" : "0");
  // A QGroupBox is not a QAbstractButton, so its check state is added apart from the loop.
  texts << QString("input_stack_up_groupbox=%1").arg(ui.input_stack_up_groupbox->isChecked());
  // Combos count by their text, not their index, so a value typed into the editable conductivity
  // combo is compared too.
  for (const QComboBox* combo :
       {ui.algorithm_combo, ui.input_pn_port_order_combo, ui.truncation_freq_unit_combo,
        ui.dut_length_unit_combo, ui.stackup_length_unit_combo, ui.copper_conductivity_combo})
    texts << combo->objectName() + "=" + combo->currentText();
  for (const QLineEdit* edit :
       {ui.truncation_freq_lineedit, ui.dut_length_lineedit, ui.trace_long_width_lineedit,
        ui.trace_short_width_lineedit, ui.etch_factor_lineedit, ui.trace_thickness_lineedit,
        ui.trace_spacing_lineedit, ui.above_height_lineedit, ui.below_height_lineedit})
    texts << edit->objectName() + "=" + edit->text();
  // One unit label stands for the unit shown beside the stack-up fields; the labels of below
  // height and trace spacing are checked directly in the tests.
  texts << "unit_label=" + ui.trace_thickness_unit_label->text();
  return texts.join("\n").toStdString();
}

// The order is short width, long width, thickness, spacing, above height, below height, and the
// expected lists in the tests depend on it. The etch factor is left out because the page derives
// it from the widths.
QStringList stackupTexts(const Ui_MaterialCharacterizationWidget& ui) {
  return {ui.trace_short_width_lineedit->text(), ui.trace_long_width_lineedit->text(),
          ui.trace_thickness_lineedit->text(),   ui.trace_spacing_lineedit->text(),
          ui.above_height_lineedit->text(),      ui.below_height_lineedit->text()};
}

// Gives each test a freshly opened page on a cleared store. The tool is held here, while page_ and
// ui_ are plain pointers obtained through it, so they must not be kept across another open(),
// which replaces all three.
class MaterialCharacterizationWidgetTest : public orim_test::WidgetTest {
 protected:
  // The store is cleared before open(), because the page takes its starting values from it;
  // leftovers of an earlier test would otherwise show up as defaults.
  void SetUp() override {
    registerCoreMetaTypes();
    orim_test::initTestSettings();
    AppSettings::remove(kPrefix);
    open();
  }
  // The tool is released first, so the keys are removed when this fixture no longer holds a page
  // that could write them again.
  void TearDown() override {
    tool_.reset();
    AppSettings::remove(kPrefix);
  }
  // Called again within a test, this acts as the next start: the settings store is kept while the
  // page is new. The old tool is released before the new one is made. The function returns void
  // because ASSERT_TRUE requires it.
  void open() {
    tool_.reset();
    tool_ = material_characterization_test::openPage();
    ASSERT_TRUE(tool_);
    page_ = tool_->widget();
    ui_ = page_->ui();
  }
  // A settings file written through the export with the page as it stands.
  QString exportTo(const QString& name) {
    return material_settings_test::exportThroughDialog(page_, dir_.filePath(name));
  }
  void importFrom(const QString& path) {
    // The answer is queued before the import starts, because importSettings asks for the file
    // during the call. Exactly one question is expected, so this helper only fits imports that
    // succeed; a message box would be a second question.
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::openFile(path));
    page_->importSettings();
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.asked()[0].title, "Import from File");
    EXPECT_EQ(answers.asked()[0].selected_filter, "XML Files (*.xml)");
  }

  QSharedPointer<MaterialCharacterizationTool> tool_;
  MaterialCharacterizationWidget* page_ = nullptr;
  Ui_MaterialCharacterizationWidget* ui_ = nullptr;
  // Every test gets its own directory, and it is deleted together with the fixture.
  QTemporaryDir dir_;
};

// Runs setupUi on a bare QWidget, so only the form is checked, before the page's own code changes
// any control. It does not use the fixture and therefore has to set up the application object
// itself, which must exist before any QWidget.
TEST(MaterialCharacterizationFormTest, ControlsAsTheFormBuildsThem) {
  orim_test::widgetTestApp();
  QWidget host;
  Ui_MaterialCharacterizationWidget ui;
  ui.setupUi(&host);
  EXPECT_EQ(host.objectName(), "MaterialCharacterizationWidget");
  EXPECT_EQ(host.size(), QSize(820, 748));
  // These are the form's own states. On a first start the finished page shows single-ended and
  // single mode instead, as the next test checks, so the two sets of expectations are not
  // interchangeable.
  EXPECT_TRUE(ui.trace_type_diff_radio->isChecked());
  EXPECT_TRUE(ui.mode_dual_radio->isChecked());
  EXPECT_TRUE(ui.calc_from_dut->isChecked());
  EXPECT_TRUE(ui.input_stack_up_groupbox->isCheckable());
  EXPECT_TRUE(ui.input_stack_up_groupbox->isChecked());
  for (const QLineEdit* edit :
       {ui.input_pn1_lineedit, ui.input_pn2_lineedit, ui.etch_factor_lineedit})
    EXPECT_TRUE(edit->isReadOnly()) << edit->objectName().toStdString();
  EXPECT_TRUE(ui.copper_conductivity_combo->isEditable());
  // With NoInsert a typed conductivity stays in the edit field and is not added as a further list
  // entry.
  EXPECT_EQ(ui.copper_conductivity_combo->insertPolicy(), QComboBox::NoInsert);
  EXPECT_EQ(ui.truncation_freq_unit_combo->minimumContentsLength(), 5);

  // The first button each group received gets id -2.
  EXPECT_EQ(ui.trace_type_radiogroup->id(ui.trace_type_diff_radio), -2);
  // QButtonGroup numbers buttons added without an id downwards from -2, so -3 means single-ended
  // was added after differential. Reordering the buttons in the form would change these ids.
  EXPECT_EQ(ui.trace_type_radiogroup->id(ui.trace_type_se_radio), -3);
  EXPECT_EQ(ui.mode_radiogroup->id(ui.mode_dual_radio), -2);
  EXPECT_EQ(ui.calc_from_radiogroup->id(ui.calc_from_dut_fixtures), -2);

  // Labels and buttons share only QWidget as a base here, so the table holds QWidget pointers. The
  // ampersands are part of the expected text, as they mark the shortcut letters.
  const struct {
    const QWidget* widget;
    const char* text;
    const char* tip;
  } shown[] = {
      {ui.trace_type_se_radio, "Sin&gle-ended", ""},
      {ui.trace_type_diff_radio, "Differen&tial", ""},
      {ui.mode_single_radio, "Sin&gle mode",
       "Single mode uses only the differential mode of the trace. When a single-ended trace is "
       "used, only the single mode is available."},
      {ui.mode_dual_radio, "Dua&l mode", "Dual mode uses both differential and common modes."},
      {ui.calc_from_dut_fixtures, "&2 line structure",
       "Raw S-parameters of the trace with fixtures and a 2X Thru fixture"},
      {ui.calc_from_dut, "&DUT", "S-parameters of the trace after de-embedding"},
      {ui.input_pn1_label, "Total structure:", ""},
      {ui.input_pn2_label, "2x THRU:", ""},
      {ui.fixture_autocorrection_checkbox, "Fixture autocorrection", ""},
      {ui.label_22,
       "Truncation freq.:", "Truncation frequency = 0 means automatic calculation by the tool"},
      {ui.label_9, "Trace width (W<sub>l</sub>):", ""},
      {ui.label_28, "Etch factor (E):", ""},
      {ui.label_27, "Below height (H2):", ""},
      {ui.calculate_button, "&Calculate", ""},
      {ui.input_pn1_browse_button, "", "Browse..."},
      {ui.input_pn2_plot_button, "", "Plot matrix"},
      {ui.recalculate_rough_block_button, "Recalculate Rough Matrix",
       "Recalculate rough S-parameter matrix using new DK, DF and roughness level values"},
      {ui.smooth_block_export_button, "", "Export..."},
      {ui.rough_block_label, "Not calculated yet", "You may drag and drop this text as a matrix"},
      {ui.dut_result_block_label, "Not calculated yet",
       "You may drag and drop this text as a matrix"},
      {ui.label_2, "DK:", ""},
      {ui.label_7, "@ 1GHz", ""},
      {ui.label_11, "S/m", ""},
  };
  for (const auto& s : shown) {
    // Names the control in a failure message, which would otherwise only point at the loop.
    SCOPED_TRACE(s.widget->objectName().toStdString());
    // QWidget has no text() method, so the text is read through the property that labels and
    // buttons both have.
    const QVariant text = s.widget->property("text");
    EXPECT_EQ(text.toString(), s.text);
    EXPECT_EQ(s.widget->toolTip(), s.tip);
  }
  // Group boxes have a title instead of a text property, so they are checked outside the table.
  EXPECT_EQ(ui.input_stack_up_groupbox->title(), "Input Stac&k Up");
  EXPECT_EQ(ui.groupBox_4->title(), "Input");
  EXPECT_EQ(ui.groupBox_2->title(), "Results");
}

TEST_F(MaterialCharacterizationWidgetTest, ConstructionAndFirstStart) {
  // Combos and validators.
  EXPECT_TRUE(ui_->algorithm_combo->isHidden());
  // isHidden reports the control's own flag, so it tells a control hidden on purpose from one that
  // is merely out of sight because the page is offscreen.
  EXPECT_TRUE(ui_->algorithm_label->isHidden());
  ASSERT_EQ(ui_->algorithm_combo->count(), 2);
  EXPECT_EQ(ui_->algorithm_combo->itemText(1), "2-Term Djordjevic");
  EXPECT_EQ(ui_->input_pn_port_order_combo->itemText(1), "1->N+1, 2->N+2, ... , N->2N");
  ASSERT_EQ(ui_->copper_conductivity_combo->count(), 3);
  EXPECT_EQ(ui_->copper_conductivity_combo->itemText(0), "4.70e+07 (Room temp.)");
  EXPECT_EQ(ui_->copper_conductivity_combo->itemText(1), "5.80e+07 (Ideal copper)");
  EXPECT_EQ(ui_->truncation_freq_unit_combo->count(), 4);
  EXPECT_EQ(ui_->stackup_length_unit_combo->count(), 7);
  EXPECT_EQ(ui_->stackup_length_unit_combo->itemText(3), "µm");
  int pos = 0;
  // validate takes its arguments by non-const reference, hence the named variables. Zero is
  // accepted for the truncation frequency, where it means automatic calculation, but not for the
  // length of the DUT.
  QString zero = "0";
  EXPECT_EQ(ui_->truncation_freq_lineedit->validator()->validate(zero, pos),
            QValidator::Acceptable);
  EXPECT_NE(ui_->dut_length_lineedit->validator()->validate(zero, pos), QValidator::Acceptable);
  QString negative = "-3";
  EXPECT_EQ(ui_->dk_lineedit->validator()->validate(negative, pos), QValidator::Acceptable);
  ASSERT_TRUE(page_->smoothBlockExportMenu());
  ASSERT_EQ(page_->smoothBlockExportMenu()->actions().size(), 3);
  EXPECT_EQ(page_->roughBlockExportMenu()->actions()[2]->text(), "Export TAB (W-Element) File...");

  // The first start with an empty store.
  EXPECT_EQ(ui_->algorithm_combo->currentData().toInt(), 0);
  // The page has moved away from the form's differential and dual states; a single-ended trace
  // allows only single mode.
  EXPECT_TRUE(ui_->trace_type_se_radio->isChecked());
  EXPECT_TRUE(ui_->mode_single_radio->isChecked());
  EXPECT_TRUE(ui_->input_stack_up_groupbox->isChecked());
  EXPECT_TRUE(ui_->calc_from_dut->isChecked());
  // With the DUT as source there is one input: its label changes from the form's "Total
  // structure:" to "DUT", and the second input and the fixture autocorrection are hidden.
  EXPECT_EQ(ui_->input_pn1_label->text(), "DUT");
  EXPECT_TRUE(ui_->input_pn2_container->isHidden());
  EXPECT_TRUE(ui_->fixture_autocorrection_checkbox->isHidden());
  EXPECT_EQ(ui_->truncation_freq_lineedit->text(), "20");
  EXPECT_EQ(ui_->truncation_freq_unit_combo->currentText(), "GHz");
  EXPECT_EQ(ui_->dut_length_lineedit->text(), "10");
  EXPECT_EQ(ui_->dut_length_unit_combo->currentText(), "in");
  EXPECT_EQ(ui_->stackup_length_unit_combo->currentText(), "mil");
  EXPECT_EQ(stackupTexts(*ui_), QStringList({"10", "10", "2", "10", "6", "4"}));
  // The list entry reads "4.70e+07 (Room temp.)", but the edit field shows the bare number without
  // the remark.
  EXPECT_EQ(ui_->copper_conductivity_combo->currentText(), "4.70e+07");
  // Both widths are 10 mil, so half their difference is 0.
  EXPECT_EQ(ui_->etch_factor_lineedit->text(), "0");
  EXPECT_EQ(ui_->below_height_unit_label->text(), "mil");
  EXPECT_FALSE(ui_->calculate_button->isEnabled());
}

// Only the unit is stored, not the dimensions, so the page has to convert its defaults from mil:
// 10 * 0.0254 = 0.254 and 2 * 0.0254 = 0.0508.
TEST_F(MaterialCharacterizationWidgetTest, StoredMillimetresGiveConvertedDefaults) {
  // The value must be in the store before open(), since the page made in SetUp has already read
  // its settings.
  AppSettings::setValue("material_characterization/stackup_length_unit_combo", "mm");
  open();
  EXPECT_EQ(ui_->stackup_length_unit_combo->currentText(), "mm");
  // The strings are exact, including the floating-point tail of 6 mil. A conversion that
  // multiplies in another order or a number format with fewer digits would fail here.
  EXPECT_EQ(stackupTexts(*ui_),
            QStringList({"0.254", "0.254", "0.0508", "0.254", "0.15239999999999998", "0.1016"}));
  EXPECT_EQ(ui_->trace_spacing_unit_label->text(), "mm");
}

// The page has a single unit for the whole stack-up, while a record can carry one per dimension.
// The short width's unit wins and the others are converted to it.
TEST_F(MaterialCharacterizationWidgetTest, SettingsToUiShowsTheShortWidthsUnit) {
  Core::MaterialCharacterizationSettings s;
  s.traceShortWidth_ = {0.2, LengthMm};
  s.traceLongWidth_ = {10.0, LengthMil};
  s.truncationFreq_ = {0.0, FrequencyMHz};
  page_->settingsToUi(s);
  EXPECT_EQ(ui_->stackup_length_unit_combo->currentText(), "mm");
  EXPECT_EQ(ui_->trace_short_width_lineedit->text(), "0.2");
  // The record says 10 mil; shown in millimetres that is 10 * 0.0254 = 0.254.
  EXPECT_EQ(ui_->trace_long_width_lineedit->text(), "0.254");
  // The etch factor is half the difference of the widths in the shown unit: (0.254 - 0.2) / 2 =
  // 0.027.
  EXPECT_EQ(ui_->etch_factor_lineedit->text(), "0.027");
  EXPECT_EQ(ui_->truncation_freq_lineedit->text(), "0");
  EXPECT_EQ(ui_->truncation_freq_unit_combo->currentText(), "MHz");
  // An empty dimension counts as 0.
  ui_->trace_thickness_lineedit->clear();
  page_->uiToSettings();
  EXPECT_EQ(page_->settings()->traceThickness_.value, 0.0);
  EXPECT_EQ(page_->settings()->traceThickness_.unit, LengthMm);
  // The 10 mil of the original record do not come back: reading the page takes the converted
  // number.
  EXPECT_EQ(page_->settings()->traceLongWidth_.value, 0.254);
}

// The steps run on one page and build on each other: the first exported file is imported again
// later, and each step starts from the state the one before left. Moving a step can change what
// the following ones prove.
TEST_F(MaterialCharacterizationWidgetTest, SettingsFilesThroughTheDialogs) {
  // A page unlike the defaults, exported and changed, comes back on import.
  Core::MaterialCharacterizationSettings unusual;
  unusual.algorithm_ = Core::MaterialCharacterizationAlgorithm::Standard;
  unusual.mode_ = Core::MaterialCharacterizationMode::Dual;
  unusual.calcSource_ = Core::CalculationSource::DutAndFixtures;
  unusual.fixtureAutocorrection_ = true;
  unusual.portOrder_ = Core::PortNetwork::PortOrderSequential;
  unusual.truncationFreq_ = {12.5, FrequencyGHz};
  unusual.dutLength_ = {150.0, LengthMm};
  unusual.inputStackUpEnabled_ = false;
  // All stack-up dimensions use one unit, because the page shows only one. Mixed units would be
  // read back converted and would not equal this record below.
  unusual.traceShortWidth_ = {120.0, LengthUm};
  unusual.traceLongWidth_ = {140.0, LengthUm};
  unusual.traceThickness_ = {18.0, LengthUm};
  unusual.traceSpacing_ = {200.0, LengthUm};
  unusual.aboveHeight_ = {100.0, LengthUm};
  unusual.belowHeight_ = {110.0, LengthUm};
  unusual.copperConductivity_ = 5.2e7;
  page_->settingsToUi(unusual);
  const std::string shown = controlTexts(*ui_);
  const QString exported = exportTo("page.xml");
  page_->uiToSettings();
  // Filling the controls and reading them back must give the same record, so no field set above
  // may be lost or rounded on the page.
  EXPECT_EQ(*page_->settings(), unusual);
  EXPECT_TRUE(AppSettings::valueExists("material_characterization/import_export/dialog_path"));

  page_->settingsToUi(Core::MaterialCharacterizationSettings());
  // Makes sure the page really differs before the import; otherwise the comparison after it would
  // pass even if the import did nothing.
  ASSERT_NE(controlTexts(*ui_), shown);
  importFrom(exported);
  EXPECT_EQ(controlTexts(*ui_), shown);

  // Single-ended in dual mode ends in single mode with the stack-up checked.
  Core::MaterialCharacterizationSettings se;
  se.traceIsDifferential_ = false;
  se.mode_ = Core::MaterialCharacterizationMode::Dual;
  se.inputStackUpEnabled_ = false;
  const QString se_file = dir_.filePath("se.xml");
  // The file is written by the record itself, because the page would not keep this combination
  // long enough to export it. An empty string means the file was saved.
  ASSERT_EQ(se.saveToXmlFile(se_file), "");
  importFrom(se_file);
  EXPECT_TRUE(ui_->trace_type_se_radio->isChecked());
  EXPECT_TRUE(ui_->mode_single_radio->isChecked());
  EXPECT_TRUE(ui_->input_stack_up_groupbox->isChecked());

  // A differential file while a 2-port input is loaded clears both inputs.
  page_->setInputPn1(network(2, "total"));
  // The input has to be present first, or the checks after the import would hold without anything
  // having been cleared.
  ASSERT_TRUE(page_->inputPn1());
  importFrom(exported);
  EXPECT_FALSE(page_->inputPn1());
  EXPECT_FALSE(page_->inputPn2());
  EXPECT_TRUE(ui_->input_pn1_lineedit->text().isEmpty());

  // A missing file: the box, and neither the controls nor the record change.
  const std::string before = controlTexts(*ui_);
  // Taken as a copy, since settings() points at the page's live record and would follow any
  // change.
  const Core::MaterialCharacterizationSettings record = *page_->settings();
  {
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::openFile(dir_.filePath("missing.xml")));
    // The second answer closes the error box, which is opened from within the same importSettings
    // call.
    answers.answer(Answer::press(QMessageBox::Ok));
    page_->importSettings();
    ASSERT_EQ(answers.asked().size(), 2u);
    EXPECT_EQ(answers.asked()[1].icon, QMessageBox::Critical);
    EXPECT_EQ(answers.asked()[1].title, "Error Loading File");
    EXPECT_EQ(answers.asked()[1].text, "The specified file doesn't exist.");
  }
  EXPECT_EQ(controlTexts(*ui_), before);
  EXPECT_EQ(*page_->settings(), record);
  // Both decks are built with the same empty result, so a difference could only come from the
  // settings.
  EXPECT_EQ(Core::fillMaterialCharacterizationImlcDeck(*page_->settings(),
                                                       Core::MaterialCharacterizationResult(), 0),
            Core::fillMaterialCharacterizationImlcDeck(record,
                                                       Core::MaterialCharacterizationResult(), 0));

  // A cancelled import changes nothing.
  {
    orim_test::AnsweredQuestions answers;
    // Only the file dialog has an answer ready, as cancelling is expected to end the import
    // without a message box.
    answers.answer(Answer::cancel(orim_test::QuestionKind::OpenFile));
    page_->importSettings();
  }
  EXPECT_EQ(controlTexts(*ui_), before);

  // An export that cannot be written.
  QFile blocker(dir_.filePath("file"));
  // A plain file named "file" is created, so "file/settings.xml" needs a directory where a file
  // already stands. Opening it for writing fails without relying on access rights.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  {
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::saveFile(dir_.filePath("file/settings.xml")));
    answers.answer(Answer::press(QMessageBox::Ok));
    page_->exportSettings();
    ASSERT_EQ(answers.asked().size(), 2u);
    EXPECT_EQ(answers.asked()[1].title, "Error Saving File");
    // Only the beginning of the message is compared, so the test does not depend on how the rest
    // is worded.
    EXPECT_TRUE(answers.asked()[1].text.startsWith("Cannot save to file: "));
  }
}

// Follows the controls from one page through the settings store to a newly opened one. Unlike the
// XML file, this route keeps the text as typed, even where it is not a number.
TEST_F(MaterialCharacterizationWidgetTest, UiStateTravelsToTheNextPage) {
  Core::MaterialCharacterizationSettings s;
  s.algorithm_ = Core::MaterialCharacterizationAlgorithm::TwoTermDjordjevic;
  s.calcSource_ = Core::CalculationSource::DutAndFixtures;
  s.portOrder_ = Core::PortNetwork::PortOrderSequential;
  s.truncationFreq_ = {500.0, FrequencyMHz};
  s.dutLength_ = {30.0, LengthCm};
  s.traceShortWidth_ = {0.1, LengthMm};
  s.traceLongWidth_ = {0.14, LengthMm};
  page_->settingsToUi(s);
  ui_->copper_conductivity_combo->setEditText("5.1e7");
  // setText is not held back by a validator, so text the user could not enter gets into the field
  // and has to survive the trip unchanged. It is set after settingsToUi, which fills the controls
  // from the record.
  ui_->above_height_lineedit->setText("not a number");
  const std::string shown = controlTexts(*ui_);
  tool_->saveUiState("");

  // Keys are the object names of the controls. The algorithm is stored as a fixed word,
  // "twoTermDjordjevic", and not as the shown text "2-Term Djordjevic".
  const struct {
    const char* key;
    QVariant value;
  } stored[] = {
      {"algorithm_combo", "twoTermDjordjevic"},
      {"mode_single_radio", false},
      {"mode_dual_radio", true},
      {"calc_from_dut_fixtures", true},
      {"calc_from_dut", false},
      {"input_pn_port_order_combo", "sequential"},
      {"truncation_freq_lineedit", "500"},
      {"truncation_freq_unit_combo", "MHz"},
      {"dut_length_lineedit", "30"},
      {"dut_length_unit_combo", "cm"},
      {"input_stack_up_groupbox", true},
      {"trace_type_se_radio", false},
      {"trace_type_diff_radio", true},
      {"stackup_length_unit_combo", "mm"},
      {"trace_short_width_lineedit", "0.1"},
      {"trace_long_width_lineedit", "0.14"},
      {"above_height_lineedit", "not a number"},
      {"copper_conductivity_combo", "5.1e7"},
  };
  for (const auto& entry : stored) {
    const QString key = QString("material_characterization/") + entry.key;
    ASSERT_TRUE(AppSettings::valueExists(key)) << entry.key;
    // Both sides are compared as strings, so a false in the table matches whether the store hands
    // back a bool or the text "false".
    EXPECT_EQ(AppSettings::getValue(key).toString(), entry.value.toString()) << entry.key;
  }

  // The new page reads the store on opening, so this has to follow saveUiState.
  open();
  EXPECT_EQ(controlTexts(*ui_), shown);
  // 2-Term Djordjevic holds dual mode and the differential trace.
  EXPECT_FALSE(ui_->mode_single_radio->isEnabled());
  EXPECT_FALSE(ui_->trace_type_se_radio->isEnabled());
  // isVisibleTo asks whether the container would be visible if the page were shown; isVisible
  // would be false for any control of an offscreen page.
  EXPECT_TRUE(ui_->dut_result_container->isVisibleTo(page_));
}

}  // namespace
