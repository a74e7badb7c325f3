/*
 * Supplies the constants that make the shared tool class the two-trace tool.
 */
#include "plugins/tool_deltal_2l/deltal_2l_tool.h"

#include <QtGlobal>

const DeltaL23LToolTraits DeltaL2LTool::kTraits = {
    DeltaL2LTool::kId,
    QT_TRANSLATE_NOOP("DeltaL2LTool", "Delta-L+ (2L)"),
    "DeltaL2LTool",
    "deltal_2l_tool_dock",
    500,
    "DeltaL2LWidget",
    false};
