#pragma once
// The globals that every solver script sees. A fresh engine is set up for each
// run, in this order:
//   both modes:        setupScriptBaseSymbols, setupScriptCompatibilityBaseFunctions
//   command-line mode: setupScriptCliSymbols, setupScriptCompatibilityCliFunctions
// (IDE-client mode adds the client data functions instead of the last two.)
#include <QPointer>
#include <QScriptEngine>
#include <QStringList>

// True while the running script is a job of the workbench. The solver sets it
// before installing the globals of a run; the old info/warn/error globals mark
// script output with "<script> " only in command-line runs.
extern bool scriptRunsInClientMode;

// BoxedInt64/BoxedUInt64 conversions, their list conversions and the globals
// getDataBoxedInt64, getDataBoxedUInt64, sendDataBoxedInt64, sendDataBoxedUInt64,
// which read the chunks the solver application received and send through its
// message channel.
void registerBoxedScriptTypes(QScriptEngine* engine);

// Boxed types, container conversions, then the namespaces Out, System, Util, Fs.
void setupScriptBaseSymbols(QPointer<QScriptEngine> engine);

// loadProjectFromFile (registerLoadProjectFromFile), the global _cli_arguments
// (the script's arguments, script file excluded) and the namespace Cli.
void setupScriptCliSymbols(QPointer<QScriptEngine> engine, const QStringList& arguments);

// The flat global names of the earlier script interface (info, warn,
// readFileContents, getFilesFromFolder, ...).
void setupScriptCompatibilityBaseFunctions(QPointer<QScriptEngine> engine);
// getCliArgumentCount, getCliArgument, getCliArguments (command-line mode only).
void setupScriptCompatibilityCliFunctions(QPointer<QScriptEngine> engine,
                                          const QStringList& arguments);
