/*
 * Draws the input and TDR plots from networks and profiles that the caller has already selected.
 * Both functions follow one path: clear the plot, set its title, return early with an empty plot
 * if there is nothing to show, then add the curves, the axis titles and render. The list of curve
 * looks belongs to the caller, is sized to the number of curves and is refilled on each drawing
 * pass.
 */
#include "plugins/tool_usb_cable/usb_cable_input_plots.h"

#include "core/matrix_operations/matrix_components.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

#include <qwt_plot.h>

#include <algorithm>

namespace {

// Free functions have no tr() of their own, so the texts are looked up in the tool's translation
// context.
QString toolTr(const char* text) {
  return QCoreApplication::translate("UsbCableTool", text);
}

// Both plots share one list of curve looks: it is rebuilt whenever the count differs.
void resizeCurveList(UsbCableCurveSettingsList& curves, int count) {
  if (curves.size() == count)
    return;
  // Clearing first makes every entry null again; the drawing loops then fill them one by one.
  curves.clear();
  curves.resize(count);
}

// Renders; on failure (out of memory) clears and renders the empty plot.
bool renderOrEmpty(PlotWidget& plot) {
  if (plot.render(false))
    return true;
  // A failed render may leave curves behind, so they are dropped before the second attempt, which
  // has only the empty plot to draw.
  plot.clear();
  plot.render(false);
  return false;
}

}  // namespace

QString usbCableCurveNetworkName(const QString& name) {
  static const QRegularExpression touchstone(QStringLiteral("\\.s\\d+p$"),
                                             QRegularExpression::CaseInsensitiveOption);
  if (!touchstone.match(name).hasMatch())
    return name;
  // Removes the folder and the last suffix only: "a.b.s12p" gives "a.b", where baseName() would
  // give "a".
  return QFileInfo(name).completeBaseName();
}

bool renderUsbCableInputPlot(PlotWidget& plot, const QVector<UsbCableNamedNetwork>& networks,
                             const QList<PortNetworkMatrixWidget::Component>& elements, bool clear,
                             UsbCableCurveSettingsList& curves) {
  plot.clear();
  plot.getSettings()->plot_title_text_ = toolTr("Input");
  if (clear || elements.isEmpty() || networks.isEmpty()) {
    plot.render(false);
    return true;
  }
  // One slot per pair, those skipped below included: 2 elements and 3 networks take 6.
  resizeCurveList(curves, networks.size() * elements.size());
  int index = 0;
  for (const PortNetworkMatrixWidget::Component& element : elements) {
    const bool magnitude = element.tab == 0;
    for (const UsbCableNamedNetwork& named : networks) {
      const PelzoParameterMatrix& matrix = named.network->getMatrix();
      QSharedPointer<PlotCurveSettings>& look = curves[index];
      look.reset(new PlotCurveSettings(index, plot.getSettings()));
      // Advances before the port check, so a skipped pair still uses up its index and the later
      // curves keep their position in the list.
      ++index;
      // A network with fewer ports than the picker shows (a file loaded unconverted) has no
      // such element.
      if (element.row >= matrix.getNumPorts() || element.column >= matrix.getNumPorts())
        continue;
      const QString component = QString::fromStdString(PelzoParameterMatrix::getComponentName(
          matrix.getParameterType(), matrix.getPortDefinitionType(),
          matrix.getPortDefinitionMappings(), matrix.getNumPorts(), std::uint64_t(element.row),
          std::uint64_t(element.column), false));
      const QString title = toolTr("%1 %2 (%3)")
                                .arg(usbCableCurveNetworkName(named.name), component,
                                     magnitude ? toolTr("Magn.") : toolTr("Phase"));
      // Magnitude and phase have different units, so each gets its own axis.
      QwtPlotCurve* curve =
          plot.addCurve(title, magnitude ? QwtPlot::yLeft : QwtPlot::yRight, look);
      const std::vector<double> ghz = matrix.getFreqValues(FrequencyGHz);
      setCurveSamples(
          curve, QVector<double>(ghz.begin(), ghz.end()),
          Core::getMatrixComponentValues(matrix, element.row, element.column,
                                         magnitude ? Core::ComponentDb : Core::ComponentAngle));
    }
  }
  // Set after the early return, so a plot without curves does not receive these titles here.
  plot.getSettings()->setDefaultAxisTitleText(QwtPlot::xBottom, toolTr("Frequency (GHz)"));
  plot.getSettings()->setDefaultAxisTitleText(QwtPlot::yLeft, toolTr("Magnitude (dB)"));
  plot.getSettings()->setDefaultAxisTitleText(QwtPlot::yRight, toolTr("Phase"));
  return renderOrEmpty(plot);
}

bool renderUsbCableTdrPlot(PlotWidget& plot, const QVector<UsbCableTdrProfile>& profiles,
                           bool clear, UsbCableCurveSettingsList& curves) {
  plot.clear();
  plot.getSettings()->plot_title_text_ = toolTr("TDR Impedance");
  if (clear || profiles.isEmpty()) {
    plot.render(false);
    return true;
  }
  resizeCurveList(curves, profiles.size());
  // The index is both the slot in the list and the number given to the look, so the profile order
  // decides the appearance.
  for (int i = 0; i < profiles.size(); ++i) {
    QSharedPointer<PlotCurveSettings>& look = curves[i];
    look.reset(new PlotCurveSettings(i, plot.getSettings()));
    QwtPlotCurve* curve = plot.addCurve(profiles[i].name, QwtPlot::yLeft, look);
    setCurveSamples(curve, profiles[i].result->getTime(TimeNs),
                    profiles[i].result->getTdrDiffImpedance());
  }
  plot.getSettings()->setDefaultAxisTitleText(QwtPlot::xBottom, toolTr("Time (ns)"));
  plot.getSettings()->setDefaultAxisTitleText(QwtPlot::yLeft, toolTr("Impedance (Ω)"));
  return renderOrEmpty(plot);
}
