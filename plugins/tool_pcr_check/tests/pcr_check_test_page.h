#pragma once
// The PCR Check plugin of a test program, initialised once, and the tool page opened as the
// tool list opens it: made through the tool registry, run, and its stored state restored.

#include "ide/public/tool_base.h"
#include "plugins/tool_pcr_check/pcr_check_tool.h"
#include "plugins/tool_pcr_check/plugin_tool_pcr_check.h"

#include <QPointer>
#include <QSharedPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace pcr_check_test {

inline PluginToolPcrCheck& plugin() {
  static PluginToolPcrCheck instance;
  static const bool initialised = instance.init();
  EXPECT_TRUE(initialised);
  return instance;
}

// A fatal failure of the test when the page does not open.
inline void openPage(QSharedPointer<PcrCheckTool>& tool, QPointer<QWidget>& page) {
  plugin();
  tool = ToolBase::create("pcr_check").dynamicCast<PcrCheckTool>();
  ASSERT_TRUE(tool);
  page = tool->run();
  ASSERT_TRUE(page);
  tool->restoreUiState("");
}

}  // namespace pcr_check_test
