/*
 * Checks that a wheel turn over a scrolling page does not change the widget under it unless that
 * widget has the focus. The fixture puts a combo box, a spin box and a counting plot on a scroll
 * area; each case sets the page height and the focus, sends one turn, and compares the widgets and
 * the scroll bar with their state before. A turn that the widget does not take scrolls the page,
 * if there is anything to scroll. Outside a scroll area a combo box keeps its wheel.
 */
#include "libraries/support_widgets/wheel_focus_guard.h"

#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include "testing/widgets/wheel_turns.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Stands for a plot: takes every turn, and gets the wheel focus as Qwt's pickers give it.
class WheelCounter : public QWidget {
 public:
  WheelCounter() {
    setFocusPolicy(Qt::WheelFocus);
    setMinimumSize(100, 60);
  }
  int turns = 0;

 protected:
  void wheelEvent(QWheelEvent* event) override {
    ++turns;
    event->accept();
  }
};

class WheelFocusGuardTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    // Runs again for each test in the same process, so install has to bear repeated calls.
    WheelFocusGuard::install();
    auto* content = new QWidget();
    auto* layout = new QVBoxLayout(content);
    combo_ = new QComboBox();
    combo_->addItems({"ns", "ps", "s"});
    // The middle entry, like the 5 below, leaves room both ways, so a turn in either direction
    // would show.
    combo_->setCurrentIndex(1);
    spin_ = new QSpinBox();
    spin_->setValue(5);
    plot_ = new WheelCounter();
    // Combo and spin boxes are covered by install alone; this widget has to be named.
    WheelFocusGuard::requireFocusForWheel(plot_);
    layout->addWidget(combo_);
    layout->addWidget(spin_);
    layout->addWidget(plot_);
    // Makes the content taller than a page of 300 but not of 1400, the two heights the cases
    // choose between.
    layout->addSpacing(1000);
    page_.setWidget(content);
    page_.setWidgetResizable(true);
    page_.resize(300, 300);
    page_.show();
    QCoreApplication::processEvents();
  }
  void TearDown() override { page_.hide(); }
  int scrolled() const { return page_.verticalScrollBar()->value(); }

  QScrollArea page_;
  QComboBox* combo_ = nullptr;
  QSpinBox* spin_ = nullptr;
  WheelCounter* plot_ = nullptr;
};

TEST_F(WheelFocusGuardTest, AWidgetTakesTheWheelOnlyWithFocus) {
  // StrongFocus accepts Tab and click but not the wheel, so Qt itself gives no focus on a turn.
  EXPECT_EQ(combo_->focusPolicy(), Qt::StrongFocus);
  EXPECT_EQ(spin_->focusPolicy(), Qt::StrongFocus);
  EXPECT_EQ(plot_->focusPolicy(), Qt::StrongFocus);
  struct Case {
    const char* name;
    QWidget* widget;
    bool focused;
    bool page_fits;
    bool widget_takes;
  };
  const Case cases[] = {
      {"combo box", combo_, false, false, false},
      {"focused combo box", combo_, true, false, true},
      {"spin box", spin_, false, false, false},
      {"focused spin box", spin_, true, false, true},
      {"plot", plot_, false, false, false},
      {"focused plot", plot_, true, false, true},
      // A page that fits gives its plot the zoom back, but never a stray value change.
      {"plot on a page that fits", plot_, false, true, true},
      {"combo box on a page that fits", combo_, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    page_.resize(300, c.page_fits ? 1400 : 300);
    QCoreApplication::processEvents();
    // The cases share one page, so a scroll left by the case before would count for this one.
    page_.verticalScrollBar()->setValue(0);
    if (c.focused)
      c.widget->setFocus();
    else
      page_.setFocus();
    const int index = combo_->currentIndex();
    const int value = spin_->value();
    const int turns = plot_->turns;
    orim_test::turnWheel(c.widget);
    // Looks at all three widgets, so a change in a neighbour counts as well.
    const bool taken =
        combo_->currentIndex() != index || spin_->value() != value || plot_->turns != turns;
    EXPECT_EQ(taken, c.widget_takes);
    // A turn the widget does not take scrolls the page, and gives no focus on the way.
    EXPECT_EQ(scrolled() > 0, !c.widget_takes && !c.page_fits);
    // An inner child can hold the focus for its widget, so the window's focus widget is looked at
    // too.
    EXPECT_EQ(c.widget->hasFocus() || c.widget->isAncestorOf(page_.window()->focusWidget()),
              c.focused);
  }
}

TEST(WheelFocusGuardOutsidePages, AWidgetOutsideAScrollAreaKeepsItsWheel) {
  orim_test::widgetTestApp();
  WheelFocusGuard::install();
  auto window = std::make_unique<QWidget>();
  auto* combo = new QComboBox(window.get());
  combo->addItems({"a", "b", "c"});
  window->show();
  QCoreApplication::processEvents();
  // -120 is one notch down, which moves the combo box from entry 0 to 1 below.
  EXPECT_FALSE(WheelFocusGuard::passesWheelOn(combo, QPoint(0, -120)));
  orim_test::turnWheel(combo);
  EXPECT_EQ(combo->currentIndex(), 1);
}

}  // namespace
