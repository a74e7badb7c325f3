// The Material Characterization page's two-way mapping between its controls and the settings
// record, its UI state in the settings store and the import and export of settings files.

#include "core/material_characterization/material_characterization_common.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support/units.h"
#include "plugins/common_material_characterization/material_characterization_page_controls.h"
#include "plugins/common_material_characterization/material_characterization_settings_files.h"
#include "plugins/tool_material_characterization/material_characterization_widget.h"
#include "ui_material_characterization_widget.h"

#include <functional>

namespace {

using Core::MaterialCharacterizationAlgorithm;
using Core::MaterialCharacterizationMode;

// An unselected combo has an invalid data variant, which toInt() turns into 0, the same as a real
// entry whose data is 0. Where the two must be told apart, test currentData().isValid() first, as
// saveUiState does.
int comboData(const QComboBox* combo) {
  return combo->currentData().toInt();
}

// A length of the stack-up shown in the unit of the unit combo.
QString mils(double value, LengthUnit unit) {
  // For example, 10 mil gives 10 when the combo shows mils and 0.01 when it shows inches.
  return numberToRoundTripString(LengthValue{value, LengthMil}.valueIn(unit));
}

}  // namespace

// Assigns through the pointer: the record object stays the same one and only its contents change.
void MaterialCharacterizationWidget::uiToSettings() {
  *settings_ = settingsOfUi();
}

// Builds the record the controls describe without touching settings_, so it can be called just to
// look at the page's present state.
Core::MaterialCharacterizationSettings MaterialCharacterizationWidget::settingsOfUi() const {
  // Starting from the current record keeps the value of any field that is not assigned below.
  Core::MaterialCharacterizationSettings s = *settings_;
  s.algorithm_ = MaterialCharacterizationAlgorithm(comboData(ui_->algorithm_combo));
  s.traceIsDifferential_ = ui_->trace_type_diff_radio->isChecked();
  // Only one radio of the pair is asked, and anything but a checked Single counts as Dual, so the
  // field always gets a defined value. The calculation source below works the same way.
  s.mode_ = ui_->mode_single_radio->isChecked() ? MaterialCharacterizationMode::Single
                                                : MaterialCharacterizationMode::Dual;
  s.calcSource_ = ui_->calc_from_dut->isChecked() ? Core::CalculationSource::Dut
                                                  : Core::CalculationSource::DutAndFixtures;
  s.fixtureAutocorrection_ = ui_->fixture_autocorrection_checkbox->isChecked();
  s.portOrder_ = Core::PortOrder(comboData(ui_->input_pn_port_order_combo));
  // The number is stored with the unit chosen beside it and is not converted: "20" with GHz
  // selected becomes 20 GHz, not a count of hertz.
  s.truncationFreq_ = {materialFieldNumber(ui_->truncation_freq_lineedit->text()),
                       FrequencyUnit(comboData(ui_->truncation_freq_unit_combo))};
  s.dutLength_ = {materialFieldNumber(ui_->dut_length_lineedit->text()),
                  LengthUnit(comboData(ui_->dut_length_unit_combo))};
  s.inputStackUpEnabled_ = ui_->input_stack_up_groupbox->isChecked();
  // Read once and attached to all six stack-up lengths, so a record taken from the page holds them
  // in one unit. settingsToUi depends on a single unit when it fills the fields again.
  const LengthUnit stackup = LengthUnit(comboData(ui_->stackup_length_unit_combo));
  const auto length = [stackup](const QLineEdit* edit) {
    return LengthValue{materialFieldNumber(edit->text()), stackup};
  };
  s.traceLongWidth_ = length(ui_->trace_long_width_lineedit);
  s.traceShortWidth_ = length(ui_->trace_short_width_lineedit);
  s.traceThickness_ = length(ui_->trace_thickness_lineedit);
  s.traceSpacing_ = length(ui_->trace_spacing_lineedit);
  s.aboveHeight_ = length(ui_->above_height_lineedit);
  s.belowHeight_ = length(ui_->below_height_lineedit);
  // Read from the text and not from the item data, because the combo is editable and may hold a
  // number that is not in its list.
  s.copperConductivity_ = materialFieldNumber(ui_->copper_conductivity_combo->currentText());
  return s;
}

