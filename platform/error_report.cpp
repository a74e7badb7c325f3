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

void appendMessages(const std::exception& exception, std::string& out) {
  // A failed allocation's own text ("std::bad_alloc") names the library, not what happened.
  const char* text = dynamic_cast<const std::bad_alloc*>(&exception) != nullptr ? "Out of memory."
                                                                                : exception.what();
  if (text != nullptr && *text != '\0') {
    if (!out.empty())
      out += ": ";
    out += text;
  }
  try {
    std::rethrow_if_nested(exception);
  } catch (const std::exception& inner) {
    appendMessages(inner, out);
  } catch (...) {
    if (!out.empty())
      out += ": ";
    out += "unknown exception";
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
