/*
 * Swaps the process-wide reporting functions for the length of a test: one class gathers reports
 * in a static list, which its static callback can reach without an object, and the other installs
 * a hook that does nothing.
 */
#include "testing/report_capture.h"

namespace orim_test {

ReportCapture::ReportCapture() {
  // The list outlives each capture, so a new one has to empty it first.
  reports().clear();
  previous_ = eSetReportingFunction(&collect);
}

ReportCapture::~ReportCapture() {
  eSetReportingFunction(previous_);
}

std::vector<std::string>& ReportCapture::reports() {
  static std::vector<std::string> list;
  return list;
}

void ReportCapture::collect(const char* message, const std::string& function, const std::string&,
                            int) {
  reports().push_back(function + ": " + message);
}

void QuietReportsTest::SetUp() {
  saved_ = errorReportHook;
  errorReportHook = [](int, const char*, const char*, const char*, int) {};
}

void QuietReportsTest::TearDown() {
  errorReportHook = saved_;
}

}  // namespace orim_test
