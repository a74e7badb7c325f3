#include "solver/solver_arguments.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ArgumentCase {
  QStringList arguments;
  QString script;
  QStringList script_arguments;
  bool quiet;
  bool verbose;
  bool client_mode;
  QString server_name;
};

TEST(SolverArguments, ScriptFileOptionsAndClientMode) {
  const std::vector<ArgumentCase> cases = {
      // Options after the script belong to it, yet still count for the solver.
      {{"--solver", "-v", "a.js", "--quiet", "b"}, "a.js", {"--quiet", "b"}, true, true, false, ""},
      // Only a ".js" name (any case) is the script; what comes before it is passed over.
      {{"--solver", "x.txt", "y.JS", "z"}, "y.JS", {"z"}, false, false, false, ""},
      {{"--solver"}, "", {}, false, false, false, ""},
      // Client mode reads no script, even when one is named.
      {{"--solver", "--from-ide=orim-00ff", "a.js", "--from-ide=other"},
       "",
       {},
       false,
       false,
       true,
       "orim-00ff"},
      // Options are whole, case-sensitive words.
      {{"-s", "--Quiet", "-vv", "t.js"}, "t.js", {}, false, false, false, ""},
  };
  for (const ArgumentCase& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const SolverOptions options = parseSolverArguments(c.arguments);
    EXPECT_EQ(options.script_file, c.script);
    EXPECT_EQ(options.script_arguments, c.script_arguments);
    EXPECT_EQ(options.quiet, c.quiet);
    EXPECT_EQ(options.verbose, c.verbose);
    EXPECT_EQ(options.client_mode, c.client_mode);
    EXPECT_EQ(options.server_name, c.server_name);
  }
}

TEST(SolverArguments, DebugAndNoGuiScanTheWholeVector) {
  char program[] = "orim";
  char no_gui[] = "--no-gui";
  char debug[] = "-d";
  char script[] = "a.js";
  char* argv[] = {program, no_gui, debug, script};
  bool is_debug = false;
  bool is_no_gui = false;
  scanSolverGuiOptions(4, argv, &is_debug, &is_no_gui);
  EXPECT_TRUE(is_debug);
  EXPECT_TRUE(is_no_gui);

  is_debug = is_no_gui = false;
  scanSolverGuiOptions(2, argv + 2, &is_debug, &is_no_gui);
  EXPECT_TRUE(is_debug);
  EXPECT_FALSE(is_no_gui);
}

}  // namespace
