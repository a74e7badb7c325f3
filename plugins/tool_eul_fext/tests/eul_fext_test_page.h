#pragma once
// The EUL FEXT plugin of a test program, initialised once, and the tool page opened as the
// tool list opens it: made through the tool registry, run, and its stored state restored.

#include "ide/public/tool_base.h"
#include "plugins/tool_eul_fext/eul_fext_tool.h"
#include "plugins/tool_eul_fext/eul_fext_widget.h"
#include "plugins/tool_eul_fext/plugin_tool_eul_fext.h"

#include <QPointer>
#include <QSharedPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace eul_fext_test {

inline PluginToolEulFext& plugin() {
  static PluginToolEulFext instance;
  static const bool initialised = instance.init();
  EXPECT_TRUE(initialised);
  return instance;
}

// A new tool with its page, state restored; null when the page does not open.
inline QSharedPointer<EulFextTool> openPage() {
  plugin();
  auto tool = ToolBase::create("eul_fext").dynamicCast<EulFextTool>();
  if (!tool || !tool->run())
    return {};
  tool->restoreUiState("");
  return tool;
}

}  // namespace eul_fext_test
