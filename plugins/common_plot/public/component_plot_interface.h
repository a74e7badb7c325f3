#pragma once
// What the Component Plot tool (tool type "component_plot") offers other tools: the
// operations of every plot tool; its component types are the PlotComponentType values.

#include "plugins/common_plot/public/plot_tool_interface.h"

class ComponentPlotInterface : public PlotToolInterface {
  Q_OBJECT
};
