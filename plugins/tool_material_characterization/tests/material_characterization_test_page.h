#pragma once
// The Material Characterization plugin of a test program, initialised once, and the tool page
// opened as the tool list opens it: made through the tool registry, run, and its stored state
// restored.

#include "core/port_network/port_network.h"
#include "ide/public/tool_base.h"
#include "plugins/tool_material_characterization/material_characterization_tool.h"
#include "plugins/tool_material_characterization/material_characterization_widget.h"
#include "plugins/tool_material_characterization/plugin_tool_material_characterization.h"

#include <QPointer>
#include <QSharedPointer>
#include <QWidget>

#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

namespace material_characterization_test {

inline PluginToolMaterialCharacterization& plugin() {
  static PluginToolMaterialCharacterization instance;
  static const bool initialised = instance.init();
  EXPECT_TRUE(initialised);
  return instance;
}

// A new tool with its page, state restored; null when the page does not open.
inline QSharedPointer<MaterialCharacterizationTool> openPage() {
  plugin();
  auto tool =
      ToolBase::create("material_characterization").dynamicCast<MaterialCharacterizationTool>();
  if (!tool || !tool->run())
    return {};
  tool->restoreUiState("");
  return tool;
}

// A small network of `ports` ports with a name and a file it seems to come from.
inline PortNetworkPtr network(int ports, const QString& name,
                              int port_order = Core::PortNetwork::PortOrderOddEven) {
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(orim_test::decayingMatrix(ports, 3), true);
  pn->setName(name);
  pn->setMatrixFile(QString("/data/%1.s%2p").arg(name).arg(ports));
  pn->setPortOrder(port_order);
  return pn;
}

}  // namespace material_characterization_test
