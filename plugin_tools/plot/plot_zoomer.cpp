/*
 * Formats the tracker text from the pixel position under the cursor and applies a zoom rectangle
 * to the plot's scales. The tracker converts that one position through the map of each axis that
 * counts, not just the zoomer's own pair. A rescale sets the two scales of its pair and leaves the
 * drawing to the owner, which must outlive the zoomer.
 */
#include "plugin_tools/plot/plot_zoomer.h"

#include "plugin_tools/plot/curve_qwt_plot.h"
#include "plugin_tools/plot/plot_point_helpers.h"
#include "plugin_tools/plot/plot_widget.h"

#include <QBrush>
#include <QColor>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_scale_div.h>
#include <qwt_scale_widget.h>

#include <cstdio>

namespace {

bool axisCounts(const QwtPlot* plot, int axis) {
  const QwtScaleWidget* scale = plot->axisWidget(axis);
  return plot->axisEnabled(axis) && scale != nullptr && !scale->isColorBarEnabled();
}

QString fourDecimals(double value) {
  // snprintf cuts off and terminates a longer text, so a huge value such as 1e300 shows its first
  // 63 characters.
  char text[64];
  std::snprintf(text, sizeof(text), "%.4f", value);
  return QString::fromLatin1(text);
}

}  // namespace

PlotZoomer::PlotZoomer(PlotWidget* owner, int x_axis, int y_axis)
    : QwtPlotZoomer(x_axis, y_axis, owner->getQwtPlot()->canvas(), false), owner_(owner) {}

PlotZoomer::~PlotZoomer() = default;

QwtText PlotZoomer::trackerTextF(const QPointF&) const {
  const QwtPlot* p = plot();
  // Qwt's axis ids run from 0 to 3, so they index these arrays directly. An axis that does not
  // count keeps an empty text.
  QString values[4];  // by axis id
  bool counts[4] = {false, false, false, false};
  if (p != nullptr) {
    const QPoint position = trackerPosition();
    for (int axis : {QwtPlot::xTop, QwtPlot::xBottom, QwtPlot::yLeft, QwtPlot::yRight}) {
      counts[axis] = axisCounts(p, axis);
      if (!counts[axis])
        continue;
      const bool horizontal = axis == QwtPlot::xBottom || axis == QwtPlot::xTop;
      const double value =
          p->canvasMap(axis).invTransform(horizontal ? position.x() : position.y());
      values[axis] = fourDecimals(value);
    }
  }
  const bool bottom = counts[QwtPlot::xBottom], left = counts[QwtPlot::yLeft];
  const bool top = counts[QwtPlot::xTop], right = counts[QwtPlot::yRight];
  QString text = values[QwtPlot::xBottom];
  if (bottom && left)
    text += ", ";
  text += values[QwtPlot::yLeft];
  // The slash needs an axis on both sides: bottom and right alone give "1.0000 / 2.0000", bottom
  // and left alone "1.0000, 2.0000".
  if ((bottom || left) && (top || right))
    text += " / ";
  text += values[QwtPlot::xTop];
  if (top && right)
    text += ", ";
  text += values[QwtPlot::yRight];

  QwtText tracker(text, QwtText::AutoText);
  tracker.setBackgroundBrush(QBrush(QColor(255, 255, 255, 210)));
  return tracker;
}

void PlotZoomer::rescale() {
  QwtPlot* p = plot();
  if (p == nullptr)
    return;
  const QRectF rect = zoomRect();
  if (fuzzyCompareRects(rect, scaleRect()))
    return;
  // setAxisScale replots at once while auto replot is on, which would draw the plot with one new
  // and one old scale.
  const bool auto_replot = p->autoReplot();
  p->setAutoReplot(false);
  const QwtScaleDiv& x_div = p->axisScaleDiv(xAxis());
  // An inverted axis has its lower bound above its upper one. A zoom to 2..4 is then set as 4..2,
  // which keeps the direction; the y axis below works alike.
  if (x_div.lowerBound() > x_div.upperBound())
    p->setAxisScale(xAxis(), rect.right(), rect.left());
  else
    p->setAxisScale(xAxis(), rect.left(), rect.right());
  const QwtScaleDiv& y_div = p->axisScaleDiv(yAxis());
  if (y_div.lowerBound() > y_div.upperBound())
    p->setAxisScale(yAxis(), rect.bottom(), rect.top());
  else
    p->setAxisScale(yAxis(), rect.top(), rect.bottom());
  // The scales take effect now, so that a further zoom step maps through the new ones; the
  // drawing waits for the one replot that both zoomers of a zoom share.
  p->updateAxes();
  p->setAutoReplot(auto_replot);
  owner_->requestZoomReplot();
}
