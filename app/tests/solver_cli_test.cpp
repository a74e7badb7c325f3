// Runs the built orim in a temporary folder, with its standard streams on
// pipes (so they go into the stream files) or on a pseudo-terminal.

#include "testing/orim_process.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads the files orim leaves as text, empty when there is none.
class OrimRun : public orim_test::OrimProcessTest {
 protected:
  QString read(const QString& name) const {
    return exists(name) ? QString::fromUtf8(readFile(name)) : QString();
  }
};

TEST_F(OrimRun, CompletionValueIsTheExitCode) {
  write("t.js", "1+2\n");
  EXPECT_EQ(run({"--solver", "t.js", "a", "b"}), 3);
  EXPECT_TRUE(pipe_output_.isEmpty());
  EXPECT_EQ(read("stderr_solver.txt"), "Input file \"t.js\" loaded, processing...\n");
  // Nothing went to standard output: its file is gone again.
  EXPECT_FALSE(exists("stdout_solver.txt"));
  EXPECT_FALSE(exists("log_solver.txt"));
}

// A failure never ends with status 0: what does not fit 1 to 255 becomes 1.
TEST_F(OrimRun, ExitStatusOfWhatDoesNotFitIsOne) {
  const struct {
    const char* script;
    int status;
  } cases[] = {
      {"System.exit(256);", 1},
      {"exit(1e10);", 1},
      {"exit(NaN);", 1},
      {"exit('x');", 1},
      {"2147483648;", 1},
      {"-1;", 1},
      {"0.5;", 1},
      {"System.exit(7);", 7},
      {"exit(255);", 255},
      {"exit();", 0},
      {"System.exit(0);", 0},
      {"'text';", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    write("t.js", c.script);
    EXPECT_EQ(run({"--solver", "-g", "t.js"}), c.status);
  }
}

// Scripts over 64 MB and FIFOs in a script's place are refused with a message.
TEST_F(OrimRun, HugeScriptsAndFifosAreRefused) {
  write("huge.js", QByteArray(64 * 1024 * 1024 + 1, ' '));
  EXPECT_EQ(run({"--solver", "-g", "huge.js"}), 1);
  EXPECT_TRUE(read("stderr_solver.txt")
                  .contains("[ERROR]: Cannot read input file: The file is larger than 67108864 "
                            "bytes."));
  ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.js")).constData(), 0600), 0);
  EXPECT_EQ(run({"--solver", "-g", "fifo.js"}), 1);
  EXPECT_TRUE(
      read("stderr_solver.txt").contains("[ERROR]: Cannot read input file: Not a regular file."));
}

// Instances started beside a running one append to the stream file it
// writes, instead of rotating it away or emptying it.
TEST_F(OrimRun, StreamFilesOfARunningInstanceAreAppendedToNotRotated) {
  // The slow one runs until the test releases it, so a loaded machine cannot
  // let it end before the quick ones have started; its own limit (five
  // minutes at least) is only there should the test itself die, and lies
  // past everything the test may wait for before the release.
  write("slow.js",
        "Out.warning('first of the slow one');\n"
        "for (var i = 0; i < 3000 && !Fs.fileExists('release'); ++i) System.msleep(100);\n"
        "Out.warning('last of the slow one');\n");
  write("quick.js", "Out.warning('quick one');\n");
  const std::unique_ptr<QProcess> slow = start({"--solver", "-g", "slow.js"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return read("stderr_solver.txt").contains("first"); }, 60000));
  EXPECT_EQ(run({"--solver", "-g", "quick.js"}), 0);
  EXPECT_EQ(run({"--solver", "-g", "quick.js"}), 0);
  write("release", "");
  ASSERT_TRUE(slow->waitForFinished(30000));
  const QString text = read("stderr_solver.txt");
  EXPECT_TRUE(text.contains("first of the slow one")) << text.toStdString();
  EXPECT_TRUE(text.contains("last of the slow one")) << text.toStdString();
  EXPECT_EQ(text.count("quick one"), 2) << text.toStdString();
  EXPECT_FALSE(read("stderr_solver.old.txt").contains("slow one"));

  // Alone again, the next start rotates the file as before.
  EXPECT_EQ(run({"--solver", "-g", "quick.js"}), 0);
  EXPECT_TRUE(read("stderr_solver.old.txt").contains("last of the slow one"));
  EXPECT_EQ(read("stderr_solver.txt").count("quick one"), 1);
}

