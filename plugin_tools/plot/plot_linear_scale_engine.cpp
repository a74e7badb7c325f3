#include "plugin_tools/plot/plot_linear_scale_engine.h"

#include <algorithm>
#include <cmath>

namespace {

// The rounding of values read with about ten significant digits, relative to their size:
// differences of values that should be equal stay below it, after the usual chains of
// conversions as well. A real variation of a millionth stays well above it.
constexpr double kRelativeNoise = 1e-9;

}  // namespace

PlotLinearScaleEngine::PlotLinearScaleEngine(uint base, bool value_axis)
    : QwtLinearScaleEngine(base), value_axis_(value_axis) {}

PlotLinearScaleEngine::~PlotLinearScaleEngine() = default;

bool PlotLinearScaleEngine::isFlat(double x1, double x2, bool value_axis) {
  if (!std::isfinite(x1) || !std::isfinite(x2))
    return false;
  double magnitude = std::max(std::abs(x1), std::abs(x2));
  if (value_axis)
    magnitude = std::max(magnitude, 1.0);
  return std::abs(x2 - x1) <= kRelativeNoise * magnitude;
}

void PlotLinearScaleEngine::autoScale(int max_steps, double& x1, double& x2,
                                      double& step_size) const {
  if (x1 != x2 && isFlat(x1, x2, value_axis_)) {
    // Qwt's own span for a single value: half the value on either side (0.5 around zero). On
    // a value axis at least 0.5: noise just off zero (a 0 dB curve at 3e-11 dB) is zero.
    const double centre = 0.5 * (x1 + x2);
    QwtInterval span = buildInterval(centre);
    if (value_axis_ && std::abs(centre) < 1.0)
      span = QwtInterval(centre - 0.5, centre + 0.5);
    const bool inverted = x1 > x2;
    x1 = inverted ? span.maxValue() : span.minValue();
    x2 = inverted ? span.minValue() : span.maxValue();
  }
  QwtLinearScaleEngine::autoScale(max_steps, x1, x2, step_size);
}
