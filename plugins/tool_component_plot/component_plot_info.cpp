/*
 * Converts between the tool's view, the root attributes of a plot-information file and plot data.
 * plotInfoAttributes and readPlotInfoAttributes mirror each other over the same six keys, so a key
 * or value format changed in one must change in the other. plotInfoData copies saved curves into
 * free curves that no longer depend on the plot they came from. The rest shapes text for export.
 */
#include "plugins/tool_component_plot/component_plot_info.h"

#include "core/port_network/port_network.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support/units.h"
#include "plugin_tools/plot/plot_curve_settings.h"

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_text.h>

#include <algorithm>

namespace {

const char kFrequencyUnit[] = "xAxisFreqUnit";
const char kUnitSwitchAllowed[] = "xAxisUnitSwitchAllowed";
const char kLinearX[] = "linearScale";
const char kLinearY[] = "linearYScale";
const char kDiffMode[] = "diffMode";
const char kPortOrder[] = "diffModePortOrder";

QString flag(bool value) {
  return value ? QStringLiteral("1") : QStringLiteral("0");
}

// An integer attribute as a flag; missing or unreadable gives false.
bool readFlag(const QMap<QString, QString>& attributes, const char* name) {
  // toInt gives 0 for text that is not a number, so "1" reads as true while "true" reads as false.
  return attributes.value(QString::fromLatin1(name)).toInt() != 0;
}

}  // namespace

QMap<QString, QString> plotInfoAttributes(const PlotInfoViewState& state) {
  QMap<QString, QString> attributes;
  attributes.insert(kFrequencyUnit, EnumBase<Frequency>::getStorableName(state.frequency_unit));
  attributes.insert(kUnitSwitchAllowed, flag(state.x_unit_switch_allowed));
  attributes.insert(kLinearX, flag(state.x_linear));
  attributes.insert(kLinearY, flag(state.y_linear));
  attributes.insert(kDiffMode, flag(state.diff_mode));
  attributes.insert(kPortOrder, Core::PortNetwork::getPortOrderName(state.port_order));
  return attributes;
}

PlotInfoViewState readPlotInfoAttributes(const QMap<QString, QString>& attributes) {
  PlotInfoViewState state;
  // The fallbacks, 3 here and 0 for the port order below, repeat the defaults of PlotInfoViewState
  // and must be kept in step with them.
  state.frequency_unit = EnumBase<Frequency>::fromStorableName(attributes.value(kFrequencyUnit), 3);
  state.x_unit_switch_allowed = readFlag(attributes, kUnitSwitchAllowed);
  state.x_linear = readFlag(attributes, kLinearX);
  state.y_linear = readFlag(attributes, kLinearY);
  state.diff_mode = readFlag(attributes, kDiffMode);
  state.port_order = Core::PortNetwork::parsePortOrderName(attributes.value(kPortOrder), 0);
  return state;
}

ComponentPlotDataPtr plotInfoData(const QString& name,
                                  const std::vector<PlotXmlData::CurveEntry>& curves,
                                  const PlotInfoViewState& state) {
  auto data = ComponentPlotDataPtr::create();
  data->setName(name);
  QList<CustomComponent> components;
  for (const PlotXmlData::CurveEntry& entry : curves) {
    if (entry.first == nullptr)
      continue;
    CustomComponent curve;
    // The saved settings carry the name; a curve without them falls back on its own title.
    curve.name = entry.second ? entry.second->name() : entry.first->title().text();
    // The import looks rows up by the saved curve name, so the entry's name must not be put in
    // front.
    curve.prefix_with_data_name = false;
    const size_t count = entry.first->dataSize();
    curve.x_values.reserve(static_cast<int>(count));
    curve.y_values.reserve(static_cast<int>(count));
    for (size_t i = 0; i < count; ++i) {
      const QPointF point = entry.first->sample(i);
      curve.x_values.append(point.x());
      curve.y_values.append(point.y());
    }
    curve.frequency_unit = state.frequency_unit;
    // The x values count as frequencies if the saved plot allowed its unit to be switched.
    curve.x_is_frequency = state.x_unit_switch_allowed;
    curve.suppress_value_axis_titles = false;
    curve.value_type = entry.first->yAxis() == QwtPlot::yRight ? 8 : 4;
    components.append(curve);
  }
  data->setCustomComponents(components);
  return data;
}

QString plotInfoFileName(const QString& title) {
  QString name = title;
  // The pair goes first: "a", CR, LF, "b" becomes "a - b", while replacing the single characters
  // first would put two dashes in.
  name.replace(QStringLiteral("\r\n"), QStringLiteral(" - "));
  name.replace(QLatin1Char('\n'), QStringLiteral(" - "));
  name.replace(QLatin1Char('\r'), QStringLiteral(" - "));
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  name.replace(QLatin1Char('\\'), QLatin1Char('_'));
  return name;
}

QByteArray componentCsv(const QVector<double>& x, const QVector<double>& y) {
  QByteArray bytes;
  const int count = std::min(x.size(), y.size());
  for (int i = 0; i < count; ++i) {
    bytes += numberToRoundTripString(x[i]).toLatin1();
    bytes += ',';
    bytes += numberToRoundTripString(y[i]).toLatin1();
    bytes += '\n';
  }
  return bytes;
}
