// The "P/C/R Calculation Settings" dialog driven as a user drives it.
#include "plugins/common_pcr/pcr_calculation_settings_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "testing/log_capture.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Core::PcrSettings;

// Looks the controls up by object name. findChild gives null for a name that is not there, and the
// constructor calls box->button() at once, so a renamed button box crashes here instead of failing
// an expectation.
struct Form {
  explicit Form(PcrCalculationSettingsDialog& dialog)
      : rise(dialog.findChild<QLineEdit*>("rise_time_percent_lineedit")),
        rate(dialog.findChild<QLineEdit*>("data_rate_lineedit")),
        unit(dialog.findChild<QComboBox*>("data_rate_unit_combo")),
        samples(dialog.findChild<QSpinBox*>("samples_per_ui_spinbox")),
        shape(dialog.findChild<QComboBox*>("pulse_shape_combo")),
        method(dialog.findChild<QComboBox*>("extrapolation_method_combo")),
        box(dialog.findChild<QDialogButtonBox*>("dialog_button_box")),
        ok(box->button(QDialogButtonBox::Ok)) {}
  // Typed text passes the edit's validator key by key (a "-" never gets in),
  // so texts that the validator refuses outright are pasted in whole.
  static void type(QLineEdit* edit, const QString& text) {
    // Delete empties the edit first, so an empty text needs no further key. For "-5" the validator
    // drops the "-" and "5" is left; that differs from the wanted text, so setText puts in "-5",
    // which Qt does not run past the validator.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    if (edit->text() != text)
      edit->setText(text);
  }
  static bool red(const QLineEdit* edit) { return edit->styleSheet().contains("color: red;"); }

  QLineEdit* rise;
  QLineEdit* rate;
  QComboBox* unit;
  QSpinBox* samples;
  QComboBox* shape;
  QComboBox* method;
  // Has to stay declared before ok: members are initialised in declaration order, and ok is read
  // from box.
  QDialogButtonBox* box;
  QPushButton* ok;
};

class PcrCalculationSettingsDialogTest : public orim_test::WidgetTest {};

TEST_F(PcrCalculationSettingsDialogTest, ShowsTheSettings) {
  PcrCalculationSettingsDialog dialog(PcrSettings(), "il_rl");
  EXPECT_EQ(dialog.windowTitle(), "P/C/R Calculation Settings");
  Form form(dialog);
  EXPECT_EQ(form.rise->text(), "40");
  EXPECT_EQ(form.rate->text(), "20");
  EXPECT_EQ(form.unit->currentText(), "Gbps");
  EXPECT_EQ(form.samples->value(), 32);
  EXPECT_EQ(form.shape->currentText(), "Gaussian");
  EXPECT_EQ(form.method->currentText(), "Constant extrapolation");
  EXPECT_EQ(form.shape->count(), 3);
  EXPECT_EQ(form.unit->count(), 4);
  EXPECT_EQ(form.box->buttons().size(), 2);  // OK and Cancel only
  EXPECT_TRUE(form.ok->isEnabled());

  PcrSettings odd;
  // The settings hold a fraction and the edit shows percent. In doubles 0.07 * 100 gives
  // 7.000000000000001, which is shown unrounded, and accepting has to bring back exactly 0.07.
  odd.rise_time_ = 0.07;
  odd.pulse_shape_ = Core::PcrPulseGaussianWithButterworth;
  // Outside the four units of the combo, so no entry is selected (index -1). Accepting in that
  // state is expected to store DataRateBps, not the 7 that came in.
  odd.data_rate_.unit = DataRateUnit(7);
  PcrCalculationSettingsDialog other(odd, "il_rl");
  Form shown(other);
  EXPECT_EQ(shown.rise->text(), "7.000000000000001");
  EXPECT_EQ(shown.shape->currentText(), "Rectangular with Butterworth");
  EXPECT_EQ(shown.unit->currentIndex(), -1);
  other.show();
  QTest::mouseClick(shown.ok, Qt::LeftButton);
  EXPECT_EQ(other.result(), QDialog::Accepted);
  EXPECT_EQ(other.getSettings().data_rate_.unit, DataRateBps);
  EXPECT_EQ(other.getSettings().pulse_shape_, Core::PcrPulseGaussianWithButterworth);
  EXPECT_EQ(other.getSettings().rise_time_, 0.07);
}

