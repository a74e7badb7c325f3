#pragma once
// The drawing pieces of the Component Plot tool's render that are not plain curves: the Smith
// chart's grid picture and reflection curves.
//
// Smith chart coordinates: a reflection coefficient G lies at (430 Re G, 430 Im G); the grid
// picture fills the square from -512 to 512, its outer circle (|G| = 1) has radius 430.

#include "plugins/common_plot/public/component_plot_data.h"

#include <QPointF>
#include <QSharedPointer>
#include <QString>

class CurveQwtPlotCurve;
class PlotWidget;

constexpr double kSmithChartRadius = 430.0;
constexpr double kSmithChartHalfSize = 512.0;

// The grid picture file (through the plugin's image search prefix).
QString smithChartGridFile();

// Puts the grid picture into the chart as an item that PlotWidget::clear removes.
void addSmithChartGrid(PlotWidget& chart);

// Adds the reflection curve of the component (an element on the diagonal or off it) with fresh
// curve settings: square symbols in the curve's colour at the chart's symbol size. Its data
// export holds the frequencies (in `frequency_unit`) and the real and imaginary parts of the
// reflection, not the chart's drawing coordinates.
CurveQwtPlotCurve* addSmithChartCurve(PlotWidget& chart, const ComponentPlotData& data,
                                      int component, const QString& name, int frequency_unit);
