// The EUL FEXT page's two-way mapping between its controls and the settings record, its UI
// state in the settings store and the import and export of EUL FEXT settings files.

#include "libraries/support/app_settings.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support/units.h"
#include "plugins/common_material_characterization/material_characterization_page_controls.h"
#include "plugins/common_material_characterization/material_characterization_settings_files.h"
#include "plugins/tool_eul_fext/eul_fext_widget.h"
#include "ui_eul_fext_widget.h"

#include <QDir>

#include <functional>

namespace {

// The item's data holds the enumeration's number, so a unit is found by value and not by its place
// in the list. With nothing selected currentData() is invalid and this returns 0, which callers
// cast to a unit like any other number.
int comboUnit(const QComboBox* combo) {
  return combo->currentData().toInt();
}

// Converts to the unit the combo shows at this moment, not the unit the value is held in, so the
// combo must be set before the text is asked for. A width held as 1000 micrometres reads 1 under a
// combo set to millimetres.
QString lengthText(const LengthValue& value, const QComboBox* unit_combo) {
  return numberToRoundTripString(value.valueIn(LengthUnit(comboUnit(unit_combo))));
}

}  // namespace

// Overwrites *settings_ in place from the controls. Numbers go in with the selected unit and are
// not converted: a field reading 5 becomes a LengthValue of 5 in that unit. settingsToUi is the
// reverse direction, so a new field has to be added to both, and to saveUiState and restoreUiState
// as well if it is to be kept in the store.
void EulFextWidget::uiToSettings() {
  Core::EulFextSettings& s = *settings_;
  // This one combo gives the unit of two lengths, the THRU DUT length and the EUL length further
  // down.
  const LengthUnit dut_unit = LengthUnit(comboUnit(ui_->thru_dut_length_unit_combo));
  // The ten width, spacing, height and thickness fields of both structures share this unit, so
  // after this call they carry the same unit in the record.
  const LengthUnit stackup = LengthUnit(comboUnit(ui_->thru_stackup_length_unit_combo));
  const auto length = [](const QLineEdit* edit, LengthUnit unit) {
    return LengthValue{materialFieldNumber(edit->text()), unit};
  };
  s.thruIsDifferential_ = ui_->thru_trace_type_diff_radio->isChecked();
  // Only one radio of the pair is read: if the DUT radio is not checked, the source is
  // DutAndFixtures.
  s.thruCalcSource_ = ui_->thru_calc_from_dut_radio->isChecked()
                          ? Core::CalculationSource::Dut
                          : Core::CalculationSource::DutAndFixtures;
  s.thruPortOrder_ = Core::PortOrder(ui_->thru_input_pn_port_order_combo->currentData().toInt());
  s.thruDutLength_ = length(ui_->thru_dut_length_lineedit, dut_unit);
  s.thruTraceLongWidth_ = length(ui_->thru_trace_long_width_lineedit, stackup);
  s.thruTraceShortWidth_ = length(ui_->thru_trace_short_width_lineedit, stackup);
  s.thruTraceSpacing_ = length(ui_->thru_trace_spacing_lineedit, stackup);
  s.prepregHeight_ = length(ui_->thru_prepreg_height_lineedit, stackup);
  s.coreHeight_ = length(ui_->thru_core_height_lineedit, stackup);
  s.traceThickness_ = length(ui_->thru_trace_thickness_lineedit, stackup);
  // The combo is editable, so its current text is what the user typed or picked. It is read as a
  // number like the line edits.
  s.copperConductivity_ = materialFieldNumber(ui_->thru_copper_conductivity_combo->currentText());
  s.eulIsDifferential_ = ui_->eul_trace_type_diff_radio->isChecked();
  s.eulCalcSource_ = ui_->eul_calc_from_dut_radio->isChecked()
                         ? Core::CalculationSource::Dut
                         : Core::CalculationSource::DutAndFixtures;
  s.eulPortOrder_ = Core::PortOrder(ui_->eul_input_pn_port_order_combo->currentData().toInt());
  s.eulLength_ = length(ui_->eul_length_lineedit, dut_unit);
  // Times have a unit combo per field, unlike the lengths, so rise time and window width may be
  // stored in different units.
  s.eulRiseTime_ = {materialFieldNumber(ui_->eul_rise_time_lineedit->text()),
                    TimeUnit(comboUnit(ui_->eul_rise_time_unit_combo))};
  s.eulWindowWidth_ = {materialFieldNumber(ui_->eul_window_width_lineedit->text()),
                       TimeUnit(comboUnit(ui_->eul_window_width_unit_combo))};
  s.eulTraceLongWidth_ = length(ui_->eul_trace_long_width_lineedit, stackup);
  s.eulTraceShortWidth_ = length(ui_->eul_trace_short_width_lineedit, stackup);
  s.eulTraceSpacing_ = length(ui_->eul_trace_spacing_lineedit, stackup);
  s.eulPpSpacing_ = length(ui_->eul_pp_spacing_lineedit, stackup);
}

