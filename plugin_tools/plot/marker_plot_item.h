#pragma once
// A plot marker whose bounding rectangle can carry margins, so that autoscaling leaves room
// around it.

#include <qwt_plot_marker.h>

class MarkerPlotItem : public QwtPlotMarker {
 public:
  explicit MarkerPlotItem(const QString& title = QString());
  ~MarkerPlotItem() override;

  void setMargins(double margin_x, double margin_y) {
    margin_x_ = margin_x;
    margin_y_ = margin_y;
  }
  double marginX() const { return margin_x_; }
  double marginY() const { return margin_y_; }

  QRectF boundingRect() const override;

 private:
  double margin_x_ = 0.0;
  double margin_y_ = 0.0;
};
