// The output pane of the main window under the load a long job puts on it: it keeps following
// the newest line through hide and show, a flood of messages is laid out in batches so the
// window keeps handling events, and a huge message is cut with a note of how much is missing.

#include "ide/output_pane.h"
#include "ide/ide_window.h"
#include "libraries/support/log.h"
#include "testing/widgets/widget_test_env.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

class OutputPaneTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    orim_test::initTestSettings();
    window_ = std::make_unique<IdeWindow>();
    window_->resize(900, 700);
    window_->show();
    QCoreApplication::processEvents();
    pane()->clear();
  }
  void TearDown() override { window_.reset(); }

  QPlainTextEdit* pane() const { return window_->form().output_dock_text_edit; }
  QScrollBar* bar() const { return pane()->verticalScrollBar(); }
  QString lastLine() const {
    return pane()->document()->lastBlock().text().replace(QChar(0xA0), QLatin1Char(' '));
  }
  void print(int first, int count) {
    for (int i = first; i < first + count; ++i)
      window_->onPrintOutputMessage(MessageLevel::Info, QString("line %1").arg(i));
  }
  // Lets the pane take in everything that is queued.
  void settle() {
    for (int pass = 0; pass < 1000; ++pass) QCoreApplication::processEvents();
  }

  std::unique_ptr<IdeWindow> window_;
};

TEST_F(OutputPaneTest, KeepsFollowingTheEndThroughHideAndShow) {
  print(0, 100);
  settle();
  ASSERT_EQ(bar()->value(), bar()->maximum());

  // Toggle All hides the docks while output arrives, and shows them again.
  QAction* toggle_all = window_->form().action_toggle_all_gui_elements;
  toggle_all->trigger();
  settle();
  ASSERT_FALSE(window_->form().output_dock->isVisible());
  print(100, 300);
  settle();
  toggle_all->trigger();
  settle();
  ASSERT_TRUE(window_->form().output_dock->isVisible());
  print(400, 5);
  settle();
  EXPECT_EQ(lastLine(), "line 404");
  EXPECT_GT(bar()->maximum(), 0);
  EXPECT_EQ(bar()->value(), bar()->maximum());

  // A user who scrolled up stays where he is, also through hide and show.
  bar()->triggerAction(QAbstractSlider::SliderToMinimum);
  settle();
  toggle_all->trigger();
  print(405, 50);
  settle();
  toggle_all->trigger();
  print(455, 5);
  settle();
  EXPECT_EQ(bar()->value(), 0);
  // Back at the end, it follows again.
  bar()->triggerAction(QAbstractSlider::SliderToMaximum);
  print(460, 50);
  settle();
  EXPECT_EQ(bar()->value(), bar()->maximum());
}

TEST_F(OutputPaneTest, AFloodIsAppendedInBatchesAndBounded) {
  OutputPane* output = window_->findChild<OutputPane*>();
  ASSERT_NE(output, nullptr);
  const int maximum = pane()->maximumBlockCount();
  // 200 000 messages within one pass of the event loop: the pane takes in one batch, keeps
  // only what it could show, and the window gets its turn between the batches.
  print(0, 200000);
  EXPECT_LE(pane()->blockCount(), OutputPane::kBatchMessages + 1);
  EXPECT_LE(output->pendingCount(), maximum);
  bool timer_ran = false;
  QTimer::singleShot(0, [&timer_ran] { timer_ran = true; });
  QCoreApplication::processEvents();
  EXPECT_TRUE(timer_ran);
  EXPECT_GT(output->pendingCount(), 0);
  settle();
  EXPECT_EQ(output->pendingCount(), 0);
  EXPECT_LE(pane()->blockCount(), maximum);
  EXPECT_EQ(lastLine(), "line 199999");

  // Clear All also drops what still waits.
  print(0, 3 * OutputPane::kBatchMessages);
  output->clear();
  settle();
  EXPECT_EQ(pane()->toPlainText(), "");
}

TEST_F(OutputPaneTest, HugeMessagesAreCutWithANote) {
  const auto count = [](qlonglong n) { return QLocale().toString(n); };
  const struct {
    const char* name;
    QString text;
    QString note;
  } cases[] = {
      {"one 50 MB line", QString(50 * 1000 * 1000, QLatin1Char('x')),
       QString("[Message cut: %1 more characters are not shown.]").arg(count(49900000))},
      {"200 000 lines", QString("row\n").repeated(200000),
       QString("[Message cut: %1 more characters in %2 more lines are not shown.]")
           .arg(count(792000), count(198000))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pane()->clear();
    window_->onPrintOutputMessage(MessageLevel::Info, c.text);
    settle();
    const QString shown = pane()->toPlainText();
    EXPECT_LE(shown.size(), OutputPane::kMaximumMessageCharacters + 100);
    EXPECT_TRUE(shown.endsWith(c.note)) << shown.right(100).toStdString();
    EXPECT_LE(pane()->document()->lastBlock().text().count(QChar::LineSeparator),
              OutputPane::kMaximumMessageLines);
  }
  // Within the limits a message stays whole, and a pair of surrogates is never split.
  const QString short_text = QString("a\nb");
  EXPECT_EQ(shortenedOutputMessage(short_text), short_text);
  QString pairs = QString(OutputPane::kMaximumMessageCharacters - 1, QLatin1Char('y'));
  pairs += QString::fromUtf8("\xF0\x9F\x98\x80");
  EXPECT_TRUE(shortenedOutputMessage(pairs).startsWith(pairs.left(pairs.size() - 2) + "\n["));
}

}  // namespace