// Shows a record in the controls without changing settings_. The unit combos are set before the
// length texts, because lengthText converts to whatever unit its combo shows.
void EulFextWidget::settingsToUi(const Core::EulFextSettings& s) {
  (s.thruIsDifferential_ ? ui_->thru_trace_type_diff_radio : ui_->thru_trace_type_se_radio)
      ->setChecked(true);
  (s.thruCalcSource_ == Core::CalculationSource::DutAndFixtures
       ? ui_->thru_calc_from_dut_fixtures_radio
       : ui_->thru_calc_from_dut_radio)
      ->setChecked(true);
  (s.eulIsDifferential_ ? ui_->eul_trace_type_diff_radio : ui_->eul_trace_type_se_radio)
      ->setChecked(true);
  (s.eulCalcSource_ == Core::CalculationSource::DutAndFixtures
       ? ui_->eul_calc_from_dut_fixtures_radio
       : ui_->eul_calc_from_dut_radio)
      ->setChecked(true);

  selectMaterialComboData(ui_->thru_dut_length_unit_combo, s.thruDutLength_.unit);
  // The form has one stack-up unit but the record holds one per length. The long trace width of
  // the THRU decides, and the other stack-up lengths are converted to its unit for display.
  selectMaterialComboData(ui_->thru_stackup_length_unit_combo, s.thruTraceLongWidth_.unit);
  selectMaterialComboData(ui_->thru_input_pn_port_order_combo, s.thruPortOrder_);
  selectMaterialComboData(ui_->eul_input_pn_port_order_combo, s.eulPortOrder_);
  selectMaterialComboData(ui_->eul_rise_time_unit_combo, s.eulRiseTime_.unit);
  selectMaterialComboData(ui_->eul_window_width_unit_combo, s.eulWindowWidth_.unit);

  QComboBox* dut = ui_->thru_dut_length_unit_combo;
  QComboBox* stackup = ui_->thru_stackup_length_unit_combo;
  ui_->thru_dut_length_lineedit->setText(lengthText(s.thruDutLength_, dut));
  // The EUL length may be held in another unit than the THRU DUT length. It is converted here,
  // since the shared combo was set from the THRU DUT length.
  ui_->eul_length_lineedit->setText(lengthText(s.eulLength_, dut));
  // Pairs each stack-up field with its value so that one loop converts them to the common unit.
  // The pointers refer into s, which outlives the loop.
  const std::pair<QLineEdit*, const LengthValue*> stackup_fields[] = {
      {ui_->thru_trace_long_width_lineedit, &s.thruTraceLongWidth_},
      {ui_->thru_trace_short_width_lineedit, &s.thruTraceShortWidth_},
      {ui_->thru_trace_spacing_lineedit, &s.thruTraceSpacing_},
      {ui_->thru_prepreg_height_lineedit, &s.prepregHeight_},
      {ui_->thru_core_height_lineedit, &s.coreHeight_},
      {ui_->thru_trace_thickness_lineedit, &s.traceThickness_},
      {ui_->eul_trace_long_width_lineedit, &s.eulTraceLongWidth_},
      {ui_->eul_trace_short_width_lineedit, &s.eulTraceShortWidth_},
      {ui_->eul_trace_spacing_lineedit, &s.eulTraceSpacing_},
      {ui_->eul_pp_spacing_lineedit, &s.eulPpSpacing_}};
  for (const auto& [edit, value] : stackup_fields) edit->setText(lengthText(*value, stackup));
  // The time values need no conversion, because their combos were just given the units of these
  // same values.
  ui_->eul_rise_time_lineedit->setText(numberToRoundTripString(s.eulRiseTime_.value));
  ui_->eul_window_width_lineedit->setText(numberToRoundTripString(s.eulWindowWidth_.value));
  // Sets the text of the editable combo without selecting an item. uiToSettings reads that same
  // text back.
  ui_->thru_copper_conductivity_combo->setEditText(copperConductivityText(s.copperConductivity_));

  // Comes last, when the radios, units and texts above have their new values.
  refreshDependentControls();
}

