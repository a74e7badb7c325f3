#pragma once
// The Analysis plugin of a test program, initialised once, and the window that holds its
// shared dock.

#include "plugins/tool_analysis/analysis_dock_widget.h"
#include "plugins/tool_analysis/analysis_tool.h"
#include "plugins/tool_analysis/plugin_tool_analysis.h"
#include "testing/dock_test_window.h"

#include <QDir>

#include <gtest/gtest.h>

namespace analysis_test {

inline PluginToolAnalysis& plugin() {
  return orim_test::initialisedPlugin<PluginToolAnalysis>();
}

using AnalysisTestWindow = orim_test::DockTestWindow;

// The window of the test program: made once, as the shared dock is once per process.
inline AnalysisTestWindow& window() {
  return orim_test::pluginDockWindow<PluginToolAnalysis>();
}

// An instance opened by the window's tool list.
inline QSharedPointer<AnalysisTool> openTool() {
  return window().list()->run(QStringLiteral("analysis")).toStrongRef().dynamicCast<AnalysisTool>();
}

}  // namespace analysis_test
