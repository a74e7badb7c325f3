#pragma once
// Exception types, the two assertion styles and the error-report hook.
//
//   PELZO_HARD_ASSERT(cond)  reports "ASSERTION FAILED: cond" and throws
//                            ELogicError("Condition cond failed.").
//   PELZO_SOFT_ASSERT(cond)  logs the failure at error level and yields the
//                            condition, so the caller can take its neutral path:
//                              if (!PELZO_SOFT_ASSERT(p)) return {};
//   PELZO_THROW_LOGIC_ERROR(msg), PELZO_THROW_RUNTIME_ERROR(msg)
//                            report, then throw with the same text and place.
//
// The function names of reports come from the compiler's pretty function text
// and are reduced to the qualified name.

#include <QByteArray>
#include <QString>

#include <exception>
#include <ostream>
#include <stdexcept>
#include <string>

// Where an error was raised: the qualified function name, the source file and the line.
class ErrorPlace {
 public:
  ErrorPlace(const std::string& function, const std::string& file, int line)
      : function_(function), file_(file), line_(line) {}

  const std::string& function() const { return function_; }
  const std::string& file() const { return file_; }
  int line() const { return line_; }

 private:
  std::string function_;
  std::string file_;
  int line_;
};

// A broken internal rule (failed hard assertion, impossible state).
class ELogicError : public std::logic_error, public ErrorPlace {
 public:
  ELogicError(const std::string& message, const std::string& function, const std::string& file,
              int line);
  ELogicError(const QString& message, const std::string& function, const std::string& file,
              int line);
};

// A failure the user can cause; the message is meant for the user.
class ERuntimeError : public std::runtime_error, public ErrorPlace {
 public:
  ERuntimeError(const std::string& message, const std::string& function, const std::string& file,
                int line);
  ERuntimeError(const QString& message, const std::string& function, const std::string& file,
                int line);
};

// Raised by the script data wrappers nested around the exception they handle,
// so that a catcher can walk from the wrapper's message to the cause.
class EWrapperMessageError : public std::exception, public ErrorPlace {
 public:
  EWrapperMessageError(const QString& message, const std::string& function, const std::string& file,
                       int line);
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// Raised by the log facility for a level in its fatal mask.
class DebugFatalException : public std::exception {
 public:
  explicit DebugFatalException(std::string text) : text_(std::move(text)) {}
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

// Shortens a function text to its qualified name and appends "(): " (flag
// true) or "()" (flag false).
QByteArray formatFunctionName(const QByteArray& name, bool with_colon);

// The qualified name of a compiler pretty-function text, without suffix.
std::string qualifiedFunctionName(const char* pretty_function);

struct SourceLocation {
  QByteArray function;  // already passed through formatFunctionName(.., false)
  unsigned line = 0;
  QByteArray file;
};

std::ostream& writeSourceLocation(std::ostream& stream, const SourceLocation& location);

// Process-wide hook through which reported errors and library warnings reach
// the log. Level uses the log's level bits; function and file may be null.
using ErrorReportFunction = void (*)(int level, const char* text, const char* function,
                                     const char* file, int line);
extern ErrorReportFunction errorReportHook;

void defaultErrorReportCallback(int level, const char* text, const char* function, const char* file,
                                int line);

// The reporting function the start-ups install with eSetReportingFunction.
void forwardReportedError(const char* message, const std::string& function, const std::string& file,
                          int line);

void reportErrorQString(const QString& message, const std::string& function,
                        const std::string& file, int line);

// Assertion back ends; use the macros above.
bool softAssert(const char* expression, bool condition, const char* pretty_function,
                const char* file, int line);
void hardAssertFailed(const char* expression, const char* pretty_function, const char* file,
                      int line);

[[noreturn]] void throwLogicError(const QString& message, const char* pretty_function,
                                  const char* file, int line);
[[noreturn]] void throwLogicError(const std::string& message, const char* pretty_function,
                                  const char* file, int line);
[[noreturn]] void throwLogicError(const char* message, const char* pretty_function,
                                  const char* file, int line);
[[noreturn]] void throwRuntimeError(const QString& message, const char* pretty_function,
                                    const char* file, int line);
[[noreturn]] void throwRuntimeError(const std::string& message, const char* pretty_function,
                                    const char* file, int line);
[[noreturn]] void throwRuntimeError(const char* message, const char* pretty_function,
                                    const char* file, int line);

#define PELZO_HARD_ASSERT(cond)                                           \
  do {                                                                    \
    if (!(cond))                                                          \
      ::hardAssertFailed(#cond, __PRETTY_FUNCTION__, __FILE__, __LINE__); \
  } while (false)

#define PELZO_SOFT_ASSERT(cond) \
  ::softAssert(#cond, static_cast<bool>(cond), __PRETTY_FUNCTION__, __FILE__, __LINE__)

#define PELZO_THROW_LOGIC_ERROR(message) \
  ::throwLogicError((message), __PRETTY_FUNCTION__, __FILE__, __LINE__)

#define PELZO_THROW_RUNTIME_ERROR(message) \
  ::throwRuntimeError((message), __PRETTY_FUNCTION__, __FILE__, __LINE__)

// "Class::method(): " of the enclosing function, for log lines.
#define PELZO_FUNCTION_PREFIX                                                                    \
  (::formatFunctionName(QByteArray::fromStdString(::qualifiedFunctionName(__PRETTY_FUNCTION__)), \
                        true))

// The qualified name of the enclosing function ("Core::PortNetwork::save").
#define PELZO_FUNCTION_NAME (::qualifiedFunctionName(__PRETTY_FUNCTION__))
