/*
 * Turns networks and gate settings into curves for two plot widgets. Each render clears its plot,
 * sets the title, adds the curves with their settings entries, names the axes, calls plot.render
 * and hands back the list of entries. In the time plot the responses come first, because the gate
 * lines take their height from the range the left-axis curves left in y_min and y_max. A render
 * that ends without plot items calls itself once more with clear set, which takes the early return
 * to an empty plot.
 */
#include "plugins/tool_gating/gating_plots.h"

#include "libraries/sparameters/complex_representation.h"

#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"

#include <QCoreApplication>

#include <qwt_plot.h>

#include <algorithm>

namespace {

// Free functions have no tr of their own; the fixed context files their texts under GatingTool,
// beside those of the tool class.
QString tr(const char* text) {
  return QCoreApplication::translate("GatingTool", text);
}

// The entry gets the list's length before the append, so entries count 0, 1, 2 in the order they
// are made. The pointer is shared: changes made through the returned one show in the list as well.
QSharedPointer<PlotCurveSettings> newEntry(PlotWidget& plot, GatingCurveSettingsList& curves) {
  auto entry = QSharedPointer<PlotCurveSettings>::create(curves.size(), plot.getSettings());
  curves.append(entry);
  return entry;
}

}  // namespace

QString gatingComponentName(const PortNetworkPtr& pn, int row, int col) {
  // An empty name stands for no network or no element; the check also keeps a negative index out
  // of the unsigned casts below.
  if (!pn || row < 0 || col < 0)
    return QString();
  const PelzoParameterMatrix& m = pn->getMatrix();
  return QString::fromStdString(PelzoParameterMatrix::getComponentName(
      m.getParameterType(), m.getPortDefinitionType(), m.getPortDefinitionMappings(),
      m.getNumPorts(), std::uint64_t(row), std::uint64_t(col), true));
}

void gatingTimeResponse(const PortNetworkPtr& pn, int row, int col, bool as_impedance,
                        std::vector<double>& time_ns, std::vector<double>& values) {
  // pn is used unchecked and must not be null. One call fills both vectors, so times and values
  // belong together point by point.
  pn->getMatrix().getTimeResponse(time_ns, values, std::uint64_t(row), std::uint64_t(col),
                                  TimeValue{2.0, TimeNs}, true, TimeValue{0.0, TimeNs},
                                  as_impedance, as_impedance);
}

void renderGatingTimePlotComponent(PlotWidget& plot, GatingCurveSettingsList& curves,
                                   const GatingPlotSettings& options, bool original,
                                   const PortNetworkPtr& pn, int row, int col,
                                   std::optional<double>& y_min, std::optional<double>& y_max) {
  const QString name = gatingComponentName(pn, row, col);
  const QString kind = original ? tr("Original") : tr("Gated");
  const bool voltage = options.units == GatingPlotSettings::Voltage ||
                       options.units == GatingPlotSettings::VoltageAndImpedance;
  const bool impedance = options.units == GatingPlotSettings::Impedance ||
                         options.units == GatingPlotSettings::VoltageAndImpedance;
  std::vector<double> time;
  // Only what is drawn on the left axis counts for the range: the volts when they are shown,
  // otherwise the ohms. Ohms on the right axis would stretch the gate lines, which are drawn
  // against the left one.
  std::vector<double> left_values;
  if (voltage) {
    std::vector<double> values;
    gatingTimeResponse(pn, row, col, false, time, values);
    CurveQwtPlotCurve* curve =
        plot.addCurve(tr("%1 %2 (V)").arg(name, kind), QwtPlot::yLeft, newEntry(plot, curves));
    setCurveSamples(curve, time, values);
    left_values = std::move(values);
  }
  if (impedance) {
    std::vector<double> values;
    gatingTimeResponse(pn, row, col, true, time, values);
    const QSharedPointer<PlotCurveSettings> entry = newEntry(plot, curves);
    const int axis =
        options.units == GatingPlotSettings::VoltageAndImpedance ? QwtPlot::yRight : QwtPlot::yLeft;
    CurveQwtPlotCurve* curve = plot.addCurve(QString(tr("%1 %2 (Ω)")).arg(name, kind), axis, entry);
    setCurveSamples(curve, time, values);
    // readSettings comes first, so that what it takes from the curve cannot replace the two values
    // set after it.
    entry->readSettings(curve);
    entry->setColorsSet(true);
    entry->setSymbolStyle(-1);
    // The plot marks right-axis curves with symbols; an impedance curve is a plain line.
    curve->setSymbol(nullptr);
    if (!voltage)
      left_values = std::move(values);
  }
  if (left_values.empty())
    return;
  const auto [low, high] = std::minmax_element(left_values.begin(), left_values.end());
  // Both limits start at the first curve's low point, and std::max then lifts the upper one: a
  // curve from 0.2 to 0.8 V sets both to 0.2 and ends with 0.2 and 0.8. A later curve can only
  // widen the range.
  if (!y_min) {
    y_min = *low;
    y_max = *low;
  }
  y_min = std::min(*y_min, *low);
  y_max = std::max(*y_max, *high);
}