// The reverse of settingsOfUi. The options are set first, then the handlers that follow from them
// run, and the stack-up fields are filled last, once their common unit is known.
void MaterialCharacterizationWidget::settingsToUi(const Core::MaterialCharacterizationSettings& s) {
  selectMaterialComboData(ui_->algorithm_combo, int(s.algorithm_));
  (s.traceIsDifferential_ ? ui_->trace_type_diff_radio : ui_->trace_type_se_radio)
      ->setChecked(true);
  (s.mode_ == MaterialCharacterizationMode::Single ? ui_->mode_single_radio : ui_->mode_dual_radio)
      ->setChecked(true);
  (s.calcSource_ == Core::CalculationSource::Dut ? ui_->calc_from_dut : ui_->calc_from_dut_fixtures)
      ->setChecked(true);
  ui_->fixture_autocorrection_checkbox->setChecked(s.fixtureAutocorrection_);
  selectMaterialComboData(ui_->input_pn_port_order_combo, s.portOrder_);
  // The number is shown in its own stored unit, which the next line selects, so 20 GHz comes back
  // as "20" and GHz with no rounding from a conversion.
  ui_->truncation_freq_lineedit->setText(numberToRoundTripString(s.truncationFreq_.value));
  selectMaterialComboData(ui_->truncation_freq_unit_combo, s.truncationFreq_.unit);
  ui_->dut_length_lineedit->setText(numberToRoundTripString(s.dutLength_.value));
  selectMaterialComboData(ui_->dut_length_unit_combo, s.dutLength_.unit);
  ui_->input_stack_up_groupbox->setChecked(s.inputStackUpEnabled_);

  // Called directly because setChecked emits nothing when the radio already had that state, and
  // the controls that depend on it must be brought in line in either case.
  onTraceTypeRadioToggled();
  // Single mode needs the stack-up. A record with mode Single and inputStackUpEnabled_ false
  // therefore shows a checked group box, and the next settingsOfUi returns true for that field.
  if (ui_->mode_single_radio->isChecked())
    ui_->input_stack_up_groupbox->setChecked(true);
  updateWidgetStates();
  renderInputPlot(false);
  onCalcFromDutRadioToggled();

  // One unit for the stack-up: the short width's; the other fields are converted into it.
  const LengthUnit unit = s.traceShortWidth_.unit;
  selectMaterialComboData(ui_->stackup_length_unit_combo, unit);
  // Lengths in mixed units can come from a loaded record. With a short width in mils and an above
  // height of 0.01 inch, the height is shown as 10, because the one unit combo now stands at mils.
  const std::pair<QLineEdit*, const LengthValue*> fields[] = {
      {ui_->trace_short_width_lineedit, &s.traceShortWidth_},
      {ui_->trace_long_width_lineedit, &s.traceLongWidth_},
      {ui_->trace_thickness_lineedit, &s.traceThickness_},
      {ui_->trace_spacing_lineedit, &s.traceSpacing_},
      {ui_->above_height_lineedit, &s.aboveHeight_},
      {ui_->below_height_lineedit, &s.belowHeight_}};
  for (const auto& [edit, value] : fields)
    edit->setText(numberToRoundTripString(value->valueIn(unit)));
  // Run after the texts are set and even if the combo already stood at this unit, in which case
  // selecting it again signals nothing. A unit change relabels the fields and does not convert
  // their numbers.
  onStackupLengthUnitChanged();
  ui_->copper_conductivity_combo->setEditText(copperConductivityText(s.copperConductivity_));
}

// ---- UI state -------------------------------------------------------------------------------

