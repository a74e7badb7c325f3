#include "plugin_tools/plot/plot_linear_scale_engine.h"

#include <algorithm>
#include <cmath>

namespace {

// A few thousand units in the last place of a double: differences of values that should be
// equal, after the usual chains of conversions, stay below it.
constexpr double kRelativeNoise = 1e-12;

}  // namespace

PlotLinearScaleEngine::PlotLinearScaleEngine(uint base) : QwtLinearScaleEngine(base) {}

PlotLinearScaleEngine::~PlotLinearScaleEngine() = default;

bool PlotLinearScaleEngine::isFlat(double x1, double x2) {
  if (!std::isfinite(x1) || !std::isfinite(x2))
    return false;
  const double magnitude = std::max(std::abs(x1), std::abs(x2));
  return std::abs(x2 - x1) <= kRelativeNoise * magnitude;
}

void PlotLinearScaleEngine::autoScale(int max_steps, double& x1, double& x2,
                                      double& step_size) const {
  if (x1 != x2 && isFlat(x1, x2)) {
    // Qwt's own span for a single value: half the value on either side (0.5 around zero).
    const double centre = 0.5 * (x1 + x2);
    const QwtInterval span = buildInterval(centre);
    const bool inverted = x1 > x2;
    x1 = inverted ? span.maxValue() : span.minValue();
    x2 = inverted ? span.minValue() : span.maxValue();
  }
  QwtLinearScaleEngine::autoScale(max_steps, x1, x2, step_size);
}
