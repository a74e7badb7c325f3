#include "plugins/tool_cat_ilrl_envelope/cat_ilrl_plots.h"

#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/support/units.h"
#include "plugin_tools/plot/curve_qwt_plot.h"
#include "plugin_tools/plot/curve_qwt_plot_curve.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"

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
    const PelzoParameterMatrix& matrix = network->getMatrix();
    freqs_mhz = matrix.getFreqValues(FrequencyMHz);
    measured = matrix.getDb(il ? 1 : 0, 0);
    has_limit = algorithm && (il ? algorithm->hasILCurve() : algorithm->hasRLCurve());
    if (has_limit) {
      const std::vector<double> freqs_hz = matrix.getFreqValues(FrequencyHz);
      if (!(il ? algorithm->getILCurve(freqs_hz, settings, limit)
               : algorithm->getRLCurve(freqs_hz, settings, limit)))
        limit = Core::CatILRLCurve();
      for (double& f : limit.frequencies) f *= 1e-6;
    }
  }
  const Core::CatFailRanges& ranges = il ? result.il_fail_ranges : result.rl_fail_ranges;
  const bool checked = result.il_passed.has_value() || result.rl_passed.has_value();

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
    // Only finite values set the bar height: an exactly matched port reads -inf dB.
    double y_lo = std::numeric_limits<double>::max();
    double y_hi = -y_lo;
    auto widen = [&y_lo, &y_hi](const std::vector<double>& values) {
      for (double v : values) {
        if (!std::isfinite(v))
          continue;
        y_lo = std::min(y_lo, v);
        y_hi = std::max(y_hi, v);
      }
    };
    CurveQwtPlotCurve* curve = plot->addCurve(
        il ? QStringLiteral("SDD21") : QStringLiteral("SDD11"), QwtPlot::yLeft, curves[0]);
    setCurveSamples(curve, freqs_mhz, measured);
    widen(measured);
    const int v = has_limit ? 2 : 1;
    if (has_limit) {
      CurveQwtPlotCurve* line = plot->addCurve(tr("Criterion"), QwtPlot::yLeft, curves[1]);
      setCurveSamples(line, limit.frequencies, limit.limits);
      widen(limit.limits);
    }
    if (has_limit && checked) {
      if (y_lo > y_hi) {
        y_lo = 0.0;
        y_hi = 0.0;
      }
      double y = y_lo - (y_hi - y_lo) / 20.0;
      if (std::abs(y_hi - y_lo) < std::numeric_limits<double>::epsilon())
        y -= 1.0;
      auto bar = [&](const QString& name, int entry, double a, double b, bool legend) {
        CurveQwtPlotCurve* segment = plot->addCurve(name, QwtPlot::yLeft, curves[entry], false);
        setCurveSamples(segment, std::vector<double>{a, b}, std::vector<double>{y, y});
        if (!legend)
          segment->setItemAttribute(QwtPlotItem::Legend, false);
        segment->attach(plot->getQwtPlot());
        // Read now, so the look set below is what the render applies to every bar.
        curves[entry]->readSettings(segment);
      };
      for (int k = 0; k <= ranges.size(); ++k) {
        const double a = k == 0 ? f_lo : ranges[k - 1].stop_freq_ * 1e-6;
        const double b = k < ranges.size() ? ranges[k].start_freq_ * 1e-6 : f_hi;
        bar(tr("Conformance"), v, a, b, k == 0);
        if (k < ranges.size())
          bar(tr("Violation"), v + 1, ranges[k].start_freq_ * 1e-6, ranges[k].stop_freq_ * 1e-6,
              k == 0);
      }
      curves[v]->setCurveColor(QStringLiteral("#00FF00"));
      curves[v]->setColorsSet(true);
      curves[v]->setThickness(1);
      curves[v + 1]->setCurveColor(QStringLiteral("#FF00FF"));
      curves[v + 1]->setColorsSet(true);
      curves[v + 1]->setThickness(4);
    }
    plot->getSettings()->setDefaultAxisTitleText(QwtPlot::xBottom, tr("Frequency (MHz)"));
    plot->getSettings()->setDefaultAxisTitleText(QwtPlot::yLeft, tr("Magnitude (dB)"));
    if (plot->render(false))
      return;
  }
}
