#pragma once
// The rubber-band zoomer of one axis pair, with a tracker that shows the values of every
// shown axis and a rescale that keeps inverted axes inverted and an equal aspect ratio.

#include <qwt_plot_zoomer.h>
#include <qwt_text.h>

class PlotWidget;

class PlotZoomer : public QwtPlotZoomer {
  Q_OBJECT

 public:
  PlotZoomer(PlotWidget* owner, int x_axis, int y_axis);
  ~PlotZoomer() override;

 public:
  // The values of every shown axis without a colour bar at the tracker position:
  // "bottom, left / top, right" with four decimals each.
  QwtText trackerTextF(const QPointF& point) const override;

 protected:
  void rescale() override;

 private:
  PlotWidget* owner_;
};