void MaterialCharacterizationWidget::saveUiState(QString prefix) {
  // An empty prefix means the page's own place in the store, while a caller's prefix keeps a
  // separate copy of the state. The lambda below refers to the prefix, so it has to be settled
  // here first.
  if (prefix.isEmpty())
    prefix = settings_prefix_;
  // Keys begin with a slash, so the prefix must not end with one: "page" and
  // "/dut_length_lineedit" make "page/dut_length_lineedit". Line edits are saved as raw text, so
  // an entry that is not a number comes back as typed.
  const auto set = [&prefix](const char* key, const QVariant& value) {
    AppSettings::setValue(prefix + QLatin1String(key), value);
  };
  // Units are saved by name and not by enum number; restoreUiState reads them back with
  // fromStorableName.
  const auto length_unit = [](const QComboBox* combo) {
    return EnumBase<Length>::getStorableName(comboData(combo));
  };
  // With nothing selected, comboData would give 0 and the name of algorithm 0 would be saved.
  // Empty text is saved instead, which restoreUiState passes to the parser just as it does for a
  // missing key.
  const QVariant algorithm = ui_->algorithm_combo->currentData();
  set("/algorithm_combo", algorithm.isValid()
                              ? Core::materialCharacterizationAlgorithmName(
                                    MaterialCharacterizationAlgorithm(algorithm.toInt()))
                              : QString());
  set("/mode_single_radio", ui_->mode_single_radio->isChecked());
  set("/mode_dual_radio", ui_->mode_dual_radio->isChecked());
  set("/calc_from_dut_fixtures", ui_->calc_from_dut_fixtures->isChecked());
  set("/calc_from_dut", ui_->calc_from_dut->isChecked());
  const QVariant port_order = ui_->input_pn_port_order_combo->currentData();
  set("/input_pn_port_order_combo",
      port_order.isValid() ? Core::PortNetwork::getPortOrderName(port_order.toInt()) : QString());
  set("/truncation_freq_lineedit", ui_->truncation_freq_lineedit->text());
  set("/truncation_freq_unit_combo",
      EnumBase<Frequency>::getStorableName(comboData(ui_->truncation_freq_unit_combo)));
  set("/dut_length_lineedit", ui_->dut_length_lineedit->text());
  set("/dut_length_unit_combo", length_unit(ui_->dut_length_unit_combo));
  set("/input_stack_up_groupbox", ui_->input_stack_up_groupbox->isChecked());
  set("/trace_type_se_radio", ui_->trace_type_se_radio->isChecked());
  set("/trace_type_diff_radio", ui_->trace_type_diff_radio->isChecked());
  set("/stackup_length_unit_combo", length_unit(ui_->stackup_length_unit_combo));
  set("/trace_short_width_lineedit", ui_->trace_short_width_lineedit->text());
  set("/trace_long_width_lineedit", ui_->trace_long_width_lineedit->text());
  set("/trace_thickness_lineedit", ui_->trace_thickness_lineedit->text());
  set("/trace_spacing_lineedit", ui_->trace_spacing_lineedit->text());
  set("/above_height_lineedit", ui_->above_height_lineedit->text());
  set("/below_height_lineedit", ui_->below_height_lineedit->text());
  set("/copper_conductivity_combo", ui_->copper_conductivity_combo->currentText());
}

