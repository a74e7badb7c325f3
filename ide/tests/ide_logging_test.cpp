#include "ide/ide_logging.h"

#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/log_files.h"
#include "platform/error_report.h"
#include "testing/log_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace {

// The workbench's set-up also installs the report routes and the window's stream.
class IdeLoggingTest : public orim_test::LogSetUpTest {
 protected:
  void TearDown() override {
    LogSetUpTest::TearDown();
    eSetReportingFunction(nullptr);
    errorReportHook = &defaultErrorReportCallback;
    debugSecondaryStream = nullptr;
  }
};

// The whole route of a failed hard assertion: report, reporting function, hook, log line at
// error level in the window's log and the log file.
TEST_F(IdeLoggingTest, ReportsOfAFirstInstanceReachTheWindowLogAndTheFile) {
  {
    QFile previous("log_ide.txt");
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("previous run\n");
  }
  std::ostringstream window;
  IdeLogOptions options;
  options.secondary_stream = &window;
  configureIdeLogging(options);
  debugPrimaryStream = nullptr;  // keep the test's own output quiet

  EXPECT_EQ(debugFatalMask, 16);
  EXPECT_EQ(debugProgramName, "ide");
  ASSERT_TRUE(QFile::exists("log_ide.old.txt"));

  const void* data_ = nullptr;
  EXPECT_THROW(PELZO_HARD_ASSERT(data_), ELogicError);
  EXPECT_NE(window.str().find("[ide] ASSERTION FAILED: data_\n"), std::string::npos)
      << window.str();
  EXPECT_EQ(window.str().substr(0, 8), "<error> ");

  QFile log("log_ide.txt");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray text = log.readAll();
  EXPECT_TRUE(text.contains("[ide] ASSERTION FAILED: data_\n")) << text.toStdString();
  EXPECT_FALSE(text.contains("previous run"));
}

// Every level lands on the console, in the window's log and in the file.
TEST_F(IdeLoggingTest, EveryLevelLandsOnTheConsoleTheWindowAndTheFile) {
  std::ostringstream window;
  IdeLogOptions options;
  options.secondary_stream = &window;
  configureIdeLogging(options);
  EXPECT_EQ(debugPrimaryStream, &std::cerr);
  std::ostringstream console;
  debugPrimaryStream = &console;

  logDump("a dump line");
  logInfo("an info line");
  logWarning("a warning line");
  logError("an error line");

  QFile log("log_ide.txt");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const std::string file = log.readAll().toStdString();
  for (const char* line : {"a dump line", "an info line", "a warning line", "an error line"}) {
    SCOPED_TRACE(line);
    EXPECT_NE(console.str().find(std::string("[ide] ") + line), std::string::npos);
    EXPECT_NE(window.str().find(std::string("[ide] ") + line), std::string::npos);
    EXPECT_NE(file.find(std::string("[ide] ") + line), std::string::npos);
  }
}

TEST_F(IdeLoggingTest, LaterInstancesWriteNoFile) {
  IdeLogOptions options;
  options.first_instance = false;
  configureIdeLogging(options);
  EXPECT_TRUE(debugLevelLogFiles.empty());
  EXPECT_EQ(debugPrimaryStream, &std::cerr);
  EXPECT_EQ(debugSecondaryStream, nullptr);
  EXPECT_FALSE(QFile::exists("log_ide.txt"));
}

}  // namespace
