/*
 * Checks how log lines are formatted, routed to two streams and per-level files, and turned into
 * exceptions for fatal levels. It also covers the printf-style formatter and the Qt relay for user
 * messages. The logger is configured through global variables, so the fixture points them at its
 * own streams and a temporary folder and resets them afterwards. Levels and destinations are bit
 * masks: a test first maps levels to destinations, then sets log files where it needs them, then
 * sends text and looks at what arrived where.
 */
#include "libraries/support/log.h"
#include "libraries/support/errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <limits>
#include <regex>
#include <sstream>
#include <thread>

namespace {

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its folder.
    ASSERT_TRUE(dir_.isValid());
    debugOutputEnabled = true;
    debugPrimaryStream = &primary_;
    debugSecondaryStream = &secondary_;
    debugProgramName = "ide";
    debugFatalMask = 0;
    DebugDestinationMap.clear();
    debugLevelLogFiles.clear();
    file_ = dir_.filePath("log.txt").toStdString();
  }
  void TearDown() override {
    // The streams are members and die with the fixture, so the globals must let go of them here.
    debugPrimaryStream = nullptr;
    debugSecondaryStream = nullptr;
    DebugDestinationMap.clear();
    debugLevelLogFiles.clear();
    debugFatalMask = 0;
    debugOutputEnabled = true;
  }
  // Returns an empty string when the file cannot be opened, so a file that was never created reads
  // like an empty one.
  std::string fileText() const {
    QFile f(QString::fromStdString(file_));
    if (!f.open(QIODevice::ReadOnly))
      return {};
    return f.readAll().toStdString();
  }

  QTemporaryDir dir_;
  std::ostringstream primary_, secondary_;
  std::string file_;
};

TEST_F(LogTest, LineHasLevelTagTimeAndProgramName) {
  // The tag is padded to eight characters, which is why two blanks follow "<info>" and one follows
  // "<error>": the times line up.
  const std::string info = formatLogLine(2, 13, "hello");
  EXPECT_TRUE(std::regex_match(info, std::regex(R"(<info>  \d\d:\d\d:\d\d \[ide\] hello)")))
      << info;
  const std::string error = formatLogLine(8, 13, "x");
  EXPECT_TRUE(std::regex_match(error, std::regex(R"(<error> \d\d:\d\d:\d\d \[ide\] x)"))) << error;
  // A level without a name still fills the eight columns.
  EXPECT_EQ(formatLogLine(32, 13, "y").substr(0, 8), "<>      ");
  EXPECT_EQ(formatLogLine(2, 13, ""), "");
  const std::string coloured = formatLogLine(4, 7, "c");
  // Colour 7 puts a 7-character escape sequence in front of the tag, while 13 above adds none.
  EXPECT_EQ(coloured.substr(0, 7), "\x1b[1;35m");
  // After the escape come the 8 characters of the padded tag and the 4 of the reset sequence, so
  // only the tag is coloured.
  EXPECT_EQ(coloured.substr(7, 8 + 4), "<warn>  \x1b[0m");
}

TEST_F(LogTest, DefaultDestinationsAndExclusions) {
  setDebugLevelDestinations(31, 11);
  setDebugLevelLogFile(31, file_);
  debug_send_to_stream(2, "all three", 16);
  // 16 asks for the destinations mapped to the level, and the added 1 takes the primary stream out
  // of them. The call below passes 4 without the 16 and reaches none of the three.
  debug_send_to_stream(2, "not primary", 16 + 1);
  debug_send_to_stream(4, "nowhere", 4);
  EXPECT_NE(primary_.str().find("all three"), std::string::npos);
  EXPECT_EQ(primary_.str().find("not primary"), std::string::npos);
  EXPECT_NE(secondary_.str().find("not primary"), std::string::npos);
  const std::string text = fileText();
  EXPECT_NE(text.find("all three\n"), std::string::npos);
  EXPECT_NE(text.find("not primary\n"), std::string::npos);
  EXPECT_EQ(text.find("nowhere"), std::string::npos);
}

TEST_F(LogTest, LevelMasksSetEveryBitTheyHold) {
  // One call can set several levels: 4 | 16 creates the two entries 4 and 16, each with
  // destinations 3.
  setDebugLevelDestinations(4 | 16, 3);
  EXPECT_EQ(DebugDestinationMap, (std::map<int, int>{{4, 3}, {16, 3}}));
  setDebugLevelDestinations(-1, 1);  // every bit, the sign bit too
  EXPECT_EQ(DebugDestinationMap.size(), 32u);
  // The sign bit alone is the smallest int, so the ordered map lists it first.
  EXPECT_EQ(DebugDestinationMap.begin()->first, std::numeric_limits<int>::min());
  // All bits except the sign bit, hence 31 entries and not 32.
  setDebugLevelLogFile(0x7fffffff, file_);
  EXPECT_EQ(debugLevelLogFiles.size(), 31u);
}

TEST_F(LogTest, PerLevelFilesReceiveTheirLevels) {
  const std::string warn_file = dir_.filePath("warn.txt").toStdString();
  // Names only the secondary stream. The files below are written all the same, so giving a level a
  // log file is enough to send it there.
  setDebugLevelDestinations(31, 2);
  setDebugLevelLogFile(2, file_);
  setDebugLevelLogFile(4 | 8, warn_file);
  debug_send_to_stream(2, "an info", 16);
  debug_send_to_stream(4, "a warning", 16);
  debug_send_to_stream(8, "an error", 16);
  EXPECT_NE(fileText().find("an info"), std::string::npos);
  EXPECT_EQ(fileText().find("a warning"), std::string::npos);
  QFile f(QString::fromStdString(warn_file));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const std::string warn_text = f.readAll().toStdString();
  EXPECT_NE(warn_text.find("a warning"), std::string::npos);
  EXPECT_NE(warn_text.find("an error"), std::string::npos);
  // Levels writing one file share its lock.
  EXPECT_EQ(debugLevelLogFiles[4].mutex, debugLevelLogFiles[8].mutex);
  EXPECT_NE(debugLevelLogFiles[2].mutex, debugLevelLogFiles[4].mutex);
}

