#pragma once
// The Network Parameters plugin of a test program, initialised once, and the
// tool page opened as the tool list opens it: made through the tool registry,
// run, and its stored state restored.

#include "ide/public/tool_base.h"
#include "plugins/tool_network_parameter/network_parameter_tool.h"
#include "plugins/tool_network_parameter/plugin_tool_network_parameter.h"

#include <QPointer>
#include <QSharedPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace network_parameter_test {

inline PluginToolNetworkParameter& plugin() {
  static PluginToolNetworkParameter instance;
  static const bool initialised = instance.init();
  EXPECT_TRUE(initialised);
  return instance;
}

// A fatal failure of the test when the page does not open.
inline void openPage(QSharedPointer<NetworkParameterTool>& tool, QPointer<QWidget>& page) {
  plugin();
  tool = ToolBase::create("network_parameter").dynamicCast<NetworkParameterTool>();
  ASSERT_TRUE(tool);
  page = tool->run();
  ASSERT_TRUE(page);
  tool->restoreUiState("");
}

}  // namespace network_parameter_test