GatingCurveSettingsList renderGatingTimePlot(
    PlotWidget& plot, const PortNetworkPtr& original, const PortNetworkPtr& gated,
    const QList<PortNetworkMatrixWidget::Component>& elements, const GatingPlotSettings& options,
    const Core::GatingSettings& settings, int selected_gate, bool clear) {
  plot.clear();
  plot.getSettings()->plot_title_text_ = tr("Time Parameters");
  GatingCurveSettingsList curves;
  if (clear || (!original && !gated) || elements.isEmpty() ||
      (!options.show_original && !options.show_gated)) {
    plot.render(false);
    return curves;
  }
  std::optional<double> y_min;
  std::optional<double> y_max;
  for (const PortNetworkMatrixWidget::Component& element : elements) {
    if (original && options.show_original)
      renderGatingTimePlotComponent(plot, curves, options, true, original, element.row,
                                    element.column, y_min, y_max);
    if (gated && options.show_gated)
      renderGatingTimePlotComponent(plot, curves, options, false, gated, element.row,
                                    element.column, y_min, y_max);
  }
  // Without a range the gate lines would have no height to span, so they are left out.
  if (y_min && y_max) {
    // The lines overshoot the curves by a twentieth of the range at either end: 0 to 1 V gives
    // lines from -0.05 to 1.05.
    const double h = (*y_max - *y_min) / 20;
    const std::vector<double> y = {*y_min - h, *y_max + h};
    for (int k = 0; k < settings.gates_.size(); ++k) {
      if (!options.show_all_intervals && k != selected_gate)
        continue;
      const Core::GatingSingleGate& gate = settings.gates_.at(k);
      // Start and stop share one entry, so one style serves both edges; the legend names the pair
      // by the start line alone.
      const QSharedPointer<PlotCurveSettings> entry = newEntry(plot, curves);
      CurveQwtPlotCurve* start =
          plot.addCurve(tr("Gate %1").arg(k + 1), QwtPlot::yLeft, entry, true, true);
      setCurveSamples(start, std::vector<double>{gate.start_, gate.start_}, y);
      entry->readSettings(start);
      CurveQwtPlotCurve* stop =
          plot.addCurve(tr("Gate %1 Stop").arg(k + 1), QwtPlot::yLeft, entry, false, false);
      setCurveSamples(stop, std::vector<double>{gate.stop_, gate.stop_}, y);
      stop->setItemAttribute(QwtPlotItem::Legend, false);
      stop->attach(plot.getQwtPlot());
      entry->setCurveStyle(Qt::DashLine);
      entry->setColorsSet(true);
      entry->setSymbolStyle(-1);
    }
  }
  plot.getSettings()->setDefaultAxisTitleText(QwtPlot::xBottom, tr("Time (ns)"));
  if (options.units == GatingPlotSettings::Impedance) {
    plot.getSettings()->setDefaultAxisTitleText(QwtPlot::yLeft, QString(tr("Impedance (Ω)")));
  } else {
    plot.getSettings()->setDefaultAxisTitleText(QwtPlot::yLeft, tr("Voltage (V)"));
    plot.getSettings()->setDefaultAxisTitleText(QwtPlot::yRight, QString(tr("Impedance (Ω)")));
  }
  plot.render(false);
  // The call with clear set returns from the check at the top, so this goes only one level deep.
  if (!plot.hasPlotItems())
    return renderGatingTimePlot(plot, original, gated, elements, options, settings, selected_gate,
                                true);
  return curves;
}

GatingCurveSettingsList renderGatingFreqPlot(
    PlotWidget& plot, const PortNetworkPtr& original, const PortNetworkPtr& gated,
    const QList<PortNetworkMatrixWidget::Component>& elements, const GatingPlotSettings& options,
    bool clear) {
  plot.clear();
  // The curves are drawn in the form the input is stored in (a Z file's Z21), and so is the
  // gated result: the title names that form.
  const PortNetworkPtr& drawn = original ? original : gated;
  const QString type =
      drawn ? getParameterTypeName(drawn->getMatrix().getParameterType()) : QString();
  plot.getSettings()->plot_title_text_ =
      type.isEmpty() ? tr("S-Parameters") : tr("%1-Parameters").arg(type);
  GatingCurveSettingsList curves;
  if (clear || (!original && !gated) || elements.isEmpty() ||
      (!options.show_original && !options.show_gated)) {
    plot.render(false);
    return curves;
  }
  // The gated network shares the input's frequencies.
  const std::vector<double> x = original ? original->getMatrix().getFreqValues(FrequencyGHz)
                                         : gated->getMatrix().getFreqValues(FrequencyGHz);
  // text holds one %1 for the element's name. An element the drawn network lacks is skipped, as
  // getDb and getAngle would otherwise be asked for a row or column outside the matrix: with 2
  // ports, index 2 is already out.
  auto addElement = [&](const PortNetworkPtr& pn, const QString& text, const auto& element) {
    const bool magnitude = element.tab == 1;
    const PelzoParameterMatrix& m = pn->getMatrix();
    if (element.row >= m.getNumPorts() || element.column >= m.getNumPorts())
      return;
    CurveQwtPlotCurve* curve =
        plot.addCurve(text.arg(gatingComponentName(pn, element.row, element.column)),
                      magnitude ? QwtPlot::yLeft : QwtPlot::yRight, newEntry(plot, curves));
    const std::uint64_t r = std::uint64_t(element.row);
    const std::uint64_t c = std::uint64_t(element.column);
    setCurveSamples(curve, x, magnitude ? m.getDb(r, c) : m.getAngle(r, c));
  };
  for (const PortNetworkMatrixWidget::Component& element : elements) {
    if (original && options.show_original)
      addElement(original, tr("%1 Original"), element);
    if (gated && options.show_gated)
      addElement(gated, tr("%1 Gated"), element);
  }
  plot.getSettings()->setDefaultAxisTitleText(QwtPlot::xBottom, tr("Frequency (GHz)"));
  plot.getSettings()->setDefaultAxisTitleText(QwtPlot::yLeft, tr("Magnitude (dB)"));
  plot.getSettings()->setDefaultAxisTitleText(QwtPlot::yRight, tr("Phase (degrees)"));
  plot.render(false);
  if (!plot.hasPlotItems())
    return renderGatingFreqPlot(plot, original, gated, elements, options, true);
  return curves;
}
