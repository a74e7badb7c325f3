/*
 * Supplies the constants that make the shared tool class the three-trace tool.
 */
#include "plugins/tool_deltal_3l/deltal_3l_tool.h"

#include <QtGlobal>

const DeltaL23LToolTraits DeltaL3LTool::kTraits = {
    DeltaL3LTool::kId,
    QT_TRANSLATE_NOOP("DeltaL3LTool", "Delta-L+ (3L)"),
    "DeltaL3LTool",
    "deltal_3l_tool_dock",
    600,
    "DeltaL3LWidget",
    true};
