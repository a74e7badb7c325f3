#include "solver/script_runner.h"

#include "libraries/math/parallel_threads.h"
#include "libraries/support/log.h"
#include "solver/public/script_functions.h"
#include "solver/public/solver_interface.h"
#include "solver/public/solver_plugin_interface.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScriptEngine>
#include <QScriptEngineDebugger>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <new>

#include <sys/mman.h>

namespace {

PluginList solverPlugins() {
  if (solverApplicationInstance == nullptr)
    return PluginList();
  return solverApplicationInstance->getPlugins();
}

}  // namespace

ScriptRunner::ScriptRunner() : ScriptRunner(solverPlugins()) {}

const char* ScriptEngineReservationError::what() const noexcept {
  return "the script engine could not reserve its address space";
}

QString solverOutOfMemoryMessage(const std::bad_alloc& error) {
  const QString message =
      QCoreApplication::translate("SolverApplication", "Solver process ran out of memory.");
  const auto* reservation = dynamic_cast<const ScriptEngineReservationError*>(&error);
  if (reservation == nullptr)
    return message;
  constexpr quint64 kMiB = quint64(1) << 20;
  const quint64 engine = kScriptEngineAddressSpace / kMiB;
  const ParallelThreads::MemoryLimit& limit = reservation->limit();
  if (limit.limit == 0) {
    return message + QLatin1Char(' ') +
           QCoreApplication::translate(
               "SolverApplication",
               "The script engine could not reserve the %1 MiB of address space it needs.")
               .arg(engine);
  }
  // Beside what the solver holds and the engine, one thread of the parallel work takes its
  // share of what is left twice over (its buffers and room for the data).
  const quint64 needed =
      limit.in_use + kScriptEngineAddressSpace + 2 * ParallelThreads::kAddressSpacePerThread;
  const quint64 needed_mib = (needed + 100 * kMiB - 1) / (100 * kMiB) * 100;
  const char* text =
      limit.kind == ParallelThreads::MemoryLimitKind::Data
          ? QT_TRANSLATE_NOOP("SolverApplication",
                              "Every script run needs %1 MiB of data segment for the script "
                              "engine beside the %2 MiB the solver holds, but the data-segment "
                              "limit (ulimit -d) is %3 MiB: the solver needs a limit of at least "
                              "%4 MiB.")
          : QT_TRANSLATE_NOOP("SolverApplication",
                              "Every script run needs %1 MiB of address space for the script "
                              "engine beside the %2 MiB the solver holds, but the address-space "
                              "limit (ulimit -v) is %3 MiB: the solver needs a limit of at least "
                              "%4 MiB.");
  return message + QLatin1Char(' ') +
         QCoreApplication::translate("SolverApplication", text)
             .arg(engine)
             .arg(limit.in_use / kMiB)
             .arg(limit.limit / kMiB)
             .arg(needed_mib);
}

namespace {

// The limit a reservation of the engine's size does not fit: the one it exceeds, or leaves the
// least room under; none (a limit of 0) when neither is set.
ParallelThreads::MemoryLimit limitInTheWay() {
  ParallelThreads::MemoryLimit in_the_way;
  quint64 least_room = 0;
  for (const ParallelThreads::MemoryLimit& limit : ParallelThreads::processMemoryLimits()) {
    if (limit.limit == 0)
      continue;
    const quint64 room = limit.limit > limit.in_use ? limit.limit - limit.in_use : 0;
    if (in_the_way.limit == 0 || room < least_room) {
      in_the_way = limit;
      least_room = room;
    }
  }
  return in_the_way;
}

// The script engine maps 2 GiB for its generated code, readable, writable and executable, when
// it is made, and crashes when it cannot. Such a mapping counts against the data limit as well
// as the address space (one without access would count against the address space alone), so the
// probe maps what the engine maps: its failure becomes an out-of-memory error the callers
// report.
QScriptEngine* newScriptEngine() {
  void* probe = ::mmap(nullptr, kScriptEngineAddressSpace, PROT_READ | PROT_WRITE | PROT_EXEC,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe == MAP_FAILED)
    throw ScriptEngineReservationError(limitInTheWay());
  ::munmap(probe, kScriptEngineAddressSpace);
  return new QScriptEngine;
}

}  // namespace

ScriptRunner::ScriptRunner(const PluginList& plugins) : engine_(newScriptEngine()) {
  setupPluginObjects(plugins);
}

