#pragma once
// Log set-up of the solver process and the error-report route shared by
// both processes.

#include <ostream>

// errorReportHook target of both start-ups: logs the text at its level with
// the default destinations; the place is not used.
void logErrorReport(int level, const char* text, const char* function, const char* file,
                    int line);

// Moves "<base>.txt" to "<base>.old.txt" (replacing an older copy).
void rotateLogFile(const char* base_name);

struct SolverLogOptions {
  bool quiet = false;    // "--quiet" / "-q"
  bool verbose = false;  // "--verbose" / "-v"
  bool first_instance = false;  // PELZO_FIRST_INSTANCE holds a non-zero number
};

// Reads PELZO_FIRST_INSTANCE.
bool solverIsFirstInstance();

// Fatal mask, log file, destinations, primary stream, program name and the
// two reporting callbacks, in that order.
void configureSolverLogging(const SolverLogOptions& options);
