// The TdrTdt namespace inside the built orim: the example script on the
// example matched line.
#include "testing/orim_process.h"

#include <QRegularExpression>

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
  // A matched lossless line: 50 ohm all along, and half the source step comes through.
  const QRegularExpression numbers(
      "Impedance at 5 ns: ([0-9.]+) ohm.*"
      "getTdt\\(2\\): 5000 samples, final ([0-9.]+) V",
      QRegularExpression::DotMatchesEverythingOption);
  const QRegularExpressionMatch match = numbers.match(out);
  ASSERT_TRUE(match.hasMatch()) << out.toStdString();
  EXPECT_NEAR(match.captured(1).toDouble(), 50.0, 0.01);
  EXPECT_NEAR(match.captured(2).toDouble(), 0.5, 0.001);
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
