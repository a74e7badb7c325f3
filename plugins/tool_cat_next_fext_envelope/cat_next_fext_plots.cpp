/*
 * Draws the totals and criterion plots of one THRU/NEXT/FEXT system into a plot widget the caller
 * passes. Each entry point first collects its curve data from the system, then hands a drawing
 * lambda to renderWithRetry, which may run it twice, so the lambda clears the plot first and
 * leaves the collected data unchanged. The two criterion overloads obtain the measured curve in
 * different ways and meet in renderCriterionPlot. Frequencies that arrive in Hz are turned into
 * MHz, the unit of the bottom axis.
 */
#include "plugins/tool_cat_next_fext_envelope/cat_next_fext_plots.h"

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
#include <functional>
#include <limits>
#include <vector>

namespace {

// Free functions have no tr() of their own, so the tool class's name is given as the context and
// these texts are looked up among the tool's.
QString tr(const char* text) {
  return QCoreApplication::translate("CatNextFextEnvelopeTool", text);
}

// Grows the caller's list to at least count entries and fills the null ones, each numbered by its
// position. Entries already there are kept, which is how a user's changes outlive the clearing of
// the plot; the list is never shortened.
void ensureCurveSettings(PlotWidget* plot, CatNextFextCurveSettings& curves, int count) {
  while (curves.size() < count) curves.append(QSharedPointer<PlotCurveSettings>());
  for (int i = 0; i < count; ++i)
    if (!curves[i])
      curves[i] = QSharedPointer<PlotCurveSettings>::create(i, plot->getSettings());
}

void setAxisTitles(PlotWidget* plot) {
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::xBottom, tr("Frequency (MHz)"));
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::yLeft, tr("Magnitude (dB)"));
}

// The name goes on a second title line; a null system or THRU leaves the title unchanged.
QString withThruName(QString title, bool with_thru_name,
                     const Core::CatPortNetworkSystemPtr& system) {
  if (with_thru_name && system && system->thru_pn)
    title += QStringLiteral("<br/>\n") + system->thru_pn->getName();
  return title;
}

// Draws, and when the draw runs out of memory draws once more; a second failure leaves the
// plot empty.
void renderWithRetry(PlotWidget* plot, const std::function<void()>& draw) {
  // draw must be repeatable from the start, because a failed render runs it again on the same
  // plot. An exception from draw passes through without a retry.
  for (int attempt = 0; attempt < 2; ++attempt) {
    draw();
    if (plot->render(false))
      return;
  }
  plot->clear();
  plot->render(false);
}

}  // namespace

void renderNextFextTotalsPlot(PlotWidget* plot, CatNextFextCurveSettings& curves,
                              const QString& title, bool with_thru_name,
                              const Core::CatPortNetworkSystemPtr& system, int port_order) {
  if (plot == nullptr)
    return;
  struct Total {
    const char* name = nullptr;
    bool present = false;
    std::vector<double> freqs_mhz;
    std::vector<double> db;
  };
  // Filled before drawing starts, so an exception from the computation leaves the plot as it was;
  // a null system leaves both entries absent.
  Total totals[2];
  totals[0].name = "TotalNEXT";
  totals[1].name = "TotalFEXT";
  if (system) {
    totals[0].present =
        Core::catTotalFextOrNextDb(system->next_pns, port_order, totals[0].freqs_mhz, totals[0].db);
    totals[1].present =
        Core::catTotalFextOrNextDb(system->fext_pns, port_order, totals[1].freqs_mhz, totals[1].db);
  }
  renderWithRetry(plot, [&] {
    plot->clear();
    plot->getSettings()->plot_title_text_ = withThruName(title, with_thru_name, system);
    if (!totals[0].present && !totals[1].present)
      return;
    ensureCurveSettings(plot, curves, 2);
    // Counts the curves drawn, not the totals: with NEXT absent, TotalFEXT takes curves[0].
    int entry = 0;
    for (const Total& total : totals) {
      if (!total.present)
        continue;
      CurveQwtPlotCurve* curve =
          plot->addCurve(QString::fromLatin1(total.name), QwtPlot::yLeft, curves[entry++]);
      setCurveSamples(curve, total.freqs_mhz, total.db);
    }
    setAxisTitles(plot);
  });
}

