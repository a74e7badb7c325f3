// The PCR check's plots of the selected element: magnitude, phase, pulse response and
// the passivity report, each of the original network against its enforced model.

#include "plugins/tool_pcr_check/pcr_check_tool.h"

#include "ide/public/tool_list_interface.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/text_helpers.h"
#include "platform/error_report.h"
#include "plugin_tools/plot/curve_qwt_plot_curve.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_checker.h"
#include "plugin_tools/port_network_drops.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugins/common_plot/public/component_plot_data.h"
#include "ui_pcr_check_tool.h"

#include <qwt_plot.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace {

// A network name in a rich-text title: escaped, and kept on one line.
QString titleName(const QString& name) {
  // Escaping comes first; the other way round the ampersand of the inserted entity would be
  // escaped too and show up as text. "A & B" becomes "A&#160;&amp;&#160;B".
  return name.toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&#160;"));
}

QString checkTypeName(int check) {
  return Core::pcrDisplayName(static_cast<Core::PcrCheckType>(check));
}

QString qualityText(const std::optional<VoltageValue>& estimate, int level) {
  // Without an estimate the level is ignored and no voltage is shown.
  if (!estimate)
    return PcrCheckTool::tr("Quality Estimation: %1")
        .arg(Core::pcrDisplayName(Core::PcrQualityUndetermined));
  return PcrCheckTool::tr("Quality Estimation: %1 (%2)")
      .arg(Core::pcrDisplayName(static_cast<Core::PcrQualityLevel>(level)),
           pcrVoltageText(*estimate));
}

// The element's quality text of one check: undetermined without an estimate.
QString elementQualityText(const Core::PcrCheckInfoPtr& info, int check, int row, int column) {
  const std::optional<VoltageValue> estimate =
      info ? info->getQualityEstimation(check, row, column) : std::nullopt;
  // An estimate can only have come from a non-null info, so the call through info needs no test of
  // its own. The ranges are loaded on each call, so a redraw after a change in the preferences
  // rates by the new ones.
  const int level = estimate
                        ? info->getQualityLevel(check, row, column, Core::pcrLoadQualityRanges())
                        : int(Core::PcrQualityUndetermined);
  return qualityText(estimate, level);
}

QList<QSharedPointer<PlotCurveSettings>> newCurveSettings(PlotWidget* plot, int count) {
  QList<QSharedPointer<PlotCurveSettings>> list;
  // Each curve kind gets its own settings object. The passivity report shares one object among
  // many curves, so the count is of kinds, not of curves.
  for (int i = 0; i < count; ++i)
    list.append(QSharedPointer<PlotCurveSettings>::create(0, plot->getSettings()));
  return list;
}

// Used to bring solver values to the units of the axes: a factor of 1e9 turns 2e-10 s into 0.2 ns,
// and 1000 turns volts into millivolts.
std::vector<double> scaled(const QVector<double>& values, double factor) {
  std::vector<double> out(size_t(values.size()));
  for (int i = 0; i < values.size(); ++i) out[size_t(i)] = values[i] * factor;
  return out;
}

}  // namespace

void PcrCheckTool::renderSelectedPlot() {
  if (!ui_)
    return;
  // The page is switched before its plot is drawn. An unknown result type leaves the page that is
  // showing.
  switch (selectedResultType()) {
    case PcrResultPulseResponse:
      ui_->plot_containers_stacked->setCurrentWidget(ui_->plot_pulse_response_page);
      renderPulseResponsePlot(false);
      break;
    case PcrResultMagnitude:
      ui_->plot_containers_stacked->setCurrentWidget(ui_->plot_magnitude_page);
      renderMagnitudeOrPhasePlot(true, false);
      break;
    case PcrResultPhase:
      ui_->plot_containers_stacked->setCurrentWidget(ui_->plot_phase_page);
      renderMagnitudeOrPhasePlot(false, false);
      break;
    case PcrResultPassivityReport:
      // The norm report exists for the passivity check alone; the other checks show the empty
      // page.
      if (selectedCheckType() == Core::PcrCheckPassivity) {
        ui_->plot_containers_stacked->setCurrentWidget(ui_->plot_total_passivity_page);
        renderPassivityReportPlot(false);
      } else {
        ui_->plot_containers_stacked->setCurrentWidget(ui_->plot_empty_page);
      }
      break;
    default:
      break;
  }
}

