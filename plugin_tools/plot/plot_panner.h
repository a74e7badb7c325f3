#pragma once
// Pans the canvas with a plain left drag and keeps an equal aspect ratio's rescaler in step.

#include <qwt_plot_panner.h>

class PlotWidget;

class PlotPanner : public QwtPlotPanner {
  Q_OBJECT

 public:
  explicit PlotPanner(PlotWidget* owner);
  ~PlotPanner() override;

 protected:
  void moveCanvas(int dx, int dy) override;

 private:
  PlotWidget* owner_;
};
