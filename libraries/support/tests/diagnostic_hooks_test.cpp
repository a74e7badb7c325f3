/*
 * Checks that Qt messages, platform error reports and LAPACK parameter errors end up as log lines
 * once the diagnostic hooks are installed. The fixture captures the log for the length of one
 * test, installs the hooks on top of that capture, and removes the Qt handler and the reporting
 * function before the capture goes away. The tests then provoke messages and search the captured
 * text for the expected pieces.
 */
#include "libraries/support/diagnostic_hooks.h"

#include "libraries/support/log.h"
#include "platform/error_report.h"
#include "testing/log_capture.h"

#include <QLoggingCategory>
#include <QMessageLogger>

#include <gtest/gtest.h>

#include <optional>
#include <string>

// Fortran calling style: scalars go by pointer too, so a caller needs named variables for the
// sizes.
extern "C" void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv,
                        int* info);

namespace {

// Installs the hooks and sends every log line, with its level tag, to a
// string.
class HooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log_.emplace(DebugDestination::Secondary);
    installDiagnosticHooks();
  }
  void TearDown() override {
    // A null handler gives Qt its default one back. Both hooks go before the capture is destroyed,
    // so a late message cannot be routed through them into it.
    qInstallMessageHandler(nullptr);
    eSetReportingFunction(nullptr);
    log_.reset();
  }
  std::string text() const { return log_->text(); }

  std::optional<orim_test::LogCapture> log_;
};

TEST_F(HooksTest, QtMessagesBecomeLogLinesByType) {
  QMessageLogger("file.cpp", 10, "Widget::paint", "orim.plot").warning("curve missing");
  QMessageLogger("file.cpp", 11, nullptr).critical("no screen");
  QMessageLogger("file.cpp", 12, nullptr).debug("chatter");
  // A default-made context has a null category, hence the bare "[Qt]" tag; a QMessageLogger built
  // without a category reports "default".
  QMessageLogContext no_category;
  solverQtMessageHandler(QtInfoMsg, no_category, "bare");
  const std::string log = text();
  EXPECT_NE(log.find("<warn>"), std::string::npos);
  EXPECT_NE(log.find("[Qt orim.plot] curve missing\nFunction: Widget::paint\n"), std::string::npos);
  EXPECT_NE(log.find("<error>"), std::string::npos);
  EXPECT_NE(log.find("[Qt default] no screen\n"), std::string::npos);
  EXPECT_NE(log.find("<info>"), std::string::npos);
  EXPECT_NE(log.find("[Qt default] chatter\n"), std::string::npos);
  EXPECT_NE(log.find("[Qt] bare\n"), std::string::npos);
  EXPECT_EQ(log.find("file.cpp"), std::string::npos);
}

TEST_F(HooksTest, MutedQtMessagesAreDropped) {
  {
    QtMessagesMutedScope mute;
    EXPECT_TRUE(qtMessagesMuted());
    qWarning("expected noise");
    { QtMessagesMutedScope nested; }
    // The inner scope has already ended here, so muting has to last until the outermost scope
    // closes.
    EXPECT_TRUE(qtMessagesMuted());
  }
  EXPECT_FALSE(qtMessagesMuted());
  EXPECT_EQ(text(), "");
  qWarning("heard");
  EXPECT_NE(text().find("heard"), std::string::npos);
}

TEST_F(HooksTest, ErrorReportsWriteMessageFunctionAndFileLines) {
  eReportError("Cannot invert matrix.", "Core::invert", "core/matrix.cpp", 42);
  eReportError("Plain report.", "", "", 0);
  // These two must leave no trace although a function and a file are given. They come after the
  // plain report because the last check looks at what follows it.
  eReportError(nullptr, "f", "g", 1);
  eReportError("", "f", "g", 1);
  const std::string log = text();
  EXPECT_NE(log.find("Cannot invert matrix.\n"), std::string::npos);
  EXPECT_NE(log.find("\tFunction: Core::invert\n"), std::string::npos);
  EXPECT_NE(log.find("\tFile: \"core/matrix.cpp\", line 42.\n"), std::string::npos);
  // One line only for the plain report, and nothing for an empty message
  // after it.
  const size_t plain = log.find("Plain report.\n");
  ASSERT_NE(plain, std::string::npos);
  // The first newline after the plain text must be the last character of the log, so a Function or
  // File line would show up here.
  EXPECT_EQ(log.find('\n', plain), log.size() - 1) << log;
}

TEST_F(HooksTest, LapackParameterErrorIsLoggedWithAStack) {
  double a[4] = {1, 2, 3, 4};
  int ipiv[2] = {0, 0};
  const int m = 2;
  const int n = 2;
  const int lda = 1;  // smaller than m: the fourth parameter is illegal
  int info = 0;
  // The stack frames go to stderr and not to the log, so they are captured apart from the log
  // text.
  testing::internal::CaptureStderr();
  dgetrf_(&m, &n, a, &lda, ipiv, &info);
  const std::string error_output = testing::internal::GetCapturedStderr();
  // LAPACK returns minus the position of the illegal argument: m, n, a, lda makes lda the fourth,
  // hence -4.
  EXPECT_EQ(info, -4);
  EXPECT_NE(text().find("MKL Error in DGETRF, parameter 4.\n\n"), std::string::npos) << text();
  // backtrace_symbols_fd writes one "[0x...]" frame per line.
  EXPECT_NE(error_output.find("[0x"), std::string::npos) << error_output;
}

}  // namespace