// A FIFO planted under a stream file's name is neither waited on nor
// written into.
TEST_F(OrimRun, FifoInPlaceOfAStreamFileDoesNotBlock) {
  write("t.js", "1+2\n");
  ASSERT_EQ(::mkfifo(QFile::encodeName(path("stderr_solver.txt")).constData(), 0600), 0);
  EXPECT_EQ(run({"--solver", "-g", "t.js"}), 3);
  EXPECT_TRUE(pipe_output_.contains("Input file \"t.js\" loaded")) << pipe_output_.toStdString();
}

// Under any address-space limit the solver either runs or ends with status
// 1 and a message: never a signal, never an endless loop, and what it needs
// at start-up does not grow with the CPU count.
TEST_F(OrimRun, AddressSpaceLimitsEndWithAMessageOrARun) {
  if (QStandardPaths::findExecutable("prlimit").isEmpty())
    GTEST_SKIP() << "prlimit is not installed";
  write("zero.js", "0;\n");
  for (const char* limit : {"500000000", "1000000000", "2000000000", "3000000000", "5000000000"}) {
    SCOPED_TRACE(limit);
    QFile::remove(path("stderr_solver.txt"));
    QProcess process;
    process.setProcessEnvironment(environment({}, true));
    process.setWorkingDirectory(folder_.path());
    process.start("prlimit", {QStringLiteral("--as=") + limit, QStringLiteral(ORIM_BINARY),
                              "--solver", "-g", "zero.js"});
    ASSERT_TRUE(process.waitForFinished(120000));
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
    const int status = process.exitCode();
    EXPECT_TRUE(status == 0 || status == 1) << status;
    if (status == 1) {
      EXPECT_TRUE(read("stderr_solver.txt").contains("[ERROR]: Solver process ran out of memory."))
          << read("stderr_solver.txt").toStdString();
    }
  }
}

// An analysis under an address-space limit (ulimit -v) runs on the threads
// that fit beside it and gives its result, on a machine with any CPU count;
// below what the solver needs at all it says so.
TEST_F(OrimRun, AnAnalysisUnderAnAddressSpaceLimitGivesItsResult) {
  write("deltal_2l.js",
        "var t = [10, 5].map(function(l) {\n"
        "  return loadBlockFromFile('" ORIM_SOURCE_DIR
        "/examples/line_' + l + 'in.s4p'); });\n"
        "var r = DeltaL.calculateDeltaL2L(t[0], t[1]);\n"
        "Out.important(DeltaL.getTraceReportTableCsv([r], 10, 5, 0));\n"
        "0;\n");
  // A few threads under the limit, beside the rest of a parallel test run: give it time.
  run_timeout_ms_ = 180000;
  address_space_limit_ = 4000000000;
  // The same with a count of the user's, as many as this machine's CPUs or more.
  QProcessEnvironment user_count;
  user_count.insert("OMP_NUM_THREADS", "15");
  for (const QProcessEnvironment& extra : {QProcessEnvironment(), user_count}) {
    SCOPED_TRACE(extra.isEmpty() ? "OMP_NUM_THREADS as inherited" : "OMP_NUM_THREADS=15");
    EXPECT_EQ(run({"--solver", "-g", "deltal_2l.js"}, extra), 0);
    EXPECT_TRUE(read("stderr_solver.txt").contains("\"L1-L2\",10,5,5"))
        << read("stderr_solver.txt").toStdString();
  }

  address_space_limit_ = 2000000000;
  EXPECT_EQ(run({"--solver", "-g", "deltal_2l.js"}), 1);
  const QString said = read("stderr_solver.txt");
  EXPECT_TRUE(said.contains("[ERROR]: Solver process ran out of memory. ")) << said.toStdString();
  // It says what a script run needs, and that is enough for one.
  const QRegularExpressionMatch need =
      QRegularExpression("the solver needs a limit of at least (\\d+) MiB\\.").match(said);
  ASSERT_TRUE(need.hasMatch()) << said.toStdString();
  write("zero.js", "0;\n");
  address_space_limit_ = need.captured(1).toLongLong() << 20;
  EXPECT_EQ(run({"--solver", "-g", "zero.js"}), 0) << read("stderr_solver.txt").toStdString();
}

