// The Common plugin inside the built orim: a command-line script loads a
// Touchstone file written here, converts, cascades and saves it; the saved
// cascade of the line with itself is one line of twice the delay.
#include "testing/orim_process.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

// Keeps the solver's standard error of the last run in output_.
class SolverRun : public orim_test::OrimProcessTest {
 protected:
  // Hides the base class's run, so that a test refreshes output_ just by calling run; the
  // qualified call keeps it from calling itself. The exit code is handed back unchanged.
  int run(const QStringList& arguments) {
    const int code = OrimProcessTest::run(arguments);
    // Must follow the run, since the text read is what that process left behind.
    output_ = readFile("stderr_solver.txt");
    return code;
  }

  // A matched line of delay tau on 1..10 GHz in its 2-port Touchstone form.
  static QByteArray lineFile(double tau) {
    // Frequencies in GHz, S-parameters as real and imaginary pairs, 50 ohm reference. The loop's i
    // is therefore written as the frequency itself, while the phase needs i * 1e9.
    QByteArray text = "# GHz S RI R 50\n";
    // The points stop at 10 GHz, below 1 / (2 tau) = 16.7 GHz for 30 ps. There t would be -1, 1 -
    // t^2 would be 0 and the line would have no Z form, which the round trip through Z cannot do
    // without.
    for (int i = 1; i <= 10; ++i) {
      // A lossless delay has magnitude 1 and phase -2 pi f tau: 30 ps at 10 GHz give -0.6 pi, or
      // -108 degrees.
      const std::complex<double> t = std::polar(1.0, -2.0 * M_PI * i * 1e9 * tau);
      // A 2-port row is the frequency, then S11, S21, S12 and S22. The reflections are 0 and both
      // through terms are t. Seventeen significant digits bring a double back exactly, so the 1e-9
      // limits measure the solver and not the text.
      text += QByteArray::number(i) + " 0 0 " + QByteArray::number(t.real(), 'g', 17) + " " +
              QByteArray::number(t.imag(), 'g', 17) + " " + QByteArray::number(t.real(), 'g', 17) +
              " " + QByteArray::number(t.imag(), 'g', 17) + " 0 0\n";
    }
    return text;
  }

  // Holds one run at a time: a check placed after a loop of runs sees the text of the last one
  // only.
  QByteArray output_;
};

// The script does its own arithmetic and reports twice: by the value of its last expression, which
// becomes the exit status, and by one printed line that tells which part failed.
TEST_F(SolverRun, ScriptConvertsAndSavesANetwork) {
  write("line.s2p", lineFile(30e-12));
  // The clone z goes from S to Z and back and is saved as round.s2p, the suffix being added by the
  // save. The cascade of a with that file is 30 ps + 30 ps, so S21, element (1, 0) counted from 0,
  // is compared with cos and sin of -2 pi f 60 ps; at 10 GHz that is -1.2 pi. maxDiff returns the
  // largest gap in a real or imaginary part over the elements and points.
  write("t.js",
        "function maxDiff(x, y) {\n"
        "  var d = 0, u = x.getMatrixReData(), v = y.getMatrixReData();\n"
        "  var p = x.getMatrixImData(), q = y.getMatrixImData();\n"
        "  for (var k in u) {\n"
        "    var a = Util.createArrayFromDoubleVector(u[k]), b = "
        "Util.createArrayFromDoubleVector(v[k]);\n"
        "    var c = Util.createArrayFromDoubleVector(p[k]), e = "
        "Util.createArrayFromDoubleVector(q[k]);\n"
        "    for (var i = 0; i < a.length; ++i)\n"
        "      d = Math.max(d, Math.abs(a[i] - b[i]), Math.abs(c[i] - e[i]));\n"
        "  }\n"
        "  return d;\n"
        "}\n"
        "var a = loadBlockFromFile(Cli.getArgument(1));\n"
        "var z = a.clone(); z.convertParameterType('Z'); z.convertParameterType('S');\n"
        "z.saveMatrixToTouchstone('round');\n"
        "var r = loadBlockFromFile('round.s2p');\n"
        "Common.cascadePortNetworks([a, r]).saveMatrixToTouchstone('cascaded');\n"
        "var c = loadBlockFromFile('cascaded.s2p');\n"
        "var f = Util.createArrayFromDoubleVector(c.getMatrixFreqDataHz());\n"
        "var re = Util.createArrayFromDoubleVector(c.getMatrixComponentReData(1, 0));\n"
        "var im = Util.createArrayFromDoubleVector(c.getMatrixComponentImData(1, 0));\n"
        "var d = 0;\n"
        "for (var i = 0; i < f.length; ++i) {\n"
        "  var w = -2 * Math.PI * f[i] * 60e-12;\n"
        "  d = Math.max(d, Math.abs(re[i] - Math.cos(w)), Math.abs(im[i] - Math.sin(w)));\n"
        "}\n"
        "Out.info(a.name + ' ' + a.getNumPorts() + ' ' + (maxDiff(a, r) < 1e-9) + ' ' + f.length + "
        "' ' + (d < 1e-9));\n"
        "maxDiff(a, r) < 1e-9 && d < 1e-9 ? 42 : 1;\n");
  // Cli.getArgument(1) in the script is the file that follows the script's name. The status is 42
  // only if both differences stay below 1e-9; a failed comparison gives 1.
  EXPECT_EQ(run({"--solver", "-g", "t.js", "line.s2p"}), 42) << output_.toStdString();
  // In order: the network's name, its ports, whether the trip through Z held, the points of the
  // saved cascade and whether its delay is 60 ps. The count of 10 shows that no point was lost on
  // the way.
  EXPECT_TRUE(output_.contains("line.s2p 2 true 10 true\n")) << output_.toStdString();
}

