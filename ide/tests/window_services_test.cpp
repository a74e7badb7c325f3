// What the main window offers plugins and jobs, without a workbench application around it:
// output paragraphs, the progress bar, the nesting waiting state and its stop connections,
// modal windows moved out of the way, the output relay from another thread and the Help
// entries.

#include "common/comm/local_message.h"
#include "ide/ide_window.h"
#include "ide/output_paragraph.h"
#include "ide/waiting_state.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/log.h"
#include "libraries/support/progress_relay.h"
#include "testing/log_capture.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// With these keys absent, warnings and errors get the built-in colours that the table in
// OutputParagraphs expects. The fixture removes them before a test and after it, so a colour
// stored by one test can't change another's result.
const char kWarningColorKey[] = "ide/ide_window/output_color_warning";
const char kErrorColorKey[] = "ide/ide_window/output_color_error";

class WindowServicesTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    orim_test::initTestSettings();
    AppSettings::remove(kWarningColorKey);
    AppSettings::remove(kErrorColorKey);
    window_ = std::make_unique<IdeWindow>();
  }
  void TearDown() override {
    // Override cursors form a stack in the application that outlives the window. A test that stops
    // inside a waiting state would leave one behind, so the loop below pops them until none is
    // left.
    window_.reset();
    AppSettings::remove(kWarningColorKey);
    AppSettings::remove(kErrorColorKey);
    while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
  }

  const IdeWindow::Form& form() const { return window_->form(); }
  // toPlainText() turns the no-break spaces of the paragraphs back into plain blanks, so tests can
  // compare with ordinary text. Reading a QTextBlock directly doesn't do this.
  QString pane() const { return form().output_dock_text_edit->toPlainText(); }

  std::unique_ptr<IdeWindow> window_;
};