// A thread count of the user's under a memory limit (OMP_NUM_THREADS=$(nproc) beside ulimit -v
// or ulimit -d in a batch job, any larger count, or none the run time takes): the solver gets
// past loading its libraries at once and runs on the threads that fit, or, where the limit leaves
// no room for a script run, says what a run needs and which limit is in the way.
TEST_F(OrimRun, AUserThreadCountUnderAMemoryLimitRunsOrSaysWhatARunNeeds) {
  write("zero.js", "0;\n");
  constexpr qint64 kMiB = qint64(1) << 20;
  constexpr qint64 kGiB = qint64(1) << 30;
  enum Kind { kAddressSpace, kData };
  const struct {
    Kind kind;
    const char* threads;  // nullptr: unset
    qint64 limit;
    int status;
  } cases[] = {
      {kAddressSpace, "6", kGiB, 1},
      {kAddressSpace, "8", kGiB, 1},
      {kAddressSpace, "15", kGiB, 1},
      {kAddressSpace, "99999", kGiB, 1},
      {kAddressSpace, "4", 2 * kGiB, 1},
      {kAddressSpace, "15", 2 * kGiB, 1},
      {kAddressSpace, "99999", 2 * kGiB, 1},
      {kAddressSpace, "2147483648", 2 * kGiB, 1},
      {kAddressSpace, "15", 4000000000, 0},
      {kAddressSpace, "99999", 4000000000, 0},
      {kAddressSpace, "15,2", 4000000000, 0},
      // The data limit counts the thread buffers and the script engine's pool, not the rest.
      {kData, nullptr, 512 * kMiB, 1},
      {kData, "", kGiB, 1},
      {kData, "0", 512 * kMiB, 1},
      {kData, "abc", kGiB, 1},
      {kData, "15", kGiB, 1},
      {kData, "1", 512 * kMiB, 1},
      {kData, "1", 2 * kGiB, 1},
      {kData, "99999", 2 * kGiB, 1},
      {kData, "15", 4000000000, 0},
      {kData, nullptr, 4000000000, 0},
  };
  const QByteArray inherited = qgetenv("OMP_NUM_THREADS");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind == kData ? "data" : "address-space") + " limit " +
                 std::to_string(c.limit) + ", OMP_NUM_THREADS " +
                 (c.threads ? std::string("=") + c.threads : std::string("unset")));
    QFile::remove(path("stderr_solver.txt"));
    address_space_limit_ = c.kind == kAddressSpace ? c.limit : 0;
    data_limit_ = c.kind == kData ? c.limit : 0;
    QProcessEnvironment extra;
    if (c.threads != nullptr)
      extra.insert("OMP_NUM_THREADS", c.threads);
    else
      qunsetenv("OMP_NUM_THREADS");
    EXPECT_EQ(run({"--solver", "-g", "zero.js"}, extra), c.status)
        << read("stderr_solver.txt").toStdString();
    if (!inherited.isNull())
      qputenv("OMP_NUM_THREADS", inherited);
    if (c.status != 0) {
      const QString said = read("stderr_solver.txt");
      EXPECT_TRUE(
          said.contains("[ERROR]: Solver process ran out of memory. Every script run "
                        "needs"))
          << said.toStdString();
      EXPECT_TRUE(said.contains(c.kind == kData ? "(ulimit -d)" : "(ulimit -v)"))
          << said.toStdString();
    }
  }
}