// The example line and coupled pair written as Z, Y, T and ABCD files by the solver itself,
// read back and chained, de-embedded and split: each result, read as S, is the S file's.
TEST_F(SolverRun, ChainsAndExtractionOfZYTAndAbcdFilesAreThoseOfTheSFile) {
  // maxDiff converts only a clone of its first argument to S, so the second must be in S already,
  // as line, pair and what is made from them are. stored picks the suffix by port count, .s2p for
  // 2 and .s4p otherwise, and t is an index, so the files are line_0 to line_3 and pair_0 to
  // pair_3. Three lines are chained, and taking x and one line off that chain must leave one line.
  // The chain m mixes a converted file between two S files.
  write("forms.js",
        "function maxDiff(x, y) {\n"
        "  var s = x.clone(); s.convertParameterType('S');\n"
        "  var d = 0, u = s.getMatrixReData(), v = y.getMatrixReData();\n"
        "  var p = s.getMatrixImData(), q = y.getMatrixImData();\n"
        "  for (var k in u) {\n"
        "    var a = Util.createArrayFromDoubleVector(u[k]), b = "
        "Util.createArrayFromDoubleVector(v[k]);\n"
        "    var c = Util.createArrayFromDoubleVector(p[k]), e = "
        "Util.createArrayFromDoubleVector(q[k]);\n"
        "    for (var i = 0; i < a.length; ++i)\n"
        "      d = Math.max(d, Math.abs(a[i] - b[i]), Math.abs(c[i] - e[i]));\n"
        "  }\n"
        "  return d;\n"
        "}\n"
        "function stored(pn, type, name) {\n"
        "  var c = pn.clone(); c.convertParameterType(type); c.saveMatrixToTouchstone(name);\n"
        "  return loadBlockFromFile(name + (pn.getNumPorts() == 2 ? '.s2p' : '.s4p'));\n"
        "}\n"
        "var line = loadBlockFromFile(Cli.getArgument(1));\n"
        "var pair = loadBlockFromFile(Cli.getArgument(2));\n"
        "var chain = Common.cascadePortNetworks([line, line, line]);\n"
        "var halves = Common.extractSubmatrices(pair, true);\n"
        "var worst = 0, types = ['Z', 'Y', 'T', 'A'];\n"
        "for (var t in types) {\n"
        "  var x = stored(line, types[t], 'line_' + t), p = stored(pair, types[t], 'pair_' + t);\n"
        "  var c = Common.cascadePortNetworks([x, x, x]);\n"
        "  var m = Common.cascadePortNetworks([line, x, line]);\n"
        "  var d = Common.deembedPortNetworks([x, line], chain, 2);\n"
        "  var h = Common.extractSubmatrices(p, true);\n"
        "  var e = Math.max(maxDiff(c, chain), maxDiff(m, chain), maxDiff(d, line),\n"
        "                   maxDiff(h[0], halves[0]), maxDiff(h[1], halves[1]));\n"
        "  worst = Math.max(worst, e);\n"
        "  Out.info(types[t] + ': ' + (e < 1e-6) + ' ' + (c.exportMatrixToTouchstoneString()"
        ".indexOf('# GHz ' + types[t].charAt(0)) >= 0));\n"
        "}\n"
        "worst < 1e-6 ? 42 : 1;\n");
  // The script's arguments 1 and 2 are the line and the pair, in this order. The status covers the
  // worst difference over the four types, with a limit of 1e-6.
  EXPECT_EQ(run({"--solver", "-g", "forms.js", ORIM_SOURCE_DIR "/examples/mc_line.s2p",
                 ORIM_SOURCE_DIR "/examples/coupled_pair.s4p"}),
            42)
      << output_.toStdString();
  // The first flag is the type's own difference check. The second says that a chain of three files
  // of one type is exported under that type's letter, such as "# GHz Z"; the exit status does not
  // include it, so a chain that came back as S would show only here.
  for (const char* line : {"Z: true true\n", "Y: true true\n", "T: true true\n", "A: true true\n"})
    EXPECT_TRUE(output_.contains(line)) << line << output_.toStdString();
}

