/*
 * Exercises the widget helpers on real Qt widgets, calling widgetTestApp() before any widget or
 * cursor is touched. The style and tool tip cases make several calls on one widget, because those
 * helpers remember the widget's own value between calls and the order of the calls is what is
 * being checked. The override cursor and the default locale belong to the whole process, so the
 * tests that change them put them back at their end.
 */
#include "libraries/support_widgets/widget_helpers.h"

#include <QApplication>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

namespace {

using orim_test::widgetTestApp;

TEST(WidgetHelpers, OverrideCursorGuardRestoresOnce) {
  widgetTestApp();
  {
    OverrideCursorGuard guard;
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    guard.restore();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Override cursors form a stack in Qt, so a second restore from the destructor would remove
    // this cross cursor and leave null for the checks after the block.
    QApplication::setOverrideCursor(Qt::CrossCursor);  // someone else's cursor
  }
  // The destructor did not restore a second time.
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
  QApplication::restoreOverrideCursor();
}

TEST(WidgetHelpers, ValidatorReadsTheFullStopInAnyLocale) {
  widgetTestApp();
  // A default-constructed QLocale takes the default in force now, so it has to be created before
  // setDefault() changes it.
  const QLocale previous;
  // German writes the decimal point as a comma: a validator that followed the default locale would
  // accept "2,5" below.
  QLocale::setDefault(QLocale(QLocale::German));
  QObject parent;
  QDoubleValidator* validator = createCLocaleDoubleValidator(0.0, 10.0, &parent);
  EXPECT_EQ(validator->parent(), &parent);
  EXPECT_EQ(validator->decimals(), 1000);
  QString text = "2.123456789";
  int pos = 0;
  EXPECT_EQ(validator->validate(text, pos), QValidator::Acceptable);
  text = "2,5";
  EXPECT_NE(validator->validate(text, pos), QValidator::Acceptable);
  // Only Acceptable is ruled out, since a validator may call an out-of-range number Intermediate
  // while it can still be edited.
  text = "11";
  EXPECT_NE(validator->validate(text, pos), QValidator::Acceptable);
  QLocale::setDefault(previous);
}

TEST(WidgetHelpers, LineEditTurnsRedAndBack) {
  widgetTestApp();
  EXPECT_FALSE(setLineEditValidStyle(nullptr));
  QLineEdit plain;
  plain.setStyleSheet("font-weight: bold;");
  EXPECT_TRUE(setLineEditValidStyle(&plain));
  EXPECT_EQ(plain.styleSheet(), "font-weight: bold;");  // no validator: untouched

  QLineEdit edit;
  edit.setValidator(createCLocaleDoubleValidator(0.0, 1.0, &edit));
  edit.setStyleSheet("background: white;");
  edit.setText("0.5");
  EXPECT_TRUE(setLineEditValidStyle(&edit));
  EXPECT_EQ(edit.styleSheet(), "");  // valid before ever being invalid: the empty saved text
  EXPECT_FALSE(edit.property("orig_stylesheet").isValid());

  // The valid call above emptied the sheet, so it is set again to give the red marking something
  // to save.
  edit.setStyleSheet("background: white;");
  edit.setText("x");
  EXPECT_FALSE(setLineEditValidStyle(&edit));
  EXPECT_EQ(edit.styleSheet(), "background: white;\ncolor: red;");
  EXPECT_FALSE(setLineEditValidStyle(&edit));  // the red line is not added twice
  EXPECT_EQ(edit.styleSheet(), "background: white;\ncolor: red;");
  edit.setText("1");
  EXPECT_TRUE(setLineEditValidStyle(&edit));
  EXPECT_EQ(edit.styleSheet(), "background: white;");

  // This text fails the validator, but a read-only edit is not validated and counts as valid.
  edit.setText("x");
  edit.setReadOnly(true);
  EXPECT_TRUE(setLineEditValidStyle(&edit));
}

}  // namespace

TEST(WidgetHelpers, ADisabledButtonSaysWhyAndGetsItsOwnTipBack) {
  orim_test::widgetTestApp();
  QPushButton button;
  button.setToolTip("Calculate results");
  setEnabledOrSayWhy(&button, "Missing rows: N1");
  EXPECT_FALSE(button.isEnabled());
  EXPECT_EQ(button.toolTip(), "Calculate results\nMissing rows: N1");
  setEnabledOrSayWhy(&button, "Missing rows: N2");
  EXPECT_EQ(button.toolTip(), "Calculate results\nMissing rows: N2");
  setEnabledOrSayWhy(&button, QString());
  EXPECT_TRUE(button.isEnabled());
  EXPECT_EQ(button.toolTip(), "Calculate results");
  // With no tip of its own the button shows the reason alone, without a leading line break.
  QPushButton bare;
  setEnabledOrSayWhy(&bare, "Load trace 1.");
  EXPECT_EQ(bare.toolTip(), "Load trace 1.");
  setEnabledOrSayWhy(nullptr, "nothing happens");
}
