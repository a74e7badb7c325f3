// The TdrTdt namespace inside the built orim: the example script on the
// example matched line.
#include "testing/orim_process.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

// Runs the built program on a script and a Touchstone file and judges it by its exit code and
// printed text alone, so a changed message fails these tests as surely as a changed number. The
// inputs are the example files or files written into the test's own folder. Numbers are picked out
// of the output with regular expressions, and most checks attach the whole output to a failure.
class TdrTdtSolverRun : public orim_test::OrimProcessTest {};

TEST_F(TdrTdtSolverRun, ExampleScriptPrintsTheResponsesOfTheMatchedLine) {
  const int code = run({"--solver", "-v", "-g", ORIM_SOURCE_DIR "/examples/tdr.js",
                        ORIM_SOURCE_DIR "/examples/matched_line.s2p"});
  // The log file and the captured pipe are searched as one text, log first.
  const QString out = QString::fromUtf8(readFile("stderr_solver.txt") + pipe_output_);
  EXPECT_EQ(code, 0) << out.toStdString();
  // 5000 samples span 4999 steps, so 9.998 ns means a step of 2 ps.
  EXPECT_TRUE(out.contains("matched_line.s2p: 5000 samples over 9.998 ns")) << out.toStdString();
  // A matched lossless line: 50 ohm all along, and half the source step comes through.
  const QRegularExpression numbers(
      "Impedance at 5 ns: ([0-9.]+) ohm.*"
      "getTdt\\(2\\): 5000 samples, final ([0-9.]+) V",
      QRegularExpression::DotMatchesEverythingOption);
  // The two numbers stand on different lines of the output, so the dot in the pattern has to match
  // line breaks too.
  const QRegularExpressionMatch match = numbers.match(out);
  ASSERT_TRUE(match.hasMatch()) << out.toStdString();
  EXPECT_NEAR(match.captured(1).toDouble(), 50.0, 0.01);
  EXPECT_NEAR(match.captured(2).toDouble(), 0.5, 0.001);
  // A channel without a transmitted curve answers with an empty one, not with an error.
  EXPECT_TRUE(out.contains("getTdt(3): 0 samples")) << out.toStdString();
  const QStringList order{"Begin calculation of TDR at port 1...",
                          "Calculation of TDR at port 1 was completed successfully.",
                          "Begin calculation of differential TDT at port 2 from port 1...",
                          "TDR / TDT calculated successfully."};
  // Each search starts where the last line was found, which checks the order as well as the
  // presence. A missing line gives -1, and the maximum then keeps the old position, so the later
  // lines are still checked from there.
  int at = 0;
  for (const QString& line : order) {
    const int found = out.indexOf(line, at);
    EXPECT_GE(found, 0) << line.toStdString() << "\n" << out.toStdString();
    at = std::max(at, found);
  }
}

// A lossless 50 ohm line of 200 ps up to 40 GHz as a Touchstone file referred to `reference`.
QByteArray lineReferredTo(double reference) {
  QByteArray text = "# GHz S RI R " + QByteArray::number(reference) + "\n";
  // The reflection where the reference meets the line: 1/3 for 25 ohm, -0.2 for 75 ohm, and 0 for
  // 50 ohm, where s11 vanishes and s21 is the pure delay p.
  const double g = (50.0 - reference) / (50.0 + reference);
  for (int i = 1; i <= 800; ++i) {
    const double f = 0.05e9 * i;
    const std::complex<double> p = std::polar(1.0, -2.0 * M_PI * f * 200e-12);
    // The denominator sums the echoes that run back and forth between the two ends; p is one pass
    // through the line and p * p a round trip.
    const std::complex<double> d = 1.0 - g * g * p * p;
    const std::complex<double> s11 = g * (1.0 - p * p) / d, s21 = p * (1.0 - g * g) / d;
    text += QByteArray::number(f / 1e9, 'g', 12);
    // The line is symmetric and reciprocal, so s11 also serves as S22 and s21 as S12.
    for (const std::complex<double>& v : {s11, s21, s21, s11})
      text +=
          " " + QByteArray::number(v.real(), 'g', 15) + " " + QByteArray::number(v.imag(), 'g', 15);
    text += "\n";
  }
  return text;
}

