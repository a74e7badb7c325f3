#include "plugins/tool_network_parameter/network_parameter_tool.h"

#include "libraries/support/errors.h"

#include <memory>

namespace {

// The window parts all Network Parameters tools share: none so far.
struct NetworkParameterWindowWidgets {};
std::unique_ptr<NetworkParameterWindowWidgets> widgets_;

}  // namespace

void NetworkParameterTool::setupWindow(IdeWindowInterface* /*window*/) {
  PELZO_SOFT_ASSERT(!widgets_);
  widgets_ = std::make_unique<NetworkParameterWindowWidgets>();
}
