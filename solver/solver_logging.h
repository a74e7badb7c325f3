#pragma once
// Log set-up of the solver process and the error-report route shared by
// both processes.

#include <ostream>

// errorReportHook target of both start-ups: logs the text at its level with
// the default destinations; the place is not used.
void logErrorReport(int level, const char* text, const char* function, const char* file, int line);

// Moves "<base>.txt" to "<base>.old.txt" (replacing an older copy).
void rotateLogFile(const char* base_name);

struct SolverLogOptions {
  bool quiet = false;           // "--quiet" / "-q"
  bool verbose = false;         // "--verbose" / "-v"
  bool first_instance = false;  // PELZO_FIRST_INSTANCE holds a non-zero number
};

// Reads PELZO_FIRST_INSTANCE.
bool solverIsFirstInstance();

// Fatal mask, log file, destinations, console stream and program name, in
// that order. The reporting callbacks come with installDiagnosticHooks.
//
//   level       verbose   default   quiet
//   dump, info  both      file      file
//   warn and up both      both      file
void configureSolverLogging(const SolverLogOptions& options);
