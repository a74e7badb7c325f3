#include "solver/public/script_globals.h"

// The global namespaces are not part of this build yet: a run sees only the
// plugins' objects and the language's own globals.

void setupScriptBaseSymbols(QScriptEngine*) {}
void setupScriptCompatibilityBaseFunctions(QScriptEngine*) {}
void setupScriptCliSymbols(QScriptEngine*, const QStringList&) {}
void setupScriptCompatibilityCliFunctions(QScriptEngine*, const QStringList&) {}
