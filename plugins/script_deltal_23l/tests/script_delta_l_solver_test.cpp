// The DeltaL namespace inside the built orim, run offscreen on the example
// traces of 10, 5 and 2 in: tables, plots and their data, the PDF report
// through the poppler tools, and the script errors.
#include "core/port_network/port_network.h"
#include "testing/delta_l_traces.h"
#include "testing/network_stored_forms.h"
#include "testing/orim_process.h"
#include "testing/pdf_pages.h"

#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using orim_test::poppler;

// The macro has to be a string literal, because QStringLiteral joins it with "/examples" at
// compile time. The scripts receive this same text as an argument, so paths they build from it
// appear unchanged in error messages, which the blocked report test relies on.
const QString kExamples = QStringLiteral(ORIM_SOURCE_DIR "/examples");

// Runs the solver as a separate process and judges it by exit code, printed text and written
// files. script() stores the text in output_, and tableAfter() cuts tables out of it. A test that
// calls run() directly must fill output_ itself before it uses tableAfter().
class DeltaLSolverRun : public orim_test::OrimProcessTest {
 protected:
  // Runs a script (a file below the working folder) with the example folder
  // and an output folder as arguments.
  int script(const QString& name, bool widgets = true) {
    // Builds the command line, runs it and keeps the text for later checks. The options come
    // first, then the script, then the script's own arguments.
    QStringList args{"--solver"};
    if (!widgets)
      args << "-g";
    // kHeader reads the example folder as argument 1 and the output folder as argument 2, so this
    // order and the header must change together.
    args << path(name) << kExamples << path("out/new");
    const int code = run(args);
    // Joining the stderr file and the pipe text lets a check find a message whichever way it came
    // out. The stderr part comes first, so positions in output_ do not show the order of printing
    // between the two.
    output_ = QString::fromUtf8(readFile("stderr_solver.txt") + pipe_output_);
    return code;
  }

  // The lines of a table the example printed after its title.
  QStringList tableAfter(const QString& title) const {
    // The title has to include its line break. Without it the text after the title would begin
    // with an empty line, which ends the table at once and gives an empty list.
    const int at = output_.indexOf(title);
    // A missing title gives an empty list, so the caller's size check fails and prints the output.
    if (at < 0)
      return {};
    QStringList lines = output_.mid(at + title.size()).split('\n');
    QStringList table;
    for (const QString& line : lines) {
      // A table ends at a blank line, at the title of the next table or at the "Written" message.
      // The heading row counts as a row, so three pairs give four lines.
      if (line.trimmed().isEmpty() || line.contains("table:") || line.startsWith("Written"))
        break;
      table << line;
    }
    return table;
  }

  // Standard error followed by pipe output of the last run, decoded as UTF-8.
  QString output_;
};

// Start of the test scripts: t holds the 10, 5 and 2 in traces in that order, out the output
// folder. attempt() catches the error of one action, so the following ones still run and the
// script can end with exit code 0. It prints "<name>: <message>", or "<name>: no error" when the
// action unexpectedly succeeds, which then fails the text check.
const char kHeader[] =
    "var f = Cli.getArgument(1);\n"
    "var t = [loadBlockFromFile(f + '/line_10in.s4p'), loadBlockFromFile(f + '/line_5in.s4p'),\n"
    "         loadBlockFromFile(f + '/line_2in.s4p')];\n"
    "var out = Cli.getArgument(2);\n"
    "function attempt(name, action) {\n"
    "  try { action(); Out.important(name + ': no error'); }\n"
    "  catch (e) { Out.important(name + ': ' + e.message); }\n"
    "}\n";

// Without the output folder the example prints its tables and writes nothing, also without
// the widget application.
TEST_F(DeltaLSolverRun, ExampleWithoutAnOutputFolderPrintsTheTables) {
  // Only the example folder is passed, so the script sees no output folder.
  ASSERT_EQ(run({"--solver", "-g", ORIM_SOURCE_DIR "/examples/deltal_3l.js", kExamples}), 0)
      << readFile("stderr_solver.txt").toStdString() << pipe_output_.toStdString();
  output_ = QString::fromUtf8(readFile("stderr_solver.txt") + pipe_output_);
  // Four lines are the heading and three pairs. The 21 lines below are the heading and five
  // frequencies of four lines each: the frequency itself and its three pairs.
  EXPECT_EQ(tableAfter("Trace table:\n").size(), 4) << output_.toStdString();
  EXPECT_EQ(tableAfter("Frequency table:\n").size(), 21) << output_.toStdString();
  EXPECT_FALSE(output_.contains("Written to")) << output_.toStdString();
}