namespace {

// The criterion plot of `measured` over its own frequencies (`measured_hz`, as many as its
// values) or else the THRU's; without a THRU (has_thru false) the titled, empty plot.
void renderCriterionPlot(PlotWidget* plot, CatNextFextCurveSettings& curves, bool with_thru_name,
                         const Core::CatPortNetworkSystemPtr& system, bool has_thru,
                         qint32 criterion, const Core::CatNextFextModeSettings& settings,
                         const Core::CatNextFextSingleCriterionResult& result,
                         const std::vector<double>& measured,
                         const std::vector<double>& measured_hz = {}) {
  // The verdict as far as it goes: a pass over part of the range names that part, a curve
  // that was never compared says so.
  QString verdict;
  // Without a verdict the text stays empty, and the title gets no parentheses unless a note below
  // supplies one.
  if (result.passed.has_value())
    verdict = *result.passed ? tr("Passed") : tr("Not Passed");
  const Core::CatNextFextModeAlgorithmPtr algorithm =
      Core::catCreateNextFextModeAlgorithm(settings.mode);
  if (has_thru && algorithm) {
    // A Part note only qualifies a pass; a failed criterion keeps "Not Passed", since a violation
    // in the checked part is a violation all the same.
    for (const Core::CatCoverageNote& note : algorithm->coverageNotes(*system, settings)) {
      if (!note.criteria.contains(criterion))
        continue;
      if (note.kind == Core::CatCoverageNote::Part && result.passed.value_or(false))
        verdict = tr("Passed, %1 only").arg(Core::catCheckedPartText(note));
      else if (note.kind == Core::CatCoverageNote::Unchecked && !result.passed.has_value())
        verdict = tr("Not Checked");
    }
  }
  QString title = Core::catNextFextCriterionDisplayNames(criterion);
  if (!verdict.isEmpty())
    title += QStringLiteral(" (%1)").arg(verdict);
  title = withThruName(title, with_thru_name, system);

  // Everything that can throw is computed before the plot changes.
  std::vector<double> freqs_mhz;
  std::vector<double> limit_freqs;
  std::vector<double> limits;
  if (has_thru) {
    const PelzoParameterMatrix& thru = system->thru_pn->getMatrix();
    freqs_mhz = thru.getFreqValues(FrequencyMHz);
    size_t first = 0;
    size_t last = 0;
    // When no limits can be given, both lists are emptied so that nothing partial is drawn; the
    // measured curve still appears.
    if (!Core::catNextFextGetCriterionLimits(criterion, thru.getFreqValues(FrequencyHz), settings,
                                             limit_freqs, limits, first, last)) {
      limit_freqs.clear();
      limits.clear();
    }
    // The limits were looked up on a grid in Hz; 250000000 becomes 250 on the MHz axis.
    for (double& f : limit_freqs) f *= 1e-6;
  }

  renderWithRetry(plot, [&] {
    plot->clear();
    plot->getSettings()->plot_title_text_ = title;
    if (!has_thru || freqs_mhz.empty())
      return;
    // The emptiness test above is required, because on an empty list these lines would dereference
    // the end iterator. Searching for the extremes makes the span independent of the grid's order.
    const double f_lo = *std::min_element(freqs_mhz.begin(), freqs_mhz.end());
    const double f_hi = *std::max_element(freqs_mhz.begin(), freqs_mhz.end());
    CatDrawnValueRange drawn;
    // Slot 0 is the measured curve, 1 the limit line, 2 and 3 the verdict bars. The order must
    // stay fixed, or a user's settings would move to another curve.
    ensureCurveSettings(plot, curves, 4);

    CurveQwtPlotCurve* curve = plot->addCurve(Core::catNextFextCriterionDisplayNames(criterion),
                                              QwtPlot::yLeft, curves[0]);
    // An aggressor's curve lies on its own points, which need not be the THRU's.
    std::vector<double> own_mhz;
    // Equal sizes mean that the curve came with its own grid; otherwise own_mhz stays empty and
    // the THRU's frequencies are used.
    if (measured_hz.size() == measured.size())
      for (double f : measured_hz) own_mhz.push_back(f * 1e-6);
    setCurveSamples(curve, own_mhz.empty() ? freqs_mhz : own_mhz, measured);
    drawn.widen(measured);
    CurveQwtPlotCurve* limit = plot->addCurve(tr("Criterion"), QwtPlot::yLeft, curves[1]);
    setCurveSamples(limit, limit_freqs, limits);
    // Both curves must have widened the range before barLevel() is read, or the bars would be
    // placed without regard to one of them.
    drawn.widen(limits);
    // A curve that was never compared (no point in the range) has no verdict to draw.
    if (result.passed.has_value() || measured.empty())
      catDrawVerdictBars(plot, curves[2], curves[3], result.fail_ranges, f_lo, f_hi,
                         drawn.barLevel());
    setAxisTitles(plot);
  });
}

}  // namespace

void renderNextFextCriterionPlot(PlotWidget* plot, CatNextFextCurveSettings& curves,
                                 bool with_thru_name, const Core::CatPortNetworkSystemPtr& system,
                                 const Core::CatNextFextModeAlgorithmPtr& algorithm,
                                 qint32 criterion, const Core::CatNextFextModeSettings& settings,
                                 const Core::CatNextFextSingleCriterionResult& result) {
  if (plot == nullptr)
    return;
  std::vector<double> measured;
  std::vector<double> measured_hz;
  // The order of the tests guards the dereferences below; a missing algorithm gives the same
  // titled, empty plot as a missing THRU.
  const bool has_thru = system && system->thru_pn && algorithm;
  if (has_thru) {
    PelzoParameterMatrix matrix;
    // A criterion whose curve cannot be had is still drawn with its limit line; clearing removes
    // whatever the failed call left in measured.
    if (algorithm->getMatrixCurveForCriterion(criterion, *system, settings, matrix, measured))
      measured_hz = matrix.getFreqValues(FrequencyHz);
    else
      measured.clear();
  }
  renderCriterionPlot(plot, curves, with_thru_name, system, has_thru, criterion, settings, result,
                      measured, measured_hz);
}

// Uses the check's curve instead of computing it again. A null pointer becomes two empty lists, so
// with a THRU present the limit line is still drawn.
void renderNextFextCriterionPlot(PlotWidget* plot, CatNextFextCurveSettings& curves,
                                 bool with_thru_name, const Core::CatPortNetworkSystemPtr& system,
                                 qint32 criterion, const Core::CatNextFextModeSettings& settings,
                                 const Core::CatNextFextSingleCriterionResult& result,
                                 const Core::CatNextFextCriterionCurve* measured) {
  if (plot == nullptr)
    return;
  renderCriterionPlot(plot, curves, with_thru_name, system, system && system->thru_pn, criterion,
                      settings, result, measured ? measured->values : std::vector<double>(),
                      measured ? measured->frequencies : std::vector<double>());
}