TEST_F(WindowServicesTest, OutputParagraphs) {
  // Blanks become no-break spaces because HTML would fold "a  b" into one blank, and a line break
  // becomes a br tag. Markup characters are escaped, so message text can't act as HTML. A level
  // outside the known ones, here 7, is printed without style like Info.
  const struct {
    MessageLevel::Type level;
    const char* text;
    const char* html;
  } cases[] = {
      {MessageLevel::Warning, "a  b\nc",
       "<div  style=\"color: #0000FF; font-weight: bold;\">a&#160;&#160;b<br>c</div>"},
      {MessageLevel::Error, "e", "<div  style=\"color: #C00000; font-weight: bold;\">e</div>"},
      {MessageLevel::Important, "i", "<div  style=\"font-weight: bold;\">i</div>"},
      {MessageLevel::Info, "n", "<div  style=\"\">n</div>"},
      {MessageLevel::Info, "<b>x & \"y\"</b>",
       "<div  style=\"\">&lt;b&gt;x&#160;&amp;&#160;&quot;y&quot;&lt;/b&gt;</div>"},
      {static_cast<MessageLevel::Type>(7), "odd", "<div  style=\"\">odd</div>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outputParagraphHtml(c.level, c.text), c.html);
  }
  // A stored colour is used as it is, an empty one leaves bold only.
  AppSettings::setValue(kErrorColorKey, QString());
  AppSettings::setValue(kWarningColorKey, QStringLiteral("#123456"));
  // An empty stored colour differs from an absent key: the absent one gives the default red, the
  // empty one no colour at all.
  EXPECT_EQ(outputParagraphHtml(MessageLevel::Error, "e"),
            "<div  style=\"font-weight: bold;\">e</div>");
  EXPECT_EQ(outputParagraphHtml(MessageLevel::Warning, "w"),
            "<div  style=\"color: #123456; font-weight: bold;\">w</div>");

  // In the pane a tag shows literally.
  window_->onPrintOutputMessage(MessageLevel::Info, "<b>bold?</b>");
  EXPECT_TRUE(pane().endsWith("<b>bold?</b>")) << pane().toStdString();
}

// Follows one numbered sequence of lines through a full pane, first with the view at the end and
// then scrolled up.
TEST_F(WindowServicesTest, AFullPaneDropsItsOldestParagraphs) {
  QPlainTextEdit* pane = form().output_dock_text_edit;
  EXPECT_EQ(pane->maximumBlockCount(), 5000);
  // The small limit keeps the test short and sets its numbers: a tenth of 200 is 20 paragraphs per
  // drop.
  pane->setMaximumBlockCount(200);
  window_->resize(900, 700);
  window_->show();
  QCoreApplication::processEvents();
  // An empty document still has one block, which the first message fills. That is why 200 messages
  // make 200 blocks and not 201.
  pane->clear();
  const auto line = [](int i) { return QString("line %1").arg(i); };
  // The pane keeps blanks as no-break spaces.
  const auto text = [](const QTextBlock& block) {
    return block.text().replace(QChar(0xA0), QLatin1Char(' '));
  };
  // The counter runs on through all the steps, so a paragraph's text tells its place in the whole
  // sequence.
  int next = 0;
  for (; next < 200; ++next) window_->onPrintOutputMessage(MessageLevel::Info, line(next));
  EXPECT_EQ(pane->blockCount(), 200);
  // The next one drops a tenth at once; the newest stays last.
  window_->onPrintOutputMessage(MessageLevel::Info, line(next++));
  EXPECT_EQ(pane->blockCount(), 181);
  EXPECT_EQ(text(pane->document()->firstBlock()), "line 20");
  EXPECT_EQ(text(pane->document()->lastBlock()), "line 200");
  for (; next < 1000; ++next) {
    window_->onPrintOutputMessage(MessageLevel::Info, line(next));
    // The limit has to hold after each message, even though no events are processed within this
    // loop.
    ASSERT_LE(pane->blockCount(), 200);
  }
  // What one pass of the event loop could not take in follows in the next.
  QCoreApplication::processEvents();
  EXPECT_EQ(text(pane->document()->lastBlock()), "line 999");
  QScrollBar* bar = pane->verticalScrollBar();
  // The view stood at the end, so it has followed the output there.
  EXPECT_EQ(bar->value(), bar->maximum());

  // Scrolled up, the view stays on its paragraph while older ones drop out.
  bar->setValue(bar->maximum() - 60);
  QCoreApplication::processEvents();
  // The top paragraph is remembered by its text, because its block number changes as older ones
  // are removed before it.
  const QString shown = pane->cursorForPosition(QPoint(0, 0)).block().text();
  for (int i = 0; i < 30; ++i) window_->onPrintOutputMessage(MessageLevel::Info, line(next++));
  QCoreApplication::processEvents();
  EXPECT_EQ(pane->cursorForPosition(QPoint(0, 0)).block().text(), shown);
  // New output must not pull a reader who has scrolled up back to the end.
  EXPECT_LT(bar->value(), bar->maximum());
}

TEST_F(WindowServicesTest, ProgressBar) {
  QProgressBar* bar = form().execution_progressbar;
  // A hidden text counts as empty whatever the format still holds, so the expectations speak of
  // what the user sees.
  const auto text = [bar] { return bar->isTextVisible() ? bar->format() : QString(); };
  window_->onSetProgressValue(ProgressState::GlobalText, 0, false, QString());

  // Both texts are joined as "Run: half". When the progress text isn't to be displayed, the global
  // one stands alone, and with neither the bar shows no text. The value is cut to thousandths, not
  // rounded: 0.9999 gives 999, so a full bar means that 1.0 was really reached.
  const struct {
    const char* global;  // progress text in force
    bool displayed;
    const char* text;
    double value;
    int bar_value;
    const char* shown;
  } values[] = {
      {"", true, "half", 0.5, 500, "half"},    {"Run", true, "half", 0.5, 500, "Run: half"},
      {"Run", false, "half", 0.5, 500, "Run"}, {"", false, "half", 0.5, 500, ""},
      {"", true, "x", 0.9999, 999, "x"},       {"", true, "x", 1.0, 1000, "x"},
  };
  for (const auto& v : values) {
    SCOPED_TRACE(std::string(v.global) + "/" + v.text + "/" + std::to_string(v.value));
    window_->onSetProgressValue(ProgressState::GlobalText, 0, false, v.global);
    window_->onSetProgressValue(ProgressState::Value, v.value, v.displayed, v.text);
    EXPECT_EQ(bar->maximum(), 1000);
    EXPECT_EQ(bar->value(), v.bar_value);
    EXPECT_EQ(text(), v.shown);
  }

  // A new global text shows from the next Value on.
  window_->onSetProgressValue(ProgressState::GlobalText, 0, false, "First");
  window_->onSetProgressValue(ProgressState::Value, 0.2, false, QString());
  window_->onSetProgressValue(ProgressState::GlobalText, 0, false, "Second");
  // Setting the global text alone leaves the bar as it is; "Second" waits for the value 0.3 below.
  EXPECT_EQ(text(), "First");
  window_->onSetProgressValue(ProgressState::Value, 0.3, false, QString());
  EXPECT_EQ(text(), "Second");
  // Unknown turns the bar busy and hides its text; Stopped resets it.
  window_->onSetProgressValue(ProgressState::Unknown, 0, true, "t");
  // A range from 0 to 0 is how QProgressBar is told to show a busy indicator.
  EXPECT_EQ(bar->maximum(), 0);
  EXPECT_FALSE(bar->isTextVisible());
  window_->onSetProgressValue(ProgressState::Stopped, 0, true, QString());
  EXPECT_EQ(bar->maximum(), 1000);
  // QProgressBar::reset() leaves the value one below the minimum, which tells a bar that is not
  // running from one at 0.
  EXPECT_EQ(bar->value(), bar->minimum() - 1);
}

TEST_F(WindowServicesTest, SolverMessagesAndProcessReports) {
  int progress_signals = 0;
  // The registerer is a singleton that outlives this test, and the lambda refers to a local
  // counter, so the connection has to be cut again below.
  const QMetaObject::Connection counter =
      QObject::connect(&ProgressValueRegisterer::instance(), &ProgressValueRegisterer::progressSet,
                       [&progress_signals] { ++progress_signals; });
  // Brings the global progress to a known state that differs from the message to come. The counter
  // is zeroed afterwards, so a signal from this call isn't counted.
  setGlobalProgress(ProgressState::Stopped, 0, true, QString(), false);
  progress_signals = 0;
  const LocalMessagePtr progress(
      new ProgressMessage(ProgressState::Value, 0.4, true, QStringLiteral("2 of 5")));
  window_->onLocalMessageReceived(progress);
  // The same progress a second time sends no second signal. The bar stands at 400, which is 0.4 of
  // 1000.
  window_->onLocalMessageReceived(progress);
  EXPECT_EQ(progress_signals, 1);
  EXPECT_EQ(form().execution_progressbar->value(), 400);
  EXPECT_EQ(form().execution_progressbar->format(), "2 of 5");
  QObject::disconnect(counter);

  window_->onLocalMessageReceived(
      LocalMessagePtr(new OutputMessage(MessageLevel::Info, QStringLiteral("from solver"))));
  EXPECT_TRUE(pane().endsWith("from solver"));

  {
    orim_test::LogCapture log;
    window_->onLocalMessageReceived(LocalMessagePtr(new BeginSessionMessage(7)));
    window_->onLocalMessageReceived(LocalMessagePtr(new EndSessionMessage()));
    EXPECT_TRUE(log.contains("Received message of invalid type: 1")) << log.text();
    // Of the two session messages one is logged as invalid and the other passes without a line, so
    // the count has to be one.
    EXPECT_EQ(QString::fromStdString(log.text()).count("Received message of invalid type"), 1);
  }

  form().output_dock_text_edit->clear();
  // Exit code 0 is the normal end and prints nothing; -1 below gets a line.
  window_->onSolverProcessExit(0);
  EXPECT_TRUE(pane().isEmpty());
  window_->onSolverProcessExit(-1);
  window_->onSolverProcessError("Process crashed");
  // "Process crashed" came without a full stop and got one. The text further down ends with its
  // own, which must not be doubled.
  EXPECT_EQ(pane(),
            "Solver process exited with error level -1.\nSolver process terminated: Process "
            "crashed.");
  // The runner's own texts end with their full stop already.
  form().output_dock_text_edit->clear();
  window_->onSolverProcessError("Timed out while starting the client process.");
  EXPECT_EQ(pane(), "Solver process terminated: Timed out while starting the client process.");
}

// A receiver of the stop controls.
class StopCounter : public QObject {
  Q_OBJECT
 public:
  int stops = 0;
 public slots:
  // The tests name this slot in SLOT() strings, which are resolved at run time: renaming it would
  // still compile, but the connection would fail.
  void onStop() { ++stops; }
};

TEST_F(WindowServicesTest, WaitingStateNests) {
  const IdeWindow::Form& f = form();
  // One action starts enabled and one disabled, so that restoring the earlier states can be told
  // from simply enabling everything at the end.
  f.action_show_preferences->setEnabled(true);
  f.action_save_project->setEnabled(false);
  StopCounter plugin;

  // A plugin's own waiting state inside a job: the job's end does not end
  // it, the plugin's end restores what the job found.
  window_->onSolverSessionBegin(1);
  window_->beginWaitingState(&plugin, SLOT(onStop()));
  window_->onSolverSessionEnd(1, true);
  // Two enters and one leave: one level remains, so the window still waits and Stop stays usable
  // for the plugin.
  EXPECT_TRUE(window_->isWaiting());
  EXPECT_TRUE(f.stop_execution_button->isEnabled());
  EXPECT_FALSE(f.action_show_preferences->isEnabled());
  window_->endWaitingState();
  EXPECT_FALSE(window_->isWaiting());
  EXPECT_TRUE(f.action_show_preferences->isEnabled());
  // It was disabled before the first level was entered, and so it stays.
  EXPECT_FALSE(f.action_save_project->isEnabled());
  EXPECT_TRUE(f.pt_dock_stacked_widget->isEnabled());
  EXPECT_FALSE(f.stop_execution_button->isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // The other order, and leaves without an enter, which do nothing.
  window_->endWaitingState();
  // Session 2 has not begun yet. An unmatched end must not take the depth below zero, or the next
  // enter would not start a waiting state.
  window_->onSolverSessionEnd(2, false);
  EXPECT_TRUE(f.action_show_preferences->isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  window_->beginWaitingState(&plugin, SLOT(onStop()));
  // An assertion, since the next line would dereference a null cursor.
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
  window_->onSolverSessionBegin(2);
  window_->onSolverSessionEnd(2, true);
  // Now the plugin holds the outer level: the job's begin and end leave it in force.
  EXPECT_TRUE(window_->isWaiting());
  EXPECT_FALSE(f.action_show_preferences->isEnabled());
  window_->endWaitingState();
  EXPECT_FALSE(window_->isWaiting());
  EXPECT_TRUE(f.action_show_preferences->isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(f.execution_progressbar->isTextVisible());
}

TEST_F(WindowServicesTest, AProjectModifiedWhileWaitingCanBeSavedAfterwards) {
  const IdeWindow::Form& f = form();
  // Starts with nothing to save, so the action is disabled when the waiting state takes note of
  // the states to restore.
  window_->onProjectsModified(false);
  StopCounter plugin;
  window_->beginWaitingState(&plugin, SLOT(onStop()));
  // The window's modified mark changes at once, while the action has to stay disabled as long as
  // the window waits.
  window_->onProjectsModified(true);
  EXPECT_TRUE(window_->isWindowModified());
  // Saving waits for the end of the waiting state.
  EXPECT_FALSE(f.action_save_all_projects->isEnabled());
  window_->endWaitingState();
  // Restoring the noted state alone would disable the action here. The change reported while
  // waiting has to win over it.
  EXPECT_TRUE(f.action_save_all_projects->isEnabled());
  // And the other way round.
  window_->beginWaitingState(&plugin, SLOT(onStop()));
  // Save All was enabled on entry this time, and must not come back once nothing is modified.
  window_->onProjectsModified(false);
  window_->endWaitingState();
  EXPECT_FALSE(f.action_save_all_projects->isEnabled());
}

TEST_F(WindowServicesTest, EndWaitingStateKeepsTheJobsStop) {
  StopCounter plugin;
  window_->onSolverSessionBegin(3);
  window_->beginWaitingState(&plugin, SLOT(onStop()));
  // One click reaches both levels: the plugin's slot is called and the job is aborted.
  form().stop_execution_button->click();
  EXPECT_EQ(plugin.stops, 1);
  EXPECT_TRUE(pane().endsWith("Calculation aborted."));
  // Has to cut the plugin's connection alone, because the job is still running and needs its own.
  window_->endWaitingState();

  // The job's Stop still aborts; the plugin hears no more.
  form().output_dock_text_edit->clear();
  // The menu action is a second control for the same stop, so it has to follow the button in what
  // it is connected to.
  form().action_stop_execution->trigger();
  EXPECT_EQ(plugin.stops, 1);
  EXPECT_EQ(pane(), "Calculation aborted.");
  window_->onSolverSessionEnd(3, false);
  form().output_dock_text_edit->clear();
  // After the job's end the button is disabled and nothing listens for the stop, so the pane stays
  // empty.
  form().stop_execution_button->click();
  EXPECT_TRUE(pane().isEmpty());
}

// Records the order in which windows hide and show.
class VisibilityLog : public QObject {
 public:
  QStringList events;
  // Returning false passes the event on, so watching doesn't change how the windows behave.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide || event->type() == QEvent::Show)
      events << QString("%1 %2").arg(event->type() == QEvent::Hide ? "hide" : "show",
                                     watched->objectName());
    return false;
  }
};

TEST_F(WindowServicesTest, ModalWindowsStepAsideAndComeBack) {
  window_->show();
  // A chain of owners: the main window owns the dialog and the dialog owns the box. The modeless
  // dialog is there to show that windows without modality are left alone.
  QDialog dialog(window_.get());
  dialog.setObjectName("dialog");
  dialog.setWindowModality(Qt::WindowModal);
  dialog.show();
  // The position is compared after the windows come back, since hiding and showing again must not
  // move them.
  dialog.move(220, 140);
  QMessageBox box(QMessageBox::Question, "Question", "Sure?", QMessageBox::Yes, &dialog);
  box.setObjectName("box");
  box.setWindowModality(Qt::WindowModal);
  box.show();
  QDialog modeless(window_.get());
  modeless.setObjectName("modeless");
  modeless.show();
  // The filters go in after the windows are shown, so the log holds just what the waiting state
  // does. The log is declared after the windows and so destroyed before them; Qt then drops it as
  // their filter.
  VisibilityLog log;
  dialog.installEventFilter(&log);
  box.installEventFilter(&log);
  modeless.installEventFilter(&log);

  StopCounter plugin;
  window_->beginWaitingState(&plugin, SLOT(onStop()));
  EXPECT_TRUE(dialog.isHidden());
  EXPECT_TRUE(box.isHidden());
  EXPECT_TRUE(modeless.isVisible());
  window_->endWaitingState();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(box.isVisible());
  EXPECT_EQ(dialog.pos(), QPoint(220, 140));
  // The owned window hides before its owner and comes back after it. The modeless dialog is
  // watched as well and leaves no entry.
  EXPECT_EQ(log.events, QStringList({"hide box", "hide dialog", "show dialog", "show box"}));

  // Whatever order the application lists its windows in.
  QWidget* main = window_.get();
  // These are all six orders of three windows, so the result can't hang on the order in which they
  // are listed.
  const QList<QWidgetList> orders = {{main, &box, &dialog}, {main, &dialog, &box},
                                     {&dialog, main, &box}, {&box, &dialog, main},
                                     {&dialog, &box, main}, {&box, main, &dialog}};
  for (const QWidgetList& order : orders) {
    const QWidgetList sorted = WaitingState::ownedFirst(order);
    EXPECT_LT(sorted.indexOf(&box), sorted.indexOf(&dialog));
    EXPECT_LT(sorted.indexOf(&dialog), sorted.indexOf(main));
  }
}

TEST_F(WindowServicesTest, MessagesFromAnotherThreadReachThePaneOnTheGuiThread) {
  std::thread worker(
      [] { emitMessageOutput(MessageLevel::Info, QStringLiteral("from a worker")); });
  // Joined before the check, so the message has certainly been sent. If it is absent from the
  // pane, it is queued, not late.
  worker.join();
  // Queued for the GUI thread: nothing touched the pane from the worker.
  EXPECT_FALSE(pane().contains("from a worker"));
  QCoreApplication::processEvents();
  EXPECT_TRUE(pane().endsWith("from a worker"));
  // From the GUI thread it stays immediate.
  emitMessageOutput(MessageLevel::Info, QStringLiteral("here"));
  // No events are processed in between: on the GUI thread the text is in the pane when the call
  // returns.
  EXPECT_TRUE(pane().endsWith("here"));
}

TEST_F(WindowServicesTest, HelpEntries) {
  QTemporaryDir doc;
  ASSERT_TRUE(doc.isValid());
  // Search paths belong to the whole process. They are kept here and set back at the end, so that
  // later tests find the real ones.
  const QStringList saved_paths = QDir::searchPaths("doc");
  QDir::setSearchPaths("doc", {doc.path()});
  orim_test::AnsweredQuestions answers;

  // Neither manual nor folder: nothing opens, the pane says so.
  form().action_show_users_manual->trigger();
  // No answer is prepared, as the desktop must not be asked when there is nothing to open.
  EXPECT_TRUE(answers.asked().empty());
  EXPECT_EQ(pane().count("Cannot open user's manual."), 1);

  // Only the folder: it opens.
  ASSERT_TRUE(QDir(doc.path()).mkpath("users_manual"));
  answers.answer(orim_test::Answer::url(true));
  form().output_dock_text_edit->clear();
  form().action_show_users_manual->trigger();
  // asked() collects over the whole test, so the counts below add up: 1 here, 4 after the manual,
  // 6 after the examples.
  ASSERT_EQ(answers.asked().size(), 1u);
  EXPECT_EQ(QUrl(answers.asked()[0].start).toLocalFile(),
            QDir(doc.path()).absoluteFilePath("users_manual/"));
  EXPECT_FALSE(pane().contains("Cannot open user's manual."));

  // The manual: it opens; when the desktop fails it, the folder opens.
  QFile manual(doc.path() + "/users_manual/users_manual.pdf");
  // Opening for writing creates an empty file, which is enough: the manual is looked for, not
  // read.
  ASSERT_TRUE(manual.open(QIODevice::WriteOnly));
  manual.close();
  // The first trigger uses one answer, as the manual opens. The second uses two, the manual
  // failing and then the folder opening: 1 + 3 = 4 questions in all.
  answers.answer(orim_test::Answer::url(true))
      .answer(orim_test::Answer::url(false))
      .answer(orim_test::Answer::url(true));
  form().action_show_users_manual->trigger();
  form().action_show_users_manual->trigger();
  ASSERT_EQ(answers.asked().size(), 4u);
  EXPECT_EQ(QUrl(answers.asked()[1].start).toLocalFile(), manual.fileName());
  EXPECT_EQ(QUrl(answers.asked()[2].start).toLocalFile(), manual.fileName());
  EXPECT_TRUE(QUrl(answers.asked()[3].start).toLocalFile().endsWith("users_manual/"));
  EXPECT_FALSE(pane().contains("Cannot open user's manual."));

  // The example folders open beside the program, whether they exist or not.
  answers.answer(orim_test::Answer::url(false)).answer(orim_test::Answer::url(false));
  form().action_open_example_data->trigger();
  form().action_open_script_examples->trigger();
  ASSERT_EQ(answers.asked().size(), 6u);
  EXPECT_EQ(QUrl(answers.asked()[4].start).toLocalFile(),
            QCoreApplication::applicationDirPath() + "/example_data");
  EXPECT_EQ(QUrl(answers.asked()[5].start).toLocalFile(),
            QCoreApplication::applicationDirPath() + "/script_examples");
  // Both openings were answered with a failure, yet the pane gets no message, unlike with the
  // manual.
  EXPECT_FALSE(pane().contains("Cannot open"));
  QDir::setSearchPaths("doc", saved_paths);
}

TEST_F(WindowServicesTest, DebugInformationFile) {
  // Month, day and time parts are padded with zeros, 14:07:09 giving 140709, so that names sort by
  // time.
  EXPECT_EQ(IdeWindow::debugInfoFileName(QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9))),
            "orim_debug_log_2021-03-05_140709");

  // A file whose folder cannot be made: the box, and nothing in the pane.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // A plain file takes the name the path needs for a folder. Creating that folder then fails
  // whatever rights the user running the test has.
  QFile blocker(folder.filePath("plain"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  orim_test::AnsweredQuestions answers;
  // Two questions in a row: the file dialog returns the impossible path, then the error box is
  // closed.
  answers.answer(orim_test::Answer::saveFile(folder.filePath("plain/debug.txt")))
      .answer(orim_test::Answer::press(QMessageBox::Close));
  form().output_dock_text_edit->clear();
  form().action_save_debug_info->trigger();
  ASSERT_EQ(answers.asked().size(), 2u);
  EXPECT_EQ(answers.asked()[0].title, "Save Debug Information");
  // The proposed name carries the current time, so its form is checked and not its text.
  EXPECT_TRUE(QRegularExpression("/orim_debug_log_\\d{4}-\\d\\d-\\d\\d_\\d{6}$")
                  .match(answers.asked()[0].start)
                  .hasMatch())
      << answers.asked()[0].start.toStdString();
  EXPECT_EQ(answers.asked()[0].filter, "Text Files (*.txt);;All Files (*)");
  EXPECT_EQ(answers.asked()[1].title, "Error Saving File");
  EXPECT_EQ(answers.asked()[1].icon, QMessageBox::Critical);
  EXPECT_TRUE(answers.asked()[1].text.startsWith("Cannot save to file: "));
  EXPECT_EQ(answers.asked()[1].buttons, QMessageBox::StandardButtons(QMessageBox::Close));
  EXPECT_FALSE(pane().contains("Saved debug information"));
  // The busy cursor must also be gone when saving fails.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // Cancel writes nothing.
  answers.answer(orim_test::Answer::cancel(orim_test::QuestionKind::SaveFile));
  form().action_save_debug_info->trigger();
  // The pane was last cleared before the failed attempt, so this covers both runs: neither the
  // failure nor the cancel prints anything.
  EXPECT_TRUE(pane().isEmpty());
}

}  // namespace

#include "window_services_test.moc"