TEST_F(DeltaLSolverRun, ExampleWritesTablesPlotsAndTheReport) {
  ASSERT_EQ(run({"--solver", ORIM_SOURCE_DIR "/examples/deltal_3l.js", kExamples, path("out/new")}),
            0)
      << readFile("stderr_solver.txt").toStdString() << pipe_output_.toStdString();
  output_ = QString::fromUtf8(readFile("stderr_solver.txt") + pipe_output_);
  const QStringList trace = tableAfter("Trace table:\n");
  // The effective length is the difference of the two traces: 10 - 5 = 5, 5 - 2 = 3 and 10 - 2 =
  // 8.
  EXPECT_EQ(trace, QStringList({"\"\",\"DUT Length (in)\",\"Ref. Length (in)\",\"Effective "
                                "Length (in)\"",
                                "\"L1-L2\",10,5,5", "\"L2-L3\",5,2,3", "\"L1-L3\",10,2,8"}))
      << output_.toStdString();
  // Each length difference measures the line alone: the loss per inch of the
  // traces' closed form, within the fit's error (0.2 %) plus what the loss
  // changes over one step of the files' grid (the table reads the fit at the
  // grid point that centres the report frequency's window).
  const QStringList frequency = tableAfter("Frequency table:\n");
  // Fatal on a mismatch, because the loop below reads rows up to 2 + 4 * 4 + 2 = 20 without a
  // further check.
  ASSERT_EQ(frequency.size(), 21) << output_.toStdString();
  // 799 steps across 39.99 GHz, about 50.05 MHz each. This must follow the grid of the example
  // files.
  const double grid_step_hz = 39.99e9 / 799;
  // These must be the example script's report frequencies in its order, since the row is worked
  // out from the index.
  const double report_ghz[] = {4.0, 8.0, 12.89, 16.0, 28.0};
  for (int p = 0; p < 5; ++p) {
    // Each frequency takes four rows after the heading, so 12.89 GHz (p = 2) stands in row 9 and
    // its pairs in rows 10 to 12.
    EXPECT_TRUE(frequency[1 + 4 * p].contains(QString::number(report_ghz[p], 'f', 2) + " GHz"))
        << frequency[1 + 4 * p].toStdString();
    const double hz = report_ghz[p] * 1e9;
    const double expected = orim_test::exampleTraceLossDbPerInch(hz);
    // Half the change across two grid steps, which is the change over one step around the report
    // frequency. It widens the tolerance only while the loss rises with frequency; a falling loss
    // would make it negative.
    const double step_change = 0.5 * (orim_test::exampleTraceLossDbPerInch(hz + grid_step_hz) -
                                      orim_test::exampleTraceLossDbPerInch(hz - grid_step_hz));
    // All three pairs are held to the same value, because the loss per inch does not depend on
    // which lengths were subtracted.
    for (int pair = 0; pair < 3; ++pair) {
      const QStringList cells = frequency[2 + 4 * p + pair].split(',');
      ASSERT_EQ(cells.size(), 3) << frequency[2 + 4 * p + pair].toStdString();
      EXPECT_NEAR(cells[2].toDouble(), expected, 0.002 * expected + step_change)
          << frequency[2 + 4 * p + pair].toStdString();
    }
  }
  // One heading and one row of values, one per trace.
  const QStringList impedance = tableAfter("Impedance table:\n");
  ASSERT_EQ(impedance.size(), 2) << output_.toStdString();
  // A cell that is not a number converts to 0 and fails the range too.
  for (const QString& z : impedance[1].split(','))
    EXPECT_NEAR(z.toDouble(), 90.0, 0.6) << impedance[1].toStdString();

  // QImageReader gives an invalid size for a missing or unreadable file, so this also checks that
  // the image was written.
  EXPECT_EQ(QImageReader(path("out/new/uncertainty_L1-L2.png")).size(), QSize(1000, 500));
  EXPECT_EQ(QImageReader(path("out/new/insertion_loss.png")).size(), QSize(1000, 500));
  const QByteArray uncertainty = readFile("out/new/uncertainty_L1-L2.csv");
  EXPECT_TRUE(
      uncertainty.startsWith("\"Frequency (GHz)\",\"Fitted\",\"Frequency (GHz)\","
                             "\"Insertion Loss\","))
      << uncertainty.left(300).toStdString();
  // The 12.89 GHz label comes before 4.00 GHz, as in text order ("1" before "4") and unlike the
  // frequency table.
  EXPECT_LT(uncertainty.indexOf("@12.89GHz"), uncertainty.indexOf("@4.00GHz"));
  // The pairs here run L1-L2, L1-L3, L2-L3, whereas the trace table puts L2-L3 second, so columns
  // should be found by title. The closing line break proves that no further column follows.
  EXPECT_TRUE(readFile("out/new/insertion_loss.csv")
                  .startsWith("\"Frequency (GHz)\",\"L1-L2\",\"Frequency (GHz)\",\"L1-L3\","
                              "\"Frequency (GHz)\",\"L2-L3\"\n"));

  const QString pdf = path("out/new/deltal_3l.pdf");
  const QString info = poppler("pdfinfo", {pdf});
  // 612 x 792 points are 8.5 x 11 in at 72 points per inch, upright.
  EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+612 x 792 pts")))
      << info.toStdString();
  // The "-" sends the text to standard output. Words are found only if the report holds them as
  // text and not as part of an image.
  const QString text = poppler("pdftotext", {pdf, "-"});
  for (const char* expected : {"Delta-L+ Report", "Frequency: 4.00 GHz", "L2-L3", "Z of Trace 3"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                            << text.toStdString();
  // Dropping empty parts removes the entry after the last line break, which would raise the count
  // by one. pdfimages lists a soft mask as its own row, so plots with transparency would raise it
  // too.
  const QStringList images = poppler("pdfimages", {"-list", pdf}).split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(images.size() - 2, 4) << images.join('\n').toStdString();  // two heading lines
}

TEST_F(DeltaLSolverRun, TwoTraceReportHasOnePlotAndAnUnwritableTargetIsAnError) {
  // A two-trace report passes one result, no time networks and 0 as the third length. The blocked
  // target uses a script file as if it were a folder, so saving fails whatever rights the user
  // has.
  write("run.js",
        QByteArray(kHeader) +
            "var r = [DeltaL.calculateDeltaL2L(t[0], t[1])];\n"
            "DeltaL.savePdfReport(out + '/deltal_2l.pdf', [t[0], t[1]], r, [], [4, 8],\n"
            "                     10, 5, 0);\n"
            "attempt('blocked', function() {\n"
            "  DeltaL.savePdfReport(f + '/deltal_3l.js/report.pdf', [t[0], t[1]], r, [],\n"
            "                       [4], 10, 5, 0); });\n"
            "0;\n");
  ASSERT_EQ(script("run.js"), 0) << output_.toStdString();
  const QStringList images = poppler("pdfimages", {"-list", path("out/new/deltal_2l.pdf")})
                                 .split('\n', Qt::SkipEmptyParts);
  // One pair gives a single image, against four for three pairs.
  EXPECT_EQ(images.size() - 2, 1) << images.join('\n').toStdString();
  EXPECT_TRUE(output_.contains("blocked: savePdfReport: Error saving Delta-L+ report."))
      << output_.toStdString();
  // The match stops before the reason, which may differ between systems.
  EXPECT_TRUE(output_.contains("Error saving report to \"" + kExamples +
                               "/deltal_3l.js/report.pdf\": Cannot save to file: "))
      << output_.toStdString();
  EXPECT_FALSE(QFileInfo::exists(kExamples + "/deltal_3l.js/report.pdf"));
}

TEST_F(DeltaLSolverRun, FailuresAreScriptErrorsThatNameTheFunction) {
  // Each attempt isolates one bad input. The first series ends at 90 * 0.1 = 9 GHz, under the 10
  // GHz the fit needs; the later one has 200 points from 0.1 to 20 GHz, the range quoted in the
  // messages. 'abc' becomes NaN as a number, and NaN compares false with everything, so a length
  // check written as "<= 0" would let it through. Lengths 5 and 5 leave no difference to divide
  // by. The one valid call gives -(-2) / 2 = 1 and -(-4) / 2 = 2.
  write("run.js",
        QByteArray(kHeader) +
            "var r = DeltaL.calculateDeltaL3L(t[0], t[1], t[2]);\n"
            "attempt('null', function() { DeltaL.calculateDeltaL2L(null, t[1]); });\n"
            "attempt('low', function() {\n"
            "  var hz = [], y = [];\n"
            "  for (var i = 1; i <= 90; ++i) { hz.push(i * 1e8); y.push(0.01 * i); }\n"
            "  DeltaL.getFittedCurve(hz, y); });\n"
            "attempt('png', function() {\n"
            "  DeltaL.saveUncertaintyPlot('', r, [4], 10, 5, 2, 0, 100, 100, 96); });\n"
            "attempt('nulls', function() { DeltaL.getTraceReportTableCsv([null], 10, 5, 2); });\n"
            "attempt('same', function() { DeltaL.getFreqReportTableCsv(r, [4], 5, 5, 2); });\n"
            "attempt('mode', function() {\n"
            "  DeltaL.saveUncertaintyPlotData(out + '/u.csv', r, [4], 10, 5, 2, 3); });\n"
            "attempt('abc', function() { DeltaL.getTraceReportTableCsv(r, 'abc', 5, 2); });\n"
            "attempt('zero', function() { DeltaL.getFreqReportTableCsv(r, [4], 10, 0, 2); });\n"
            "var hz = [], y = [], none = [];\n"
            "for (var i = 1; i <= 200; ++i) { hz.push(i * 1e8); y.push(0.01 * i); none.push(0); }\n"
            "attempt('outside', function() { DeltaL.getUncertainty(hz, y, y, [4, 100]); });\n"
            "attempt('below', function() { DeltaL.getUncertainty(hz, y, y, [-5]); });\n"
            "attempt('zero fit', function() { DeltaL.getUncertainty(hz, y, none, [4]); });\n"
            "attempt('loss', function() {\n"
            "  Out.important('loss ' +\n"
            "                Util.createArrayFromDoubleVector(DeltaL.getLossperInch([-2, -4], "
            "2))); });\n"
            "attempt('no transmission', function() { DeltaL.getLossperInch([-2, -Infinity], 2); "
            "});\n"
            "0;\n");
  ASSERT_EQ(script("run.js"), 0) << output_.toStdString();
  // An entry with a label must match the attempt's name, the function and the message in one run
  // of text. Where the detail is an entry of its own, it may stand anywhere in the output. Points
  // are counted from 1, so the infinite value at index 1 is "point 2".
  const char* expected[] = {
      "null: calculateDeltaL2L: Error calculating Delta-L+ (2L)",
      "calculateDeltaL2L expects a network as its first argument.",
      "low: getFittedCurve: Error getting fitted curve.",
      "The maximum frequency needs to be larger than 10GHz.",
      "png: saveUncertaintyPlot: Error saving plot image to \"\".",
      "saveUncertaintyPlot expects a file name as its first argument.",
      "nulls: getTraceReportTableCsv: Error creating Delta-L+ trace report CSV.",
      "getTraceReportTableCsv expects a list of networks as its first argument; entry 0 is no "
      "network.",
      "same: getFreqReportTableCsv: Error creating Delta-L+ frequency report CSV.",
      "The traces of L1-L2 have the same length.",
      "mode: saveUncertaintyPlotData: Error saving Delta-L+ report.",
      "Unknown trace pair 3.",
      "abc: getTraceReportTableCsv: Error creating Delta-L+ trace report CSV. The trace length "
      "must be greater than zero.",
      "zero: getFreqReportTableCsv: Error creating Delta-L+ frequency report CSV. The trace "
      "length must be greater than zero.",
      "outside: getUncertainty: Error getting uncertainty data. The report frequency 100 GHz "
      "lies outside the data (0.1 to 20 GHz).",
      "below: getUncertainty: Error getting uncertainty data. The report frequency -5 GHz lies "
      "outside the data (0.1 to 20 GHz).",
      "zero fit: getUncertainty: Error getting uncertainty data. The uncertainty at 4 GHz is not "
      "a number: the fitted curve is zero there or the data are not finite.",
      "loss 1,2",
      "no transmission: getLossperInch: Error getting loss per inch. The insertion loss at "
      "point 2 is -\u221e dB: it gives no loss per inch.",
  };
  // Decoding as UTF-8 is needed for the infinity sign. The check is not fatal, so one run reports
  // all missing texts.
  for (const char* text : expected)
    EXPECT_TRUE(output_.contains(QString::fromUtf8(text))) << text << "\n" << output_.toStdString();
}

TEST_F(DeltaLSolverRun, PlotsNeedTheWidgetApplication) {
  // The table is requested after the failed plot to show that the script goes on and that tables
  // work without widgets.
  write("run.js",
        QByteArray(kHeader) +
            "var r = [DeltaL.calculateDeltaL2L(t[0], t[1])];\n"
            "attempt('plot', function() {\n"
            "  DeltaL.saveInsertionLossPlot(out + '/p.png', r, 10, 5, 2, 100, 100, 96); });\n"
            "Out.important(DeltaL.getTraceReportTableCsv(r, 10, 5, 2));\n"
            "0;\n");
  // The false adds -g, which is the condition under test.
  ASSERT_EQ(script("run.js", false), 0) << output_.toStdString();
  EXPECT_TRUE(output_.contains("plot: saveInsertionLossPlot: Error saving plot image to"))
      << output_.toStdString();
  EXPECT_TRUE(
      output_.contains("This function needs the widget application: run the solver "
                       "without -g (with a display or QT_QPA_PLATFORM=offscreen)."));
  EXPECT_TRUE(output_.contains("\"L1-L2\",10,5,5"));
  EXPECT_FALSE(exists("out/new/p.png"));
}

}  // namespace

namespace {

// The loader returns an error text, empty on success. A fatal assertion cannot be used in a
// function that returns a value, so after a failed load the test is marked as failed but
// continues.
PelzoParameterMatrix exampleTrace(const QString& name) {
  Core::PortNetwork network;
  EXPECT_EQ(network.loadMatrixFromTouchstone(kExamples + "/" + name), "") << name.toStdString();
  return network.getMatrix();
}

}  // namespace

TEST_F(DeltaLSolverRun, EveryStoredFormGivesTheLossAndImpedancesOfTheSFilesOrARefusal) {
  // The 10 in and 5 in example traces stored as Z, Y or at 75 ohm (the same
  // physics): the loss of the S files and, for Z and Y, their impedance table;
  // traces of two references are refused by name.
  using orim_test::StoredForm;
  // The tag becomes part of the file name, and forms.js builds its names from the same tags, so
  // both lists must agree.
  const struct {
    const char* tag;
    StoredForm form;
  } forms[] = {
      {"S", StoredForm::S}, {"Z", StoredForm::Z}, {"Y", StoredForm::Y}, {"S75", StoredForm::S75}};
  // Writes eight files into the working folder, such as line_10in_S75.s4p. The S form is rewritten
  // as well, so the reference passes through the same writer as the others.
  for (const char* trace : {"line_10in", "line_5in"}) {
    const PelzoParameterMatrix s = exampleTrace(QString(trace) + ".s4p");
    for (const auto& f : forms)
      write(QString("%1_%2.s4p").arg(trace, f.tag), orim_test::storedTouchstone(s, f.form));
  }
  // largest() returns Infinity for empty or unequal series, so missing data never passes as equal;
  // a NaN fails the "< 1e-6" test as well. sameTable() accepts cells with the same text or numbers
  // closer than 1e-6. Its negated comparison makes NaN count as different, so headings must match
  // exactly. Each pair of forms prints one line starting with its label, such as "Z/S", whether it
  // succeeds or is refused.
  write("forms.js",
        "var dir = Cli.getArgument(1);\n"
        "function load(name) { return loadBlockFromFile(dir + '/' + name); }\n"
        "function largest(a, b) {\n"
        "  a = Util.createArrayFromDoubleVector(a);\n"
        "  b = Util.createArrayFromDoubleVector(b);\n"
        "  var worst = a.length > 0 && a.length == b.length ? 0 : Infinity;\n"
        "  for (var i = 0; i < a.length; ++i) worst = Math.max(worst, Math.abs(a[i] - b[i]));\n"
        "  return worst;\n"
        "}\n"
        "function sameTable(a, b) {\n"
        "  var x = a.split(/[,\\n]/), y = b.split(/[,\\n]/);\n"
        "  if (x.length != y.length) return false;\n"
        "  for (var i = 0; i < x.length; ++i)\n"
        "    if (x[i] != y[i] && !(Math.abs(Number(x[i]) - Number(y[i])) < 1e-6)) return false;\n"
        "  return true;\n"
        "}\n"
        "var s10 = load('line_10in_S.s4p'), s5 = load('line_5in_S.s4p');\n"
        "var expected = DeltaL.calculateDeltaL2L(s10, s5);\n"
        "var impedances = DeltaL.getImpedanceReportTableCsv([s10, s5]);\n"
        "[['Z', 'Z'], ['Y', 'Y'], ['Z', 'S'], ['S', 'Y'], ['S75', 'S75'], ['S', 'S75'],\n"
        " ['S75', 'Z']].forEach(function(c) {\n"
        "  var label = c[0] + '/' + c[1];\n"
        "  try {\n"
        "    var a = load('line_10in_' + c[0] + '.s4p'), b = load('line_5in_' + c[1] + '.s4p');\n"
        "    var r = DeltaL.calculateDeltaL2L(a, b);\n"
        "    var loss = largest(r.getMatrixComponentReData(0, 0),\n"
        "                       expected.getMatrixComponentReData(0, 0)) < 1e-6 &&\n"
        "        largest(r.getMatrixComponentImData(0, 0),\n"
        "                expected.getMatrixComponentImData(0, 0)) < 1e-6;\n"
        "    var table = DeltaL.getImpedanceReportTableCsv([a, b]);\n"
        "    Out.important(label + ': ' + (loss ? 'the same loss' : 'another loss') + ', ' +\n"
        "        (sameTable(table, impedances) ? 'the same impedances' : 'impedances ' + table));\n"
        "  } catch (e) { Out.important(label + ': ' + e.message); }\n"
        "});\n"
        "0;\n");
  // Calls run() instead of script(), because argument 1 must be the working folder that holds the
  // stored files.
  const int code = run({"--solver", "-g", path("forms.js"), folder_.path()});
  const QString out = QString::fromUtf8(readFile("stderr_solver.txt") + pipe_output_);
  ASSERT_EQ(code, 0) << out.toStdString();
  for (const char* same : {"Z/Z", "Y/Y", "Z/S", "S/Y"})
    EXPECT_TRUE(out.contains(QString("%1: the same loss, the same impedances").arg(same)))
        << same << "\n"
        << out.toStdString();
  // At 75 ohm the loss is the same; the profiles ring a little more at the band edge.
  EXPECT_TRUE(out.contains("S75/S75: the same loss, ")) << out.toStdString();
  // The placeholder takes the groups in the order in which the networks were passed, so 50 ohm
  // leads for S/S75 and 75 ohm for S75/Z. The second case also shows that a file stored as Z still
  // counts with its 50 ohm reference.
  const QString refused =
      "Converting reference impedance is not implemented: the networks do not share one "
      "reference impedance (%1).";
  EXPECT_TRUE(
      out.contains(refused.arg("50 ohm: \"line_10in_S.s4p\"; 75 ohm: \"line_5in_S75.s4p\"")))
      << out.toStdString();
  EXPECT_TRUE(
      out.contains(refused.arg("75 ohm: \"line_10in_S75.s4p\"; 50 ohm: \"line_5in_Z.s4p\"")))
      << out.toStdString();
}
