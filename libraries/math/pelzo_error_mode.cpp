/*
 * Decides whether a failure is reported, thrown or both, according to one global flag that is read
 * at each failure.
 */
#include "libraries/math/pelzo_error_mode.h"

#include "libraries/support/errors.h"
#include "platform/error_report.h"

#include <string>

bool pelzoThrowOnError = false;

void pelzoArgumentFailure(const char* text, const char* function, const char* source, int line) {
  if (!pelzoThrowOnError)
    return;
  // The report comes first because the throw leaves the function.
  eReportError(text, function, source, line);
  throw ERuntimeError(std::string(text), function, source, line);
}

// Returns normally when the flag is false, so callers must still return their own failure value
// afterwards.
void pelzoComputationFailure(const char* text, const char* function, const char* source, int line) {
  eReportError(text, function, source, line);
  if (pelzoThrowOnError)
    throw ERuntimeError(std::string(text), function, source, line);
}

void pelzoReportCaught(const std::exception& error, const char* function, const char* source,
                       int line) {
  const std::string text = getExceptionMessages(error);
  eReportError(text.c_str(), function, source, line);
}
