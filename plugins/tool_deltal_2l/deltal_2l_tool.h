#pragma once
// The "Delta-L+ (2L)" tool: the loss per inch of a trace from 2 traces of
// different lengths. Everything but its data is DeltaL23LTool.

#include "plugins/common_deltal_23l/deltal_23l_tool.h"

class DeltaL2LTool : public DeltaL23LTool {
  Q_OBJECT
 public:
  static constexpr char kId[] = "deltal_2l";
  static const DeltaL23LToolTraits kTraits;

  DeltaL2LTool() : DeltaL23LTool(kTraits) {}

  static void setupWindow(IdeWindowInterface* window) {
    DeltaL23LTool::setupWindow(kTraits, window);
  }
};
