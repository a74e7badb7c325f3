#pragma once
// The COM plugin of a test program, initialised once, the tool page opened as the tool list
// opens it, and generated 4-port Touchstone files for its inputs.

#include "core/cat/cat_meta_types.h"
#include "core/port_network/port_network.h"
#include "ide/public/tool_base.h"
#include "plugins/tool_cat_com/cat_com_tool.h"
#include "plugins/tool_cat_com/plugin_tool_cat_com.h"
#include "testing/synthetic_networks.h"

#include <QDir>
#include <QPointer>
#include <QSharedPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace cat_com_test {

inline PluginToolCatCom& plugin() {
  static PluginToolCatCom instance;
  static const bool initialised = instance.init();
  EXPECT_TRUE(initialised);
  return instance;
}

// A fatal failure of the test when the page does not open.
inline void openPage(QSharedPointer<CatComTool>& tool, QPointer<QWidget>& page) {
  plugin();
  tool = ToolBase::create("com").dynamicCast<CatComTool>();
  ASSERT_TRUE(tool);
  page = tool->run();
  ASSERT_TRUE(page);
  tool->restoreUiState("");
}

// A random passive network of `ports` ports written into the folder.
inline QString writeNetwork(const QString& folder, const QString& name, int ports = 4) {
  Core::PortNetwork pn;
  pn.setMatrix(orim_test::randomPassive(ports, 5, static_cast<unsigned>(qHash(name))), true);
  const QString path = QDir(folder).filePath(name);
  EXPECT_TRUE(pn.saveMatrixToTouchstone(path, false, 0).isEmpty()) << name.toStdString();
  return path;
}

}  // namespace cat_com_test
