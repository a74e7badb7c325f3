/*
 * Draws one network's SDD21 or SDD11 curve into a plot widget, together with the criterion's limit
 * line and the bars of the verdict. The work runs in two phases: the matrix and the limit are
 * computed into local values first, and only then is the plot cleared and filled from them. The
 * caller's curve settings list gives each curve a fixed slot, so the same list has to come back on
 * the next call for its styling to persist.
 */
#include "plugins/tool_cat_ilrl_envelope/cat_ilrl_plots.h"

#include "core/cat/cat_common.h"
#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/support/units.h"
#include "plugin_tools/plot/curve_qwt_plot.h"
#include "plugin_tools/plot/curve_qwt_plot_curve.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/common_cat/cat_verdict_bars.h"

#include <QCoreApplication>

#include <qwt_plot.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("CatILRLEnvelopeTool", text);
}

// Slot 0 is the measured curve, slot 1 the limit line, slots 2 and 3 the verdict bars. Entries
// that exist are kept, so only null or newly appended slots get settings made from the plot's own.
void ensureCurveSettings(PlotWidget* plot, CatILRLCurveSettings& curves) {
  while (curves.size() < 4) curves.append(QSharedPointer<PlotCurveSettings>());
  for (int i = 0; i < curves.size(); ++i)
    if (!curves[i])
      curves[i] = QSharedPointer<PlotCurveSettings>::create(i, plot->getSettings());
}

}  // namespace

void renderILRLResultPlot(bool il, PlotWidget* plot, CatILRLCurveSettings& curves, bool with_name,
                          const PortNetworkPtr& network,
                          const Core::CatILRLCriterionAlgorithmPtr& algorithm,
                          const Core::CatILRLCriterionSettings& settings,
                          const Core::CatILRLResult& result) {
  if (plot == nullptr)
    return;
  QString title = il ? tr("Insertion Loss") : tr("Return Loss");
  if (with_name && network)
    title += QStringLiteral("<br/>\n") + network->getName();

  // Everything that can throw is computed before the plot changes.
  std::vector<double> freqs_mhz;
  std::vector<double> measured;
  Core::CatILRLCurve limit;
  bool has_limit = false;
  if (network) {
    // The curve the check judged: the S-parameters at the limits' 50 ohm.
    const PelzoParameterMatrix matrix = Core::catScatteringAt(network)->getMatrix();
    freqs_mhz = matrix.getFreqValues(FrequencyMHz);
    // Indexes are zero-based, output first: (1, 0) is SDD21 and (0, 0) is SDD11.
    measured = matrix.getDb(il ? 1 : 0, 0);
    has_limit = algorithm && (il ? algorithm->hasILCurve() : algorithm->hasRLCurve());
    if (has_limit) {
      const std::vector<double> freqs_hz = matrix.getFreqValues(FrequencyHz);
      // Limits are asked for in Hz and scaled to the plot's MHz below, so 1e10 Hz becomes 10000. A
      // refusal resets the curve, so half-filled values are not drawn.
      if (!(il ? algorithm->getILCurve(freqs_hz, settings, limit)
               : algorithm->getRLCurve(freqs_hz, settings, limit)))
        limit = Core::CatILRLCurve();
      for (double& f : limit.frequencies) f *= 1e-6;
    }
  }
  const Core::CatFailRanges& ranges = il ? result.il_fail_ranges : result.rl_fail_ranges;
  // With neither verdict present the network has not been checked: it gets its curve and limit
  // line but no bars.
  const bool checked = result.il_passed.has_value() || result.rl_passed.has_value();

  // When render() returns false the plot is built once more from the same local values. Each pass
  // therefore starts with clear(), or the second would add every curve twice. After a second
  // failure the function simply returns.
  for (int attempt = 0; attempt < 2; ++attempt) {
    plot->clear();
    plot->getSettings()->plot_title_text_ = title;
    if (!network || freqs_mhz.empty()) {
      plot->render(false);
      return;
    }
    ensureCurveSettings(plot, curves);
    const double f_lo = *std::min_element(freqs_mhz.begin(), freqs_mhz.end());
    const double f_hi = *std::max_element(freqs_mhz.begin(), freqs_mhz.end());
    // Gathers the value range of what is drawn. Both curves must widen it before barLevel() is
    // read, as the bars are placed from that range.
    CatDrawnValueRange drawn;
    CurveQwtPlotCurve* curve = plot->addCurve(
        il ? QStringLiteral("SDD21") : QStringLiteral("SDD11"), QwtPlot::yLeft, curves[0]);
    setCurveSamples(curve, freqs_mhz, measured);
    drawn.widen(measured);
    if (has_limit) {
      CurveQwtPlotCurve* line = plot->addCurve(tr("Criterion"), QwtPlot::yLeft, curves[1]);
      setCurveSamples(line, limit.frequencies, limit.limits);
      drawn.widen(limit.limits);
    }
    if (has_limit && checked)
      catDrawVerdictBars(plot, curves[2], curves[3], ranges, f_lo, f_hi, drawn.barLevel());
    plot->getSettings()->setDefaultAxisTitleText(QwtPlot::xBottom, tr("Frequency (MHz)"));
    plot->getSettings()->setDefaultAxisTitleText(QwtPlot::yLeft, tr("Magnitude (dB)"));
    if (plot->render(false))
      return;
  }
}