// The workbench with a thread count of the user's under a 2 GiB limit starts, and so does the
// solver it starts under the limit and the count it hands down: the solver connects back.
TEST_F(OrimRun, AWorkbenchWithAUserThreadCountUnderAnAddressSpaceLimitStartsItsSolver) {
  address_space_limit_ = qint64(2) << 30;
  QProcessEnvironment extra;
  extra.insert("OMP_NUM_THREADS", "15");
  const std::unique_ptr<QProcess> workbench = start({}, extra);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return read("stderr_solver.txt").contains("Local client connected to server."); },
      60000))
      << read("stderr_solver.txt").toStdString();
  EXPECT_EQ(workbench->state(), QProcess::Running) << workbench->exitCode();
  workbench->terminate();
  EXPECT_TRUE(workbench->waitForFinished(10000));
}

// An OMP_NUM_THREADS that the OpenMP run time rejects (a batch script's OMP_NUM_THREADS=$N with
// N unset) chooses no count: the threads still fit the address-space limit, on any CPU count.
TEST_F(OrimRun, AThreadCountSettingTheRunTimeRejectsCountsAsUnset) {
  write("zero.js", "0;\n");
  address_space_limit_ = 3500000000;
  for (const char* value : {"", "abc", "0", " , ", "-4"}) {
    SCOPED_TRACE(std::string("OMP_NUM_THREADS=") + value);
    QProcessEnvironment extra;
    extra.insert("OMP_NUM_THREADS", value);
    EXPECT_EQ(run({"--solver", "-g", "zero.js"}, extra), 0)
        << read("stderr_solver.txt").toStdString();
  }
}

// A write past the file-size limit (ulimit -f) fails instead of ending the
// process: the solver's save reports it, keeps the old file and the script
// goes on; the workbench goes on past its first log lines.
TEST_F(OrimRun, AWritePastTheFileSizeLimitFailsAndTheProcessGoesOn) {
  write("out.csv", "old\n");
  write("save.js",
        "var v = [];\n"
        "for (var i = 0; i < 20000; ++i) v.push(i * 1.2345678901);\n"
        "try {\n"
        "  Util.saveDoubleVectorToCsvFile('out.csv', Util.createDoubleVectorFromArray(v));\n"
        "} catch (e) { Out.warning('' + e); }\n"
        "Out.warning('after the save');\n"
        "0;\n");
  file_size_limit_ = 64 * 1024;
  EXPECT_EQ(run({"--solver", "-g", "save.js"}), 0);
  const QString text = read("stderr_solver.txt");
  EXPECT_TRUE(
      text.contains("Cannot save CSV data to \"out.csv\": Cannot save to file: File too "
                    "large"))
      << text.toStdString();
  EXPECT_TRUE(text.contains("after the save")) << text.toStdString();
  EXPECT_EQ(readFile("out.csv"), "old\n");

  // Its start-up lines alone go past 64 bytes of the stream file; it goes on
  // to start its solver.
  file_size_limit_ = 64;
  QFile::remove(path("stderr_solver.txt"));
  const std::unique_ptr<QProcess> workbench = start({});
  EXPECT_TRUE(QTest::qWaitFor([&] { return !read("stderr_solver.txt").isEmpty(); }, 30000));
  EXPECT_EQ(workbench->state(), QProcess::Running) << workbench->exitCode();
  workbench->terminate();
  EXPECT_TRUE(workbench->waitForFinished(10000));
}

