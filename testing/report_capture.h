#pragma once
// Collecting or silencing the error reports a test causes, and the text of what an action
// throws.

#include "libraries/support/errors.h"
#include "platform/error_report.h"

#include <gtest/gtest.h>

#include <exception>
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

// A test whose reports through errorReportHook go nowhere; the hook is put back afterwards.
class QuietReportsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  ErrorReportFunction saved_ = nullptr;
};

// The message of the exception the action throws, or "no error".
template <typename F>
std::string errorText(F&& action) {
  try {
    action();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "no error";
}

}  // namespace orim_test
