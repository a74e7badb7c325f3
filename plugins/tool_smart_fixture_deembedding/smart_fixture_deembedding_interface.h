#pragma once
// The public face of the fixture de-embedding wizard among the tools: the type other tools see
// it under. It adds nothing to ToolBase yet; the wizard offers no public actions.

#include "ide/public/tool_base.h"

class SmartFixtureDeembeddingInterface : public ToolBase {
  Q_OBJECT
};
