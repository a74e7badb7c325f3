#pragma once
// The linear scale of the plots: Qwt's, except that a range that is flat to within the
// rounding of its values (a constant curve computed with rounding noise) is scaled as a flat
// one, around its value, instead of stretching the noise over the whole axis.
//
// Network parameters come from files of about ten significant digits: a matched line's |S21|
// reads 1 +- 5e-11, its 0 dB curve +- 4e-10 dB. Values derived from them (magnitudes, dB,
// phases, ohms, volts: the quantities of the value axes) carry that noise relative to values
// of order one, so on a value axis a range narrower than the noise of one is flat too. A
// position axis (frequency, time in seconds) keeps its small ranges: nanoseconds in seconds
// are real.

#include <qwt_scale_engine.h>

class PlotLinearScaleEngine : public QwtLinearScaleEngine {
 public:
  // `value_axis`: the axis shows values (a plot's left or right axis), see above.
  explicit PlotLinearScaleEngine(uint base = 10, bool value_axis = false);
  ~PlotLinearScaleEngine() override;

  void autoScale(int max_steps, double& x1, double& x2, double& step_size) const override;

  // Whether [x1, x2] is no wider than the rounding noise of its values.
  static bool isFlat(double x1, double x2, bool value_axis = false);

 private:
  bool value_axis_;
};
