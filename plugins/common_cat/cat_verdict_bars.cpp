/*
 * Computes where the verdict bars lie and draws them as two-point horizontal curves. A caller
 * feeds the drawn values to widen(), takes the height from barLevel() and passes it to
 * catDrawVerdictBars() as `level`.
 */
#include "plugins/common_cat/cat_verdict_bars.h"

#include "plugin_tools/plot/curve_qwt_plot.h"
#include "plugin_tools/plot/curve_qwt_plot_curve.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_widget.h"

#include <QCoreApplication>
#include <QString>

#include <qwt_plot.h>

#include <algorithm>
#include <cmath>

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("CatVerdictBars", text);
}

}  // namespace

void CatDrawnValueRange::widen(const std::vector<double>& values) {
  for (double v : values) {
    // NaN is skipped along with the infinities; either would spoil the span.
    if (!std::isfinite(v))
      continue;
    lo_ = std::min(lo_, v);
    hi_ = std::max(hi_, v);
  }
}

double CatDrawnValueRange::barLevel() const {
  double lo = lo_;
  double hi = hi_;
  // The initial limits are crossed (lo_ at the largest double, hi_ at its negative), so lo > hi
  // means that widen() met no finite value.
  if (lo > hi) {  // nothing finite drawn: the bars go to 0 dB
    lo = 0.0;
    hi = 0.0;
  }
  // Values from -40 to 0 give -40 - 40 / 20 = -42; a flat curve at -10 has no span and gets -11
  // from the step below.
  double level = lo - (hi - lo) / 20.0;
  if (std::abs(hi - lo) < std::numeric_limits<double>::epsilon())
    level -= 1.0;
  return level;
}

void catDrawVerdictBars(PlotWidget* plot, const QSharedPointer<PlotCurveSettings>& conformance,
                        const QSharedPointer<PlotCurveSettings>& violation,
                        const Core::CatFailRanges& ranges, double f_lo, double f_hi, double level) {
  auto bar = [&](const QString& name, const QSharedPointer<PlotCurveSettings>& settings, double a,
                 double b, bool legend) {
    CurveQwtPlotCurve* segment = plot->addCurve(name, QwtPlot::yLeft, settings, false);
    setCurveSamples(segment, std::vector<double>{a, b}, std::vector<double>{level, level});
    if (!legend)
      segment->setItemAttribute(QwtPlotItem::Legend, false);
    segment->attach(plot->getQwtPlot());
    // Read now, so the look set below is what the render applies to every bar.
    settings->readSettings(segment);
  };
  // n fail ranges give n + 1 conformance segments, so the ranges must be ascending and disjoint.
  // With f_lo 10, f_hi 100 and one range of 20e6 to 30e6 Hz, the bars are conformance 10 to 20,
  // violation 20 to 30 and conformance 30 to 100.
  for (int k = 0; k <= ranges.size(); ++k) {
    const double a = k == 0 ? f_lo : ranges[k - 1].stop_freq_ * 1e-6;
    const double b = k < ranges.size() ? ranges[k].start_freq_ * 1e-6 : f_hi;
    bar(tr("Conformance"), conformance, a, b, k == 0);
    if (k < ranges.size())
      bar(tr("Violation"), violation, ranges[k].start_freq_ * 1e-6, ranges[k].stop_freq_ * 1e-6,
          k == 0);
  }
  conformance->setCurveColor(QStringLiteral("#00FF00"));
  conformance->setColorsSet(true);
  conformance->setThickness(1);
  violation->setCurveColor(QStringLiteral("#FF00FF"));
  violation->setColorsSet(true);
  violation->setThickness(4);
}
