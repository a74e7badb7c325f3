#pragma once
// The public face of the Material Characterization tool among the tools: other tools hand it a
// port network for its public action (the ids of its getPublicMenuActions list) or set its two
// inputs directly.

#include "core/port_network/port_network.h"
#include "ide/public/tool_base.h"

class MaterialCharacterizationInterface : public ToolBase {
  Q_OBJECT
 public:
  virtual void handlePublicAction(int action, PortNetworkPtr pn) = 0;
  // An empty text on success, else why the network was refused (only with check).
  virtual QString setInputPn1(PortNetworkPtr pn, bool check) = 0;
  virtual QString setInputPn2(PortNetworkPtr pn, bool check) = 0;
};
