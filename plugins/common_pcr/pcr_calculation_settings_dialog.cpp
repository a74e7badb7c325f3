/*
 * Edits the calculation parameters in a form. The constructor fills the combos, with the enum
 * values as item data, before it loads the settings, because a value is selected by looking up its
 * data. Every change of the two number edits checks validity again and switches OK. The held copy
 * is written only in accept(), so Restore Defaults followed by Cancel leaves it as it was given.
 */
#include "plugins/common_pcr/pcr_calculation_settings_dialog.h"

#include "libraries/support/errors.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support/units.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "ui_pcr_calculation_settings_dialog.h"

#include <QComboBox>
#include <QPushButton>

#include <limits>

namespace {

// findData() gives -1 for a value that isn't listed, and the combo then shows no selection.
void selectByData(QComboBox* combo, int value) {
  combo->setCurrentIndex(combo->findData(value));
}

// Without a selection this gives 0, which a caller can't tell from an item whose data is 0.
int currentData(const QComboBox* combo) {
  return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
}

}  // namespace

PcrCalculationSettingsDialog::PcrCalculationSettingsDialog(const Core::PcrSettings& settings,
                                                           const QString& settings_prefix,
                                                           QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags),
      ui_(new Ui::PcrCalculationSettingsDialog),
      settings_prefix_(settings_prefix),
      settings_(settings) {
  ui_->setupUi(this);
  applyDpiScaling(this);

  // epsilon is about 2.2e-16, so zero and negative numbers are out while practically every
  // positive number is accepted.
  const double lowest = std::numeric_limits<double>::epsilon();
  const double highest = std::numeric_limits<double>::max();
  ui_->rise_time_percent_lineedit->setValidator(
      createCLocaleDoubleValidator(lowest, highest, ui_->rise_time_percent_lineedit));
  ui_->data_rate_lineedit->setValidator(
      createCLocaleDoubleValidator(lowest, highest, ui_->data_rate_lineedit));

  for (Core::PcrPulseShape shape : {Core::PcrPulseGaussian, Core::PcrPulseGaussianWithButterworth,
                                    Core::PcrPulseRectangularWithGaussian})
    ui_->pulse_shape_combo->addItem(Core::pcrDisplayName(shape), int(shape));
  for (Core::PcrExtrapolationMethod method :
       {Core::PcrExtrapolationZeroPadding, Core::PcrExtrapolationConstant})
    ui_->extrapolation_method_combo->addItem(Core::pcrDisplayName(method), int(method));
  // The loop relies on the unit values from DataRateBps to DataRateGbps being consecutive.
  for (int unit = DataRateBps; unit <= DataRateGbps; ++unit)
    ui_->data_rate_unit_combo->addItem(EnumBase<BitRate>::getDisplayableName(unit), unit);

  connect(ui_->rise_time_percent_lineedit, &QLineEdit::textChanged, this,
          &PcrCalculationSettingsDialog::updateWidgetStates);
  connect(ui_->data_rate_lineedit, &QLineEdit::textChanged, this,
          &PcrCalculationSettingsDialog::updateWidgetStates);
  loadSettings(settings_);
  connect(ui_->dialog_button_box, &QDialogButtonBox::clicked, this,
          &PcrCalculationSettingsDialog::onDialogButtonBoxButtonClicked);
  // Needed besides the signals: setText() with an unchanged text emits none.
  updateWidgetStates();
  resize(1, 1);
}

// Defined here because the unique_ptr needs the complete Ui class to delete it, and the header
// only declares that class.
PcrCalculationSettingsDialog::~PcrCalculationSettingsDialog() = default;

void PcrCalculationSettingsDialog::loadSettings(const Core::PcrSettings& settings) {
  // The edit shows percent: a stored 0.2 appears as 20, and accept() divides by 100 again.
  ui_->rise_time_percent_lineedit->setText(numberToRoundTripString(settings.rise_time_ * 100.0));
  ui_->data_rate_lineedit->setText(numberToRoundTripString(settings.data_rate_.value));
  selectByData(ui_->data_rate_unit_combo, settings.data_rate_.unit);
  selectByData(ui_->pulse_shape_combo, settings.pulse_shape_);
  selectByData(ui_->extrapolation_method_combo, settings.extrapolation_method_);
  ui_->samples_per_ui_spinbox->setValue(settings.samples_per_ui_);
}

bool PcrCalculationSettingsDialog::isValid() {
  // The data rate is looked at only once the rise time is fine.
  return setLineEditValidStyle(ui_->rise_time_percent_lineedit) &&
         setLineEditValidStyle(ui_->data_rate_lineedit);
}

void PcrCalculationSettingsDialog::updateWidgetStates() {
  const bool valid = isValid();
  if (QPushButton* ok = ui_->dialog_button_box->button(QDialogButtonBox::Ok))
    ok->setEnabled(valid);
}

void PcrCalculationSettingsDialog::onDialogButtonBoxButtonClicked(QAbstractButton* button) {
  // The other buttons also arrive here and are ignored. The defaults go into the widgets only, so
  // they still need OK to count.
  if (button == ui_->dialog_button_box->button(QDialogButtonBox::RestoreDefaults))
    loadSettings(Core::PcrSettings());
}

void PcrCalculationSettingsDialog::accept() {
  // OK is disabled while a number is invalid, so this stops an accept() that came another way,
  // before the first field is written.
  if (!PELZO_SOFT_ASSERT(isValid()))
    return;
  settings_.rise_time_ = ui_->rise_time_percent_lineedit->text().toDouble() / 100.0;
  settings_.data_rate_.value = ui_->data_rate_lineedit->text().toDouble();
  settings_.data_rate_.unit = DataRateUnit(currentData(ui_->data_rate_unit_combo));
  settings_.samples_per_ui_ = ui_->samples_per_ui_spinbox->value();
  settings_.pulse_shape_ = Core::PcrPulseShape(currentData(ui_->pulse_shape_combo));
  settings_.extrapolation_method_ =
      Core::PcrExtrapolationMethod(currentData(ui_->extrapolation_method_combo));
  QDialog::accept();
}
