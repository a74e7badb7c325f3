#pragma once
// Routes the diagnostics that arise outside the program's own log calls into
// the log: Qt's messages, the linear-algebra library's parameter errors, the
// matrix library's log lines and the error reports. Both applications call
// installDiagnosticHooks once the log has its destinations, console stream
// and program name, before the first log line.

#include <QtGlobal>

#include <string>

class QMessageLogContext;
class QString;

void installDiagnosticHooks();

// Qt message handler: "[Qt <category>] text" (plus "\nFunction: f") at info
// (debug, info), warn (warning) or error (critical, fatal) level.
void solverQtMessageHandler(QtMsgType type, const QMessageLogContext& context,
                            const QString& message);

// "MKL Error in <routine>, parameter <n>.\n\n" at error level, then the
// stack on standard error. The LAPACK error routines of the program call it.
void solverMklErrorHandler(const char* routine, const int* parameter, int length);

// Reporting function of the error-report layer: the message, then
// "\tFunction: f" and "\tFile: \"path\", line n." lines, at error level; a
// null or empty message writes nothing.
void solverErrorReportHandler(const char* message, const std::string& function,
                              const std::string& file, int line);

// While a QtMessagesMutedScope lives, Qt messages are dropped (for work
// whose Qt warnings are expected). Read and written under one mutex.
bool qtMessagesMuted();

// Mutes Qt messages for its lifetime and restores the previous state.
class QtMessagesMutedScope {
 public:
  QtMessagesMutedScope();
  ~QtMessagesMutedScope();
  QtMessagesMutedScope(const QtMessagesMutedScope&) = delete;
  QtMessagesMutedScope& operator=(const QtMessagesMutedScope&) = delete;

 private:
  bool previous_;
};
