// The two-handle slider driven with the mouse as a user would, offscreen.
#include "libraries/support_widgets/span_slider.h"

#include <QSignalSpy>
#include <QTest>

#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

namespace {

class SpanSliderTest : public orim_test::WidgetTest {
 protected:
  SpanSliderTest() {
    // 10000 steps on a slider 400 pixels wide make one pixel worth 25 steps or more, so the drag
    // tests check directions and limits rather than exact values.
    slider_.setRange(0, 10000);
    slider_.resize(400, 30);
    slider_.show();
    // The mouse tests need a window that is really on screen. ASSERT macros cannot be used in a
    // constructor, hence EXPECT.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&slider_));
  }

  // A drag of one handle by dx pixels, in three moves, as the platform delivers it.
  void drag(bool upper, int dx) {
    // Taken once before the press: the moves are offsets from this point, not from the handle as
    // it travels.
    const QPoint start = slider_.handleRect(upper).center();
    QTest::mousePress(&slider_, Qt::LeftButton, Qt::NoModifier, start);
    for (int step = 1; step <= 3; ++step) {
      // The left button counts as held although the move itself names no button, which tells a
      // drag from hovering. Multiplying before dividing makes the last move land exactly on dx:
      // 1000 gives 333, 666 and 1000.
      QMouseEvent move(QEvent::MouseMove, start + QPoint(dx * step / 3, 0), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(&slider_, &move);
    }
    QTest::mouseRelease(&slider_, Qt::LeftButton, Qt::NoModifier, start + QPoint(dx, 0));
  }

  SpanSlider slider_;
};

TEST_F(SpanSliderTest, DragsReportPositionsAndOneValueOnRelease) {
  slider_.setSpan(2000, 8000);
  // Without tracking, a value follows its position only on release.
  EXPECT_FALSE(slider_.hasTracking());
  for (const bool upper : {false, true}) {
    SCOPED_TRACE(upper ? "upper" : "lower");
    // New spies in each pass, so the upper handle's counts start at zero after the lower handle's
    // drag.
    QSignalSpy lower_positions(&slider_, &SpanSlider::lowerPositionChanged);
    QSignalSpy upper_positions(&slider_, &SpanSlider::upperPositionChanged);
    QSignalSpy lower_values(&slider_, &SpanSlider::lowerValueChanged);
    QSignalSpy upper_values(&slider_, &SpanSlider::upperValueChanged);
    const int before = upper ? slider_.upperValue() : slider_.lowerValue();
    const QPoint start = slider_.handleRect(upper).center();
    // Each handle moves inwards by 60 of the 400 pixels, which keeps it clear of the other handle
    // and of the ends.
    const int dx = upper ? -60 : 60;
    QTest::mousePress(&slider_, Qt::LeftButton, Qt::NoModifier, start);
    QMouseEvent move(QEvent::MouseMove, start + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&slider_, &move);
    // During the drag: the position moved, the value has not.
    QSignalSpy& positions = upper ? upper_positions : lower_positions;
    // Fatal on failure, because last() below needs an entry.
    ASSERT_EQ(positions.count(), 1);
    const int moved_to = positions.last().at(0).toInt();
    EXPECT_EQ(upper ? slider_.upperPosition() : slider_.lowerPosition(), moved_to);
    EXPECT_EQ(upper ? slider_.upperValue() : slider_.lowerValue(), before);
    EXPECT_EQ(upper ? moved_to < before : moved_to > before, true) << moved_to;
    EXPECT_EQ(lower_values.count() + upper_values.count(), 0);
    QTest::mouseRelease(&slider_, Qt::LeftButton, Qt::NoModifier, start + QPoint(dx, 0));
    QSignalSpy& values = upper ? upper_values : lower_values;
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values.last().at(0).toInt(), moved_to);
    EXPECT_EQ((upper ? lower_values : upper_values).count(), 0);
    EXPECT_EQ((upper ? lower_positions : upper_positions).count(), 0);
  }
}

TEST_F(SpanSliderTest, HandlesCannotPassEachOther) {
  slider_.setSpan(4000, 6000);
  drag(false, 300);  // far beyond the upper handle
  // The dragged handle stops one step short of the other: 6000 - 1 = 5999.
  EXPECT_EQ(slider_.lowerValue(), 5999);
  EXPECT_EQ(slider_.upperValue(), 6000);
  // The lower handle now sits at 5999, so the span is set anew to give the upper one room to move.
  slider_.setSpan(4000, 6000);
  drag(true, -300);
  EXPECT_EQ(slider_.lowerValue(), 4000);
  EXPECT_EQ(slider_.upperValue(), 4001);
  drag(true, 1000);  // beyond the end
  // The end of the range can be reached itself, without the one-step gap kept between the handles.
  EXPECT_EQ(slider_.upperValue(), 10000);
}

TEST_F(SpanSliderTest, SetSpanOrdersAndClamps) {
  struct Case {
    const char* name;
    int lower, upper, want_lower, want_upper;
  };
  const Case cases[] = {
      {"in order", 2000, 7000, 2000, 7000},    {"reversed", 7000, 2000, 2000, 7000},
      {"below the range", -50, 3000, 0, 3000}, {"above the range", 3000, 12000, 3000, 10000},
      {"both outside", 20000, -1, 0, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Ordering and clamping work together: 20000 and -1 become -1 and 20000, then 0 and 10000.
    // Positions follow at once, unlike during a drag.
    slider_.setSpan(c.lower, c.upper);
    EXPECT_EQ(slider_.lowerValue(), c.want_lower);
    EXPECT_EQ(slider_.upperValue(), c.want_upper);
    EXPECT_EQ(slider_.lowerPosition(), c.want_lower);
    EXPECT_EQ(slider_.upperPosition(), c.want_upper);
  }
  // A narrower range pulls the span in.
  slider_.setSpan(1000, 9000);
  // Created after setSpan, so it sees only the change from 9000 to 5000 made by the new range.
  QSignalSpy upper_values(&slider_, &SpanSlider::upperValueChanged);
  slider_.setRange(0, 5000);
  EXPECT_EQ(slider_.lowerValue(), 1000);
  EXPECT_EQ(slider_.upperValue(), 5000);
  EXPECT_EQ(upper_values.count(), 1);
}

}  // namespace
