// The report frequencies setting and its dialog, offscreen.
#include "plugins/common_deltal/deltal_preferences.h"
#include "plugins/common_deltal/deltal_preferences_dialog.h"

#include "libraries/support/app_settings.h"

#include <QAbstractItemDelegate>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The tests seed and inspect this key directly, so it must be the same key that the reader, the
// writer and the dialog use.
const QString kKey = QStringLiteral("deltal/freq_points_ghz");

// Each test starts with the key absent, so one that stores nothing sees the defaults, and removing
// the key again afterwards leaves nothing to the next test.
class DeltaLPreferences : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    orim_test::initTestSettings();
    AppSettings::remove(kKey);
  }
  void TearDown() override { AppSettings::remove(kKey); }

  static QStringList rows(const QDialog& dialog) {
    // The object names looked up in these helpers are a contract with the dialog: after a rename
    // findChild returns null and the helper dereferences it.
    const QAbstractItemModel* model =
        dialog.findChild<QTableView*>("freq_points_tableview")->model();
    QStringList texts;
    // Collects the text the cells show, with two decimals, not the stored text: a stored "4.5"
    // reads here as "4.50".
    for (int row = 0; row < model->rowCount(); ++row)
      texts << model->index(row, 0).data().toString();
    return texts;
  }
  static QDialogButtonBox* buttons(const QDialog& dialog) {
    return dialog.findChild<QDialogButtonBox*>("dialog_button_box");
  }
  static bool okEnabled(const QDialog& dialog) {
    return buttons(dialog)->button(QDialogButtonBox::Ok)->isEnabled();
  }
  // The line above the buttons and OK's tool tip: both say why OK is grey, or nothing.
  static QString whyNot(const QDialog& dialog) {
    const QLabel* label = dialog.findChild<QLabel*>("why_label");
    const QString tip = buttons(dialog)->button(QDialogButtonBox::Ok)->toolTip();
    // The dialog is never shown, so isVisible() would be false for the label in either case;
    // isHidden() tells whether the label itself was hidden.
    EXPECT_EQ(label->isHidden(), label->text().isEmpty());
    EXPECT_EQ(tip, label->text());
    return label->text();
  }
  static QSpinBox* count(const QDialog& dialog) {
    return dialog.findChild<QSpinBox*>("num_freq_points_spinbox");
  }
  // Types the text into the cell of the row as the user would.
  static void type(QDialog& dialog, int row, const QString& text) {
    QTableView* view = dialog.findChild<QTableView*>("freq_points_tableview");
    const QModelIndex index = view->model()->index(row, 0);
    view->setCurrentIndex(index);
    // The view creates the editor as a child of its viewport, which is where the next line finds
    // it. An earlier editor still waiting for its deferred deletion could be found instead.
    view->edit(index);
    QLineEdit* editor = view->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // With the old text selected, the first key replaces it; otherwise the keys would mix with the
    // old value.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    // What the delegate does when the user presses Return in the cell.
    QAbstractItemDelegate* delegate = view->itemDelegate();
    // Commit comes before close: it copies the editor's text into the model, and closing then
    // disposes of the editor.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
  }
  static QString stored() { return AppSettings::getValue(kKey).toString(); }
};

TEST_F(DeltaLPreferences, ReadingSkipsWhatIsNoPointAndFallsBackToTheDefaults) {
  const std::vector<double> defaults{4, 8, 12.89, 16, 28};
  EXPECT_EQ(deltaLReadFreqPointsGhz(), defaults);
  const struct {
    const char* text;
    std::vector<double> points;
  } cases[] = {
      {"28;;abc;0;4.5;-1", {28, 4.5, -1}},
      {"", defaults},
      {";;;", defaults},
      {"abc;0", defaults},
      {"3.25", {3.25}},
  };
  // In the first case the empty part, "abc" and 0 are dropped while -1 is kept, and the stored
  // order stays. The defaults come back only when no part survives, as with "abc;0".
  for (const auto& c : cases) {
    AppSettings::setValue(kKey, QString::fromLatin1(c.text));
    EXPECT_EQ(deltaLReadFreqPointsGhz(), c.points) << c.text;
  }
  // The writer sorts by value and writes two decimals, whatever order it is given.
  deltaLWriteFreqPointsGhz({16, 4, 8.5});
  EXPECT_EQ(stored(), "4.00;8.50;16.00");
}

TEST_F(DeltaLPreferences, OpensOnTheStoredPoints) {
  {
    DeltaLPreferencesDialog dialog("deltal_2l", nullptr);
    EXPECT_EQ(rows(dialog), QStringList({"4.00", "8.00", "12.89", "16.00", "28.00"}));
    EXPECT_EQ(count(dialog)->value(), 5);
    EXPECT_TRUE(okEnabled(dialog));
  }
  // The -1 survives reading, so the dialog can open on a point it refuses, with OK disabled from
  // the start.
  AppSettings::setValue(kKey, "28;;abc;0;4.5;-1");
  DeltaLPreferencesDialog dialog("deltal_2l", nullptr);
  EXPECT_EQ(rows(dialog), QStringList({"28.00", "4.50", "-1.00"}));
  EXPECT_FALSE(okEnabled(dialog));
}