// The quality summary of the examples folder on its coupled pair: the
// passivity in whole percent is the exit status.
TEST_F(SolverRun, CheckScriptSummarisesTheExampleCoupledPair) {
  EXPECT_EQ(run({"--solver", "-g", ORIM_SOURCE_DIR "/examples/check.js",
                 ORIM_SOURCE_DIR "/examples/coupled_pair.s4p"}),
            100)
      << output_.toStdString();
  // The causality line is cut before its figure, so any percentage passes there, while passivity
  // and reciprocity must be 100. The 800 points from 0.05 to 40 GHz are steps of 50 MHz, and the
  // pulse responses have twice as many samples.
  for (const char* line : {"coupled_pair.s4p: 4 ports, 800 points from 0.05 to 40 GHz\n",
                           "Passivity calculation complete, matrix is 100% passive.\n",
                           "Causality calculation complete, matrix is ",
                           "Reciprocity calculation complete, matrix is 100% reciprocal.\n",
                           "Halves: coupled_pair_p1_p2, coupled_pair_p3_p4\n",
                           "Pulse responses of coupled_pair.s4p: 1600 samples per element\n"})
    EXPECT_TRUE(output_.contains(line)) << line << "\n" << output_.toStdString();
  // Odd-mode line, 44 ohm: |SDD21| = |P (1 - G^2) / (1 - G^2 P^2)| at 40 GHz,
  // P = exp(-s 208 ps - 3e-6 sqrt(s)), G = (44 - 50) / (44 + 50).
  const std::complex<double> s(0.0, 2.0 * M_PI * 40e9);
  // The principal root of s has a positive real part, so the second term is a loss as well as a
  // phase. At 40 GHz its real part is 3e-6 * 354491 = 1.063, which makes |P| = exp(-1.063) =
  // 0.345, or -9.24 dB.
  const std::complex<double> p = std::exp(-s * 208e-12 - 3e-6 * std::sqrt(s));
  // -6 / 94 = -0.0638, so G^2 is 0.0041 and the mismatch takes only about another 0.03 dB.
  const double g = (44.0 - 50.0) / (44.0 + 50.0);
  const double db = 20.0 * std::log10(std::abs(p * (1.0 - g * g) / (1.0 - g * g * p * p)));
  // Rounded to hundredths as the script prints it: -9.268 becomes -9.27. QByteArray::number drops
  // trailing zeros, so a value such as -9.30 would be expected as -9.3.
  const QByteArray expected =
      "SDD21 at the last point: " + QByteArray::number(std::round(db * 100.0) / 100.0) + " dB\n";
  EXPECT_TRUE(output_.contains(expected)) << expected.toStdString() << output_.toStdString();
}

