/*
 * Exercises the extended tab widgets, views and image label through real Qt events and painted
 * pixels. The drag tests run once on a tab widget and once on a bare tab bar, which TabHost hides
 * behind one bar() call; Drag sends the events and after() and waitFor() keep the event loop
 * turning so that the activation timer can fire. The rename tests send double clicks and answer
 * the question from a prepared list. The remaining tests compare size hints and sample colours
 * from a grabbed image.
 */
#include "libraries/support_widgets/extended_scroll_area.h"
#include "libraries/support_widgets/extended_tab_bar.h"
#include "libraries/support_widgets/extended_tab_widget.h"
#include "libraries/support_widgets/extended_tree_view.h"
#include "libraries/support_widgets/image_label.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using orim_test::Answer;
using orim_test::AnsweredQuestions;
using orim_test::QuestionKind;

// Drags over a tab bar as the platform would deliver the events.
class Drag {
 public:
  explicit Drag(QTabBar* bar) : bar_(bar) {
    mime_.setText("payload");
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &mime_, Qt::LeftButton, Qt::NoModifier);
    // The enter event has to come first and be accepted, as Qt withholds the later move and leave
    // events from a widget that refused it.
    QApplication::sendEvent(bar_, &enter);
    entered_ = enter.isAccepted();
  }
  bool entered() const { return entered_; }
  // Returns whether the bar accepted a drop there.
  bool moveTo(const QPoint& point) {
    QDragMoveEvent move(point, Qt::CopyAction, &mime_, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar_, &move);
    return move.isAccepted();
  }
  void moveToTab(int index) { moveTo(bar_->tabRect(index).center()); }
  void leave() {
    QDragLeaveEvent leave;
    QApplication::sendEvent(bar_, &leave);
  }

 private:
  QTabBar* bar_;
  // Drag events carry just a pointer to the data, so it lives as long as the whole drag.
  QMimeData mime_;
  bool entered_ = false;
};

// Waits up to the limit for the condition; true when it came.
template <typename Condition>
bool waitFor(Condition condition, int limit_ms) {
  QElapsedTimer timer;
  timer.start();
  while (!condition() && timer.elapsed() < limit_ms) QTest::qWait(10);
  // Asked once more after the loop, so a condition that comes true in the last wait still counts.
  return condition();
}

// Runs the step on a precise timer after `ms`, handling events meanwhile. Due
// timers fire in the order of their deadlines, so a step due before the bar's
// activation runs before it, however late a loaded machine gets to them.
template <typename Step>
bool after(int ms, Step step) {
  bool done = false;
  // Owns the pending call: if the wait below gives up, destroying the context cancels the timer,
  // which would otherwise run the lambda on locals that are gone.
  QObject context;
  QTimer::singleShot(ms, Qt::PreciseTimer, &context, [&] {
    step();
    done = true;
  });
  return waitFor([&] { return done; }, 30000);
}

// The tab-widget and the tab-bar form of the same drag rules.
struct TabHost {
  // Needed because the fixture deletes the host through a TabHost pointer.
  virtual ~TabHost() = default;
  virtual QTabBar* bar() = 0;
};

struct TabWidgetHost : TabHost {
  TabWidgetHost() {
    for (const char* title : {"one", "two", "three"}) widget.addTab(new QWidget, title);
    widget.resize(600, 200);
    widget.show();
  }
  QTabBar* bar() override { return widget.tabBar(); }
  ExtendedTabWidget widget;
};

struct TabBarHost : TabHost {
  TabBarHost() {
    for (const char* title : {"one", "two", "three"}) tab_bar.addTab(title);
    // Tabs keep their own width instead of filling the 600 pixels, which leaves the empty area on
    // the right that a test drags over.
    tab_bar.setExpanding(false);
    tab_bar.resize(600, 30);
    tab_bar.show();
  }
  QTabBar* bar() override { return &tab_bar; }
  ExtendedTabBar tab_bar;
};

