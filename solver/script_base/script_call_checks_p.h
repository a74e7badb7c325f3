#pragma once
// Argument checks of the base globals beyond the common ones of
// solver/public/script_functions.h.
#include <QScriptContext>
#include <QScriptValue>

#include "solver/public/script_functions.h"

namespace ScriptBaseDetail {

// Invalid value when the call has at least `count` arguments; otherwise
// raises "Invalid number of arguments, at least N arguments required." and
// returns the error. Surplus arguments are the caller's to ignore.
QScriptValue checkScriptMinArgumentCount(QScriptContext* context, int count);

}  // namespace ScriptBaseDetail