// ---- UI state -------------------------------------------------------------------------------

void EulFextWidget::saveUiState(QString prefix) {
  // An empty prefix stands for the page's own place in the store; a caller's prefix keeps a
  // separate copy of the state.
  if (prefix.isEmpty())
    prefix = settings_prefix_;
  // Keys start with a slash and follow the prefix directly. restoreUiState must use the same
  // strings, or it finds no value and shows the default. Line edits are stored as raw text, so
  // unfinished input is kept as typed, and radio groups are stored as the id of the checked
  // button.
  const auto set = [&prefix](const char* key, const QVariant& value) {
    AppSettings::setValue(prefix + QLatin1String(key), value);
  };
  // The order is stored by name and not by number. With no item selected an empty string is
  // stored, so that the 0 from an invalid value is not taken for an order.
  const auto port_order = [](const QComboBox* combo) {
    const QVariant data = combo->currentData();
    return data.isValid() ? Core::PortNetwork::getPortOrderName(data.toInt()) : QString();
  };
  // Stored by name, which restoreUiState turns back with fromStorableName of the same enumeration.
  const auto length_unit = [](const QComboBox* combo) {
    return EnumBase<Length>::getStorableName(comboUnit(combo));
  };
  // Times need their own lambda, because the same number means something else in the Length
  // enumeration.
  const auto time_unit = [](const QComboBox* combo) {
    return EnumBase<Time>::getStorableName(comboUnit(combo));
  };
  set("/thru_trace_type_radiogroup", ui_->thru_trace_type_radiogroup->checkedId());
  set("/thru_calc_from_radiogroup", ui_->thru_calc_from_radiogroup->checkedId());
  set("/thru_input_pn_port_order_combo", port_order(ui_->thru_input_pn_port_order_combo));
  set("/thru_dut_length_lineedit", ui_->thru_dut_length_lineedit->text());
  set("/thru_dut_length_unit_combo", length_unit(ui_->thru_dut_length_unit_combo));
  set("/thru_stackup_length_unit_combo", length_unit(ui_->thru_stackup_length_unit_combo));
  set("/thru_trace_long_width_lineedit", ui_->thru_trace_long_width_lineedit->text());
  set("/thru_trace_short_width_lineedit", ui_->thru_trace_short_width_lineedit->text());
  set("/thru_trace_spacing_lineedit", ui_->thru_trace_spacing_lineedit->text());
  set("/thru_prepreg_height_lineedit", ui_->thru_prepreg_height_lineedit->text());
  set("/thru_core_height_lineedit", ui_->thru_core_height_lineedit->text());
  set("/thru_trace_thickness_lineedit", ui_->thru_trace_thickness_lineedit->text());
  set("/thru_copper_conductivity_combo", ui_->thru_copper_conductivity_combo->currentText());
  set("/eul_trace_type_radiogroup", ui_->eul_trace_type_radiogroup->checkedId());
  set("/eul_calc_from_radiogroup", ui_->eul_calc_from_radiogroup->checkedId());
  set("/eul_input_pn_port_order_combo", port_order(ui_->eul_input_pn_port_order_combo));
  set("/eul_length_lineedit", ui_->eul_length_lineedit->text());
  set("/eul_rise_time_lineedit", ui_->eul_rise_time_lineedit->text());
  set("/eul_rise_time_unit_combo", time_unit(ui_->eul_rise_time_unit_combo));
  set("/eul_window_width_lineedit", ui_->eul_window_width_lineedit->text());
  set("/eul_window_width_unit_combo", time_unit(ui_->eul_window_width_unit_combo));
  set("/eul_trace_long_width_lineedit", ui_->eul_trace_long_width_lineedit->text());
  set("/eul_trace_short_width_lineedit", ui_->eul_trace_short_width_lineedit->text());
  set("/eul_trace_spacing_lineedit", ui_->eul_trace_spacing_lineedit->text());
  set("/eul_pp_spacing_lineedit", ui_->eul_pp_spacing_lineedit->text());
}

