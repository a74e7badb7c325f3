#include "solver/solver_logging.h"

#include "libraries/support/log.h"

#include <QByteArray>
#include <QFile>

#include <iostream>

void logErrorReport(int level, const char* text, const char*, const char*, int) {
  if (text != nullptr)
    debug_send_to_stream(level, std::string(text), DebugDestination::Default);
}

void rotateLogFile(const char* base_name) {
  const QString current = QString::fromUtf8(base_name) + ".txt";
  const QString old = QString::fromUtf8(base_name) + ".old.txt";
  if (!QFile::exists(current))
    return;
  QFile::remove(old);
  QFile::rename(current, old);
}

bool solverIsFirstInstance() {
  bool ok = false;
  const int value = qEnvironmentVariable("PELZO_FIRST_INSTANCE").toInt(&ok);
  return ok && value != 0;
}

void configureSolverLogging(const SolverLogOptions& options) {
  debugFatalMask = DebugLevel::Fatal;
  if (options.first_instance) {
    rotateLogFile("log_solver");
    setDebugLevelLogFile(31, "log_solver.txt");
  }
  const int console = options.quiet ? 0 : DebugDestination::Primary;
  setDebugLevelDestinations(DebugLevel::Warn | DebugLevel::Error | DebugLevel::Fatal,
                            DebugDestination::LogFile | console);
  const int chatty = (options.verbose && !options.quiet) ? DebugDestination::Primary : 0;
  setDebugLevelDestinations(DebugLevel::Dump | DebugLevel::Info,
                            DebugDestination::LogFile | chatty);
  debugPrimaryStream = &std::cerr;
  debugProgramName = "solver";
}
