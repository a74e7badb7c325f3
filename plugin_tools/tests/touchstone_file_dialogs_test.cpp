/*
 * Runs the open, load and export functions on real files in a temporary folder, with queued
 * answers in place of a user. A dialog takes the next answer and is recorded, so the tests can
 * look at its title, filters, start folder and text afterwards. The remembered folder lives in the
 * settings under "tool_x", which is cleared before and after each test so that no folder leaks
 * into the next one.
 */
#include "plugin_tools/touchstone_file_dialogs.h"

#include "core/port_network/port_network.h"
#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/progress_relay.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include "testing/log_capture.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

namespace {

using Core::PortNetwork;
using orim_test::Answer;
using orim_test::AnsweredQuestions;
using orim_test::QuestionKind;

// The open dialog takes the full key, the export dialog only the prefix, to which "/dialog_path"
// is added. Both therefore remember their folder in the same entry.
const QString kKey = "tool_x/import_export/dialog_path";
const QString kPrefix = "tool_x/import_export";

// Four points are enough for the checker, which asks for at least two.
PortNetworkPtr network(int ports, const QString& name = QString()) {
  PortNetworkPtr pn(new PortNetwork());
  pn->setMatrix(orim_test::decayingMatrix(ports, 4), true);
  pn->setName(name);
  return pn;
}

class TouchstoneFileDialogs : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    orim_test::initTestSettings();
    // The loader creates its networks by registered type name, so the types must be registered
    // before a file is loaded.
    registerCoreMetaTypes();
    AppSettings::remove("tool_x");
    ASSERT_TRUE(dir_.isValid());
  }
  void TearDown() override { AppSettings::remove("tool_x"); }

  QString path(const QString& name) const { return dir_.filePath(name); }
  // Saving returns an empty string on success. A failure is reported here, but the path is
  // returned all the same, so later checks of that test may fail as well.
  QString writeTouchstone(const QString& name, int ports) {
    EXPECT_EQ(network(ports)->saveMatrixToTouchstone(path(name), false, 0), "");
    return path(name);
  }

  QTemporaryDir dir_;
};