void PcrCheckTool::renderMagnitudePlot() {
  renderMagnitudeOrPhasePlot(true, false);
}

void PcrCheckTool::renderPhasePlot() {
  renderMagnitudeOrPhasePlot(false, false);
}

void PcrCheckTool::renderMagnitudeOrPhasePlot(bool magn, bool clear) {
  PlotWidget* plot = magn ? magnitude_plot_.data() : phase_plot_.data();
  if (!plot)
    return;
  // The plot is emptied and given a plain title before anything can return early, so a row without
  // data never keeps the curves of the row before it.
  plot->clear();
  plot->getSettings()->plot_title_text_ = magn ? tr("Magnitude") : tr("Phase");
  PortNetworkPtr pn = getCurrentPn();
  int row = -1;
  int col = -1;
  // selectedComponent fills in row and col, and is reached only when there is a network. Past this
  // test both hold the selected element.
  if (clear || !pn || !selectedComponent(row, col)) {
    plot->render(false);
    return;
  }
  const Core::PcrCheckInfoPtr info = getCurrentCheckInfo();
  const PcrMatrixSettingsPtr ms = getCurrentMatrixSettings();
  const int t = selectedCheckType();
  QList<QSharedPointer<PlotCurveSettings>>& curves = magn ? magnitude_curves_ : phase_curves_;
  curves = newCurveSettings(plot, 2);

  // Once a result is stored, its settings decide the form of the original, not the check box. If
  // the box is cleared after a mixed-mode check, the original is still converted, with the port
  // order that was sent, so that both curves show the same element. Before any result the box
  // decides.
  if ((ms && ms->mixed_mode) || (!ms && getCurrentPnMixedModeChecked())) {
    try {
      pn = mixedModeForm(pn, ms ? ms->port_order : pn->getPortOrder());
    } catch (const std::exception& e) {
      // When the conversion throws, pn still holds the row's own network, and the plot goes on
      // with that one.
      emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
    }
  }
  const QString name = componentName(pn, row, col);
  auto addElementCurve = [&](const PortNetworkPtr& source, const QString& title,
                             const QSharedPointer<PlotCurveSettings>& settings) {
    // A source too small for the selected element gets no curve: row 2 needs at least 3 ports.
    if (row >= source->getNumPorts() || col >= source->getNumPorts())
      return;
    const PelzoParameterMatrix& m = source->getMatrix();
    const std::uint64_t r = std::uint64_t(row);
    const std::uint64_t c = std::uint64_t(col);
    CurveQwtPlotCurve* curve = plot->addCurve(title, QwtPlot::yLeft, settings);
    setCurveSamples(curve, m.getFreqValues(FrequencyGHz),
                    magn ? m.getMagn(r, c) : m.getAngle(r, c));
  };
  addElementCurve(pn, tr("%1 Original").arg(name), curves[0]);
  // Without an enforced network the original is drawn alone. This is the case before a check, and
  // when the model could not be resampled.
  if (const PortNetworkPtr enforced = currentEnforcedPn(t))
    addElementCurve(enforced, tr("%1 Enforced").arg(name), curves[1]);

  // The title is rich text, so each inserted part is escaped. All four go into one arg call, which
  // replaces the markers in a single pass; chained calls would also replace a "%1" that is part of
  // a network's name.
  plot->getSettings()->plot_title_text_ =
      QStringLiteral("%1 Report for %2 (%3)<br><small>%4</small>")
          .arg(checkTypeName(t).toHtmlEscaped(), titleName(pn->getName()), name.toHtmlEscaped(),
               elementQualityText(info, t, row, col).toHtmlEscaped());
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::xBottom, tr("Frequency (GHz)"));
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::yLeft,
                                               magn ? tr("Magnitude") : tr("Phase (degrees)"));
  // If drawing fails, one more call with clear set leaves an empty plot. That call returns at the
  // test above, so the recursion is never deeper than one.
  if (!plot->render(false))
    renderMagnitudeOrPhasePlot(magn, true);
}

