/*
 * Checks showSaveDialog with scripted answers in place of real dialogs: AnsweredQuestions gets the
 * replies beforehand and records what was asked. A call turns the proposed name into a start path,
 * asks for a file, adds an extension where needed and asks again if the completed name exists. A
 * confirmed choice leaves its folder and filter index in the application settings, where the next
 * call finds them. The tests share these settings, so the fixture clears them before and after
 * each one.
 */
#include "libraries/support_widgets/save_dialog.h"

#include "libraries/support/app_settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "testing/log_capture.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

namespace {

using orim_test::Answer;
using orim_test::AnsweredQuestions;
using orim_test::QuestionKind;

// Lies under "tool", the group the fixture removes, so nothing stored here reaches the next test.
const QString kPrefix = "tool/import_export";
const QStringList kFilters = {"Text Files (*.txt)", "All Files (*)"};
// Matches kFilters by index; the empty entry belongs to the filter that names no extension.
const QStringList kExtensions = {".txt", ""};

class SaveDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orim_test::initTestSettings();
    AppSettings::remove("tool");
    ASSERT_TRUE(dir_.isValid());
  }
  void TearDown() override { AppSettings::remove("tool"); }

  // Keeps the arguments that stay the same. A null filter means the caller does not want the index
  // of the chosen filter.
  QString save(const QString& proposed, int* filter = nullptr) {
    return showSaveDialog(nullptr, "Export", proposed, kPrefix, kFilters, kExtensions, filter);
  }
  QString path(const QString& name) const { return dir_.filePath(name); }
  void touch(const QString& name) {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  QTemporaryDir dir_;
};

TEST_F(SaveDialogTest, ProposesABareNameInTheRememberedFolder) {
  AppSettings::setValue(kPrefix + "/dialog_path", dir_.path());
  AnsweredQuestions questions;
  // Cancelling ends the call after one question, which is enough to see what was proposed.
  questions.answer(Answer::cancel(QuestionKind::SaveFile));
  EXPECT_EQ(save("a/b\\c.csv"), "");
  ASSERT_EQ(questions.asked().size(), 1u);
  const orim_test::Question& asked = questions.asked()[0];
  EXPECT_EQ(asked.title, "Export");
  // Both kinds of separator become dashes, so a relative name stays inside the remembered folder.
  // The .csv is kept, as no extension is added at this stage.
  EXPECT_EQ(asked.start, dir_.path() + "/a-b-c.csv");
  EXPECT_EQ(asked.filter, "Text Files (*.txt);;All Files (*)");
  EXPECT_EQ(asked.selected_filter, "Text Files (*.txt)");

  // An absolute path is proposed as it is.
  questions.answer(Answer::cancel(QuestionKind::SaveFile));
  EXPECT_EQ(save(path("x/y.txt")), "");
  EXPECT_EQ(questions.asked()[1].start, path("x/y.txt"));
}