// Input a script can fix is refused in words that name the network and the cause, never by an
// assertion's condition or a bare library text. One script meets each case; each line it prints
// is the case's error (or value).
TEST_F(SolverRun, InputsTheAnalysesCannotTakeAreRefusedInWords) {
  // The point counts are what matters in these three files: two points away from DC, two points
  // with one at 0 Hz, and a single point. Each is just short of what one of the analyses below
  // needs.
  write("two.s2p", "# Hz S RI R 50\n1e9 0.1 0 0.9 0 0.9 0 0.1 0\n2e9 0.1 0 0.8 0 0.8 0 0.1 0\n");
  write("dc.s2p", "# Hz S RI R 50\n0 0.1 0 0.9 0 0.9 0 0.1 0\n1e9 0.1 0 0.8 0 0.8 0 0.1 0\n");
  write("one.s2p", "# Hz S RI R 50\n1e9 0.1 0 0.9 0 0.9 0 0.1 0\n");
  // The Delta-L traces, the middle one with a value that is not a number at its 10th point.
  for (const char* length : {"10", "5", "2"}) {
    // The length fills the name, giving line_10in.s4p, line_5in.s4p and line_2in.s4p. The example
    // is only read; the changed text goes to a copy.
    QFile trace(QStringLiteral(ORIM_SOURCE_DIR "/examples/line_%1in.s4p").arg(length));
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    // Split and joined at the same character, so the lines that are not touched come out as they
    // were.
    QList<QByteArray> lines = trace.readAll().split('\n');
    if (QByteArray(length) == "5") {
      // Counts the lines that begin with a digit, which leaves out comment and option lines. The
      // counter stands last in the condition, so it moves only on such a line.
      int point = 0;
      for (QByteArray& line : lines)
        if (!line.isEmpty() && line[0] >= '0' && line[0] <= '9' && ++point == 10) {
          // Field 0 is the frequency and fields 1 and 2 are S11, so field 3 is the real part of
          // S12, the element the expected message names.
          QList<QByteArray> numbers = line.split(' ');
          numbers[3] = "nan";
          line = numbers.join(' ');
        }
    }
    // The copy keeps its file name, since the refusal quotes it; the folder of its own sets it
    // apart from the other inputs.
    write(QStringLiteral("traces/line_%1in.s4p").arg(length), lines.join('\n'));
  }
  // said turns a thrown error into its message and a result into "value ...", so one refusal does
  // not end the script and each case prints one line. The keys of cases have to match the names in
  // the table further down. The Delta-L traces are loaded in the order 10, 5, 2, which makes t[1]
  // the one with the nan.
  write("cases.js",
        "function said(f) { try { return 'value ' + f(); } catch (e) { return e.message; } }\n"
        "function as(pn, type) { var c = pn.clone(); c.convertParameterType(type); return c; }\n"
        "function pcr(pn) { Pcr.calculateAll(pn, new PcrSettings(), new PcrCheckInfo()); }\n"
        "var fext = loadBlockFromFile(Cli.getArgument(1));\n"
        "var pair = loadBlockFromFile(Cli.getArgument(2));\n"
        "var two = loadBlockFromFile('two.s2p'), dc = loadBlockFromFile('dc.s2p');\n"
        "var one = loadBlockFromFile('one.s2p'), g = new GatingSettings();\n"
        "var cases = {\n"
        "  'pcr T': function() { pcr(as(fext, 'T')); },\n"
        "  'pcr ABCD': function() { pcr(as(fext, 'A')); },\n"
        "  'gating from DC': function() { Gating.calculateTimeParameters(dc, g); },\n"
        "  'gating back': function() {\n"
        "    Gating.calculateSParameters(two, Gating.calculateTimeParameters(two, g), g);\n"
        "  },\n"
        "  'difference to one point': function() { return two.getDbMaxDifference(one, 0); },\n"
        "  'difference onto one point': function() { return one.getDbMaxDifference(two, 0); },\n"
        "  'difference of T': function() {\n"
        "    return as(pair, 'T').getDbMaxDifference(as(pair, 'T'), 0) < 1e-9;\n"
        "  },\n"
        "  'difference of T and S': function() {\n"
        "    return as(pair, 'T').getDbMaxDifference(pair, 0) < 1e-9;\n"
        "  },\n"
        "  'delta-l': function() {\n"
        "    var t = [10, 5, 2].map(function(l) {\n"
        "      return loadBlockFromFile('traces/line_' + l + 'in.s4p');\n"
        "    });\n"
        "    DeltaL.calculateDeltaL3L(t[0], t[1], t[2]);\n"
        "  }\n"
        "};\n"
        "for (var c in cases) Out.info(c + ': ' + said(cases[c]));\n"
        "0;\n");
  // The script ends in 0 whatever its cases say, so this status only shows that it ran to its end.
  // Without that the lines compared below would be missing, hence the ASSERT.
  ASSERT_EQ(run({"--solver", "-g", "cases.js", ORIM_SOURCE_DIR "/examples/eul_fext.s4p",
                 ORIM_SOURCE_DIR "/examples/coupled_pair.s4p"}),
            0)
      << output_.toStdString();
  // The numbers in the texts follow from the inputs. With points at 0 and 1 GHz the step is 1 GHz
  // and 2 points are there where 3 are needed. The two difference cases swap the same networks and
  // meet different limits: 2 points for the one being resampled, 3 for the one whose points are
  // used.
  const struct {
    // The key of the case in cases.js, printed before the colon.
    const char* name;
    // All that follows the colon: the whole error message, or "value " and the result.
    const char* said;
  } cases[] = {
      {"pcr T",
       "calculateAll: Error calculating passivity / causality / reciprocity. The causality model "
       "of "
       "\"eul_fext.s4p\" has no T-parameters at 0 Hz (point 1 of 401), the type the network is "
       "stored in, so the check cannot hand its models back in that type. The network's S form "
       "can be checked: convert it to S-parameters first."},
      {"pcr ABCD",
       "calculateAll: Error calculating passivity / causality / reciprocity. The causality model "
       "of "
       "\"eul_fext.s4p\" has no ABCD-parameters at 0 Hz (point 1 of 401), the type the network is "
       "stored in, so the check cannot hand its models back in that type. The network's S form "
       "can be checked: convert it to S-parameters first."},
      {"gating from DC",
       "calculateTimeParameters: Error calculating time parameters for gating. Error calculating "
       "T-Parameters for \"dc.s2p\". Conversion to time-parameters resamples the network onto a "
       "grid from 0 Hz in its first step of 1 GHz, which needs at least 3 points; its points up to "
       "1 GHz give 2. Use a network with more frequency points."},
      {"gating back",
       "calculateSParameters: Error calculating S-parameters for gating. Error calculating "
       "S-Parameters for \"two.s2p\". The frequency parameters are restored by resampling onto "
       "the points of the network they came from, which needs at least 3 of them; it has 2. Use a "
       "network with more frequency points."},
      {"difference to one point",
       "getDbMaxDifference: Error getting max dB difference between matrices \"two.s2p\" and "
       "\"one.s2p\". getDbMaxDifference resamples \"one.s2p\" onto the frequency points of "
       "\"two.s2p\", which needs at least 2 points of it; it has 1."},
      {"difference onto one point",
       "getDbMaxDifference: Error getting max dB difference between matrices \"one.s2p\" and "
       "\"two.s2p\". getDbMaxDifference resamples \"two.s2p\" onto the frequency points of "
       "\"one.s2p\", which needs at least 3 of them; \"one.s2p\" has 1. Compare networks on the "
       "same points."},
      // A balanced pair has no mixed-mode T form; its through path is compared in S.
      {"difference of T", "value true"},
      {"difference of T and S", "value true"},
      {"delta-l",
       "calculateDeltaL3L: Error calculating Delta-L+ (3L). Delta-L: the trace \"line_5in.s4p\" "
       "holds a value that is not a number in S12 at 460.451 MHz (point 10 of 800), so no loss "
       "can be computed there. Repair the file or leave the point out."},
  };
  for (const auto& c : cases) {
    // The closing newline ties the match to the end of the line, so a message with more text after
    // it fails. What stands before the name is left open.
    const QByteArray line = QByteArray(c.name) + ": " + c.said + "\n";
    EXPECT_TRUE(output_.contains(line)) << line.toStdString() << output_.toStdString();
  }
  // Looks through the whole output, and so also catches such a text outside the lines compared
  // above.
  EXPECT_FALSE(output_.contains("Condition ")) << output_.toStdString();
}

