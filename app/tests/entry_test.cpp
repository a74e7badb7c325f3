/*
 * Checks the process-entry helpers in-process, without starting the program, and then the
 * fatal-signal handlers by crashing on purpose. The helper tests compare return values with fixed
 * expectations. The crash tests run their function in a child process through EXPECT_EXIT, so the
 * handlers it installs and its death leave the test runner untouched.
 */
#include "app/process_entry.h"
#include "platform/stack_trace.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

namespace {

TEST(ProcessEntry, QtVersionValue) {
  EXPECT_EQ(qtVersionValue("5.15.0"), 5 * 65536 + 15 * 256);
  EXPECT_EQ(qtVersionValue("5.15"), qtVersionValue("5.15.0"));
  // The non-numeric section counts 0 but keeps its place, so the 3 still has weight 1: 327680 + 0
  // + 3 = 327683.
  EXPECT_EQ(qtVersionValue("5.x.3"), 5 * 65536 + 3);
  EXPECT_LT(qtVersionValue("5.14.2"), qtVersionValue("5.15.0"));
  EXPECT_GT(qtVersionValue("6.0.0"), qtVersionValue("5.15.9"));
  QString found;
  QString required;
  EXPECT_TRUE(checkQtVersion(&found, &required));
  EXPECT_EQ(required, "5.15.0");
  EXPECT_EQ(found, QString(qVersion()));
}

TEST(ProcessEntry, OptionScanTakesWholeWordsOnly) {
  const struct {
    std::vector<const char*> arguments;
    bool solver, delay, help, version;
  } cases[] = {
      {{"orim"}, false, false, false, false},
      {{"orim", "-h", "-V"}, false, false, true, true},
      {{"orim", "-hx", "--help=1", "--Version", "-v"}, false, false, false, false},
      {{"orim", "-s", "a.js", "--delay", "--version"}, true, true, false, true},
      {{"orim", "--solver", "--from-ide=x"}, true, false, false, false},
  };
  for (const auto& c : cases) {
    // The scan only reads the strings, so casting const away is harmless; it stops at argc, so no
    // terminating null pointer is added.
    std::vector<char*> argv;
    for (const char* argument : c.arguments) argv.push_back(const_cast<char*>(argument));
    const EntryOptions options = scanEntryOptions(int(argv.size()), argv.data());
    EXPECT_EQ(options.solver, c.solver);
    EXPECT_EQ(options.delay, c.delay);
    EXPECT_EQ(options.help, c.help);
    EXPECT_EQ(options.version, c.version);
  }
}

TEST(ProcessEntry, DefaultStreamFileNameFollowsTheProgram) {
  const std::string name = getDefaultStreamLogName("stdout.txt");
  // The name is built from the target of /proc/self/exe, an absolute path, hence the leading
  // slash.
  EXPECT_EQ(name.substr(0, 1), "/");
  EXPECT_NE(name.find("entry_tests-stdout.txt"), std::string::npos) << name;
}

TEST(ProcessEntry, VersionAndUsageTexts) {
  // The text opens with a newline, so section 0 is empty and the title is section 1.
  EXPECT_EQ(versionText().section('\n', 1, 1), "Calvorin version 2021.05.05 (64-bit)");
  EXPECT_TRUE(versionText().endsWith("\n\n"));
  const QString usage = usageText("/opt/orim");
  EXPECT_TRUE(usage.startsWith("Usage: /opt/orim [parameters...]\n\n"));
  EXPECT_TRUE(usage.contains("\n    --chdir-to-script, -c  Change to script file directory"));
  EXPECT_TRUE(usage.endsWith("    --version, -V\tDisplay version information and exit.\n"));
}

void crashWithNullWrite() {
  installFatalSignalHandlers();
  // The volatile qualifiers keep the compiler from dropping the store or reasoning from the known
  // null.
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}

void crashWithAbort() {
  installFatalSignalHandlers();
  std::abort();
}

TEST(CrashHandlerDeathTest, SegmentationFaultPrintsSignalAndStack) {
  // The frame lines come from backtrace_symbols_fd: "binary(symbol+0x..) [0x...]".
  EXPECT_EXIT(crashWithNullWrite(), testing::KilledBySignal(SIGSEGV),
              "^\nError: signal 11:\n.*\\[0x");
}

TEST(CrashHandlerDeathTest, AbortPrintsSignalAndStack) {
  // KilledBySignal also demands that the process still dies of the signal after the report; a
  // handler that exited normally would fail here.
  EXPECT_EXIT(crashWithAbort(), testing::KilledBySignal(SIGABRT), "^\nError: signal 6:\n.*\\[0x");
}

}  // namespace
