#pragma once
// Collecting what reaches the error-report layer during a test.

#include "platform/error_report.h"

#include <string>
#include <vector>

namespace orim_test {

// Collects every report made while it lives as "function: message", and puts the previous
// reporting function back afterwards.
struct ReportCapture {
  ReportCapture();
  ~ReportCapture();
  ReportCapture(const ReportCapture&) = delete;
  ReportCapture& operator=(const ReportCapture&) = delete;

  static std::vector<std::string>& reports();

 private:
  static void collect(const char* message, const std::string& function, const std::string& file,
                      int line);
  ErrorReportingFunction previous_;
};

}  // namespace orim_test
