#pragma once
// The solver's own globals, installed on every run's engine after the
// plugins' objects, in this order: base symbols, compatibility base
// functions, then for a command-line run the command-line symbols with the
// script arguments and the compatibility command-line functions.

#include <QStringList>

class QScriptEngine;

void setupScriptBaseSymbols(QScriptEngine* engine);
void setupScriptCompatibilityBaseFunctions(QScriptEngine* engine);
void setupScriptCliSymbols(QScriptEngine* engine, const QStringList& arguments);
void setupScriptCompatibilityCliFunctions(QScriptEngine* engine, const QStringList& arguments);