// Fills the controls from the store key by key, so a partly stored state mixes stored values with
// defaults. It changes the controls only and does not write *settings_; uiToSettings does that.
void EulFextWidget::restoreUiState(QString prefix) {
  if (prefix.isEmpty())
    prefix = settings_prefix_;
  // A default-constructed record supplies the fallbacks. The lambdas below hold references into
  // it, which is sound because they run before this function returns.
  const Core::EulFextSettings defaults;
  // Runs `stored` with the key's value when the store holds it, else `fallback`.
  const auto restore = [&prefix](const char* key,
                                 const std::function<void(const QVariant&)>& stored,
                                 const std::function<void()>& fallback) {
    const QString full = prefix + QLatin1String(key);
    // Tests for the key and not for an empty value: a field the user cleared comes back empty
    // instead of taking the default.
    if (AppSettings::valueExists(full))
      stored(AppSettings::getValue(full));
    else
      fallback();
  };
  // The stored id is looked up in the group, so giving a button another id in the form changes
  // what states already stored select. The fallback button is used only when the key is absent.
  const auto radio = [&restore](const char* key, QButtonGroup* group, QAbstractButton* fallback) {
    restore(
        key,
        [group](const QVariant& value) {
          // Without ok, text that is no number would read as id 0 and could match a button. An id
          // unknown to the group gives a null button, and the selection stays as it is.
          bool ok = false;
          const int id = value.toInt(&ok);
          if (QAbstractButton* button = ok ? group->button(id) : nullptr)
            button->setChecked(true);
        },
        [fallback] { fallback->setChecked(true); });
  };
  // The default is used twice: as the selection when the key is absent, and as the fallback handed
  // to the name parser.
  const auto port_order = [&restore](const char* key, QComboBox* combo, int fallback) {
    restore(
        key,
        [combo, fallback](const QVariant& value) {
          selectMaterialComboData(
              combo, Core::PortNetwork::parsePortOrderName(value.toString(), fallback));
        },
        [combo, fallback] { selectMaterialComboData(combo, fallback); });
  };
  // The time flag picks the enumeration that reads the stored name, and must match the one
  // saveUiState used for that combo.
  const auto unit = [&restore](const char* key, QComboBox* combo, int fallback, bool time) {
    restore(
        key,
        [combo, fallback, time](const QVariant& value) {
          selectMaterialComboData(
              combo, time ? EnumBase<Time>::fromStorableName(value.toString(), fallback)
                          : EnumBase<Length>::fromStorableName(value.toString(), fallback));
        },
        [combo, fallback] { selectMaterialComboData(combo, fallback); });
  };
  // The fallback is a function, so the default text is built only when the key is absent and only
  // at that point in the sequence.
  const auto text = [&restore](const char* key, QLineEdit* edit,
                               const std::function<QString()>& fallback) {
    restore(
        key, [edit](const QVariant& value) { edit->setText(value.toString()); },
        [edit, fallback] { edit->setText(fallback()); });
  };
  QComboBox* dut_unit = ui_->thru_dut_length_unit_combo;
  QComboBox* stackup_unit = ui_->thru_stackup_length_unit_combo;
  const auto length = [&text](const char* key, QLineEdit* edit, const LengthValue& value,
                              QComboBox* unit_combo) {
    // The combo is read when the fallback runs, not when the lambda is made, so the unit restored
    // just before is the one used.
    text(key, edit, [&value, unit_combo] { return lengthText(value, unit_combo); });
  };

  radio("/thru_trace_type_radiogroup", ui_->thru_trace_type_radiogroup,
        defaults.thruIsDifferential_ ? ui_->thru_trace_type_diff_radio
                                     : ui_->thru_trace_type_se_radio);
  radio("/thru_calc_from_radiogroup", ui_->thru_calc_from_radiogroup,
        defaults.thruCalcSource_ == Core::CalculationSource::DutAndFixtures
            ? ui_->thru_calc_from_dut_fixtures_radio
            : ui_->thru_calc_from_dut_radio);
  port_order("/thru_input_pn_port_order_combo", ui_->thru_input_pn_port_order_combo,
             defaults.thruPortOrder_);
  // The unit first: a default length is shown in the unit in force.
  unit("/thru_dut_length_unit_combo", dut_unit, defaults.thruDutLength_.unit, false);
  length("/thru_dut_length_lineedit", ui_->thru_dut_length_lineedit, defaults.thruDutLength_,
         dut_unit);
  // Must precede the stack-up lengths of both structures, down to the last one, since their
  // defaults are converted to this unit.
  unit("/thru_stackup_length_unit_combo", stackup_unit, defaults.thruTraceLongWidth_.unit, false);
  length("/thru_trace_long_width_lineedit", ui_->thru_trace_long_width_lineedit,
         defaults.thruTraceLongWidth_, stackup_unit);
  length("/thru_trace_short_width_lineedit", ui_->thru_trace_short_width_lineedit,
         defaults.thruTraceShortWidth_, stackup_unit);
  length("/thru_trace_spacing_lineedit", ui_->thru_trace_spacing_lineedit,
         defaults.thruTraceSpacing_, stackup_unit);
  length("/thru_prepreg_height_lineedit", ui_->thru_prepreg_height_lineedit,
         defaults.prepregHeight_, stackup_unit);
  length("/thru_core_height_lineedit", ui_->thru_core_height_lineedit, defaults.coreHeight_,
         stackup_unit);
  length("/thru_trace_thickness_lineedit", ui_->thru_trace_thickness_lineedit,
         defaults.traceThickness_, stackup_unit);
  // Goes through the combo's inner line edit, which exists only while the combo is editable; for
  // other combos lineEdit() is null.
  text("/thru_copper_conductivity_combo", ui_->thru_copper_conductivity_combo->lineEdit(),
       [&defaults] { return copperConductivityText(defaults.copperConductivity_); });
  radio(
      "/eul_trace_type_radiogroup", ui_->eul_trace_type_radiogroup,
      defaults.eulIsDifferential_ ? ui_->eul_trace_type_diff_radio : ui_->eul_trace_type_se_radio);
  radio("/eul_calc_from_radiogroup", ui_->eul_calc_from_radiogroup,
        defaults.eulCalcSource_ == Core::CalculationSource::DutAndFixtures
            ? ui_->eul_calc_from_dut_fixtures_radio
            : ui_->eul_calc_from_dut_radio);
  port_order("/eul_input_pn_port_order_combo", ui_->eul_input_pn_port_order_combo,
             defaults.eulPortOrder_);
  // Relies on the DUT length unit restored near the top, as the EUL length has no unit key of its
  // own.
  length("/eul_length_lineedit", ui_->eul_length_lineedit, defaults.eulLength_, dut_unit);
  text("/eul_rise_time_lineedit", ui_->eul_rise_time_lineedit,
       [&defaults] { return numberToRoundTripString(defaults.eulRiseTime_.value); });
  unit("/eul_rise_time_unit_combo", ui_->eul_rise_time_unit_combo, defaults.eulRiseTime_.unit,
       true);
  text("/eul_window_width_lineedit", ui_->eul_window_width_lineedit,
       [&defaults] { return numberToRoundTripString(defaults.eulWindowWidth_.value); });
  unit("/eul_window_width_unit_combo", ui_->eul_window_width_unit_combo,
       defaults.eulWindowWidth_.unit, true);
  length("/eul_trace_long_width_lineedit", ui_->eul_trace_long_width_lineedit,
         defaults.eulTraceLongWidth_, stackup_unit);
  length("/eul_trace_short_width_lineedit", ui_->eul_trace_short_width_lineedit,
         defaults.eulTraceShortWidth_, stackup_unit);
  length("/eul_trace_spacing_lineedit", ui_->eul_trace_spacing_lineedit, defaults.eulTraceSpacing_,
         stackup_unit);
  length("/eul_pp_spacing_lineedit", ui_->eul_pp_spacing_lineedit, defaults.eulPpSpacing_,
         stackup_unit);

  refreshDependentControls();
}

