#pragma once
// What the plot tools share beyond the plotted data: the default axis titles and plot title of
// a component plot, and the value axis a component's curve goes on.

#include "plugins/common_plot/public/component_plot_data.h"

#include <QList>
#include <QSharedPointer>

class PlotWidget;

// Writes the default titles of the bottom, left and right axes and the plot title into the
// plot's settings, from the data of every plotted curve (one entry per curve, in plot order).
// The bottom axis names the frequency unit when any curve is over frequency; the value axes
// name magnitude/phase or real/imaginary with the units of the one parameter type all network
// data share; the y axis's scale picks the unit texts (logarithmic: the dB forms, linear: the
// plain ones). Plot type 2 (PDN) titles the left axis in ohms.
void setComponentPlotAxisTitles(const QSharedPointer<PlotWidget>& plot,
                                const QList<ComponentPlotDataPtr>& data, int frequency_unit,
                                bool magnitude_phase, bool x_linear, bool y_linear, int plot_type);

// The value axis of a component in the value type (a Core::MatrixComponentValue): phases and
// imaginary parts go on the right axis (QwtPlot::yRight), magnitudes and real parts on the left.
int componentValueAxis(int value_type);