TEST_F(DeltaLPreferences, AcceptStoresSortedPointsAndCancelStoresNothing) {
  AppSettings::setValue(kKey, "16;4;8.5");
  {
    DeltaLPreferencesDialog dialog("deltal_2l", nullptr);
    // The edit reaches the table at once but not the settings, so Cancel has nothing to undo
    // there.
    type(dialog, 0, "17");
    EXPECT_EQ(rows(dialog)[0], "17.00");
    buttons(dialog)->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(stored(), "16;4;8.5");
  }
  DeltaLPreferencesDialog dialog("deltal_2l", nullptr);
  // No cell is edited here: accepting alone turns "16;4;8.5" into the sorted, two-decimal form.
  buttons(dialog)->button(QDialogButtonBox::Ok)->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(stored(), "4.00;8.50;16.00");
}

TEST_F(DeltaLPreferences, NewAndMistypedPointsAreZeroAndDisableOk) {
  DeltaLPreferencesDialog dialog("deltal_2l", nullptr);
  EXPECT_EQ(whyNot(dialog), "");
  // Going from 5 to 7 rows appends two zeros. The message counts from 1 and names the first bad
  // point, so row index 5 is reported as point 6.
  count(dialog)->setValue(7);
  EXPECT_EQ(rows(dialog), QStringList({"4.00", "8.00", "12.89", "16.00", "28.00", "0.00", "0.00"}));
  EXPECT_FALSE(okEnabled(dialog));
  EXPECT_EQ(whyNot(dialog), "Frequency points must be greater than 0 GHz: point 6 is 0.00 GHz.");
  // An accept forced past the disabled button stores nothing.
  dialog.accept();
  EXPECT_FALSE(AppSettings::valueExists(kKey));
  EXPECT_NE(dialog.result(), QDialog::Accepted);

  // Shrinking drops rows from the end, which removes both zeros and enables OK again.
  count(dialog)->setValue(2);
  EXPECT_EQ(rows(dialog), QStringList({"4.00", "8.00"}));
  EXPECT_TRUE(okEnabled(dialog));
  // Text that is no number turns the cell into 0.00 instead of keeping the old 8.00, so the
  // mistake shows up as a refused point.
  type(dialog, 1, "abc");
  EXPECT_EQ(rows(dialog), QStringList({"4.00", "0.00"}));
  EXPECT_FALSE(okEnabled(dialog));
  // What a point can be typed as: each grey OK names it.
  const struct {
    const char* typed;
    std::string why;
  } refused[] = {
      {"-4", "Frequency points must be greater than 0 GHz: point 2 is -4.00 GHz."},
      {"0", "Frequency points must be greater than 0 GHz: point 2 is 0.00 GHz."},
      {"inf", "Frequency points must be greater than 0 GHz: point 2 is inf GHz."},
      {"1e999", "Frequency points must be greater than 0 GHz: point 2 is inf GHz."},
  };
  // Infinity is greater than 0 and is refused all the same; 1e999 is too large for a double and
  // arrives as the same inf.
  for (const auto& c : refused) {
    // The cell's last editor goes first, as it does between two edits of the user's.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    type(dialog, 1, c.typed);
    EXPECT_FALSE(okEnabled(dialog)) << c.typed;
    EXPECT_EQ(whyNot(dialog).toStdString(), c.why) << c.typed;
  }

  // Restoring the defaults refills the table only; the key stays absent until OK is pressed.
  buttons(dialog)->button(QDialogButtonBox::RestoreDefaults)->click();
  EXPECT_EQ(rows(dialog), QStringList({"4.00", "8.00", "12.89", "16.00", "28.00"}));
  EXPECT_TRUE(okEnabled(dialog));
  EXPECT_EQ(whyNot(dialog), "");
  EXPECT_FALSE(AppSettings::valueExists(kKey));
}

TEST_F(DeltaLPreferences, MoreThanAHundredStoredPointsAreCutToTheFirstHundred) {
  QStringList many;
  for (int i = 1; i <= 120; ++i) many << QString::number(i);
  AppSettings::setValue(kKey, many.join(';'));
  DeltaLPreferencesDialog dialog("deltal_2l", nullptr);
  EXPECT_EQ(rows(dialog).size(), 100);
  EXPECT_EQ(dialog.freqPointsGhz().size(), 100u);
  // Accepting overwrites the stored list with the cut one, so points 101 to 120 are gone from the
  // settings.
  buttons(dialog)->button(QDialogButtonBox::Ok)->click();
  const QStringList written = stored().split(';');
  ASSERT_EQ(written.size(), 100);
  EXPECT_EQ(written.front(), "1.00");
  // This also shows that sorting goes by number: sorted as text, "99.00" would come last.
  EXPECT_EQ(written.back(), "100.00");
}

}  // namespace
