/*
 * Drives RenameDialog through its child widgets, first without showing it and then as a modal
 * dialog. Text goes in through the line edit, and the warning label, the OK button and isValid are
 * read back. A name is refused when it is taken, blank or only partly matched by the pattern,
 * while the name the dialog opened with stays acceptable. Accepting hands the text over unchanged;
 * after a reject askForName gives an empty string.
 */
#include "libraries/support_widgets/rename_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "testing/log_capture.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The dialog's form as a user sees it.
struct RenameForm {
  // findChild gives null for an unknown name, so the object names in the dialog must match these.
  // The widgets belong to the dialog, so the form must not outlive it.
  explicit RenameForm(RenameDialog& dialog)
      : edit(dialog.findChild<QLineEdit*>("new_name_line_edit")),
        warning(dialog.findChild<QLabel*>("name_error_label")),
        ok(dialog.findChild<QDialogButtonBox*>("dialog_button_box")->button(QDialogButtonBox::Ok)) {
  }
  // The label stays visible in both states and only its colour changes, so the style sheet is what
  // tells them apart.
  bool warningShown() const { return warning->styleSheet() != "color: transparent;"; }

  QLineEdit* edit;
  QLabel* warning;
  QPushButton* ok;
};

class RenameDialogTest : public orim_test::WidgetTest {};

TEST_F(RenameDialogTest, ValidatesAsTheUserTypes) {
  RenameDialog dialog(nullptr, "", "Alpha", "", {"Alpha", "Beta"});
  EXPECT_EQ(dialog.windowTitle(), "Rename");
  RenameForm form(dialog);
  // The opening name is accepted even though it is taken.
  EXPECT_EQ(form.edit->text(), "Alpha");
  EXPECT_EQ(form.edit->selectedText(), "Alpha");
  EXPECT_FALSE(form.warningShown());
  EXPECT_TRUE(form.ok->isEnabled());
  EXPECT_TRUE(form.warning->isVisibleTo(&dialog)) << "the warning keeps its place";

  const struct {
    const char* text;
    bool warning;
    bool ok;
  } steps[] = {
      {"Beta", true, false},  // taken
      {"   ", false, false},  // blanks only: no warning, but nothing to accept
      {"", false, false},      {"beta", false, true},  // case-sensitive
      {" Beta ", false, true},                         // compared as typed
      {"Alpha", false, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.text);
    form.edit->setText(step.text);
    EXPECT_EQ(form.warningShown(), step.warning);
    if (step.warning) {
      EXPECT_EQ(form.warning->styleSheet(), "color: rgb(206, 42, 42);");
    }
    EXPECT_EQ(form.ok->isEnabled(), step.ok);
    EXPECT_EQ(dialog.isValid(), step.ok);
  }
}

TEST_F(RenameDialogTest, AcceptKeepsBlanksAndRefusesInvalidNames) {
  RenameDialog dialog(nullptr, "Rename Project", "Alpha", "", {"Beta"});
  EXPECT_EQ(dialog.windowTitle(), "Rename Project");
  RenameForm form(dialog);
  form.edit->setText("Beta");
  orim_test::LogCapture log;
  dialog.accept();  // not reachable through the disabled button
  // Rejected is also the result of a dialog that was never finished, so this shows that accept did
  // not go through.
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(dialog.newName(), "");
  EXPECT_TRUE(log.contains("ASSERTION FAILED: isValid()")) << log.text();

  form.edit->setText("  Gamma ");
  // click does nothing on a disabled button, so this also needs the new name to have enabled OK
  // again.
  form.ok->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.newName(), "  Gamma ");
}

TEST_F(RenameDialogTest, PatternRestrictsWhatCanBeTyped) {
  RenameDialog dialog(nullptr, "", "abc", "[a-z]+", {});
  RenameForm form(dialog);
  ASSERT_NE(form.edit->validator(), nullptr);
  // Key clicks pass through the validator, which setText would go round.
  QTest::keyClicks(form.edit, "1x");
  EXPECT_EQ(form.edit->text(), "x");  // typing replaced the selection; "1" was refused
}

TEST_F(RenameDialogTest, ANameThePatternOnlyPartlyMatchesIsNotAccepted) {
  // The shape of the project-name rule: no blank at either end.
  RenameDialog dialog(nullptr, "", "abc", "[a-z](?:[ a-z]*[a-z])?", {});
  RenameForm form(dialog);
  const struct {
    const char* typed;
    bool ok;
  } cases[] = {{"ab", true}, {"a b", true}, {"ab ", false}, {"a", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    form.edit->clear();
    // After "ab " a further letter could still complete the match, so the validator lets the blank
    // in, but OK needs a full match and stays disabled. "a b" goes through the same state and ends
    // acceptable.
    QTest::keyClicks(form.edit, c.typed);
    EXPECT_EQ(form.edit->text(), c.typed);
    EXPECT_EQ(form.ok->isEnabled(), c.ok);
  }
}

// Answers the next modal dialog once it runs.
void whenModal(std::function<void(RenameDialog&)> act) {
  // The zero timer fires once an event loop runs, here the one of the modal dialog, so whenModal
  // has to be called before the dialog opens.
  QTimer::singleShot(0, [act] {
    auto* dialog = qobject_cast<RenameDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    act(*dialog);
  });
}

TEST_F(RenameDialogTest, AskForNameRunsModally) {
  whenModal([](RenameDialog& dialog) { dialog.accept(); });
  // "Same" is taken but is also the opening name, so it is accepted untouched.
  EXPECT_EQ(RenameDialog::askForName(nullptr, "", "Same", "", {"Same"}), "Same");

  whenModal([](RenameDialog& dialog) {
    RenameForm(dialog).edit->setText("Other");
    dialog.reject();
  });
  EXPECT_EQ(RenameDialog::askForName(nullptr, "", "Same", ""), "");
}

}  // namespace
