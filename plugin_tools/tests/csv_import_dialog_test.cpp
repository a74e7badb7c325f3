/*
 * Drives the CSV options dialog through its named child widgets and checks the defaults, the input
 * rules, the file name label and what is stored in the settings. The dialog carries its choices
 * from one use to the next under "common/", so the fixture empties that group around each test.
 * The tests either click and type as a user would or seed the settings first, then read the result
 * from the widgets, the dialog's getters and the settings. The label's painting is checked by
 * comparing whole images.
 */
#include "plugin_tools/csv_import_dialog.h"

#include "plugin_tools/elide_label.h"

#include "libraries/support/app_settings.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "testing/log_capture.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

namespace {

class CsvImport : public orim_test::WidgetTest {
 protected:
  // Stored choices would replace the defaults of the next dialog, so the group is removed before a
  // test as well as after it.
  void SetUp() override {
    orim_test::initTestSettings();
    AppSettings::remove("common");
  }
  void TearDown() override { AppSettings::remove("common"); }

  // Finds a descendant at any depth by object name and type; the failure message names the widget
  // that is missing, so renaming one in the dialog breaks these tests.
  template <class T>
  static T* child(const CsvImportDialog& dialog, const char* name) {
    T* widget = dialog.findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  static QPushButton* ok(const CsvImportDialog& dialog) {
    return child<QDialogButtonBox>(dialog, "dialog_button_box")->button(QDialogButtonBox::Ok);
  }
};

TEST_F(CsvImport, FirstUseChoosesRepeatedXCommaAndDoubleQuote) {
  CsvImportDialog dialog("");
  EXPECT_EQ(dialog.objectName(), "CsvImportDialog");
  EXPECT_EQ(dialog.windowTitle(), "CSV File Options");
  EXPECT_TRUE(child<QRadioButton>(dialog, "x_data_repeated_radio")->isChecked());
  EXPECT_FALSE(child<QRadioButton>(dialog, "x_data_first_column_only_radio")->isChecked());
  EXPECT_TRUE(child<QRadioButton>(dialog, "delimiter_comma_radio")->isChecked());
  EXPECT_TRUE(child<QRadioButton>(dialog, "enclosure_double_quote_radio")->isChecked());
  EXPECT_TRUE(child<QLineEdit>(dialog, "delimiter_other_lineedit")->text().isEmpty());
  EXPECT_TRUE(ok(dialog)->isEnabled());
  // isHidden() tells an explicitly hidden widget from one whose dialog was just not shown yet;
  // isVisible() would be false for every widget here.
  EXPECT_TRUE(child<QWidget>(dialog, "filename_container")->isHidden());
  EXPECT_TRUE(child<QGroupBox>(dialog, "enclosure_groupbox")->isHidden());
  EXPECT_EQ(dialog.getColumnDelimiter(), ',');
  EXPECT_EQ(dialog.getTextEnclosure(), '"');
  EXPECT_TRUE(dialog.isXDataRepeated());
  // The button ids are what the settings store, so renumbering them would change the meaning of
  // choices saved earlier.
  EXPECT_EQ(child<QButtonGroup>(dialog, "column_delimiter_buttongroup")
                ->id(child<QRadioButton>(dialog, "delimiter_other_radio")),
            4);
  EXPECT_EQ(child<QButtonGroup>(dialog, "text_enclosure_buttongroup")
                ->id(child<QRadioButton>(dialog, "enclosure_other_radio")),
            2);
}

TEST_F(CsvImport, OtherDelimiterField) {
  CsvImportDialog dialog("");
  dialog.show();
  QTest::mouseClick(child<QRadioButton>(dialog, "delimiter_other_radio"), Qt::LeftButton);
  EXPECT_TRUE(child<QRadioButton>(dialog, "delimiter_other_radio")->isChecked());
  EXPECT_FALSE(child<QRadioButton>(dialog, "delimiter_comma_radio")->isChecked())
      << "the group keeps one checked";
  // "Other" with an empty field is no delimiter yet, so the dialog cannot be accepted.
  EXPECT_FALSE(ok(dialog)->isEnabled());
  QTest::keyClicks(child<QLineEdit>(dialog, "delimiter_other_lineedit"), ";");
  EXPECT_TRUE(ok(dialog)->isEnabled());
  EXPECT_EQ(dialog.getColumnDelimiter(), ';');
  child<QLineEdit>(dialog, "delimiter_other_lineedit")->clear();
  // The double quote is the enclosure chosen by default; as delimiter too it would make the two
  // indistinguishable.
  QTest::keyClicks(child<QLineEdit>(dialog, "delimiter_other_lineedit"), "\"");
  EXPECT_FALSE(ok(dialog)->isEnabled()) << "equal to the enclosure";

  // Only one printable character other than the backslash gets in.
  const struct {
    const char* name;
    QString typed;
    // What the field holds after typing: an empty string means the key was refused, and "ab" keeps
    // just the "a" that came first.
    QString kept;
  } cases[] = {
      {"backslash", "\\", ""},
      {"tab", "\t", ""},
      {"second character", "ab", "a"},
      {"space", " ", " "},
      {"tilde", "~", "~"},
      {"non-ASCII", QString::fromUtf8("\xc3\xa4"), ""},
  };
  // The delimiter and the enclosure field follow the same rule, so each case runs on both.
  for (QLineEdit* edit : {child<QLineEdit>(dialog, "delimiter_other_lineedit"),
                          child<QLineEdit>(dialog, "enclosure_other_lineedit")}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      edit->clear();
      // Key events carry the text as a keyboard sends it (also where no key code exists).
      for (const QChar ch : c.typed)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
      EXPECT_EQ(edit->text(), c.kept);
    }
  }
}

TEST_F(CsvImport, FileNameLabel) {
  const QString path = "/data/measurements/a rather long file name of curves.csv";
  CsvImportDialog dialog(path);
  ElideLabel* label = child<ElideLabel>(dialog, "filename_label");
  EXPECT_FALSE(child<QWidget>(dialog, "filename_container")->isHidden());
  // The text shows the bare file name, while the tool tip keeps the whole path for telling equal
  // names apart.
  EXPECT_EQ(label->text(), "Options for a rather long file name of curves.csv");
  EXPECT_EQ(label->toolTip(), QDir::toNativeSeparators(path));
  EXPECT_TRUE(label->font().bold());
  EXPECT_EQ(label->elideMode(), Qt::ElideMiddle);
  // Plain text keeps a file name with characters such as "<" or "&" from being read as markup.
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

// A text that fits is painted as a plain label paints it (centred here); one that does not fit
// gives way in the middle to an ellipsis and is drawn from the top left.
TEST_F(CsvImport, ElideLabelPainting) {
  const QString text = "Options for a rather long file name of curves.csv";
  // Paints on a white image of the label's own size, so two results can be compared pixel by
  // pixel.
  const auto render = [](QLabel& label) {
    QImage image(label.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    label.render(&image);
    return image;
  };
  // Builds the expected picture: the label is rendered without text for its background, then the
  // text is drawn over it with the label's own font and colour. The label gets its text back
  // before the caller renders it for the comparison.
  const auto drawn = [&](QLabel& label, const QString& shown, int flags) {
    const QString kept = label.text();
    label.setText(QString());
    QImage image = render(label);
    label.setText(kept);
    QPainter painter(&image);
    painter.setFont(label.font());
    painter.setPen(label.palette().color(QPalette::WindowText));
    painter.drawText(label.rect(), flags, shown);
    return image;
  };
  ElideLabel label;
  label.setText(text);
  label.setAlignment(Qt::AlignCenter);
  label.setElideMode(Qt::ElideMiddle);

  QLabel plain;
  plain.setText(text);
  plain.setAlignment(Qt::AlignCenter);
  const auto plainRender = [&](const QSize& size) {
    plain.resize(size);
    return render(plain);
  };
  // The 40 spare pixels make sure that the text fits, so nothing may be elided.
  label.resize(label.fontMetrics().boundingRect(text).width() + 40, 30);
  EXPECT_EQ(render(label), plainRender(label.size()));

  label.resize(120, 30);
  // Computed with the label's own font metrics for its 120 pixel width, so the expected text
  // follows whatever font the test machine has.
  const QString elided =
      label.fontMetrics().elidedText(text, Qt::ElideMiddle, 120, Qt::TextShowMnemonic);
  EXPECT_TRUE(elided.startsWith("Opt") && elided.endsWith(".csv") && elided.contains(QChar(0x2026)))
      << elided.toStdString();
  // Flags 0 draw from the top left although the label is set to centre its text.
  EXPECT_EQ(render(label), drawn(label, elided, 0));

  // Without an elide mode it stays a plain label.
  label.setElideMode(Qt::ElideNone);
  EXPECT_EQ(render(label), drawn(label, text, 0));
}

// A long file name is shortened rather than widening the dialog beyond what its options need.
TEST_F(CsvImport, ALongFileNameDoesNotWidenTheDialog) {
  CsvImportDialog short_name("/d/a.csv");
  CsvImportDialog long_name("/d/" + QString(300, 'x') + ".csv");
  short_name.show();
  long_name.show();
  EXPECT_EQ(long_name.width(), short_name.width());
  ElideLabel* label = child<ElideLabel>(long_name, "filename_label");
  // The label is narrower than its full text, which shows that the name was really shortened and
  // the equal widths are no accident.
  EXPECT_LT(label->width(), label->fontMetrics().boundingRect(label->text()).width());
}

// Each dialog lives in its own scope, so the settings are all that can carry a choice to the next
// one.
TEST_F(CsvImport, AcceptStoresTheChoicesAndCancelDoesNot) {
  {
    CsvImportDialog dialog("");
    child<QRadioButton>(dialog, "x_data_first_column_only_radio")->setChecked(true);
    child<QRadioButton>(dialog, "delimiter_tab_radio")->click();
    dialog.reject();
  }
  // Clicking alone stores nothing; the key does not exist until a dialog is accepted.
  EXPECT_FALSE(AppSettings::valueExists("common/delimiter_checked_radio_id"));
  {
    CsvImportDialog dialog("");
    child<QRadioButton>(dialog, "x_data_first_column_only_radio")->setChecked(true);
    child<QRadioButton>(dialog, "delimiter_tab_radio")->click();
    ok(dialog)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isXDataRepeated());
    // 9 is the character code of the tab, the same value that the next dialog is compared with as
    // '\t'.
    EXPECT_EQ(dialog.columnDelimiter(), 9);
    EXPECT_EQ(dialog.getColumnDelimiter(), 9);
  }
  CsvImportDialog next("");
  EXPECT_TRUE(child<QRadioButton>(next, "x_data_first_column_only_radio")->isChecked());
  EXPECT_FALSE(child<QRadioButton>(next, "x_data_repeated_radio")->isChecked());
  EXPECT_TRUE(child<QRadioButton>(next, "delimiter_tab_radio")->isChecked());
  EXPECT_EQ(next.getColumnDelimiter(), '\t');

  // Cancelling the next one keeps the stored choice.
  child<QRadioButton>(next, "delimiter_space_radio")->click();
  next.reject();
  // 2 is the id of the tab button, stored by the accepted dialog; the click on "space" was dropped
  // with the cancel.
  EXPECT_EQ(AppSettings::getValue("common/delimiter_checked_radio_id").toInt(), 2);
}

TEST_F(CsvImport, StoredValuesThatDoNotFit) {
  // Unusable values must fall back to the defaults of a first use, each on its own. QVariant would
  // convert the text "maybe" to true, so a plain conversion would wrongly choose the first column.
  AppSettings::setValue("common/delimiter_checked_radio_id", 9);
  AppSettings::setValue("common/enclosure_checked_radio_id", "x");
  AppSettings::setValue("common/x_data_first_column_checked", "maybe");
  AppSettings::setValue("common/enclosure_custom_value", "#");
  CsvImportDialog dialog("");
  EXPECT_TRUE(child<QRadioButton>(dialog, "delimiter_comma_radio")->isChecked());
  EXPECT_TRUE(child<QRadioButton>(dialog, "enclosure_double_quote_radio")->isChecked());
  EXPECT_TRUE(child<QRadioButton>(dialog, "x_data_repeated_radio")->isChecked());
  // The custom character is valid and is restored even though the "other" button is not the chosen
  // one.
  EXPECT_EQ(child<QLineEdit>(dialog, "enclosure_other_lineedit")->text(), "#");
}

TEST_F(CsvImport, AcceptingAnInvalidChoiceIsRefused) {
  CsvImportDialog dialog("");
  // Chooses "other" and leaves its field empty, the state in which the OK button is disabled;
  // accept() is called directly to get past the button.
  child<QRadioButton>(dialog, "delimiter_other_radio")->click();
  orim_test::LogCapture log;
  dialog.accept();
  EXPECT_TRUE(log.contains("ASSERTION FAILED: isValid()")) << log.text();
  // The refused accept neither closes the dialog as accepted nor writes to the settings.
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(AppSettings::valueExists("common/delimiter_checked_radio_id"));
}

}  // namespace