// Each control falls back on its own, so a store that lacks some keys gives a mix of saved values
// and defaults.
void MaterialCharacterizationWidget::restoreUiState(QString prefix) {
  if (prefix.isEmpty())
    prefix = settings_prefix_;
  // The stored value of the key, or an invalid variant when the store lacks it.
  const auto stored = [&prefix](const char* key) {
    const QString full = prefix + QLatin1String(key);
    // Existence is tested separately so that a saved false or empty text is not taken for a
    // missing key. A group box saved as false stays unchecked although its fallback is true.
    return AppSettings::valueExists(full) ? AppSettings::getValue(full) : QVariant();
  };
  // Radio buttons and the checkable group box.
  const auto check = [&stored](const char* key, auto* control, bool fallback) {
    const QVariant value = stored(key);
    control->setChecked(value.isValid() ? value.toBool() : fallback);
  };
  // The fallback depends on validity and not on emptiness: a field that was saved empty is
  // restored empty.
  const auto text = [&stored](const char* key, QLineEdit* edit, const QString& fallback) {
    const QVariant value = stored(key);
    edit->setText(value.isValid() ? value.toString() : fallback);
  };

  selectMaterialComboData(ui_->algorithm_combo, int(Core::parseMaterialCharacterizationAlgorithm(
                                                    stored("/algorithm_combo").toString(),
                                                    MaterialCharacterizationAlgorithm::Standard)));
  // In each radio pair exactly one fallback is true. In an exclusive group Qt ignores unchecking
  // the checked button, so the call that checks its partner decides the outcome.
  check("/mode_single_radio", ui_->mode_single_radio, false);
  check("/mode_dual_radio", ui_->mode_dual_radio, true);
  check("/calc_from_dut_fixtures", ui_->calc_from_dut_fixtures, false);
  check("/calc_from_dut", ui_->calc_from_dut, true);
  selectMaterialComboData(
      ui_->input_pn_port_order_combo,
      Core::PortNetwork::parsePortOrderName(stored("/input_pn_port_order_combo").toString(),
                                            Core::PortNetwork::PortOrderOddEven));
  text("/truncation_freq_lineedit", ui_->truncation_freq_lineedit, QStringLiteral("20"));
  selectMaterialComboData(ui_->truncation_freq_unit_combo,
                          EnumBase<Frequency>::fromStorableName(
                              stored("/truncation_freq_unit_combo").toString(), FrequencyGHz));
  text("/dut_length_lineedit", ui_->dut_length_lineedit, QStringLiteral("10"));
  selectMaterialComboData(
      ui_->dut_length_unit_combo,
      EnumBase<Length>::fromStorableName(stored("/dut_length_unit_combo").toString(), LengthIn));
  check("/input_stack_up_groupbox", ui_->input_stack_up_groupbox, true);
  check("/trace_type_se_radio", ui_->trace_type_se_radio, true);
  check("/trace_type_diff_radio", ui_->trace_type_diff_radio, false);
  // The unit is needed before the fields because it shapes their fallbacks: a missing width is
  // shown as 0.01 if the stored unit is inches and as 10 if it is mils, the same 10 mil. Stored
  // texts are used unconverted, as they were saved beside this unit.
  const LengthUnit unit = LengthUnit(EnumBase<Length>::fromStorableName(
      stored("/stackup_length_unit_combo").toString(), LengthMil));
  selectMaterialComboData(ui_->stackup_length_unit_combo, unit);
  text("/trace_short_width_lineedit", ui_->trace_short_width_lineedit, mils(10, unit));
  text("/trace_long_width_lineedit", ui_->trace_long_width_lineedit, mils(10, unit));
  text("/trace_thickness_lineedit", ui_->trace_thickness_lineedit, mils(2, unit));
  text("/trace_spacing_lineedit", ui_->trace_spacing_lineedit, mils(10, unit));
  text("/above_height_lineedit", ui_->above_height_lineedit, mils(6, unit));
  text("/below_height_lineedit", ui_->below_height_lineedit, mils(4, unit));
  const QVariant copper = stored("/copper_conductivity_combo");
  ui_->copper_conductivity_combo->setEditText(copper.isValid() ? copper.toString()
                                                               : copperConductivityText(4.7e7));

  // Single mode overrides a group box that was saved unchecked, the same rule as in settingsToUi.
  if (ui_->mode_single_radio->isChecked())
    ui_->input_stack_up_groupbox->setChecked(true);
  updateWidgetStates();
  renderInputPlot(false);
  onCalcFromDutRadioToggled();
  onTraceTypeRadioToggled();
  onStackupLengthUnitChanged();
  onTraceWidthUpdate();
  // Repeated because the handlers run since the first call may change options on which the enabled
  // states depend.
  updateWidgetStates();
}

// ---- Settings files -------------------------------------------------------------------------

void MaterialCharacterizationWidget::importSettings() {
  // An empty path ends the import before the record or any control has changed.
  const QString path = askMaterialSettingsFileToImport(this, settings_prefix_);
  if (path.isEmpty())
    return;
  // A fresh record: a file that fails to load leaves settings_, which the deck exports read,
  // exactly as it was.
  Core::MaterialCharacterizationSettings loaded;
  if (!runMaterialSettingsFileStep(
          this, true, [&] { return Core::loadMaterialCharacterizationSettingsFile(loaded, path); }))
    return;
  *settings_ = loaded;
  // The record is replaced before the controls are filled, so a handler that runs meanwhile and
  // reads settings_ finds the imported values.
  settingsToUi(*settings_);
}

void MaterialCharacterizationWidget::exportSettings() {
  const QString path = askMaterialSettingsFileToExport(
      this, settings_prefix_, tr("material_characterization_settings", "filename"));
  if (path.isEmpty())
    return;
  // Done only once a path is chosen, so a cancelled export leaves the record alone. The file then
  // holds what the page shows now, including edits made since the last calculation or import.
  uiToSettings();
  runMaterialSettingsFileStep(this, false, [&] { return settings_->saveToXmlFile(path); });
}