TEST_F(PcrCalculationSettingsDialogTest, NumbersAsTyped) {
  struct Case {
    const char* name;
    const char* rise;
    const char* rate;
    bool ok;
    bool rate_red;
  };
  const Case cases[] = {
      {"an empty rate", "40", "", false, true},
      {"a rate of 0", "40", "0", false, true},
      {"a negative rate", "40", "-5", false, true},
      {"a rate in exponent form", "40", "1e1", true, false},
      {"text as rise time", "abc", "20", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PcrCalculationSettingsDialog dialog(PcrSettings(), "il_rl");
    Form form(dialog);
    // The rate goes in while the rise time still holds its default of 40, so its colour is settled
    // before "abc" makes the rise time bad.
    Form::type(form.rate, c.rate);
    Form::type(form.rise, c.rise);
    EXPECT_EQ(form.ok->isEnabled(), c.ok);
    EXPECT_EQ(Form::red(form.rate), c.rate_red);
    EXPECT_EQ(Form::red(form.rise), QString(c.rise) == "abc");
  }

  // With a bad rise time the rate is not looked at: it keeps its colour.
  PcrCalculationSettingsDialog dialog(PcrSettings(), "il_rl");
  Form form(dialog);
  Form::type(form.rise, "-1");
  Form::type(form.rate, "0");
  EXPECT_FALSE(Form::red(form.rate));
  // Mending the rise time alone has the untouched rate of 0 judged again, and now it turns red.
  Form::type(form.rise, "12.5");
  EXPECT_TRUE(Form::red(form.rate));
  Form::type(form.rate, "1e1");
  EXPECT_FALSE(Form::red(form.rate));
  // A 0 typed over the whole number is expected to reach the settings as 1; Enter makes the spin
  // box take over the typed text.
  form.samples->setFocus();
  form.samples->selectAll();
  QTest::keyClicks(form.samples, "0");
  QTest::keyClick(form.samples, Qt::Key_Enter);
  form.shape->setCurrentIndex(2);
  form.method->setCurrentIndex(0);
  form.unit->setCurrentIndex(2);
  dialog.show();
  QTest::mouseClick(form.ok, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const PcrSettings& s = dialog.getSettings();
  EXPECT_EQ(s.rise_time_, 0.125);
  EXPECT_EQ(s.data_rate_.value, 10.0);
  EXPECT_EQ(s.data_rate_.unit, DataRateMbps);
  EXPECT_EQ(s.samples_per_ui_, 1);
  EXPECT_EQ(s.pulse_shape_, Core::PcrPulseRectangularWithGaussian);
  EXPECT_EQ(s.extrapolation_method_, Core::PcrExtrapolationZeroPadding);
}

TEST_F(PcrCalculationSettingsDialogTest, CancelAndRefusedAcceptKeepTheSettings) {
  PcrSettings given;
  // Both values differ from the defaults (40 percent and 32 samples), so the checks after Cancel
  // tell the given settings from default ones as well as from the edited 55 and 64.
  given.rise_time_ = 0.3;
  given.samples_per_ui_ = 16;
  {
    PcrCalculationSettingsDialog dialog(given, "il_rl");
    Form form(dialog);
    Form::type(form.rise, "55");
    form.samples->setValue(64);
    dialog.show();
    QTest::mouseClick(form.box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.getSettings().rise_time_, 0.3);
    EXPECT_EQ(dialog.getSettings().samples_per_ui_, 16);
  }
  {
    // Created before accept() runs, so that it is in place when the failed check is logged.
    orim_test::LogCapture log;
    PcrCalculationSettingsDialog dialog(given, "il_rl");
    Form form(dialog);
    Form::type(form.rate, "0");
    dialog.show();
    dialog.accept();  // bypassing the disabled button
    // A successful accept() hides the dialog, so being visible still shows that it was refused.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(log.contains("ASSERTION FAILED: isValid()")) << log.text();
    EXPECT_EQ(dialog.getSettings().data_rate_.value, 20.0);
  }
}

}  // namespace