TEST_F(SaveDialogTest, AppendsTheFilterExtension) {
  const struct {
    const char* typed;
    int filter;
    const char* saved;
  } cases[] = {
      {"log", 0, "log.txt"},
      {"log", 1, "log.txt"},  // the filter without extension takes the first filter's
      {"log.TXT", 1, "log.TXT"},
      {"log.csv", 0, "log.csv.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    AnsweredQuestions questions;
    questions.answer(Answer::saveFile(path(c.typed), kFilters[c.filter]));
    // No valid index, so a filter that was never written would show.
    int filter = -1;
    // With filter 0 a foreign extension is not replaced but followed: log.csv becomes log.csv.txt.
    EXPECT_EQ(save("report", &filter), path(c.saved));
    EXPECT_EQ(filter, c.filter);
  }
}

TEST_F(SaveDialogTest, ReplacesAnExistingFileOnlyAfterYes) {
  touch("log.txt");
  {
    AnsweredQuestions questions;
    // The answers are used in order: the file dialog returns "log", then the message box gets No.
    questions.answer(Answer::saveFile(path("log"))).answer(Answer::press(QMessageBox::No));
    EXPECT_EQ(save("report"), "");
    // The file dialog saw only "log", which does not exist. The completed log.txt does, so the
    // second question has to come from showSaveDialog.
    ASSERT_EQ(questions.asked().size(), 2u);
    const orim_test::Question& box = questions.asked()[1];
    EXPECT_EQ(box.title, "Export");
    EXPECT_EQ(box.text, "log.txt already exists.\nDo you want to replace it?");
    EXPECT_EQ(box.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.default_button, QMessageBox::NoButton);
    EXPECT_FALSE(AppSettings::valueExists(kPrefix + "/dialog_path")) << "declining writes nothing";
    EXPECT_FALSE(AppSettings::valueExists(kPrefix + "/dialog_save_selected_filter"));
  }
  {
    AnsweredQuestions questions;
    questions.answer(Answer::saveFile(path("log"))).answer(Answer::press(QMessageBox::Yes));
    EXPECT_EQ(save("report"), path("log.txt"));
  }
  {
    // A typed extension was confirmed by the file dialog itself: no second question.
    AnsweredQuestions questions;
    questions.answer(Answer::saveFile(path("log.txt")));
    EXPECT_EQ(save("report"), path("log.txt"));
  }
}

TEST_F(SaveDialogTest, RemembersFolderAndFilterButNotOnCancel) {
  {
    AnsweredQuestions questions;
    questions.answer(Answer::saveFile(path("sub/first"), kFilters[1]));
    // Queuing the answer opens nothing yet, so the folder is in place by the time save runs.
    QDir(dir_.path()).mkpath("sub");
    EXPECT_EQ(save("first"), path("sub/first.txt"));
  }
  EXPECT_EQ(AppSettings::getValue(kPrefix + "/dialog_path").toString(), path("sub"));
  EXPECT_EQ(AppSettings::getIntValue(kPrefix + "/dialog_save_selected_filter", -1), 1);
  {
    AnsweredQuestions questions;
    questions.answer(Answer::cancel(QuestionKind::SaveFile));
    EXPECT_EQ(save("second"), "");
    // The folder and index stored by the first call lead this one: it starts in sub and preselects
    // filter 1.
    EXPECT_EQ(questions.asked()[0].start, path("sub") + "/second");
    EXPECT_EQ(questions.asked()[0].selected_filter, kFilters[1]);
  }
  EXPECT_EQ(AppSettings::getValue(kPrefix + "/dialog_path").toString(), path("sub"));
}

TEST_F(SaveDialogTest, StoredFilterOutOfRangePreselectsTheFirst) {
  // The valid indices are 0 and 1, so 2 is one past the end, -1 lies below and "x" is no number.
  for (const QVariant& stored : {QVariant(2), QVariant(-1), QVariant("x")}) {
    AppSettings::setValue(kPrefix + "/dialog_save_selected_filter", stored);
    AnsweredQuestions questions;
    questions.answer(Answer::cancel(QuestionKind::SaveFile));
    save("a");
    EXPECT_EQ(questions.asked()[0].selected_filter, kFilters[0]) << stored.toString().toStdString();
  }
}

TEST_F(SaveDialogTest, ListsThatBreakTheLimit) {
  orim_test::LogCapture log;
  {
    // One filter with its extension still works after the report.
    AnsweredQuestions questions;
    questions.answer(Answer::saveFile(path("one")));
    EXPECT_EQ(showSaveDialog(nullptr, "Export", "one", kPrefix, {"Text Files (*.txt)"}, {".txt"}),
              path("one.txt"));
  }
  // Checked before the calls below, so the report can only come from the call with one filter.
  EXPECT_TRUE(
      log.contains("ASSERTION FAILED: filters.size() == extensions.size() && filters.size() > 1"))
      << log.text();
  // Unequal or empty lists ask nothing and give no path.
  AnsweredQuestions none;
  // Two filters with one extension would leave index 1 without a partner.
  EXPECT_EQ(showSaveDialog(nullptr, "Export", "a", kPrefix, kFilters, {".txt"}), "");
  EXPECT_EQ(showSaveDialog(nullptr, "Export", "a", kPrefix, {}, {}), "");
  EXPECT_TRUE(none.asked().empty());
}

}  // namespace
