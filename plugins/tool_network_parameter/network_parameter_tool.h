#pragma once
// The Network Parameters tool: the page on which the user collects port
// networks, chooses an operation and its settings, runs it in the solver and
// takes the named results on to files and other tools.

#include "ide/public/tool_base.h"

class IdeWindowInterface;

class NetworkParameterTool : public ToolBase {
  Q_OBJECT
 public:
  static constexpr char kId[] = "network_parameter";

  // The first call creates the window parts all instances share (none so
  // far); a later one is a fault of the caller and replaces them.
  static void setupWindow(IdeWindowInterface* window);
};
