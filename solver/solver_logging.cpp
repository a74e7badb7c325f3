/*
 * Decides from the environment whether this process is the first instance, and sets where each log
 * level goes from the options it is handed.
 */
#include "solver/solver_logging.h"

#include "libraries/support/log.h"
#include "libraries/support/log_files.h"

#include <QtGlobal>

#include <iostream>

bool solverIsFirstInstance() {
  bool ok = false;
  // Unset or non-numeric text leaves ok false, so "word" and "0" both give false, while "-1" gives
  // true.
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
  // Quiet wins when both flags are set.
  const int chatty = (options.verbose && !options.quiet) ? DebugDestination::Primary : 0;
  setDebugLevelDestinations(DebugLevel::Dump | DebugLevel::Info,
                            DebugDestination::LogFile | chatty);
  debugPrimaryStream = &std::cerr;
  debugProgramName = "solver";
}
