#include "libraries/support_widgets/wheel_focus_guard.h"
#include "plugin_tools/plot/curve_qwt_plot_curve.h"
#include "plugin_tools/plot/elided_plot_title.h"
#include "plugin_tools/plot/plot_zoomer.h"
#include "plugin_tools/plot/tests/plot_test_fixture.h"

#include <QContextMenuEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_scale_div.h>
#include <qwt_scale_widget.h>
#include <qwt_text_label.h>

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

TEST_F(PlotCanvasTest, TheReadOutGoesWhenTheRightClickMenuCloses) {
  const QPoint at(120, 80);
  QMouseEvent move(QEvent::MouseMove, at, canvas()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(canvas(), &move);
  PlotZoomer* zoomer = plot_->getPrimaryZoomer();
  ASSERT_EQ(zoomer->trackerPosition(), at);
  QContextMenuEvent menu(QContextMenuEvent::Mouse, canvas()->mapTo(qwt(), at), QPoint(),
                         Qt::NoModifier);
  closeNextPopup();
  QApplication::sendEvent(qwt(), &menu);
  EXPECT_EQ(zoomer->trackerPosition(), QPoint(-1, -1));
}

// A curve that is constant but for rounding noise gets the span of a constant one, with
// distinct tick values, not an axis of eleven equal labels; a real small variation keeps its
// own range.
TEST_F(PlotCanvasTest, AFlatCurveGetsASensibleSpan) {
  struct Case {
    const char* name;
    std::vector<double> y;
    double lower, upper;  // the left axis reaches at least from lower to upper
    bool flat;
  };
  const double noise = 0.5 * 4e-16;
  const Case cases[] = {
      {"noise around 0.5", {0.5, 0.5 + noise, 0.5 - noise, 0.5}, 0.25, 0.75, true},
      {"noise around -3 dB", {-3.0, -3.0 + 4e-15, -3.0}, -4.5, -1.5, true},
      {"exactly flat", {2.0, 2.0, 2.0}, 1.0, 3.0, true},
      // A matched line's S21 read from a file of ten significant digits.
      {"ten-digit noise around 0 dB", {0.0, 4e-10, -4e-10, 0.0}, -0.5, 0.5, true},
      {"ten-digit noise just above 0 dB", {1e-11, 4.5e-11, 2e-11}, -0.45, 0.45, true},
      {"ten-digit noise around |S21| = 1", {1.0, 1.0 + 5e-11, 1.0 - 5e-11}, 0.5, 1.5, true},
      {"a real small step", {1.0, 1.0 + 1e-6, 1.0}, 1.0, 1.0 + 1e-6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plot_->clear();
    setCurveSamples(plot_->addCurve("flat", QwtPlot::yLeft, nullptr),
                    std::vector<double>(c.y.size(), 0.0), c.y);
    plot_->render(false);
    const QwtScaleDiv& div = qwt()->axisScaleDiv(QwtPlot::yLeft);
    const double span = c.upper - c.lower;
    EXPECT_LE(div.lowerBound(), c.lower + 1e-9 * span);
    EXPECT_GE(div.upperBound(), c.upper - 1e-9 * span);
    EXPECT_LT(div.upperBound() - div.lowerBound(), 10 * span);
    if (!c.flat)
      continue;
    const QList<double> ticks = div.ticks(QwtScaleDiv::MajorTick);
    ASSERT_GE(ticks.size(), 2);
    QStringList labels;
    for (double tick : ticks) labels << qwt()->axisScaleDraw(QwtPlot::yLeft)->label(tick).text();
    EXPECT_EQ(labels.removeDuplicates(), 0) << labels.join(" ").toStdString();
  }

  // Positions keep their small ranges: half a nanosecond in seconds is no noise.
  plot_->clear();
  setCurveSamples(plot_->addCurve("short", QwtPlot::yLeft, nullptr),
                  std::vector<double>{0.0, 2.5e-10, 5e-10}, std::vector<double>{1.0, 2.0, 3.0});
  plot_->render(false);
  const QwtScaleDiv& x = qwt()->axisScaleDiv(QwtPlot::xBottom);
  EXPECT_LE(x.upperBound() - x.lowerBound(), 2e-9);
  EXPECT_GE(x.upperBound(), 5e-10);
}

// A title wider than its plot is shown shortened with an ellipsis, the whole text in the tool
// tip; the title itself, which exports and plot files read, keeps its text.
TEST_F(PlotCanvasTest, ALongTitleIsElidedWithItsTextInTheToolTip) {
  const QString text = "TDR Characteristic Impedance";
  settings().plot_title_text_ = text;
  plot_->render(false);
  QwtTextLabel* label = qwt()->titleLabel();
  const auto shown = [&] {
    plot_->getWidget()->grab();  // paints the title at its present width
    return ElidedPlotTitle::shownText(label);
  };
  EXPECT_EQ(shown(), text);
  EXPECT_EQ(label->toolTip(), "");

  plot_->getWidget()->resize(QFontMetrics(label->font()).horizontalAdvance(text) / 2, 400);
  QCoreApplication::processEvents();
  const QString narrow = shown();
  EXPECT_TRUE(narrow.endsWith(QChar(0x2026))) << narrow.toStdString();
  EXPECT_TRUE(text.startsWith(narrow.chopped(1))) << narrow.toStdString();
  EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(narrow), label->textRect().width());
  EXPECT_EQ(label->toolTip(), text);
  EXPECT_EQ(qwt()->title().text(), text);

  plot_->getWidget()->resize(600, 400);
  QCoreApplication::processEvents();
  EXPECT_EQ(shown(), text);
  EXPECT_EQ(label->toolTip(), "");

  // A title that just fits the plot's width would run under the maximise button of a plot
  // grid: it keeps clear of the button on both sides.
  plot_->createMaximizeButton();
  const int button = plot_->getMaximizeButton()->sizeHint().width();
  plot_->getWidget()->resize(QFontMetrics(label->font()).horizontalAdvance(text) + button, 400);
  QCoreApplication::processEvents();
  ASSERT_TRUE(plot_->getMaximizeButton()->geometry().intersects(label->geometry()));
  EXPECT_TRUE(shown().endsWith(QChar(0x2026))) << shown().toStdString();
  EXPECT_EQ(label->toolTip(), text);

  // A rich-text title of two lines keeps them; only a line too wide is shortened.
  settings().plot_title_text_ = "Loss Curves<br/>De-Embedded by Eigenvalue";
  plot_->render(false);
  plot_->getWidget()->resize(
      QFontMetrics(label->font()).horizontalAdvance("De-Embedded by Eigenvalue") * 2, 400);
  QCoreApplication::processEvents();
  EXPECT_EQ(shown(), "Loss Curves\nDe-Embedded by Eigenvalue");
  EXPECT_EQ(label->toolTip(), "");
  plot_->getWidget()->resize(
      QFontMetrics(label->font()).horizontalAdvance("Loss Curves") + 2 * button, 400);
  QCoreApplication::processEvents();
  const QStringList lines = shown().split('\n');
  ASSERT_EQ(lines.size(), 2) << shown().toStdString();
  EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << shown().toStdString();
  EXPECT_EQ(label->toolTip(), "Loss Curves\nDe-Embedded by Eigenvalue");
}

}  // namespace
