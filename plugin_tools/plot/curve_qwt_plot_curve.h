#pragma once
// The curve type of every PlotWidget.

#include <qwt_plot_curve.h>

class CurveQwtPlotCurve : public QwtPlotCurve {
 public:
  explicit CurveQwtPlotCurve(const QString& title);
  ~CurveQwtPlotCurve() override;
};