// A field-solver sweep under a 4 GB address-space limit runs its frequencies on the workers that
// fit beside the solver's buffers and factors, and gives its model.
TEST_F(OrimRun, AFieldSolverSweepUnderAnAddressSpaceLimitGivesItsModel) {
  write("sweep.js",
        "var s = new MaterialCharacterizationSettings(); s.setTraceIsDifferential(true);\n"
        "s.setTruncationFrequency(2e8); var r = new MaterialCharacterizationResult();\n"
        "r.setDk(3.9); r.setDf(0.01);\n"
        "var m = MaterialCharacterization.calculateSmoothMatrix(s, r);\n"
        "Out.important('model ports ' + m.getNumPorts());\n"
        "0;\n");
  run_timeout_ms_ = 120000;
  address_space_limit_ = 4000000000;
  EXPECT_EQ(run({"--solver", "-g", "sweep.js"}), 0);
  EXPECT_TRUE(read("stderr_solver.txt").contains("model ports 4"))
      << read("stderr_solver.txt").toStdString();
}

TEST_F(OrimRun, ExampleScriptsRun) {
  EXPECT_EQ(run({"--solver", "-g", ORIM_SOURCE_DIR "/examples/reflection.js"}), 0);
  EXPECT_TRUE(read("stderr_solver.txt").contains("Z = 150 ohm: gamma = 0.5\n"));

  // The script's arguments are the ones after it; the base globals are in place.
  write("in.csv", "1,2\n3,4\n");
  write("a.s2p", "");
  EXPECT_EQ(
      run({"--solver", "-g", ORIM_SOURCE_DIR "/examples/csv_and_files.js", "in.csv", "out.csv"}),
      0);
  EXPECT_EQ(read("out.csv"), read("in.csv"));
  EXPECT_TRUE(read("stderr_solver.txt").contains("[WARN]: <script> Touchstone files: a.s2p\n"));
  EXPECT_EQ(run({"--solver", "-g", ORIM_SOURCE_DIR "/examples/csv_and_files.js"}), 2);
}

