#include "libraries/support/diagnostic_hooks.h"

#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/log_files.h"
#include "platform/error_report.h"
#include "platform/stack_trace.h"

#include <QMessageLogContext>
#include <QString>

#include <cstdio>
#include <mutex>

namespace {

std::mutex& mutedMutex() {
  static std::mutex mutex;
  return mutex;
}
bool muted_flag = false;

std::string routineName(const char* routine, int length) {
  if (routine == nullptr)
    return std::string();
  std::string name =
      length > 0 ? std::string(routine, static_cast<size_t>(length)) : std::string(routine);
  const size_t end = name.find_last_not_of(' ');
  name.erase(end == std::string::npos ? 0 : end + 1);
  return name;
}

}  // namespace

bool qtMessagesMuted() {
  std::lock_guard<std::mutex> lock(mutedMutex());
  return muted_flag;
}

QtMessagesMutedScope::QtMessagesMutedScope() {
  std::lock_guard<std::mutex> lock(mutedMutex());
  previous_ = muted_flag;
  muted_flag = true;
}

QtMessagesMutedScope::~QtMessagesMutedScope() {
  std::lock_guard<std::mutex> lock(mutedMutex());
  muted_flag = previous_;
}

void solverQtMessageHandler(QtMsgType type, const QMessageLogContext& context,
                            const QString& message) {
  if (qtMessagesMuted())
    return;
  int level = 0;
  switch (type) {
    case QtDebugMsg:
    case QtInfoMsg:
      level = DebugLevel::Info;
      break;
    case QtWarningMsg:
      level = DebugLevel::Warn;
      break;
    case QtCriticalMsg:
    case QtFatalMsg:
      level = DebugLevel::Error;
      break;
    default:
      return;
  }
  std::string line = "[Qt";
  // Qt's own "default" category is a category like any other here.
  if (context.category != nullptr && *context.category != '\0') {
    line += ' ';
    line += context.category;
  }
  line += "] ";
  line += message.toUtf8().toStdString();
  if (context.function != nullptr && *context.function != '\0') {
    line += "\nFunction: ";
    line += context.function;
  }
  debug_send_to_stream(level, line, DebugDestination::Default);
}

void solverMklErrorHandler(const char* routine, const int* parameter, int length) {
  const std::string text = "MKL Error in " + routineName(routine, length) + ", parameter " +
                           std::to_string(parameter != nullptr ? *parameter : 0) + ".\n\n";
  debug_send_to_stream(DebugLevel::Error, text, DebugDestination::Default);
  printStackTrace(stderr);
}

void solverErrorReportHandler(const char* message, const std::string& function,
                              const std::string& file, int line) {
  // The report layer hands a missing message on as an empty one.
  if (message == nullptr || *message == '\0')
    return;
  debug_send_to_stream(DebugLevel::Error, std::string(message), DebugDestination::Default);
  if (!function.empty())
    debug_send_to_stream(DebugLevel::Error, "\tFunction: " + function, DebugDestination::Default);
  if (!file.empty())
    debug_send_to_stream(DebugLevel::Error,
                         "\tFile: \"" + file + "\", line " + std::to_string(line) + ".",
                         DebugDestination::Default);
}

void installDiagnosticHooks() {
  qInstallMessageHandler(&solverQtMessageHandler);
  // The LAPACK error routines below replace the library's own; they need no
  // installing. The matrix library logs through errorReportHook.
  errorReportHook = &logErrorReport;
  eSetReportingFunction(&solverErrorReportHandler);
}

// LAPACK's replaceable parameter-error routine. Defining it in the program
// makes the linear-algebra library call it instead of printing on its own;
// the routine then returns with its usual error code.
extern "C" void xerbla_(const char* routine, const int* parameter, int length) {
  solverMklErrorHandler(routine, parameter, length);
}

// The C interface checks its arguments before calling LAPACK and reports
// through this routine (parameter numbers negative, or a memory failure).
extern "C" void LAPACKE_xerbla(const char* routine, int info) {
  if (info == -1010 || info == -1011) {
    debug_send_to_stream(
        DebugLevel::Error,
        "Not enough memory to allocate work array in " + routineName(routine, 0) + ".",
        DebugDestination::Default);
    return;
  }
  const int parameter = -info;
  solverMklErrorHandler(routine, &parameter, 0);
}
