#pragma once
// What the Matrix Plot tool (tool type "matrix_plot") offers other tools: the operations of
// every plot tool, so that data can be handed to it through its public action "Open in Matrix
// Plot Tool" and a caller can set its view. Its component types are 0 real/imaginary and 1
// magnitude/phase; any other value unchecks both.

#include "plugins/common_plot/public/plot_tool_interface.h"

class MatrixPlotInterface : public PlotToolInterface {
  Q_OBJECT
};
