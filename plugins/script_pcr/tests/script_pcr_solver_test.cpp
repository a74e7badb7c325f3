// The Pcr namespace inside the built orim: the example script on the example
// coupled pair prints the check's lines and tables.
#include "testing/orim_process.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class PcrSolverRun : public orim_test::OrimProcessTest {};

TEST_F(PcrSolverRun, ExampleScriptPrintsTheThreeTables) {
  const int code = run({"--solver", "-g", ORIM_SOURCE_DIR "/examples/pcr_check.js",
                        ORIM_SOURCE_DIR "/examples/coupled_pair.s4p"});
  const QString out = QString::fromUtf8(readFile("stderr_solver.txt") + pipe_output_);
  EXPECT_EQ(code, 0) << out.toStdString();
  const QStringList lines = out.split('\n');
  const int checking = lines.indexOf("Checking matrix: \"coupled_pair.s4p\"");
  ASSERT_GT(checking, 0) << out.toStdString();
  const QRegularExpression row("^\\d+\\.\\d{3}  \\d+\\.\\d{3}  \\d+\\.\\d{3}  \\d+\\.\\d{3}$");
  int at = checking;
  for (const char* header :
       {"Passivity quality estimation (mV):", "Causality quality estimation (mV):",
        "Reciprocity quality estimation (mV):"}) {
    const int found = lines.indexOf(header, at);
    ASSERT_GT(found, at) << header << "\n" << out.toStdString();
    EXPECT_EQ(lines[found - 1], "") << header;
    for (int r = 1; r <= 4; ++r)
      EXPECT_TRUE(row.match(lines.value(found + r)).hasMatch())
          << lines.value(found + r).toStdString();
    at = found;
  }
}

}  // namespace
