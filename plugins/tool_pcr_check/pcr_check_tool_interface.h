#pragma once
// What other tools and the tool's own page need of the PCR check tool beyond the tool
// framework: handing networks to its input list and picking the current input row.

#include "core/port_network/port_network.h"
#include "ide/public/tool_base.h"

#include <QList>
#include <QString>

class PcrCheckToolInterface : public ToolBase {
  Q_OBJECT
 public:
  // Public action 0 adds the network to the input list; there are no other actions.
  virtual void handlePublicAction(int action, PortNetworkPtr pn) = 0;
  // Empty on success, else the checker's refusals (one "name: reason" line each) and nothing
  // added.
  virtual QString addMatricesToInputPnList(const QList<PortNetworkPtr>& pns, bool check) = 0;
  // Adds one row holding its own copy of the network; empty on success, else the refusal.
  virtual QString addToInputPnList(PortNetworkPtr pn, bool check) = 0;
  // Makes the row current and scrolls to it; a row outside the list does nothing.
  virtual void selectInputRow(int row) = 0;
};