TEST_F(TdrTdtSolverRun, TheLineReadsFiftyOhmAtEveryReferenceAndShortEdgesAreWarnedOf) {
  // Sample 100 at 2 ps a step is 0.2 ns. The round trip of the line takes 400 ps, so the reading
  // falls before the far end's echo returns.
  write("line.js",
        "var pn = loadBlockFromFile(Cli.getArgument(1));\n"
        "var settings = new TdrTdtSettings();\n"
        "settings.setChannelPort(1, 1);\n"
        "settings.setChannelPort(2, 2);\n"
        "settings.setRiseTime(Number(Cli.getArgument(2)));\n"
        "var result = TdrTdt.calculateTdrTdt(pn, settings);\n"
        "Out.important('Z at 0.2 ns: ' + result.getTdrImpedance(1)[100] + ' ohm');\n"
        "0;\n");
  struct Case {
    double reference;
    const char* rise_ps;
    bool warned;
  };
  // 35 ps lies above the 21.4 ps limit of the warning and 10 ps below it. The last two cases write
  // the same file, so only the rise time differs between them.
  for (const Case c : {Case{25.0, "35", false}, Case{75.0, "35", false}, Case{75.0, "10", true}}) {
    const QString name = QString("line_%1.s2p").arg(c.reference);
    write(name, lineReferredTo(c.reference));
    // Emptied for each case, so that a warning or an impedance of one run isn't found in the next.
    pipe_output_.clear();
    const int code = run({"--solver", "-g", path("line.js"), path(name), c.rise_ps});
    const QString out = QString::fromUtf8(readFile("stderr_solver.txt") + pipe_output_);
    EXPECT_EQ(code, 0) << out.toStdString();
    const QRegularExpressionMatch match =
        QRegularExpression("Z at 0.2 ns: ([0-9.]+) ohm").match(out);
    ASSERT_TRUE(match.hasMatch()) << out.toStdString();
    EXPECT_NEAR(match.captured(1).toDouble(), 50.0, c.warned ? 1.0 : 0.1) << c.reference;
    // Compared with the flag both ways: the warning has to appear for 10 ps and has to be absent
    // for 35 ps.
    EXPECT_EQ(out.contains("The rise time of 10 ps is shorter than the 21.4 ps that the data's "
                           "band up to 40 GHz holds"),
              c.warned)
        << out.toStdString();
  }
}

}  // namespace

// The script compares every sample, not just a few. Its helper largest() starts from Infinity when
// the curves are empty or differ in length, and a NaN fails the comparison with 1e-6, so neither
// can pass as "the same". Each conversion works on a clone, which leaves the S network as it was
// for the next type.
TEST_F(TdrTdtSolverRun, ALineStoredAsZOrYGivesTheResponsesOfItsSFile) {
  // The lossy example line written as Z, Y and ABCD files by the solver itself and read back:
  // Z and Y of a line have poles, and the responses are those of the S file.
  write("forms.js",
        "var dir = Cli.getArgument(2);\n"
        "function tdr(pn) {\n"
        "  var settings = new TdrTdtSettings();\n"
        "  settings.setChannelPort(1, 1);\n"
        "  settings.setChannelPort(2, 2);\n"
        "  return TdrTdt.calculateTdrTdt(pn, settings);\n"
        "}\n"
        "function largest(a, b) {\n"
        "  var worst = a.length > 0 && a.length == b.length ? 0 : Infinity;\n"
        "  for (var i = 0; i < a.length; ++i) worst = Math.max(worst, Math.abs(a[i] - b[i]));\n"
        "  return worst;\n"
        "}\n"
        "var s = loadBlockFromFile(Cli.getArgument(1));\n"
        "var expected = tdr(s);\n"
        "var z = expected.getTdrImpedance(1);\n"
        "Out.important('S: ' + z[2500].toFixed(2) + ' ohm at 5 ns');\n"
        "['Z', 'Y', 'A'].forEach(function(type) {\n"
        "  var copy = s.clone();\n"
        "  copy.convertParameterType(type);\n"
        "  copy.saveMatrixToTouchstone(dir + '/line_' + type);\n"
        "  var got = tdr(loadBlockFromFile(dir + '/line_' + type + '.s2p'));\n"
        "  Out.important(type + ': ' + (largest(got.getTdrImpedance(1), z) < 1e-6 &&\n"
        "      largest(got.getTdr(1), expected.getTdr(1)) < 1e-6 &&\n"
        "      largest(got.getTdt(2), expected.getTdt(2)) < 1e-6 ? 'the same' : 'different'));\n"
        "});\n"
        "0;\n");
  const int code = run({"--solver", "-g", path("forms.js"), ORIM_SOURCE_DIR "/examples/mc_line.s2p",
                        folder_.path()});
  const QString out = QString::fromUtf8(readFile("stderr_solver.txt") + pipe_output_);
  // The script's own failure ends the test here; otherwise each of the three types below would
  // report it again.
  ASSERT_EQ(code, 0) << out.toStdString();
  for (const char* type : {"Z", "Y", "A"})
    EXPECT_TRUE(out.contains(QString("%1: the same").arg(type))) << type << "\n"
                                                                 << out.toStdString();
}
