#pragma once
// Log set-up of the solver process.

#include <ostream>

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