// A Touchstone file cut short stops the script with the reader's words, naming where: inside a
// point, inside the exponent of its last number, or a 2.0 file with fewer points than it gives.
// Before, what stood ahead of the cut was read without a word.
TEST_F(OrimRun, ATouchstoneFileCutShortStopsTheScriptInWords) {
  const auto example = [](const char* name) {
    QFile file(QStringLiteral(ORIM_SOURCE_DIR "/examples/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
  };
  const struct {
    const char* file;
    QByteArray text;
    const char* words;
  } cases[] = {
      {"cut.s4p", example("coupled_pair.s4p").left(30000),
       "The network data end inside the point that begins at line 252, with 15 of its 33 numbers: "
       "the file is cut short, or its port count (4) is not that of its data."},
      {"cut.s4p", example("snp_to_smp/NEXT_TX0_RX0.s4p").left(10645),
       "The number \"9.982618e-\" at line 215 does not read whole: the file is cut short inside "
       "it, or the number is damaged."},
      {"cut.s2p",
       "[Version] 2.0\n# GHz S RI\n[Number of Ports] 2\n[Two-Port Data Order] 12_21\n"
       "[Number of Frequencies] 3\n[Network Data]\n1 0.1 0 0.9 0 0.9 0 0.1 0\n"
       "2 0.1 0 0.8 0 0.8 0 0.1 0\n",
       "The network data hold 2 points of the 3 that [number of frequencies] gives: the file is "
       "cut short, or its count is wrong."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    write(c.file, c.text);
    EXPECT_NE(run({"--solver", "-g", ORIM_SOURCE_DIR "/examples/check.js", c.file}), 0);
    EXPECT_TRUE(
        read("stderr_solver.txt")
            .contains(QStringLiteral("[ERROR]: Uncaught exception in the script at line 10: "
                                     "Error: loadBlockFromFile: Error loading Touchstone "
                                     "file. Error loading file \"%1\": Touchstone parser: "
                                     "%2\n")
                          .arg(c.file, c.words)))
        << read("stderr_solver.txt").toStdString();
  }
}

TEST_F(OrimRun, IncompleteScriptShowsSourceContext) {
  write("t.js", "var a = 1;\nvar b = a *\n");
  EXPECT_EQ(run({"--solver", "t.js"}), 1);
  const QString error = read("stderr_solver.txt");
  EXPECT_TRUE(error.contains("[ERROR]: Incomplete script at line 2, column "))
      << error.toStdString();
  EXPECT_TRUE(error.contains("[WARN]: Source context:\n1   var a = 1;\n2   var b = a *\n3   \n"))
      << error.toStdString();
}

TEST_F(OrimRun, UncaughtThrowShowsContextAndBacktrace) {
  write("t.js", "function f(x) {\n  throw 'bad ' + x;\n}\nf(1);\n");
  EXPECT_EQ(run({"--solver", "-g", "t.js"}), 1);
  const QString error = read("stderr_solver.txt");
  EXPECT_TRUE(error.contains("[ERROR]: Uncaught exception in the script at line 2: bad 1\n"))
      << error.toStdString();
  EXPECT_TRUE(error.contains("[WARN]: Source context:\n1   function f(x) {\n2     throw"));
  EXPECT_TRUE(error.contains("[WARN]: Backtrace:\nf(x = 1) at 2\n<global>() at 4\n"))
      << error.toStdString();
}

TEST_F(OrimRun, MissingOrUnreadableScript) {
  EXPECT_EQ(run({"--solver"}), 1);
  EXPECT_EQ(read("stderr_solver.txt"), "[ERROR]: Input file not specified, exiting.\n");
  EXPECT_EQ(run({"--solver", "absent.js"}), 1);
  EXPECT_TRUE(read("stderr_solver.txt").startsWith("[ERROR]: Cannot read input file: "));
  // The first run's output is kept as the old copy.
  EXPECT_EQ(read("stderr_solver.old.txt"), "[ERROR]: Input file not specified, exiting.\n");
}

TEST_F(OrimRun, NoGuiRunsWithoutAnyDisplay) {
  write("t.js", "40 + 2");
  EXPECT_EQ(run({"--solver", "--no-gui", "t.js"}, {}, false), 42);
}

TEST_F(OrimRun, WithoutDisplayTheSolverRunsWithoutGui) {
  write("t.js", "40 + 2");
  EXPECT_EQ(run({"--solver", "t.js"}, {}, false), 42);
  // The script debugger cannot run there: a clear error instead of an abort.
  EXPECT_EQ(run({"--solver", "-d", "t.js"}, {}, false), 1);
  EXPECT_TRUE(read("stderr_solver.txt").contains("The script debugger needs a display."))
      << read("stderr_solver.txt").toStdString();
}

TEST_F(OrimRun, ChdirToScriptFindsARelativeScript) {
  write("sub/t.js", "5");
  EXPECT_EQ(run({"--solver", "-c", "-g", "sub/t.js"}), 5);
}

TEST_F(OrimRun, QuietAndVerboseAndTheLogFile) {
  write("t.js", "0");
  QProcessEnvironment first;
  first.insert("PELZO_FIRST_INSTANCE", "1");

  EXPECT_EQ(run({"--solver", "-g", "-q", "t.js"}, first), 0);
  EXPECT_FALSE(exists("stderr_solver.txt"));
  const QString log = read("log_solver.txt");
  EXPECT_TRUE(log.contains("[solver] SolverApplication::run(): Solver starting..."))
      << log.toStdString();
  EXPECT_TRUE(log.contains("Running in CLI mode."));
  EXPECT_TRUE(log.contains("Elapsed script time: 00:00:"));
  EXPECT_TRUE(log.contains("Execution finished."));

  EXPECT_EQ(run({"--solver", "-g", "-v", "t.js"}, first), 0);
  EXPECT_TRUE(exists("log_solver.old.txt"));
  const QString verbose = read("stderr_solver.txt");
  EXPECT_TRUE(verbose.contains("[solver] Loading input file \"t.js\"."));
  EXPECT_TRUE(verbose.contains("Current directory is \""));
  EXPECT_TRUE(verbose.contains("Using \"" + runtime_folder_.path() +
                               "/Ostrevo/Calvorin.ini\" as a user-specific settings file"))
      << verbose.toStdString();
}

TEST_F(OrimRun, VersionAndHelpGoToTheWorkbenchStreamFile) {
  EXPECT_EQ(run({"--version"}), 0);
  EXPECT_TRUE(read("stderr_ide.txt").startsWith("\nCalvorin version 2021.05.05 (64-bit)\n"));
  EXPECT_EQ(run({"--help", "-V"}), 0);
  const QString help = read("stderr_ide.txt");
  EXPECT_TRUE(help.startsWith("\nCalvorin version"));
  EXPECT_TRUE(help.contains("\n\nUsage: "));
  // With the solver option the solver's file receives it, and no script runs.
  write("t.js", "9");
  EXPECT_EQ(run({"--solver", "--version", "t.js"}), 0);
  EXPECT_FALSE(read("stderr_solver.txt").contains("Usage"));
  EXPECT_FALSE(read("stderr_solver.txt").contains("Input file"));
}

TEST_F(OrimRun, WorkbenchWithoutADisplaySaysSo) {
  EXPECT_EQ(run({}, {}, false), 1);
  EXPECT_TRUE(
      read("stderr_ide.txt").contains("Cannot start the workbench: no display is available."));
}

TEST_F(OrimRun, SegmentationFaultPrintsSignalAndStack) {
  write("loop.js", "while (true) {}\n");
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_RUNTIME_DIR", runtime_folder_.path());
  process.setProcessEnvironment(environment);
  process.setWorkingDirectory(folder_.path());
  process.start(ORIM_BINARY, {"--solver", "-g", "loop.js"});
  ASSERT_TRUE(process.waitForStarted());
  // Wait until the script runs, then fault the process from outside.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return read("stderr_solver.txt").contains("processing"); }, 60000))
      << read("stderr_solver.txt").toStdString();
  ::kill(pid_t(process.processId()), SIGSEGV);
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
  const QString error = read("stderr_solver.txt");
  EXPECT_TRUE(error.contains("processing...\n\nError: signal 11:\n")) << error.toStdString();
  EXPECT_TRUE(error.contains("orim(")) << error.toStdString();
}

TEST_F(OrimRun, StreamFileThatIsALinkIsNotFollowed) {
  // The old name is taken by a folder, so the link cannot be moved aside.
  write("stderr_solver.old.txt/keep", "");
  write("victim.txt", "keep");
  ASSERT_EQ(::symlink("victim.txt", path("stderr_solver.txt").toLocal8Bit().constData()), 0);
  write("t.js", "Out.error('written');\n");
  EXPECT_EQ(run({"--solver", "-g", "t.js"}), 0);
  EXPECT_EQ(read("victim.txt"), "keep");
  // Standard error stayed where it was.
  EXPECT_TRUE(pipe_output_.contains("[ERROR]: written")) << pipe_output_.toStdString();
}

TEST_F(OrimRun, TerminalKeepsTheOutput) {
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::chdir(folder_.path().toLocal8Bit().constData()) != 0)
      _exit(100);
    ::execl(ORIM_BINARY, ORIM_BINARY, "--version", static_cast<char*>(nullptr));
    _exit(101);
  }
  QByteArray output;
  char buffer[4096];
  for (;;) {
    const ssize_t count = ::read(master, buffer, sizeof(buffer));
    if (count <= 0)
      break;
    output.append(buffer, int(count));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(master);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(output.contains("Calvorin version 2021.05.05")) << output.toStdString();
  EXPECT_FALSE(exists("stderr_ide.txt"));
  EXPECT_FALSE(exists("stdout_ide.txt"));
}

}  // namespace