void PcrCheckTool::renderPulseResponsePlot(bool clear) {
  PlotWidget* plot = pulse_response_plot_.data();
  if (!plot)
    return;
  plot->clear();
  plot->getSettings()->plot_title_text_ = tr("Pulse Response");
  int row = -1;
  int col = -1;
  const bool selected = selectedComponent(row, col);
  const int t = selectedCheckType();
  const Core::PcrCheckInfoPtr info = getCurrentCheckInfo();
  QVector<double> orig;
  PortNetworkPtr m;
  if (info) {
    orig = info->getOriginalResponse(t, row, col);
    if (const Core::PcrCommonInfo* result = info->checkInfo(t))
      m = result->model_pn_;
  }
  // Unlike the magnitude and phase plots, this one needs a finished check: the original response
  // is part of the result too, so there is nothing to draw before it.
  if (clear || !m || !selected || !info || orig.isEmpty()) {
    plot->render(false);
    return;
  }
  pulse_response_curves_ = newCurveSettings(plot, 2);
  const QString name = componentName(m, row, col);
  // One time axis serves both curves, as the original and the model response are drawn over the
  // same samples.
  const std::vector<double> time = scaled(info->getTimeValues(t, row, col), 1e9);
  if (row < m->getNumPorts() && col < m->getNumPorts()) {
    CurveQwtPlotCurve* curve =
        plot->addCurve(tr("%1 Original").arg(name), QwtPlot::yLeft, pulse_response_curves_[0]);
    setCurveSamples(curve, time, scaled(orig, 1000.0));
  }
  const QVector<double> model = info->getModelResponse(t, row, col);
  // An empty model response leaves the original curve alone in the plot.
  if (!model.isEmpty()) {
    CurveQwtPlotCurve* curve =
        plot->addCurve(tr("%1 Enforced").arg(name), QwtPlot::yLeft, pulse_response_curves_[1]);
    setCurveSamples(curve, time, scaled(model, 1000.0));
  }
  plot->getSettings()->plot_title_text_ =
      QStringLiteral("%1 Report for %2 (%3)<br><small>%4</small>")
          .arg(checkTypeName(t).toHtmlEscaped(), titleName(m->getName()), name.toHtmlEscaped(),
               elementQualityText(info, t, row, col).toHtmlEscaped());
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::xBottom, tr("Time (ns)"));
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::yLeft, tr("Pulse Response (mV)"));
  // As in the magnitude and phase plots, a failed drawing is repeated once with clear set, which
  // ends in the empty plot.
  if (!plot->render(false))
    renderPulseResponsePlot(true);
}