ScriptRunner::~ScriptRunner() {
  if (debugger_ && debugger_attached_)
    debugger_->detach();
  debugger_.reset();
  engine_.reset();
}

void ScriptRunner::setupPluginObjects(const PluginList& plugins) {
  for (const QPointer<QObject>& entry : plugins) {
    if (entry.isNull())
      continue;
    SolverPluginInterface* plugin = qobject_cast<SolverPluginInterface*>(entry.data());
    if (plugin == nullptr)
      continue;
    logDump("Setting up script objects from plugin " + plugin->getName() + ".");
    plugin->setupScriptObjects(engine_.get());
  }
}

void ScriptRunner::setDebuggerAttached(bool attached) {
  if (attached == debugger_attached_)
    return;
  debugger_attached_ = attached;
  if (attached) {
    if (!debugger_)
      debugger_.reset(new QScriptEngineDebugger);
    debugger_->attachTo(engine_.get());
  } else if (debugger_) {
    debugger_->detach();
  }
}

QString ScriptRunner::formatSourceContext(const QString& script, int line) {
  const QStringList lines = script.split(QLatin1Char('\n'));
  const int first = std::max(line - 5, 0);
  const int end = std::min(line + 4, static_cast<int>(lines.size()));
  QStringList out;
  for (int i = first; i < end; ++i) out << QStringLiteral("%1").arg(i + 1, -4) + lines.at(i);
  return out.join(QLatin1Char('\n'));
}

QString ScriptRunner::formatElapsedTime(qint64 milliseconds) {
  const qint64 day = 24LL * 60 * 60 * 1000;
  const int in_day = static_cast<int>(((milliseconds % day) + day) % day);
  return QTime(0, 0).addMSecs(in_day).toString(QStringLiteral("hh:mm:ss.zzz"));
}

int ScriptRunner::execute(const QString& script) {
  int offset = 0;
  QString program = script;
  if (!debugger_attached_) {
    QScriptSyntaxCheckResult check = QScriptEngine::checkSyntax(script);
    if (check.state() == QScriptSyntaxCheckResult::Error) {
      // The checker sees the end of the text only behind a line end: a
      // script that stops after an operator on its last line counts as
      // incomplete, as it does when the file ends with a new line.
      const QScriptSyntaxCheckResult padded = QScriptEngine::checkSyntax(script + "\n");
      if (padded.state() == QScriptSyntaxCheckResult::Intermediate)
        check = padded;
    }
    if (check.state() != QScriptSyntaxCheckResult::Valid) {
      const bool incomplete = check.state() == QScriptSyntaxCheckResult::Intermediate;
      QString reason = check.errorMessage();
      if (reason.isEmpty())
        reason = incomplete ? tr("unexpected end of script") : tr("unexpected token");
      const QString message = (incomplete ? tr("Incomplete script at line %1, column %2: %3.")
                                          : tr("Script syntax error at line %1, column %2: %3."))
                                  .arg(check.errorLineNumber())
                                  .arg(check.errorColumnNumber())
                                  .arg(reason);
      emitMessageOutput(MessageLevel::Error, message);
      emitMessageOutput(
          MessageLevel::Warning,
          tr("Source context:") + "\n" + formatSourceContext(script, check.errorLineNumber()));
      return 1;
    }
  } else {
    program = QStringLiteral("debugger;\n") + script;
    offset = 1;
  }

  QElapsedTimer timer;
  timer.start();
  const QScriptValue result = engine_->evaluate(program, QString(), 1);
  logDump("Elapsed script time: " + formatElapsedTime(timer.elapsed()));

  if (!engine_->hasUncaughtException())
    return result.isNumber() ? scriptExitStatus(result.toNumber()) : 0;

  const int line = engine_->uncaughtExceptionLineNumber();
  const QString exception_text = engine_->uncaughtException().toString();
  const QStringList backtrace = engine_->uncaughtExceptionBacktrace();
  engine_->clearExceptions();
  emitMessageOutput(
      MessageLevel::Error,
      tr("Uncaught exception in the script at line %1: ").arg(line - offset) + exception_text);
  emitMessageOutput(MessageLevel::Warning,
                    tr("Source context:") + "\n" + formatSourceContext(program, line));
  emitMessageOutput(MessageLevel::Warning,
                    tr("Backtrace:") + "\n" + backtrace.join(QLatin1Char('\n')));
  return 1;
}
