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

TEST_F(SolverLoggingTest, DestinationsFollowQuietAndVerbose) {
  struct Case {
    bool quiet, verbose;
    int warn_and_up, dump_and_info;
  };
  const Case cases[] = {
      {false, false, 3, 2},
      {false, true, 3, 3},
      {true, false, 2, 2},
      {true, true, 2, 2},  // quiet wins
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "quiet " << c.quiet << ", verbose " << c.verbose);
    DebugDestinationMap.clear();
    SolverLogOptions options;
    options.quiet = c.quiet;
    options.verbose = c.verbose;
    configureSolverLogging(options);
    EXPECT_EQ(DebugDestinationMap, (std::map<int, int>{{1, c.dump_and_info},
                                                       {2, c.dump_and_info},
                                                       {4, c.warn_and_up},
                                                       {8, c.warn_and_up},
                                                       {16, c.warn_and_up}}));
    EXPECT_EQ(debugFatalMask, 16);
    EXPECT_EQ(debugPrimaryStream, &std::cerr);
    EXPECT_EQ(debugProgramName, "solver");
    EXPECT_TRUE(debugLevelLogFiles.empty());  // not the first instance
  }
}

TEST_F(SolverLoggingTest, FirstInstanceRotatesTheLogAndWritesAllLevelsToIt) {
  {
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
  EXPECT_EQ(text.count('\n'), 1);
}

TEST_F(SolverLoggingTest, FirstInstanceComesFromTheEnvironment) {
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