TEST_F(LogTest, RelativeLogFileIsAnchoredInWorkingDirectory) {
  const QString previous = QDir::currentPath();
  QDir::setCurrent(dir_.path());
  setDebugLevelLogFile(2, "logs\\..\\log_ide.txt");
  // The directory is switched back before the check, so the path must have been made absolute when
  // it was set and not when it is first used.
  QDir::setCurrent(previous);
  // The temporary folder may be reached through a symbolic link, so its canonical form is
  // compared. "logs\.." cancels out and leaves just the file name.
  EXPECT_EQ(debugLevelLogFiles[2].path,
            QDir(dir_.path()).canonicalPath().toStdString() + "/log_ide.txt");
}

TEST_F(LogTest, UnwritableFileIsReportedOnOtherDestinations) {
  setDebugLevelDestinations(31, 3);
  // The parent folders do not exist, so opening the file fails.
  setDebugLevelLogFile(2, dir_.filePath("missing/dir/log.txt").toStdString());
  debug_send_to_stream(2, "text", 16);
  EXPECT_NE(primary_.str().find("Could not open log file"), std::string::npos);
}

TEST_F(LogTest, FatalMaskRaisesAfterWriting) {
  debugFatalMask = 16;
  setDebugLevelDestinations(16, 1);
  // The exception must come after the write, or the text explaining the fatal error would be lost.
  EXPECT_THROW(debug_send_to_stream(16, "fatal", 16), DebugFatalException);
  EXPECT_NE(primary_.str().find("fatal"), std::string::npos);
  // Resolving to no destination neither writes nor raises.
  setDebugLevelDestinations(16, 0);
  EXPECT_NO_THROW(debug_send_to_stream(16, "quiet", 16));
  // Switched-off output does nothing at all.
  setDebugLevelDestinations(16, 1);
  debugOutputEnabled = false;
  EXPECT_NO_THROW(debug_send_to_stream(16, "late", 16));
  EXPECT_EQ(primary_.str().find("late"), std::string::npos);
}

TEST_F(LogTest, ThreadsLoggingAtOnceKeepTheirLinesWhole) {
  setDebugLevelDestinations(31, 11);
  setDebugLevelLogFile(2, file_);
  setDebugLevelLogFile(8, file_);
  const std::string payload(200, 'x');
  auto work = [&](int level) {
    for (int i = 0; i < 300; ++i) debug_send_to_stream(level, payload, 16);
  };
  // Two levels with the same log file, so the threads compete for the file as well as for both
  // streams.
  std::thread a(work, 2), b(work, 8);
  a.join();
  b.join();
  for (const std::string& text : {primary_.str(), secondary_.str(), fileText()}) {
    std::istringstream lines(text);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
      ASSERT_TRUE(
          std::regex_match(line, std::regex(R"(<(info> |error>) \d\d:\d\d:\d\d \[ide\] x{200})")))
          << line;
    // Two threads with 300 lines each. The pattern catches mixed lines, and the count catches lost
    // ones.
    EXPECT_EQ(count, 600);
  }
}

TEST_F(LogTest, MissingDefaultLevelIsReported) {
  // SetUp left the destinations map empty, so level 2 has no entry; the complaint still has to
  // reach the primary stream.
  debug_send_to_stream(2, "x", 16);
  EXPECT_NE(primary_.str().find("Debug level not found in default destinations map."),
            std::string::npos);
}

TEST(FormatString, GrowsBeyondInitialBuffer) {
  EXPECT_EQ(formatString("%d", 5), "5");
  // Long enough to need the growth named in the test, so the result must not be cut off.
  const std::string long_text(200, 'x');
  EXPECT_EQ(formatString("%s-%d", long_text.c_str(), 42), long_text + "-42");
  EXPECT_EQ(formatString("%s", ""), "");
}

TEST(MessageOutput, EmitsOutsideParallelRegions) {
  int received = 0;
  // Connected without a receiver object, the function runs directly in the emitting thread, so no
  // event loop is needed.
  const QMetaObject::Connection connection = QObject::connect(
      &MessageOutputRegisterer::instance(), &MessageOutputRegisterer::messageReceived,
      [&](MessageLevel::Type type, const QString& text) {
        EXPECT_EQ(type, MessageLevel::Warning);
        EXPECT_EQ(text, QStringLiteral("w"));
        ++received;
      });
#pragma omp parallel num_threads(4)
  emitMessageOutput(MessageLevel::Warning, QStringLiteral("w"));
  // The relay outlives this test, while the function refers to a local counter, so the connection
  // must not stay.
  QObject::disconnect(connection);
  // Up to four threads run the emit statement, yet exactly one message may arrive.
  EXPECT_EQ(received, 1);
}

// CTest runs this case in a process of its own, so the worker below is the first to ask.
TEST(MessageOutput, RelayBelongsToTheMainThread) {
  QThread* relay_thread = nullptr;
  // Joining before the comparison makes sure the worker has stored the pointer.
  std::thread([&] { relay_thread = MessageOutputRegisterer::instance().thread(); }).join();
  // The relay is first asked for on the worker but must live in the main thread, because a thread
  // that has ended could no longer deliver its queued events.
  EXPECT_EQ(relay_thread, QThread::currentThread());
}

}  // namespace
