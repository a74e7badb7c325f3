#pragma once
// What the Component Plot tool (tool type "component_plot") offers other tools: it takes the
// plot data they hand over through its public action.

#include "ide/public/tool_base.h"
#include "plugins/common_plot/public/component_plot_data.h"

class ComponentPlotInterface : public ToolBase {
  Q_OBJECT
 public:
  // Shows the data; null data is refused with a soft assertion and shows nothing.
  virtual void handlePublicAction(int action, ComponentPlotDataPtr plot_data) = 0;
};
