#pragma once
// Crash diagnostics: a stack dump of the calling thread and the handlers that
// turn a segmentation fault or an abort into "Error: signal N:" plus a dump.

#include <cstdio>

// Writes the calling thread's stack, one frame a line, to the stream. Safe to
// call from a signal handler (no allocation after installFatalSignalHandlers).
void printStackTrace(FILE* stream);

// Installs onFatalSignal for SIGSEGV and SIGABRT, keeping the dispositions in
// force before, and loads what the stack walk needs so that the handler does
// not allocate.
void installFatalSignalHandlers();

// Writes "\nError: signal <n>:\n" and the stack to standard error, then puts
// back the disposition that was in force before and raises the signal again.
void onFatalSignal(int signal_number);
