#pragma once
// The linear scale of the plots: Qwt's, except that a range that is flat to within the
// rounding of its values (a constant curve computed with rounding noise) is scaled as a flat
// one, around its value, instead of stretching the noise over the whole axis.

#include <qwt_scale_engine.h>

class PlotLinearScaleEngine : public QwtLinearScaleEngine {
 public:
  explicit PlotLinearScaleEngine(uint base = 10);
  ~PlotLinearScaleEngine() override;

  void autoScale(int max_steps, double& x1, double& x2, double& step_size) const override;

  // Whether [x1, x2] is no wider than the rounding noise of its values.
  static bool isFlat(double x1, double x2);
};
