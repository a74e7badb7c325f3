#include "libraries/support_widgets/wheel_focus_guard.h"
#include "plugin_tools/plot/curve_qwt_plot_curve.h"
#include "plugin_tools/plot/plot_zoomer.h"
#include "plugin_tools/plot/tests/plot_test_fixture.h"

#include <QContextMenuEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_scale_div.h>
#include <qwt_scale_widget.h>

#include <cstdio>

#include "testing/widgets/wheel_turns.h"

namespace {

// Counts the paints of the canvas: every replot of a shown plot paints it once.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      ++paints;
    return false;
  }
  int paints = 0;
};

class PlotCanvasTest : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    QwtPlotCurve* curve = plot_->addCurve("c", QwtPlot::yLeft, nullptr);
    setCurveSamples(curve, std::vector<double>{0, 100}, std::vector<double>{0, 10});
    plot_->render();
    QCoreApplication::processEvents();
  }
  double bottomWidth() const {
    const QwtScaleDiv& div = qwt()->axisScaleDiv(QwtPlot::xBottom);
    return div.upperBound() - div.lowerBound();
  }
  void wheel(int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF centre = QRectF(qwt()->rect()).center();
    QWheelEvent event(centre, QPointF(qwt()->mapToGlobal(centre.toPoint())), QPoint(),
                      QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(qwt(), &event);
  }
  QWidget* canvas() const { return qwt()->canvas(); }
  // A zoom drag as the user makes it: Shift with the left button.
  void zoomDrag(const QPoint& from, const QPoint& to) {
    QTest::mousePress(canvas(), Qt::LeftButton, Qt::ShiftModifier, from);
    QMouseEvent move(QEvent::MouseMove, to, canvas()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::ShiftModifier);
    QApplication::sendEvent(canvas(), &move);
    QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::ShiftModifier, to);
  }
};

TEST_F(PlotCanvasTest, WheelTurnsBecomeWholeSteps) {
  const auto* plot = static_cast<CurveQwtPlot*>(qwt());
  const double full = bottomWidth();
  // A step halves the view in canvas pixels; the frame pixels make it not quite exact.
  const auto about = [](double expected) { return expected * 0.08; };
  wheel(60);
  EXPECT_DOUBLE_EQ(bottomWidth(), full);
  wheel(60);  // one notch in two halves: one step
  EXPECT_NEAR(bottomWidth(), full / 2, about(full / 2));
  EXPECT_EQ(plot->pendingWheelDelta(), 0);
  wheel(240);  // two steps at once
  EXPECT_NEAR(bottomWidth(), full / 8, about(full / 8));
  wheel(100);
  wheel(-100);
  EXPECT_NEAR(bottomWidth(), full / 8, about(full / 8));
  wheel(-130);  // one step back, -10 left over
  EXPECT_NEAR(bottomWidth(), full / 4, about(full / 4));
  EXPECT_EQ(plot->pendingWheelDelta(), -10);
}

// On a page that scrolls, the wheel over a plot scrolls the page until the plot has the focus;
// a click on the canvas gives it, and then the wheel zooms again.
TEST_F(PlotCanvasTest, OnAScrolledPageTheWheelZoomsOnlyAClickedPlot) {
  WheelFocusGuard::install();
  QScrollArea page;
  auto* content = new QWidget();
  auto* layout = new QVBoxLayout(content);
  layout->addWidget(plot_->getWidget());
  plot_->getWidget()->show();  // shown before as a window of its own, hidden by the move
  layout->addSpacing(1500);
  page.setWidget(content);
  page.setWidgetResizable(true);
  page.resize(700, 500);
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  plot_->getWidget()->setMinimumHeight(350);
  // The layout of the moved plot.
  ASSERT_TRUE(QTest::qWaitFor([this] { return canvas()->height() > 100; }, 2000));
  EXPECT_EQ(canvas()->focusPolicy(), Qt::StrongFocus);
  page.setFocus();  // the window gave the first widget of its focus chain the focus
  const double full = bottomWidth();
  orim_test::turnWheel(canvas(), canvas()->rect().center(), -120);
  orim_test::turnWheel(canvas(), canvas()->rect().center(), -120);
  QCoreApplication::processEvents();  // a zoom replots on the next turn of the loop
  EXPECT_EQ(bottomWidth(), full);
  EXPECT_GT(page.verticalScrollBar()->value(), 0);
  EXPECT_FALSE(canvas()->hasFocus());

  page.verticalScrollBar()->setValue(0);
  QTest::mouseClick(canvas(), Qt::LeftButton, Qt::NoModifier, canvas()->rect().center());
  ASSERT_TRUE(plot_->getWidget()->isAncestorOf(page.focusWidget()));
  orim_test::turnWheel(canvas(), canvas()->rect().center(), 120);
  QCoreApplication::processEvents();
  EXPECT_LT(bottomWidth(), full * 0.6);
  EXPECT_EQ(page.verticalScrollBar()->value(), 0);
  layout->removeWidget(plot_->getWidget());
  plot_->getWidget()->setParent(nullptr);
}

