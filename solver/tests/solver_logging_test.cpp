/*
 * Drives configureSolverLogging with different options and reads back what reached the console and
 * log_solver.txt. In the tests that log, configuring comes first, because it leaves
 * debugPrimaryStream at std::cerr; a local string stream can take its place only afterwards. That
 * stream pointer and debugLevelLogFiles are process-wide, so one case's settings would otherwise
 * carry over to the next. The last test covers the environment variable behind
 * solverIsFirstInstance.
 */
#include "solver/solver_logging.h"

#include "libraries/support/log.h"
#include "libraries/support/log_files.h"
#include "testing/log_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace {

// Every case changes the process-wide log; put it back afterwards.
using SolverLoggingTest = orim_test::LogSetUpTest;

// One line of every level, then where each landed: on the console (the
// primary stream) and in the log file of a first instance.
TEST_F(SolverLoggingTest, LinesLandOnTheConsoleAndInTheFileByQuietAndVerbose) {
  struct Case {
    const char* name;
    bool quiet, verbose;
    bool info_on_console, warning_on_console;
  };
  const Case cases[] = {
      {"default", false, false, false, true},
      {"verbose", false, true, true, true},
      {"quiet", true, false, false, false},
      {"quiet wins over verbose", true, true, false, false},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file_name = "log_solver.txt";
    // Both names are cleared so that a case does not start with the log of the case before it,
    // which would be rotated.
    QFile::remove(QString::fromStdString(file_name));
    QFile::remove("log_solver.old.txt");
    SolverLogOptions options;
    options.quiet = c.quiet;
    options.verbose = c.verbose;
    options.first_instance = true;
    configureSolverLogging(options);
    EXPECT_EQ(debugPrimaryStream, &std::cerr);
    std::ostringstream console;
    debugPrimaryStream = &console;

    // The run number makes the texts differ between cases, so a line left from an earlier case
    // cannot satisfy a search.
    const std::string tag = " run " + std::to_string(++run);
    logDump(QString::fromStdString("dump" + tag));
    logInfo(QString::fromStdString("info" + tag));
    logWarning(QString::fromStdString("warning" + tag));
    logError(QString::fromStdString("error" + tag));

    const std::string shown = console.str();
    EXPECT_EQ(shown.find("dump" + tag) != std::string::npos, c.info_on_console) << shown;
    EXPECT_EQ(shown.find("info" + tag) != std::string::npos, c.info_on_console) << shown;
    EXPECT_EQ(shown.find("warning" + tag) != std::string::npos, c.warning_on_console) << shown;
    EXPECT_EQ(shown.find("error" + tag) != std::string::npos, c.warning_on_console) << shown;
    // When warnings are shown, the first bracket must open the solver tag; otherwise both sides
    // are npos and no tag may appear.
    EXPECT_EQ(shown.find("[solver] "), c.warning_on_console ? shown.find('[') : std::string::npos);

    // The file holds every line whatever the console shows.
    QFile log(QString::fromStdString(file_name));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const std::string text = log.readAll().toStdString();
    for (const char* level : {"dump", "info", "warning", "error"})
      EXPECT_NE(text.find(level + tag), std::string::npos) << level << "\n" << text;
  }
}

// A later instance writes no file: its lines only reach the console.
TEST_F(SolverLoggingTest, LaterInstancesWriteNoFile) {
  configureSolverLogging(SolverLogOptions());
  std::ostringstream console;
  debugPrimaryStream = &console;
  logWarning("careful");
  EXPECT_NE(console.str().find("[solver] careful"), std::string::npos) << console.str();
  EXPECT_FALSE(QFile::exists("log_solver.txt"));
}

TEST_F(SolverLoggingTest, FirstInstanceRotatesTheLogAndWritesAllLevelsToIt) {
  {
    // The inner scope closes the file, which flushes the text to disk before
    // configureSolverLogging moves it.
    QFile previous("log_solver.txt");
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("previous run\n");
  }
  SolverLogOptions options;
  options.first_instance = true;
  configureSolverLogging(options);

  QFile old("log_solver.old.txt");
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), QByteArray("previous run\n"));
  const std::string expected = QDir(dir_.path()).absoluteFilePath("log_solver.txt").toStdString();
  // The five level entries name one file, so they must share one mutex too; with separate ones,
  // two levels could write to it at the same time.
  ASSERT_EQ(debugLevelLogFiles.size(), 5u);
  for (const auto& entry : debugLevelLogFiles) {
    EXPECT_EQ(entry.second.path, expected);
    EXPECT_EQ(entry.second.mutex, debugLevelLogFiles.begin()->second.mutex);
  }

  std::ostringstream console;
  debugPrimaryStream = &console;
  logErrorReport(4, "careful", "f", "file.cpp", 3);
  logErrorReport(8, nullptr, "f", "file.cpp", 3);  // no text: nothing at all
  EXPECT_NE(console.str().find("] careful\n"), std::string::npos);
  EXPECT_EQ(console.str().find("file.cpp"), std::string::npos);  // the place is not logged
  QFile log("log_solver.txt");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QByteArray text = log.readAll();
  EXPECT_TRUE(text.startsWith("<warn>  ")) << text.toStdString();
  // A single newline shows that the report without text added nothing to the file, and that the
  // previous run's line is no longer in it.
  EXPECT_EQ(text.count('\n'), 1);
}

TEST_F(SolverLoggingTest, FirstInstanceComesFromTheEnvironment) {
  // A number other than zero counts as true, even a negative one; an empty or non-numeric value
  // counts as false, as does an unset variable.
  const std::pair<const char*, bool> cases[] = {{"1", true}, {"7", true},  {"0", false},
                                                {"", false}, {"x", false}, {"-1", true}};
  for (const auto& c : cases) {
    qputenv("PELZO_FIRST_INSTANCE", c.first);
    EXPECT_EQ(solverIsFirstInstance(), c.second) << c.first;
  }
  qunsetenv("PELZO_FIRST_INSTANCE");
  EXPECT_FALSE(solverIsFirstInstance());
}

}  // namespace
