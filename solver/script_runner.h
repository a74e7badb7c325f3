#pragma once
// One script run: a fresh engine with every solver plugin's script objects,
// an optional debugger, the syntax check and the reports of syntax errors and
// uncaught exceptions (with the lines around the error and the backtrace).
//
//   ScriptRunner runner(plugins);             // plugins' objects set up
//   setupMyGlobals(runner.engine());          // the application's globals
//   runner.setDebuggerAttached(debug);
//   int status = runner.execute(text);        // 1 on errors, else the
//                                             // numeric completion value
//
// Reports go through emitMessageOutput (error, then warnings).

#include "common/plugins/plugin_loader.h"
#include "libraries/math/parallel_threads.h"

#include <QObject>
#include <QString>

#include <memory>
#include <new>

class QScriptEngine;
class QScriptEngineDebugger;

// The largest script the solver runs (command line and workbench jobs alike).
constexpr qint64 kMaxScriptBytes = 64 * 1024 * 1024;

// Address space a script engine reserves for its generated code while it
// lives: one engine exists during every script run.
constexpr quint64 kScriptEngineAddressSpace = (quint64(2) << 30) + (quint64(64) << 20);

// The script engine could not reserve its address space: under an address-space limit
// (ulimit -v) or a data limit (ulimit -d) of about 2 GiB or less no script can run at all.
class ScriptEngineReservationError : public std::bad_alloc {
 public:
  // `limit`: the limit the reservation did not fit, with what the process held of it (a limit
  // of 0: none was in the way).
  explicit ScriptEngineReservationError(const ParallelThreads::MemoryLimit& limit)
      : limit_(limit) {}
  const char* what() const noexcept override;
  const ParallelThreads::MemoryLimit& limit() const { return limit_; }

 private:
  ParallelThreads::MemoryLimit limit_;
};

// "Solver process ran out of memory.", followed by what a script run needs when the error is
// the script engine's reservation.
QString solverOutOfMemoryMessage(const std::bad_alloc& error);

class ScriptRunner : public QObject {
  Q_OBJECT
 public:
  // Sets up the script objects of the solver application's plugins.
  ScriptRunner();
  // Sets up the script objects of the given plugins.
  explicit ScriptRunner(const PluginList& plugins);
  ~ScriptRunner() override;

  QScriptEngine* engine() const { return engine_.get(); }

  void setDebuggerAttached(bool attached);
  bool isDebuggerAttached() const { return debugger_attached_; }

  int execute(const QString& script);

  // Lines L-4 .. L+4 of the text (1-based), each behind its number
  // left-aligned in four columns, joined with "\n".
  static QString formatSourceContext(const QString& script, int line);

  // Milliseconds as "hh:mm:ss.zzz" (a time of day: whole days drop out).
  static QString formatElapsedTime(qint64 milliseconds);

 private:
  void setupPluginObjects(const PluginList& plugins);

  std::unique_ptr<QScriptEngine> engine_;
  // Made on first attachment: it needs the widget application.
  std::unique_ptr<QScriptEngineDebugger> debugger_;
  bool debugger_attached_ = false;
};
