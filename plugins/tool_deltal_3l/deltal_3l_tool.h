#pragma once
// The "Delta-L+ (3L)" tool: the loss per inch of a trace from 3 traces of
// different lengths. Everything but its data is DeltaL23LTool.

#include "plugins/common_deltal_23l/deltal_23l_tool.h"

class DeltaL3LTool : public DeltaL23LTool {
  Q_OBJECT
 public:
  static constexpr char kId[] = "deltal_3l";
  static const DeltaL23LToolTraits kTraits;

  DeltaL3LTool() : DeltaL23LTool(kTraits) {}

  static void setupWindow(IdeWindowInterface* window) {
    DeltaL23LTool::setupWindow(kTraits, window);
  }
};
