#pragma once
// The Qwt plot of every PlotWidget: wheel turns become zoom steps around the pointer and a
// right click without Shift or Ctrl becomes a context-menu request (customContextMenuRequested),
// which the plot widget turns into its menu.

#include <QPointer>

#include <qwt_plot.h>

class PlotWidget;

class CurveQwtPlot : public QwtPlot {
  Q_OBJECT

 public:
  CurveQwtPlot(PlotWidget* owner, QWidget* parent);
  ~CurveQwtPlot() override;

  // The wheel angle below one step (120 units, one notch) carried to the next event.
  int pendingWheelDelta() const { return wheel_delta_; }

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QPointer<PlotWidget> owner_;
  int wheel_delta_ = 0;
};
