#pragma once
// The public face of the EUL FEXT Analysis tool among the tools: other tools hand it a port
// network for one of its public actions (the ids of its getPublicMenuActions list).

#include "core/port_network/port_network.h"
#include "ide/public/tool_base.h"

class EulFextInterface : public ToolBase {
  Q_OBJECT
 public:
  virtual void handlePublicAction(int action, PortNetworkPtr pn) = 0;
};
