// Runs the example script through the built orim in a temporary folder; the
// solver's standard error goes into stderr_solver.txt there.
#include "testing/orim_process.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using SolverRunTest = orim_test::OrimProcessTest;

TEST_F(SolverRunTest, ExampleCopiesTheTableAndReportsOnStandardError) {
  QDir(folder_.path()).mkdir("data");
  // The last row lacks its second field, which comes back as nan in the copy; the long and the
  // tiny number must return digit for digit.
  write("data/in.csv", "1,123456789.12345679\n0.1,-2.5e-300\n3\n");
  // The two names differ in the case of their extension, and both must appear in the Touchstone
  // line. The files can be empty because just their names are checked.
  write("data/line.s2p", "");
  write("data/Cable.S2P", "");
  const int code = run(
      {"--solver", ORIM_SOURCE_DIR "/examples/csv_and_files.js", "data/in.csv", "data/out.csv"});
  const QByteArray error = readFile("stderr_solver.txt");
  EXPECT_EQ(code, 0) << error.toStdString();
  EXPECT_EQ(readFile("data/out.csv"), "1,123456789.12345679\n0.1,-2.5e-300\n3,nan\n");
  // The newline at the start of the pattern ties it to the beginning of a line, so a prefix before
  // the text would fail the test.
  EXPECT_TRUE(error.contains("\nCopied 2 columns of 3 rows to data/out.csv\n"))
      << error.toStdString();
  // out.csv is in the list, so the folder is read after the copy was written.
  EXPECT_TRUE(error.contains("\n[WARN]: Files: Cable.S2P, in.csv, line.s2p, out.csv\n"))
      << error.toStdString();
  EXPECT_TRUE(error.contains("\n[WARN]: <script> Touchstone files: Cable.S2P, line.s2p\n"))
      << error.toStdString();

  // A script error ends the run with status 1 and names the failing function.
  EXPECT_EQ(run({"--solver", ORIM_SOURCE_DIR "/examples/csv_and_files.js", "data/none.csv",
                 "data/out.csv"}),
            1);
  EXPECT_TRUE(
      readFile("stderr_solver.txt").contains("loadDoubleVectorArrayFromCsvFile: Cannot open file"));

  // Too few arguments give status 2 with a usage text, distinct from status 1 for a script error.
  EXPECT_EQ(run({"--solver", ORIM_SOURCE_DIR "/examples/csv_and_files.js"}), 2);
  EXPECT_TRUE(readFile("stderr_solver.txt").contains("[ERROR]: Usage: csv_and_files.js"));
}

TEST_F(SolverRunTest, ScriptOpensAProjectFile) {
  write("p.js", "Out.info(loadProjectFromFile(Cli.getArgument(1)).name);\n");
  // The blank in the folder name checks that the path reaches the script as one argument.
  write("my dir/p.siproj",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE PelzoProject>\n"
        "<project version=\"1\" name=\"Via Study\" type=\"si\"/>\n");
  EXPECT_EQ(run({"--solver", "-g", "p.js", "my dir/p.siproj"}), 0)
      << readFile("stderr_solver.txt").toStdString();
  EXPECT_TRUE(readFile("stderr_solver.txt").contains("\nVia Study\n"))
      << readFile("stderr_solver.txt").toStdString();

  // The script does not catch the load error, so the run ends with status 1.
  EXPECT_EQ(run({"--solver", "-g", "p.js", "none.siproj"}), 1);
  EXPECT_TRUE(readFile("stderr_solver.txt")
                  .contains("loadProjectFromFile: Error loading project from file "
                            "\"none.siproj\": The specified file doesn't exist."))
      << readFile("stderr_solver.txt").toStdString();
}

}  // namespace