void PcrCheckTool::renderPassivityReportPlot(bool clear) {
  PlotWidget* plot = total_passivity_plot_.data();
  if (!plot)
    return;
  plot->clear();
  plot->getSettings()->plot_title_text_ = tr("Passivity Report");
  const PortNetworkPtr pn = getCurrentPn();
  const Core::PcrCheckInfoPtr info = getCurrentCheckInfo();
  // The report covers the whole network, so no element has to be selected; a result with norms is
  // enough.
  if (clear || !pn || !info || info->passivity_info_.norms_.isEmpty()) {
    plot->render(false);
    return;
  }
  const Core::PcrPassivityInfo& passivity = info->passivity_info_;
  const std::vector<double> f = pn->getMatrix().getFreqValues(FrequencyGHz);
  // The minimum and maximum below are dereferenced, which an empty list would not allow.
  if (f.empty()) {
    plot->render(false);
    return;
  }
  const double fmin = *std::min_element(f.begin(), f.end());
  const double fmax = *std::max_element(f.begin(), f.end());
  // One settings object for each kind: norm, limit, passive areas and non-passive areas, in this
  // order.
  total_passivity_curves_ = newCurveSettings(plot, 4);

  const QVector<double>& norms = passivity.norms_;
  const size_t n_points = std::min(f.size(), size_t(norms.size()));
  CurveQwtPlotCurve* norm_curve =
      plot->addCurve(tr("Norm 2"), QwtPlot::yLeft, total_passivity_curves_[0]);
  setCurveSamples(norm_curve, f, std::vector<double>(norms.begin(), norms.begin() + int(n_points)));
  const double nmax = *std::max_element(norms.begin(), norms.end());
  const double nmin = *std::min_element(norms.begin(), norms.end());
  // A network is passive where its norm does not exceed 1, so the limit is a level line at 1
  // across the whole frequency range.
  CurveQwtPlotCurve* limit =
      plot->addCurve(tr("Limit"), QwtPlot::yLeft, total_passivity_curves_[1]);
  setCurveSamples(limit, std::vector<double>{fmin, fmax}, std::vector<double>{1.0, 1.0});

  const QVector<double>& np_starts = passivity.non_passive_starts_;
  const QVector<double>& np_stops = passivity.non_passive_ends_;
  // Starts and ends are paired by index. If their counts differ the area line is left out, and the
  // norm and limit curves still show.
  if (PELZO_SOFT_ASSERT(np_starts.size() == np_stops.size())) {
    // The ranges are drawn as one horizontal line below both the norm and the limit.
    const double low = std::min(1.0, nmin);
    const double high = std::max(1.0, nmax);
    const double span = high - low;
    // The line lies a tenth of the span below the lowest value. Norms from 0.9 to 1.1 give a span
    // of 0.2 and y = 0.88. If all norms equal 1 the span is 0 and the line would cover the limit,
    // so it moves down to 0.
    double y = low - span / 10.0;
    if (std::abs(span) < std::numeric_limits<double>::epsilon())
      y -= 1.0;
    // Each area is a curve of its own with two points, sharing the settings of its kind. The
    // legend attribute is set before the curve is attached to the plot.
    auto addArea = [&](const QString& title, const QSharedPointer<PlotCurveSettings>& settings,
                       double x0, double x1, bool legend) {
      CurveQwtPlotCurve* curve = plot->addCurve(title, QwtPlot::yLeft, settings, false);
      setCurveSamples(curve, std::vector<double>{x0, x1}, std::vector<double>{y, y});
      if (!legend)
        curve->setItemAttribute(QwtPlotItem::Legend, false);
      curve->attach(plot->getQwtPlot());
      settings->readSettings(curve);
    };
    const int n = np_starts.size();
    // The n non-passive ranges leave n + 1 passive pieces, hence the bound i <= n. From 0 to 10
    // GHz with one range of 2e9 to 3e9 Hz, i = 0 draws passive 0 to 2 and non-passive 2 to 3, and
    // i = 1 draws passive 3 to 10. Without ranges one passive piece spans everything. Only the
    // first piece of each kind enters the legend.
    for (int i = 0; i <= n; ++i) {
      // The ranges are stored in Hz while the axis is in GHz; fmin and fmax are in GHz already.
      const double x0 = i == 0 ? fmin : np_stops[i - 1] * 1e-9;
      const double x1 = i < n ? np_starts[i] * 1e-9 : fmax;
      addArea(tr("Passive Area"), total_passivity_curves_[2], x0, x1, i == 0);
      if (i < n)
        addArea(tr("Non-Passive Area"), total_passivity_curves_[3], np_starts[i] * 1e-9,
                np_stops[i] * 1e-9, i == 0);
    }
    // Fixed looks: render applies them to every area curve of a kind.
    total_passivity_curves_[2]->setColorsSet(true);
    total_passivity_curves_[2]->setCurveColor(QStringLiteral("#00FF00"));
    total_passivity_curves_[2]->setThickness(1);
    total_passivity_curves_[3]->setColorsSet(true);
    total_passivity_curves_[3]->setCurveColor(QStringLiteral("#FF00FF"));
    // Thicker than the passive line, so that the non-passive pieces stand out at the same height.
    total_passivity_curves_[3]->setThickness(4);
  }

  // An undetermined check shows no estimate: the worst rated one is not the check's.
  const Core::PcrQualityRanges ranges = Core::pcrLoadQualityRanges();
  const int level = passivity.getQualityLevel(ranges);
  const std::optional<VoltageValue> worst = level == Core::PcrQualityUndetermined
                                                ? std::nullopt
                                                : passivity.getWorstQualityEstimation(ranges);
  // The largest norm is rounded to three decimals, so 1.0004 reads as 1.000 although it is above
  // the limit; the curve and the areas show such a case.
  plot->getSettings()->plot_title_text_ =
      QStringLiteral(
          "Total Passivity Report for %1<br><small>%2</small><br><small><em>%3</em>"
          "</small>")
          .arg(titleName(pn->getName()), qualityText(worst, level).toHtmlEscaped(),
               tr("Max(Norm 2) = %1").arg(QString::number(nmax, 'f', 3)).toHtmlEscaped());
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::xBottom, tr("Frequency (GHz)"));
  plot->getSettings()->setDefaultAxisTitleText(QwtPlot::yLeft, tr("Norm2"));
  plot->render(false);
}