// The parameter is true for the tab widget and false for the bare tab bar.
class TabDragTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // Widgets need a running application object, so the host is built here through a pointer and
    // not as a plain member.
    orim_test::widgetTestApp();
    if (GetParam())
      host_ = std::make_unique<TabWidgetHost>();
    else
      host_ = std::make_unique<TabBarHost>();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host_->bar()->window()));
    // Connected after the tabs were added, so the first tab becoming current is not recorded.
    QObject::connect(host_->bar(), &QTabBar::currentChanged,
                     [this](int index) { changes_.push_back(index); });
  }
  QTabBar* bar() { return host_->bar(); }

  std::unique_ptr<TabHost> host_;
  std::vector<int> changes_;
};

TEST_P(TabDragTest, TabComesForwardOnlyWhereThePointerRests) {
  Drag drag(bar());
  EXPECT_TRUE(drag.entered());
  drag.moveToTab(1);
  // The move at 100 ms comes before tab 1's delay of 400 ms is over and restarts the wait for tab
  // 2, which is then due at about 500 ms. The single recorded change shows that tab 1 was passed
  // over.
  EXPECT_TRUE(after(100, [&] {
    EXPECT_FALSE(drag.moveTo(bar()->tabRect(2).center())) << "nothing drops on the bar itself";
  }));
  EXPECT_TRUE(waitFor([&] { return bar()->currentIndex() == 2; }, 30000));
  EXPECT_EQ(changes_, std::vector<int>{2}) << "tab 2 never came forward";
  drag.leave();
}

TEST_P(TabDragTest, EmptyBarAreaAndLeavingChangeNothing) {
  const QPoint empty(bar()->tabRect(2).right() + 50, bar()->tabRect(2).center().y());
  ASSERT_EQ(bar()->tabAt(empty), -1);
  Drag drag(bar());
  drag.moveToTab(1);
  EXPECT_TRUE(after(100, [&] { drag.moveTo(empty); }));
  // Longer than the 400 ms delay, so a timer that was still running would have switched the tab by
  // now.
  QTest::qWait(600);
  // The empty area reset the hovered index to -1, so this move starts a new wait, which leaving
  // the bar must cancel.
  drag.moveToTab(2);
  EXPECT_TRUE(after(100, [&] { drag.leave(); }));
  QTest::qWait(600);
  EXPECT_EQ(bar()->currentIndex(), 0);
  EXPECT_TRUE(changes_.empty());
}

INSTANTIATE_TEST_SUITE_P(TabWidgetAndBar, TabDragTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "TabWidget" : "TabBar";
                         });

class TabRenameTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override { ASSERT_TRUE(QTest::qWaitForWindowExposed(&host_.widget)); }
  // What the platform delivers for a double click: press, release, double click, release.
  void doubleClickTab(int index, Qt::MouseButton button = Qt::LeftButton) {
    QTabBar* bar = host_.bar();
    const QPoint point = bar->tabRect(index).center();
    QTest::mouseClick(bar, button, Qt::NoModifier, point);
    // Sent directly as a double-click event, so recognising it doesn't depend on the time between
    // two clicks.
    QMouseEvent twice(QEvent::MouseButtonDblClick, point, bar->mapToGlobal(point), button, button,
                      Qt::NoModifier);
    QApplication::sendEvent(bar, &twice);
    QTest::mouseRelease(bar, button, Qt::NoModifier, point);
  }

  TabWidgetHost host_;
};