TEST_F(PlotCanvasTest, RightClickWithShiftOrCtrlRequestsNoMenu) {
  std::vector<QPoint> requests;
  QObject::connect(qwt(), &QWidget::customContextMenuRequested,
                   [&requests](const QPoint& point) { requests.push_back(point); });
  for (Qt::KeyboardModifiers modifiers : {Qt::ShiftModifier, Qt::ControlModifier}) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(50, 60), QPoint(), modifiers);
    QApplication::sendEvent(qwt(), &event);
  }
  EXPECT_TRUE(requests.empty());
  QContextMenuEvent plain(QContextMenuEvent::Mouse, QPoint(50, 60), QPoint(), Qt::NoModifier);
  closeNextPopup();  // the plot widget runs its menu
  QApplication::sendEvent(qwt(), &plain);
  EXPECT_EQ(requests, std::vector<QPoint>{QPoint(50, 60)});
}

TEST_F(PlotCanvasTest, TrackerShowsEveryCountedAxis) {
  const QPoint at(120, 80);
  QMouseEvent move(QEvent::MouseMove, at, canvas()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(canvas(), &move);
  PlotZoomer* zoomer = plot_->getPrimaryZoomer();
  const auto value = [this, at](int axis) {
    const bool horizontal = axis == QwtPlot::xBottom || axis == QwtPlot::xTop;
    char text[64];
    std::snprintf(text, sizeof(text), "%.4f",
                  qwt()->canvasMap(axis).invTransform(horizontal ? at.x() : at.y()));
    return QString(text);
  };
  const QwtText left_only = zoomer->trackerTextF(QPointF());
  EXPECT_EQ(left_only.text(), value(QwtPlot::xBottom) + ", " + value(QwtPlot::yLeft));
  EXPECT_EQ(left_only.backgroundBrush().color(), QColor(255, 255, 255, 210));

  qwt()->enableAxis(QwtPlot::yRight, true);
  qwt()->setAxisScale(QwtPlot::yRight, -5, 5);
  qwt()->updateAxes();
  EXPECT_EQ(
      zoomer->trackerTextF(QPointF()).text(),
      value(QwtPlot::xBottom) + ", " + value(QwtPlot::yLeft) + " / " + value(QwtPlot::yRight));
  qwt()->axisWidget(QwtPlot::yRight)->setColorBarEnabled(true);  // a colour scale: left out
  EXPECT_EQ(zoomer->trackerTextF(QPointF()).text(),
            value(QwtPlot::xBottom) + ", " + value(QwtPlot::yLeft));
}

TEST_F(PlotCanvasTest, ZoomDragReplotsOnceWithOneOrBothZoomers) {
  for (bool both : {true, false}) {
    SCOPED_TRACE(both ? "both zoomers" : "bottom-left zoomer only");
    plot_->setSecondaryZoomEnabled(both);
    plot_->render();
    QCoreApplication::processEvents();
    const double before = bottomWidth();
    PaintCounter counter(canvas());
    zoomDrag(QPoint(40, 40), QPoint(200, 150));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_LT(bottomWidth(), before);
    EXPECT_EQ(counter.paints, 1);
  }
}

TEST_F(PlotCanvasTest, ZoomKeepsAnInvertedAxisInverted) {
  plot_->setSecondaryZoomEnabled(false);
  qwt()->setAxisScale(QwtPlot::yLeft, 10, 0);  // runs downward
  qwt()->replot();
  plot_->getPrimaryZoomer()->setZoomBase(false);
  zoomDrag(QPoint(40, 40), QPoint(200, 150));
  QCoreApplication::processEvents();
  const QwtScaleDiv& div = qwt()->axisScaleDiv(QwtPlot::yLeft);
  EXPECT_GT(div.lowerBound(), div.upperBound());
  EXPECT_LT(div.lowerBound() - div.upperBound(), 10.0);
}

}  // namespace