// A crosstalk file's through paths carry nothing: the quality summary and the PCR example give
// every figure they have and say why causality has none.
TEST_F(SolverRun, ExampleScriptsSayWhyACrosstalkFileHasNoCausalityFigure) {
  // The two scripts end differently on the same file: check.js returns the passivity in percent,
  // pcr_check.js returns 0.
  const struct {
    const char* script;
    int status;
  } scripts[] = {{"check.js", 100}, {"pcr_check.js", 0}};
  // The lines are checked inside the loop because the next run replaces output_.
  for (const auto& s : scripts) {
    EXPECT_EQ(run({"--solver", "-g", QStringLiteral(ORIM_SOURCE_DIR "/examples/") + s.script,
                   ORIM_SOURCE_DIR "/examples/snp_to_smp/NEXT_TX0_RX0.s4p"}),
              s.status)
        << s.script << output_.toStdString();
    for (const char* line :
         {"Passivity 100 %, causality not rated, reciprocity 100 %\n",
          "Causality has no figure: The network cannot be rated: its through paths S31 and S42 "
          "carry nothing (they are zero at every point), so they have no response whose "
          "causality could be measured.\n"})
      EXPECT_TRUE(output_.contains(line)) << s.script << line << "\n" << output_.toStdString();
  }
  // Sees the output of pcr_check.js alone, the last script in the table.
  EXPECT_TRUE(output_.contains("Checking matrix: \"NEXT_TX0_RX0.s4p\"")) << output_.toStdString();
}