TEST_F(TabRenameTest, DoubleClickRenamesTheClickedTab) {
  QSignalSpy renamed(&host_.widget, &ExtendedTabWidget::tabRenamed);
  {
    AnsweredQuestions off;  // renaming is off: no question
    doubleClickTab(1);
  }
  host_.widget.setTabRenameEnabled(true);
  AnsweredQuestions questions;
  questions.answer(Answer::text("renamed"));
  doubleClickTab(2);
  ASSERT_EQ(questions.asked().size(), 1u);
  EXPECT_EQ(questions.asked()[0].title, "Rename Tab");
  EXPECT_EQ(questions.asked()[0].text, "New tab name:");
  EXPECT_EQ(questions.asked()[0].start, "three");
  EXPECT_EQ(host_.widget.tabText(2), "renamed");
  ASSERT_EQ(renamed.count(), 1);
  // The signal carries the tab's index first and its new text second.
  EXPECT_EQ(renamed[0][0].toInt(), 2);
  EXPECT_EQ(renamed[0][1].toString(), "renamed");

  // A cancelled question must leave the text alone and send no signal, so the count stays at 1.
  questions.answer(Answer::cancel(QuestionKind::Text));
  doubleClickTab(0);
  EXPECT_EQ(host_.widget.tabText(0), "one");
  EXPECT_EQ(renamed.count(), 1);

  // Other buttons pass on unchanged.
  doubleClickTab(1, Qt::RightButton);
  // These two are the rename and the cancelled one; the right button added none.
  EXPECT_EQ(questions.asked().size(), 2u);
}

TEST(ExtendedViews, SizeHints) {
  orim_test::widgetTestApp();
  ExtendedTreeView tree;
  // QFontInfo gives a pixel size even for a font set in points, where QFont::pixelSize() would
  // return -1.
  EXPECT_EQ(tree.sizeHint(), QSize(1, 3 * QFontInfo(tree.font()).pixelSize()));
  EXPECT_GT(tree.sizeHint().height(), 0);

  ExtendedScrollArea area;
  // Taken while the area is empty, to prove below that the hint really changed with the content.
  const QSize standard = area.sizeHint();
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  auto* inner = new QWidget;
  inner->setFixedSize(321, 123);
  layout->addWidget(inner);
  area.setWidget(content);
  ASSERT_TRUE(content->sizeHint().isValid());
  EXPECT_EQ(area.sizeHint(), content->sizeHint());
  EXPECT_NE(area.sizeHint(), standard);
}

TEST(ImageLabelTest, PaintsItsImageScaledAndCentred) {
  orim_test::widgetTestApp();
  ImageLabel label;
  label.setAlignment(Qt::AlignCenter);
  label.resize(200, 100);
  label.setStyleSheet("background: white;");
  label.setAutoFillBackground(true);
  EXPECT_TRUE(label.hasHeightForWidth());
  EXPECT_EQ(label.heightForWidth(200), -1) << "no image: no preference";
  QPixmap standard(200, 100);
  standard.fill(Qt::blue);
  label.setPixmap(standard);  // the label's own pixmap is never painted
  const QImage empty = label.grab().toImage();
  // The label's own pixmap is blue and would cover this point, so white shows that it was left
  // out.
  EXPECT_EQ(empty.pixelColor(100, 50), QColor(Qt::white));

  QImage source(40, 20, QImage::Format_ARGB32);
  source.fill(Qt::red);
  label.setImage(QPixmap::fromImage(source));
  EXPECT_EQ(label.heightForWidth(200), 100);
  // 99 * 20 / 40 is 49.5, and the fraction is dropped.
  EXPECT_EQ(label.heightForWidth(99), 49);
  // Scaled to 200 x 100 it fills the label; squeeze the label to see the centring.
  label.resize(200, 60);  // image 120 x 60 at x = 40
  const QImage painted = label.grab().toImage();
  EXPECT_EQ(painted.pixelColor(100, 30), QColor(Qt::red));
  // The image covers x from 40 to 159. The samples lie just inside and just outside both edges,
  // clear of any blending at the border itself.
  EXPECT_EQ(painted.pixelColor(41, 30), QColor(Qt::red));
  EXPECT_EQ(painted.pixelColor(158, 30), QColor(Qt::red));
  EXPECT_EQ(painted.pixelColor(38, 30), QColor(Qt::white));
  EXPECT_EQ(painted.pixelColor(161, 30), QColor(Qt::white));

  label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
  const QImage left = label.grab().toImage();
  // Aligned left, the same 120 pixels run from x = 0 to 119, so 2 is inside and 125 is outside.
  EXPECT_EQ(left.pixelColor(2, 30), QColor(Qt::red));
  EXPECT_EQ(left.pixelColor(125, 30), QColor(Qt::white));
}

}  // namespace
