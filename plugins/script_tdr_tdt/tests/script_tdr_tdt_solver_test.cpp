// The TdrTdt namespace inside the built orim: the example script on the
// example matched line.
#include "testing/orim_process.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class TdrTdtSolverRun : public orim_test::OrimProcessTest {};

TEST_F(TdrTdtSolverRun, ExampleScriptPrintsTheResponsesOfTheMatchedLine) {
  const int code = run({"--solver", "-v", "-g", ORIM_SOURCE_DIR "/examples/tdr.js",
                        ORIM_SOURCE_DIR "/examples/matched_line.s2p"});
  const QString out = QString::fromUtf8(readFile("stderr_solver.txt") + pipe_output_);
  EXPECT_EQ(code, 0) << out.toStdString();
  EXPECT_TRUE(out.contains("matched_line.s2p: 5000 samples over 9.998 ns")) << out.toStdString();
  EXPECT_TRUE(out.contains("Impedance at 5 ns: 50.3")) << out.toStdString();
  EXPECT_TRUE(out.contains("getTdt(2): 5000 samples, final 0.4")) << out.toStdString();
  EXPECT_TRUE(out.contains("getTdt(3): 0 samples")) << out.toStdString();
  const QStringList order{"Begin calculation of TDR at port 1...",
                          "Calculation of TDR at port 1 was completed successfully.",
                          "Begin calculation of differential TDT at port 2 from port 1...",
                          "TDR / TDT calculated successfully."};
  int at = 0;
  for (const QString& line : order) {
    const int found = out.indexOf(line, at);
    EXPECT_GE(found, 0) << line.toStdString() << "\n" << out.toStdString();
    at = std::max(at, found);
  }
}

}  // namespace
