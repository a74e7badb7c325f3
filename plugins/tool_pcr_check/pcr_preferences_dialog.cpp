/*
 * Loads the stored limits into three "stop" fields, lets the user edit them and saves them on
 * accept. A change to a stop field runs onValuesChanged(), which copies it to the start of the
 * next level and then has updateWidgetStates() judge the whole set. The constants below are the
 * limits used whenever the IEEE choice is active. rangeProblem() is the common test behind both
 * the OK button and accept().
 */
#include "plugins/tool_pcr_check/pcr_preferences_dialog.h"

#include "ui_pcr_preferences_dialog.h"

#include "core/pcr/pcr.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/widget_helpers.h"

#include <QDoubleValidator>
#include <QPushButton>

#include <cmath>
#include <limits>

namespace {

const double kIeeeMaxGood = 5.0;
const double kIeeeMaxAcceptable = 10.0;
const double kIeeeMaxInconclusive = 15.0;

}  // namespace

PcrPreferencesDialog::PcrPreferencesDialog(const QString& key_prefix, QWidget* parent,
                                           Qt::WindowFlags flags)
    : QDialog(parent, flags), ui_(new Ui::PcrPreferencesDialog()), key_prefix_(key_prefix) {
  ui_->setupUi(this);
  applyDpiScaling(this);

  const Core::PcrQualityRanges ranges = Core::pcrLoadQualityRanges();
  ui_->ranges_ieee_radio->setChecked(!ranges.user_defined);
  ui_->ranges_user_radio->setChecked(ranges.user_defined);
  ui_->good_stop_lineedit->setText(numberToRoundTripString(ranges.max_good));
  ui_->acceptable_stop_lineedit->setText(numberToRoundTripString(ranges.max_acceptable));
  ui_->inconclusive_stop_lineedit->setText(numberToRoundTripString(ranges.max_inconclusive));

  const double largest = std::numeric_limits<double>::max();
  const double epsilon = std::numeric_limits<double>::epsilon();
  ui_->good_stop_lineedit->setValidator(createCLocaleDoubleValidator(0.0, largest, this));
  ui_->acceptable_stop_lineedit->setValidator(createCLocaleDoubleValidator(epsilon, largest, this));
  ui_->inconclusive_stop_lineedit->setValidator(
      createCLocaleDoubleValidator(epsilon, largest, this));

  // buttonClicked comes only from a user's click, not from the setChecked() calls above, and the
  // texts were set before textChanged was connected. That is why the slots are called by hand at
  // the end of the constructor.
  connect(ui_->ranges_buttongroup, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked),
          this, &PcrPreferencesDialog::onRangeRadioToggled);
  for (QLineEdit* edit :
       {ui_->good_stop_lineedit, ui_->acceptable_stop_lineedit, ui_->inconclusive_stop_lineedit})
    connect(edit, &QLineEdit::textChanged, this, &PcrPreferencesDialog::onValuesChanged);

  onRangeRadioToggled();
  onValuesChanged();
  updateWidgetStates();
  resize(1, 1);
}

PcrPreferencesDialog::~PcrPreferencesDialog() = default;

// Choosing IEEE overwrites the typed limits with 5, 10 and 15, and they do not come back on a
// switch to the user's own. That switch keeps the numbers shown as a starting point.
void PcrPreferencesDialog::onRangeRadioToggled() {
  if (ui_->ranges_ieee_radio->isChecked()) {
    ui_->good_stop_lineedit->setText(numberToRoundTripString(kIeeeMaxGood));
    ui_->acceptable_stop_lineedit->setText(numberToRoundTripString(kIeeeMaxAcceptable));
    ui_->inconclusive_stop_lineedit->setText(numberToRoundTripString(kIeeeMaxInconclusive));
  }
  updateWidgetStates();
}

void PcrPreferencesDialog::onValuesChanged() {
  ui_->acceptable_start_lineedit->setText(ui_->good_stop_lineedit->text());
  ui_->inconclusive_start_lineedit->setText(ui_->acceptable_stop_lineedit->text());
  ui_->poor_start_lineedit->setText(ui_->inconclusive_stop_lineedit->text());
  updateWidgetStates();
}

void PcrPreferencesDialog::updateWidgetStates() {
  ui_->user_ranges_container->setEnabled(ui_->ranges_user_radio->isChecked());
  // Stops at the first field that fails: a later field keeps its former colouring.
  const bool valid = setLineEditValidStyle(ui_->good_stop_lineedit) &&
                     setLineEditValidStyle(ui_->acceptable_stop_lineedit) &&
                     setLineEditValidStyle(ui_->inconclusive_stop_lineedit);
  // The order of the limits is examined only once each field is valid by itself, so the label
  // stays hidden while a field is merely incomplete.
  const QString problem = valid ? rangeProblem() : QString();
  ui_->range_error_label->setText(problem);
  ui_->range_error_label->setVisible(!problem.isEmpty());
  if (QPushButton* ok = ui_->dialog_button_box->button(QDialogButtonBox::Ok))
    ok->setEnabled(valid && problem.isEmpty());
}

// Walks the levels upwards, with each stop becoming the next start. With 5, 4 and 15, Good runs
// from 0 to 5, then Acceptable fails because 4 is below 5. Equal limits pass and leave an empty
// level. Text that is no number counts as 0.
QString PcrPreferencesDialog::rangeProblem() const {
  if (!ui_->ranges_user_radio->isChecked())
    return QString();
  const struct {
    QString level;
    QLineEdit* stop;
  } levels[] = {{tr("Good"), ui_->good_stop_lineedit},
                {tr("Acceptable"), ui_->acceptable_stop_lineedit},
                {tr("Inconclusive"), ui_->inconclusive_stop_lineedit}};
  double start = 0.0;
  for (const auto& level : levels) {
    const double stop = level.stop->text().toDouble();
    // Must come before the comparison: NaN is never less than anything and would pass it, and a
    // number too large for a double is read as infinity.
    if (!std::isfinite(stop))
      return tr("The upper limit of %1 must be a finite number.").arg(level.level);
    if (stop < start)
      return tr("%1 would run backwards, from %2 mV down to %3 mV: each upper limit must be at "
                "least the one before it.")
          .arg(level.level, numberToRoundTripString(start), numberToRoundTripString(stop));
    start = stop;
  }
  return QString();
}

void PcrPreferencesDialog::accept() {
  Core::PcrQualityRanges ranges;
  ranges.user_defined = ui_->ranges_user_radio->isChecked();
  ranges.max_good = kIeeeMaxGood;
  ranges.max_acceptable = kIeeeMaxAcceptable;
  ranges.max_inconclusive = kIeeeMaxInconclusive;
  // Tested again because accept() is a public slot and can be reached without the OK button. A
  // problem returns before both the save and QDialog::accept(), so the dialog stays open.
  const QString problem = rangeProblem();
  if (!problem.isEmpty()) {
    ui_->range_error_label->setText(problem);
    ui_->range_error_label->show();
    return;
  }
  if (ranges.user_defined) {
    ranges.max_good = ui_->good_stop_lineedit->text().toDouble();
    ranges.max_acceptable = ui_->acceptable_stop_lineedit->text().toDouble();
    ranges.max_inconclusive = ui_->inconclusive_stop_lineedit->text().toDouble();
  }
  Core::pcrSaveQualityRanges(ranges);
  QDialog::accept();
}
