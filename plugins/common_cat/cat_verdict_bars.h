#pragma once
// The verdict bars of a compliance criterion plot: below the drawn curves, green "Conformance"
// segments over the frequencies that passed and magenta "Violation" segments over the fail
// ranges, each name once in the legend.

#include "core/cat/cat_common.h"

#include <QSharedPointer>

#include <limits>
#include <vector>

class PlotCurveSettings;
class PlotWidget;

// The span of the finite values a criterion plot draws: an exactly matched port reads -inf dB
// and must not set the height of the bars.
class CatDrawnValueRange {
 public:
  void widen(const std::vector<double>& values);
  // A twentieth of the span below its bottom, and 1 dB lower again for a flat span; with
  // nothing finite drawn, 1 dB below 0 dB.
  double barLevel() const;

 private:
  double lo_ = std::numeric_limits<double>::max();
  double hi_ = -std::numeric_limits<double>::max();
};

// Draws the bars from f_lo to f_hi (MHz) at `level` (dB), the fail ranges given in Hz, with the
// looks of `conformance` and `violation`, and then sets those looks: green 1 px and magenta
// 4 px.
void catDrawVerdictBars(PlotWidget* plot, const QSharedPointer<PlotCurveSettings>& conformance,
                        const QSharedPointer<PlotCurveSettings>& violation,
                        const Core::CatFailRanges& ranges, double f_lo, double f_hi, double level);
