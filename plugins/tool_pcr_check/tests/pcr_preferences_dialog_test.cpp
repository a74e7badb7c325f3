/*
 * Opens the PCR preferences dialog and checks its range fields, its error message and what it
 * stores. The four levels join up: each start repeats the stop of the level before, so only the
 * good, acceptable and inconclusive stops are typed. Accepted values go into the "solver/pcr"
 * settings and are read back through pcrLoadQualityRanges() or the next dialog. The fixture clears
 * that group around each test, but the blocks inside AcceptStoresTheRangesAsEntered build on one
 * another and must keep their order.
 */
#include "plugins/tool_pcr_check/pcr_preferences_dialog.h"

#include "core/pcr/pcr.h"
#include "libraries/support/app_settings.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

namespace {

class PcrPreferences : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    orim_test::initTestSettings();
    AppSettings::remove("solver/pcr");
  }
  void TearDown() override { AppSettings::remove("solver/pcr"); }

  // Finds a widget by its object name, so renaming one in the form breaks these tests. A missing
  // widget is reported by name and returned as null.
  template <class T>
  static T* child(const QDialog& dialog, const char* name) {
    T* widget = dialog.findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  static QLineEdit* edit(const QDialog& dialog, const char* name) {
    return child<QLineEdit>(dialog, name);
  }
  static QPushButton* ok(const QDialog& dialog) {
    return child<QDialogButtonBox>(dialog, "dialog_button_box")->button(QDialogButtonBox::Ok);
  }
  // Gives eight texts in level order, start before stop. The level and the end fill the pattern
  // together, so "good" and "stop" give "good_stop_lineedit".
  static QStringList fields(const QDialog& dialog) {
    QStringList texts;
    for (const char* level : {"good", "acceptable", "inconclusive", "poor"})
      for (const char* end : {"start", "stop"})
        texts << edit(dialog, QString("%1_%2_lineedit").arg(level, end).toLatin1())->text();
    return texts;
  }
  static void type(QLineEdit* field, const QString& text) {
    field->clear();
    QTest::keyClicks(field, text);
  }
};

TEST_F(PcrPreferences, FirstOpenShowsTheIeeeRanges) {
  PcrPreferencesDialog dialog("pcr_check");
  EXPECT_EQ(dialog.windowTitle(), "Configure PCR");
  EXPECT_TRUE(child<QRadioButton>(dialog, "ranges_ieee_radio")->isChecked());
  // The container is disabled as a whole, yet its fields still show the IEEE limits.
  EXPECT_FALSE(child<QWidget>(dialog, "user_ranges_container")->isEnabled());
  EXPECT_EQ(fields(dialog), QStringList({"0", "5", "5", "10", "10", "15", "15", "+inf"}));
  EXPECT_TRUE(ok(dialog)->isEnabled());
  // The starts follow from other limits and the last stop is fixed at "+inf", so none of these
  // five can be typed into.
  for (const char* name :
       {"good_start_lineedit", "acceptable_start_lineedit", "inconclusive_start_lineedit",
        "poor_start_lineedit", "poor_stop_lineedit"})
    EXPECT_TRUE(edit(dialog, name)->isReadOnly()) << name;
}