// ---- Settings files -------------------------------------------------------------------------

void EulFextWidget::importSettings() {
  // An empty path means that no file was chosen, and nothing changes.
  const QString path = askMaterialSettingsFileToImport(this, settings_prefix_);
  if (path.isEmpty())
    return;
  // A fresh record: a file that fails to load leaves settings_, which the deck exports read,
  // exactly as it was.
  Core::EulFextSettings loaded;
  // The step takes the load as a callback and reports whether to go on; loaded is copied to
  // settings_ only after it returns true.
  if (!runMaterialSettingsFileStep(this, true,
                                   [&] { return Core::loadEulFextSettingsFile(loaded, path); }))
    return;
  *settings_ = loaded;
  // Replaces what the controls showed, including edits not yet copied to the record.
  settingsToUi(*settings_);
}

void EulFextWidget::exportSettings() {
  const QString path =
      askMaterialSettingsFileToExport(this, settings_prefix_, tr("eul_fext_settings", "filename"));
  if (path.isEmpty())
    return;
  // The controls may be ahead of the record, so they are copied first and the file holds what the
  // user sees. This follows the path check, so a cancelled dialog leaves settings_ untouched.
  uiToSettings();
  runMaterialSettingsFileStep(this, false, [&] { return settings_->saveToXmlFile(path); });
}
