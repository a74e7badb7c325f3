#include "platform/error_report.h"

#include <mutex>
#include <new>

namespace {

std::mutex& reportingMutex() {
  static std::mutex mutex;
  return mutex;
}

ErrorReportingFunction& installedFunction() {
  static ErrorReportingFunction function = nullptr;
  return function;
}

bool endsSentence(const std::string& text) {
  return !text.empty() && (text.back() == '.' || text.back() == '!' || text.back() == '?');
}

// A message that is a whole sentence is followed by its cause as the next
// sentence; a clause ("Cannot open \"x\"") introduces it with a colon.
void appendCause(const char* text, std::string& out) {
  if (!out.empty())
    out += endsSentence(out) ? " " : ": ";
  out += text;
}

void appendMessages(const std::exception& exception, std::string& out) {
  // A failed allocation's own text ("std::bad_alloc") names the library, not what happened.
  const char* text = dynamic_cast<const std::bad_alloc*>(&exception) != nullptr ? "Out of memory."
                                                                                : exception.what();
  if (text != nullptr && *text != '\0')
    appendCause(text, out);
  try {
    std::rethrow_if_nested(exception);
  } catch (const std::exception& inner) {
    appendMessages(inner, out);
  } catch (...) {
    appendCause(endsSentence(out) ? "Unknown exception." : "unknown exception", out);
  }
}

}  // namespace

void eReportError(const char* message, const std::string& function, const std::string& file,
                  int line) {
  ErrorReportingFunction function_to_call;
  {
    std::lock_guard<std::mutex> lock(reportingMutex());
    function_to_call = installedFunction();
  }
  if (function_to_call != nullptr)
    function_to_call(message != nullptr ? message : "", function, file, line);
}

ErrorReportingFunction eSetReportingFunction(ErrorReportingFunction function) {
  std::lock_guard<std::mutex> lock(reportingMutex());
  ErrorReportingFunction previous = installedFunction();
  installedFunction() = function;
  return previous;
}

std::string getExceptionMessages(const std::exception& exception) {
  std::string out;
  appendMessages(exception, out);
  return out;
}