TEST_F(PcrPreferences, UserRangesAreEditedAndChecked) {
  PcrPreferencesDialog dialog("pcr_check");
  dialog.show();
  QTest::mouseClick(child<QRadioButton>(dialog, "ranges_user_radio"), Qt::LeftButton);
  EXPECT_TRUE(child<QWidget>(dialog, "user_ranges_container")->isEnabled());
  EXPECT_EQ(fields(dialog), QStringList({"0", "5", "5", "10", "10", "15", "15", "+inf"}));
  type(edit(dialog, "good_stop_lineedit"), "7");
  EXPECT_EQ(edit(dialog, "acceptable_start_lineedit")->text(), "7");

  // Each case changes one limit of 5, 10 and 15. A good stop of 0 passes, since 0 to 0 and then 0
  // to 10 do not run backwards; an acceptable stop of 7.5 lies between 5 and 15, while 2.5 falls
  // below its start of 5. An empty field is never accepted.
  const struct {
    const char* field;
    const char* text;
    bool ok;
  } cases[] = {
      {"good_stop_lineedit", "0", true},          {"acceptable_stop_lineedit", "0", false},
      {"inconclusive_stop_lineedit", "0", false}, {"good_stop_lineedit", "", false},
      {"inconclusive_stop_lineedit", "", false},  {"acceptable_stop_lineedit", "7.5", true},
      {"acceptable_stop_lineedit", "2.5", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = '" + c.text + "'");
    // A new dialog per case starts again from 5, 10 and 15, because no case accepts its values.
    PcrPreferencesDialog fresh("pcr_check");
    fresh.show();
    child<QRadioButton>(fresh, "ranges_user_radio")->click();
    type(edit(fresh, c.field), c.text);
    EXPECT_EQ(ok(fresh)->isEnabled(), c.ok);
  }

  // Back to the IEEE ranges: the fields show them again and OK is enabled.
  type(edit(dialog, "good_stop_lineedit"), "");
  EXPECT_FALSE(ok(dialog)->isEnabled());
  child<QRadioButton>(dialog, "ranges_ieee_radio")->click();
  EXPECT_EQ(fields(dialog), QStringList({"0", "5", "5", "10", "10", "15", "15", "+inf"}));
  EXPECT_TRUE(ok(dialog)->isEnabled());
}

TEST_F(PcrPreferences, AcceptStoresTheRangesAsEntered) {
  {
    PcrPreferencesDialog dialog("pcr_check");
    child<QRadioButton>(dialog, "ranges_user_radio")->click();
    // After this first entry the acceptable level runs from 12 down to 10 for a moment; only the
    // limits standing when OK is clicked have to be in order.
    type(edit(dialog, "good_stop_lineedit"), "12");
    type(edit(dialog, "acceptable_stop_lineedit"), "15");
    type(edit(dialog, "inconclusive_stop_lineedit"), "20.5");
    // click() does nothing on a disabled button, so the accepted result also shows that OK was
    // enabled.
    ok(dialog)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  Core::PcrQualityRanges stored = Core::pcrLoadQualityRanges();
  EXPECT_TRUE(stored.user_defined);
  EXPECT_EQ(stored.max_good, 12.0);
  EXPECT_EQ(stored.max_acceptable, 15.0);
  EXPECT_EQ(stored.max_inconclusive, 20.5);

  // A level that would run backwards is refused with a message, and the stored ranges stay.
  const struct {
    const char* field;
    const char* text;
    const char* message;
  } refused[] = {
      {"good_stop_lineedit", "20",
       "Acceptable would run backwards, from 20 mV down to 15 mV: each upper limit must be at "
       "least the one before it."},
      {"inconclusive_stop_lineedit", "14.5",
       "Inconclusive would run backwards, from 15 mV down to 14.5 mV: each upper limit must be "
       "at least the one before it."},
  };
  // The dialog opens with the stored 12, 15 and 20.5 and user ranges already chosen, so no radio
  // button is clicked. A good stop of 20 makes acceptable run from 20 to 15; an inconclusive stop
  // of 14.5 makes that level run from 15 to 14.5.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.field);
    PcrPreferencesDialog dialog("pcr_check");
    // The message can only count as visible while its dialog is shown.
    dialog.show();
    type(edit(dialog, c.field), c.text);
    QLabel* message = child<QLabel>(dialog, "range_error_label");
    EXPECT_FALSE(ok(dialog)->isEnabled());
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), c.message);
    // Calling accept() directly goes round the greyed button: the dialog itself must refuse and
    // stay open.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    stored = Core::pcrLoadQualityRanges();
    EXPECT_EQ(stored.max_good, 12.0);
    EXPECT_EQ(stored.max_acceptable, 15.0);
    // Mended, the message goes and OK comes back.
    type(edit(dialog, c.field), c.field[0] == 'g' ? "12" : "15");
    EXPECT_TRUE(ok(dialog)->isEnabled());
    EXPECT_FALSE(message->isVisible());
  }
  // Equal limits leave a level empty, which is not backwards.
  {
    PcrPreferencesDialog dialog("pcr_check");
    type(edit(dialog, "acceptable_stop_lineedit"), "12");
    EXPECT_TRUE(ok(dialog)->isEnabled());
  }

  // The next dialog opens with them; cancelling changes nothing.
  {
    PcrPreferencesDialog dialog("pcr_check");
    EXPECT_TRUE(child<QRadioButton>(dialog, "ranges_user_radio")->isChecked());
    EXPECT_EQ(fields(dialog), QStringList({"0", "12", "12", "15", "15", "20.5", "20.5", "+inf"}));
    // The choice is changed before cancelling, so the check below would notice if switching alone
    // stored anything.
    child<QRadioButton>(dialog, "ranges_ieee_radio")->click();
    dialog.reject();
  }
  EXPECT_TRUE(Core::pcrLoadQualityRanges().user_defined);

  // Accepting the IEEE ranges writes them, dropping the user's limits.
  {
    PcrPreferencesDialog dialog("pcr_check");
    // The stored choice is still the user ranges here, so the IEEE ranges must be picked before
    // OK.
    child<QRadioButton>(dialog, "ranges_ieee_radio")->click();
    ok(dialog)->click();
  }
  // The limits are written along with the flag: 12, 15 and 20.5 are replaced by 5, 10 and 15.
  EXPECT_EQ(AppSettings::getValue("solver/pcr/user_defined_ranges").toString(), "false");
  EXPECT_EQ(AppSettings::getValue("solver/pcr/user_max_good").toDouble(), 5.0);
  EXPECT_EQ(AppSettings::getValue("solver/pcr/user_max_acceptable").toDouble(), 10.0);
  EXPECT_EQ(AppSettings::getValue("solver/pcr/user_max_inconclusive").toDouble(), 15.0);
}

}  // namespace