// The filter follows the checker's rules: listed counts come first and are sorted, then odd, then
// even. Parity is expressed by the last digit, so a 12-port file matches *.s*2p. The same text
// must come back as the preselected filter.
TEST_F(TouchstoneFileDialogs, OpenFiltersFollowTheChecker) {
  using C = PortNetworkChecker;
  const struct {
    const char* name;
    PortNetworkChecker checker;
    const char* filter;
  } cases[] = {
      {"allowed counts", C({}, {}, {4, 2}, 0), "TouchStone Files (*.s2p *.s4p)"},
      {"even", C({}, {}, C::EvenPorts), "TouchStone Files (*.s*0p *.s*2p *.s*4p *.s*6p *.s*8p)"},
      {"odd", C({}, {}, C::OddPorts), "TouchStone Files (*.s*1p *.s*3p *.s*5p *.s*7p *.s*9p)"},
      {"allowed counts before odd", C({}, {}, {3}, C::OddPorts), "TouchStone Files (*.s3p)"},
      {"none", C(), "TouchStone Files (*.s?*p)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new recorder for each row, so that asked() holds just this row's dialog.
    AnsweredQuestions questions;
    questions.answer(Answer::cancel(QuestionKind::OpenFiles));
    EXPECT_TRUE(showOpenTouchstoneFilesDialog(nullptr, kKey, c.checker, true).isEmpty());
    ASSERT_EQ(questions.asked().size(), 1u);
    EXPECT_EQ(questions.asked()[0].title, "Choose Files");
    EXPECT_EQ(questions.asked()[0].filter, QString(c.filter) + ";;All Files (*)");
    EXPECT_EQ(questions.asked()[0].selected_filter, c.filter);
  }
  EXPECT_FALSE(AppSettings::valueExists(kKey)) << "a cancelled dialog stores nothing";
}

// Takes the folder from the chosen file and checks it twice: as the stored setting, and as the
// start of a second dialog.
TEST_F(TouchstoneFileDialogs, OpenRemembersTheFolderOfTheFirstFile) {
  QDir(dir_.path()).mkpath("sub");
  const QString file = writeTouchstone("sub/a.s2p", 2);
  AnsweredQuestions questions;
  questions.answer(Answer::openFile(file));
  const QList<PortNetworkPtr> loaded =
      showOpenTouchstoneFilesDialog(nullptr, kKey, PortNetworkChecker(), false);
  ASSERT_EQ(loaded.size(), 1);
  EXPECT_EQ(loaded[0]->getName(), "a.s2p");
  EXPECT_EQ(questions.asked()[0].title, "Choose File");
  EXPECT_EQ(AppSettings::getValue(kKey).toString(), path("sub"));

  questions.answer(Answer::cancel(QuestionKind::OpenFile));
  showOpenTouchstoneFilesDialog(nullptr, kKey, PortNetworkChecker(), false);
  EXPECT_EQ(questions.asked()[1].start, path("sub"));
}

TEST_F(TouchstoneFileDialogs, OpenStartsInTheNearestFolderThatExists) {
  // A missing start folder would show up as a file name typed into the dialog.
  struct Case {
    QString stored;
    QString start;
  };
  QDir(dir_.path()).mkpath("sub");
  // "sub/gone/deeper" has to climb two levels and "sub/gone/" one, both ending in "sub"; "gone"
  // climbs to the temporary folder itself.
  const Case cases[] = {
      {path("sub"), path("sub")},
      {path("gone"), dir_.path()},
      {path("sub/gone/deeper"), path("sub")},
      {path("sub/gone/"), path("sub")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.toStdString());
    AppSettings::setValue(kKey, c.stored);
    AnsweredQuestions questions;
    questions.answer(Answer::cancel(QuestionKind::OpenFiles));
    showOpenTouchstoneFilesDialog(nullptr, kKey, PortNetworkChecker(), true);
    ASSERT_EQ(questions.asked().size(), 1u);
    EXPECT_EQ(questions.asked()[0].start, c.start);
  }
}

TEST_F(TouchstoneFileDialogs, LoadReportsProgressOutputAndFailures) {
  const QStringList paths = {writeTouchstone("a.s4p", 4), writeTouchstone("b.s4p", 4),
                             path("x.csv")};
  // The empty file exists, so it can only be refused for its suffix, not for being absent. The
  // temporary QFile closes it again at the end of the statement.
  QFile(path("x.csv")).open(QIODevice::WriteOnly);
  QStringList progress;
  const auto connection = QObject::connect(
      &ProgressValueRegisterer::instance(), &ProgressValueRegisterer::progressSet,
      [&](ProgressState::Type state, double value, bool shown, QString text) {
        progress << QString("%1 %2 %3 %4").arg(state).arg(qRound(value * 100)).arg(shown).arg(text);
      });
  orim_test::MessageLog messages;
  AnsweredQuestions questions;
  questions.answer(Answer::press(QMessageBox::Close));
  QWidget parent;
  const QList<PortNetworkPtr> loaded = loadTouchstoneFiles(paths, &parent, PortNetworkChecker());
  // The lambda writes to a local list by reference, so it must not stay connected after the test
  // ends.
  QObject::disconnect(connection);

  ASSERT_EQ(loaded.size(), 2);
  EXPECT_EQ(loaded[0]->getMatrixFile(), paths[0]);
  EXPECT_EQ(loaded[1]->getMatrixFile(), paths[1]);
  // With three files each step is (i + 1) / 4: 25, 50 and 75 percent. The refused file takes a
  // step too, and the last entry is the reset to the stopped state.
  EXPECT_EQ(progress, QStringList({"1 25 1 %p%", "1 50 1 %p%", "1 75 1 %p%", "2 0 1 %p%"}));
  const QString description = loaded[0]->getDescription();
  // Two lines for each loaded file and none for the refused one. The description is the same both
  // times because the two networks were built alike.
  EXPECT_EQ(messages.lines,
            QStringList({"Loaded file: \"" + paths[0] + "\".", "Data loaded: " + description,
                         "Loaded file: \"" + paths[1] + "\".", "Data loaded: " + description}));
  ASSERT_EQ(questions.asked().size(), 1u);
  const orim_test::Question& box = questions.asked()[0];
  // A warning, because two of the three files were loaded; the next test gets the critical box
  // when none is.
  EXPECT_EQ(box.icon, QMessageBox::Warning);
  EXPECT_EQ(box.parent, &parent);
  EXPECT_EQ(box.title, "Error Opening Some Files");
  EXPECT_EQ(box.text, "Could not load some of the files:\n" + paths[2] +
                          ":\n    This file format is not supported.");
  EXPECT_EQ(box.buttons, QMessageBox::Close);
}

TEST_F(TouchstoneFileDialogs, LoadFailuresOfEveryKind) {
  const QString broken = path("broken.s2p");
  {
    // The scope closes the file, so its content is on disk before the loader reads it. A 2-port
    // row needs a frequency and four real/imaginary pairs, nine numbers in all, but this one has
    // three.
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# GHz S RI R 50\n1 2 3\n");
  }
  const QString three = writeTouchstone("c.s3p", 3);
  const QString two = writeTouchstone("a.s2p", 2);
  AnsweredQuestions questions;
  questions.answer(Answer::press(QMessageBox::Close));
  orim_test::LogCapture log;
  // Listed out of order; the box sorts by path.
  EXPECT_TRUE(
      loadTouchstoneFiles({three, broken}, nullptr, PortNetworkChecker({}, {}, {2}, 0)).isEmpty());
  ASSERT_EQ(questions.asked().size(), 1u);
  const orim_test::Question& box = questions.asked()[0];
  EXPECT_EQ(box.icon, QMessageBox::Critical);
  EXPECT_EQ(box.title, "Error Opening Files");
  // Only the start and the end of the text are compared, since the parser's own wording stands
  // between them.
  EXPECT_TRUE(box.text.startsWith("Could not load the files:\n" + broken + ":\n    "))
      << box.text.toStdString();
  EXPECT_TRUE(box.text.endsWith("\n" + three + ":\n    Invalid number of ports."))
      << box.text.toStdString();

  // A type that the registry does not know.
  questions.answer(Answer::press(QMessageBox::Close));
  // The suffix and the file are fine here, so the failure comes from creating the network, before
  // the file is read.
  EXPECT_TRUE(loadTouchstoneFiles({two}, nullptr, PortNetworkChecker(), "NoSuchType").isEmpty());
  EXPECT_EQ(questions.asked()[1].text, "Could not load the files:\n" + two +
                                           ":\n    Unknown port network type \"NoSuchType\".");

  // No paths: nothing at all.
  EXPECT_TRUE(loadTouchstoneFiles({}, nullptr, PortNetworkChecker()).isEmpty());
}

// The forced modes appear only where they apply: single-ended from 2 ports on, mixed-mode for
// exactly 4. Their place in the list matters, because the export derives its mode from the
// position of the chosen filter.
TEST_F(TouchstoneFileDialogs, ExportFiltersByPortCount) {
  const struct {
    int ports;
    QString filter;
  } cases[] = {
      {1, "TouchStone Files (*.s1p);;All Files (*)"},
      {2, "TouchStone Files (*.s2p);;TouchStone [Force Single-Ended] (*.s2p);;All Files (*)"},
      {4,
       "TouchStone Files (*.s4p);;TouchStone [Force Single-Ended] (*.s4p);;"
       "TouchStone [Force Mixed-Mode] (*.s4p);;All Files (*)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ports);
    AnsweredQuestions questions;
    questions.answer(Answer::cancel(QuestionKind::SaveFile));
    EXPECT_FALSE(showSaveTouchstoneDialog(network(c.ports, "n"), "", nullptr, kPrefix));
    ASSERT_EQ(questions.asked().size(), 1u);
    EXPECT_EQ(questions.asked()[0].title, "Export to File");
    EXPECT_EQ(questions.asked()[0].filter, c.filter);
  }
}

TEST_F(TouchstoneFileDialogs, ExportModesLeaveTheNetworkAsItIs) {
  AppSettings::setValue(kPrefix + "/dialog_path", dir_.path());
  const PortNetworkPtr pn = network(4, "Board A\nRev 2");
  // A copy from before the export, compared afterwards to show that forcing a mode does not
  // convert the network itself.
  const PelzoParameterMatrix before = pn->getMatrix();
  AnsweredQuestions questions;
  // All three Touchstone filters end in .s4p, so the mode can only come from the filter that was
  // chosen, not from the file name.
  questions.answer(Answer::saveFile(path("mm.s4p"), "TouchStone [Force Mixed-Mode] (*.s4p)"));
  EXPECT_TRUE(showSaveTouchstoneDialog(pn, "", nullptr, kPrefix));
  // A line break in the network's name becomes " - " in the proposed file name.
  EXPECT_EQ(questions.asked()[0].start, path("Board A - Rev 2"));

  PortNetwork back;
  ASSERT_EQ(back.loadMatrixFromTouchstone(path("mm.s4p")), "");
  EXPECT_EQ(back.getMatrix().getPortDefinitionType(), PortDefinitionHybrid);
  EXPECT_EQ(pn->getMatrix().getPortDefinitionType(), PortDefinitionSingleEnded);
  EXPECT_TRUE(pn->getMatrix() == before);
  EXPECT_EQ(pn->getMatrixFile(), "") << "an export does not become the network's file";

  // As stored, with a proposal used unchanged.
  questions.answer(Answer::saveFile(path("plain.s4p"), "TouchStone Files (*.s4p)"));
  EXPECT_TRUE(showSaveTouchstoneDialog(pn, "proposal", nullptr, kPrefix));
  EXPECT_EQ(questions.asked()[1].start, path("proposal"));
  PortNetwork plain;
  ASSERT_EQ(plain.loadMatrixFromTouchstone(path("plain.s4p")), "");
  EXPECT_EQ(plain.getMatrix().getPortDefinitionType(), PortDefinitionSingleEnded);
}

TEST_F(TouchstoneFileDialogs, ExportFailureShowsTheError) {
  // A folder stands where the file should go.
  ASSERT_TRUE(QDir(dir_.path()).mkpath("taken.s2p"));
  // Two answers are queued because a failed save leads to a second dialog, the error box, which
  // has to be closed.
  AnsweredQuestions questions;
  questions
      .answer(Answer::saveFile(path("taken.s2p"), "TouchStone Files (*.s2p)"))

      .answer(Answer::press(QMessageBox::Close));
  orim_test::LogCapture log;
  EXPECT_FALSE(showSaveTouchstoneDialog(network(2, "n"), "", nullptr, kPrefix));
  ASSERT_EQ(questions.asked().size(), 2u);
  EXPECT_EQ(questions.asked()[1].icon, QMessageBox::Critical);
  EXPECT_EQ(questions.asked()[1].title, "Error Saving File");
  // The wording comes from the save itself, so only its presence is checked.
  EXPECT_FALSE(questions.asked()[1].text.isEmpty());
  EXPECT_EQ(questions.asked()[1].buttons, QMessageBox::Close);
}

}  // namespace
