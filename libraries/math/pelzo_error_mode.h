#pragma once
// Error mode shared by every plain-function interface of the parameter-matrix
// and math libraries (functions named pelzo...).
//
// With pelzoThrowOnError false (the state at load) a failing function returns
// its failure value (null, false, NaN); argument failures are silent and
// exceptions from deeper code are reported once. With it true (both start-ups
// set it before the first call and never change it) every failure reaches the
// caller as an exception after exactly one report.

#include <exception>

extern bool pelzoThrowOnError;

// A function's own argument check failed: in throw mode reports `text` and
// throws ERuntimeError with it; otherwise returns without a report.
void pelzoArgumentFailure(const char* text, const char* function, const char* source, int line);

// A computation failed (LAPACK status, singular system): the text is reported
// in both modes and thrown as ERuntimeError in throw mode.
void pelzoComputationFailure(const char* text, const char* function, const char* source, int line);

// Reports the messages of an exception caught by a plain function when not in
// throw mode (the PELZO_CATCH_STD handler rethrows it unchanged otherwise).
void pelzoReportCaught(const std::exception& error, const char* function, const char* source,
                       int line);

// Sets the error mode for a scope and restores the previous mode (tests).
class PelzoErrorModeScope {
 public:
  explicit PelzoErrorModeScope(bool throw_on_error) : saved_(pelzoThrowOnError) {
    pelzoThrowOnError = throw_on_error;
  }
  ~PelzoErrorModeScope() { pelzoThrowOnError = saved_; }
  PelzoErrorModeScope(const PelzoErrorModeScope&) = delete;
  PelzoErrorModeScope& operator=(const PelzoErrorModeScope&) = delete;

 private:
  bool saved_;
};

// Closes the try block of a plain function: standard exceptions are rethrown
// unchanged in throw mode, otherwise reported and turned into the failure value
// (leave the last argument empty for functions without result).
#define PELZO_CATCH_STD(function, source, ...)                           \
  catch (const std::exception& pelzo_caught_error) {                     \
    if (pelzoThrowOnError)                                               \
      throw;                                                             \
    ::pelzoReportCaught(pelzo_caught_error, function, source, __LINE__); \
    return __VA_ARGS__;                                                  \
  }
