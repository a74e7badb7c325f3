#pragma once
// The globals that every solver script sees. A fresh engine is set up for each
// run, in this order:
//   both modes:        setupScriptBaseSymbols, setupScriptCompatibilityBaseFunctions
//   command-line mode: setupScriptCliSymbols, setupScriptCompatibilityCliFunctions
// (IDE-client mode adds the client data functions instead of the last two.)
#include <QByteArray>
#include <QPointer>
#include <QScriptEngine>
#include <QStringList>
#include <optional>

// True while the running script is a job of the workbench. The solver sets it
// before installing the globals of a run; the old info/warn/error globals mark
// script output with "<script> " only in command-line runs.
extern bool scriptRunsInClientMode;

// Where the boxed-integer data functions find received data chunks and send
// new ones. Without a channel (command-line runs) nothing has been received
// and nothing can be sent.
class ScriptDataChannel {
 public:
  virtual ~ScriptDataChannel() = default;
  // The encoded value of the chunk received under the id in the current
  // session, or nothing when no such chunk exists.
  virtual std::optional<QByteArray> receivedPayload(int dataId) = 0;
  // Hands one encoded value to the workbench under the id; false when it was
  // not sent. The type name is the chunk's type name ("BoxedInt64", ...).
  virtual bool sendPayload(const QByteArray& typeName, const QByteArray& payload, int dataId) = 0;
};

// The channel that the data functions use from now on (null: none). The
// caller keeps ownership and resets it before the channel goes away.
void setScriptDataChannel(ScriptDataChannel* channel);
ScriptDataChannel* scriptDataChannel();

// BoxedInt64/BoxedUInt64 conversions, their list conversions and the globals
// getDataBoxedInt64, getDataBoxedUInt64, sendDataBoxedInt64, sendDataBoxedUInt64.
void registerBoxedScriptTypes(QScriptEngine* engine);

// Boxed types, container conversions, then the namespaces Out, System, Util, Fs.
void setupScriptBaseSymbols(QPointer<QScriptEngine> engine);

// The global _cli_arguments (the script's arguments, script file excluded)
// and the namespace Cli.
void setupScriptCliSymbols(QPointer<QScriptEngine> engine, const QStringList& arguments);

// The flat global names of the earlier script interface (info, warn,
// readFileContents, getFilesFromFolder, ...).
void setupScriptCompatibilityBaseFunctions(QPointer<QScriptEngine> engine);
// getCliArgumentCount, getCliArgument, getCliArguments (command-line mode only).
void setupScriptCompatibilityCliFunctions(QPointer<QScriptEngine> engine,
                                          const QStringList& arguments);
