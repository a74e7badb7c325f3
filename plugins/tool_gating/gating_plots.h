#pragma once
// The Gating tool's two plots. The time plot shows the step (voltage) and impedance responses
// of the chosen elements, original and gated, with each gate as a pair of dashed vertical
// lines over the curves' range; the frequency plot shows the magnitude (dB, left) and phase
// (degrees, right) of the chosen elements of the input and the gated S-parameters.
//
// Each render rebuilds its plot and returns the settings of the curves it drew.

#include "core/gating/gating_settings.h"
#include "core/port_network/port_network.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugins/tool_gating/gating_plot_settings.h"

#include <QList>
#include <QSharedPointer>

#include <optional>

class PlotCurveSettings;
class PlotWidget;

using GatingCurveSettingsList = QList<QSharedPointer<PlotCurveSettings>>;

// The curves of element (row, col) of one network: "<name> <Original|Gated> (V)" on the left,
// and "(Ω)" on the right (or on the left when only impedance is shown). The left axis' range
// over everything drawn so far grows into y_min and y_max.
void renderGatingTimePlotComponent(PlotWidget& plot, GatingCurveSettingsList& curves,
                                   const GatingPlotSettings& options, bool original,
                                   const PortNetworkPtr& pn, int row, int col,
                                   std::optional<double>& y_min, std::optional<double>& y_max);

// elements: the checked elements of the dock's "Time" tab; selected_gate: the gate drawn
// when not all intervals are shown (-1: none). clear renders the empty plot.
GatingCurveSettingsList renderGatingTimePlot(
    PlotWidget& plot, const PortNetworkPtr& original, const PortNetworkPtr& gated,
    const QList<PortNetworkMatrixWidget::Component>& elements, const GatingPlotSettings& options,
    const Core::GatingSettings& settings, int selected_gate, bool clear);

// elements: the checked elements of the "Magn." (tab 1) and "Phase" (tab 2) tabs.
GatingCurveSettingsList renderGatingFreqPlot(
    PlotWidget& plot, const PortNetworkPtr& original, const PortNetworkPtr& gated,
    const QList<PortNetworkMatrixWidget::Component>& elements, const GatingPlotSettings& options,
    bool clear);

// The element's name in the network's own naming ("T21", "SDD21").
QString gatingComponentName(const PortNetworkPtr& pn, int row, int col);

// The step (as_impedance false) or impedance response of one element of a time-parameter
// network as plotted and exported: times in ns from 0, the impedance cut before 300 Ω.
void gatingTimeResponse(const PortNetworkPtr& pn, int row, int col, bool as_impedance,
                        std::vector<double>& time_ns, std::vector<double>& values);