// A COM settings file whose values do not read is loaded as the table's rules say (a logical
// true reads as 0, a sweep without brackets keeps its value), and the script is told which.
TEST_F(SolverRun, ComSettingsThatDoNotReadAreSaid) {
  // Two rows that do not read and one that does. The name c(-1) is quoted in the file, and the
  // warning gives it without the quotes of the CSV.
  write("com.csv", "IDEAL_TX_TERM,true\n\"c(-1)\",-0.12:0.06:0\nINC_PACKAGE,0\n");
  write("com.js",
        "var s = new CatComSettings();\n"
        "s.loadParametersFromCsvFile('com.csv');\n"
        "Out.info('loaded');\n"
        "0;\n");
  // Values that do not read are warnings, so loading goes on and the script still reaches its 0.
  ASSERT_EQ(run({"--solver", "-g", "com.js"}), 0) << output_.toStdString();
  // One unbroken text: the warnings come in the order of the rows, and "loaded" follows at once,
  // which shows that the row INC_PACKAGE,0 caused none.
  EXPECT_TRUE(output_.contains(
      "[WARN]: While loading \"com.csv\": The COM setting \"IDEAL_TX_TERM\" takes a logical value, "
      "1 for true or 0 for false; the text \"true\" does not read as one, so it holds 0.\n"
      "[WARN]: While loading \"com.csv\": The COM setting \"c(-1)\" takes a sweep "
      "[minimum:step:maximum]; the text \"-0.12:0.06:0\" does not read as one, so it keeps "
      "[-0.18:0.06:0].\nloaded\n"))
      << output_.toStdString();
}

}  // namespace
