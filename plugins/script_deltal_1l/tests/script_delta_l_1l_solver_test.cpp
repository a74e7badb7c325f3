// The DeltaL1L namespace inside the built orim, run offscreen: loading DUT
// folders, the example over the generated DUT tree with its tables, plots and
// report, and the script errors.
#include "testing/orim_process.h"
#include "testing/pdf_pages.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using orim_test::poppler;

// ORIM_SOURCE_DIR has to be a string literal, because it is joined with the path by literal
// concatenation. Each test that loads this tree with the sub-folder search gets its sub-folders as
// DUTs.
const QString kDutTree = QStringLiteral(ORIM_SOURCE_DIR "/testing/data/deltal_1l");

// A small 4-port whose transmissions are 0.5, lines 1-3 and 2-4 (or a 2-port under any name).
QByteArray touchstone(int ports) {
  // The option line sets frequencies in GHz, S-parameters as real and imaginary pairs, and a 50
  // ohm reference.
  QByteArray text = "# GHz S RI R 50\n";
  // Five points, 1 to 5 GHz, so the report frequencies 1.5, 2 and 3 used below lie inside the
  // data.
  for (int k = 1; k <= 5; ++k) {
    text += QByteArray::number(k);
    for (int r = 0; r < ports; ++r) {
      for (int c = 0; c < ports; ++c) text += (r != c && (r + c) % 2 == 0) ? " 0.5 0" : " 0 0";
      text += "\n";
    }
  }
  // The frequency stands in front of the first matrix row alone; the other rows of the same point
  // follow on their own lines.
  return text;
}

// A Touchstone 2.0 file of a 2-port (under a .s4p name): S21 = S12 = 0.5.
QByteArray touchstone2Port() {
  // The port count comes from the keyword here, so the content contradicts the .s4p name the test
  // gives the file.
  QByteArray text =
      "[Version] 2.0\n# GHz S RI R 50\n[Number of Ports] 2\n[Two-Port Data Order] 12_21\n"
      "[Number of Frequencies] 5\n[Network Data]\n";
  // After the frequency come S11, S12, S21 and S22 as real and imaginary pairs. Both transmissions
  // are 0.5, so the declared 12_21 order gives the same matrix as the reverse would.
  for (int k = 1; k <= 5; ++k) text += QByteArray::number(k) + " 0 0 0.5 0 0.5 0 0 0\n";
  return text + "[End]\n";
}

// Runs scripts in a separate process and gathers what it prints, so the tests check the messages a
// script user would see.
class DeltaL1LSolverRun : public orim_test::OrimProcessTest {
 protected:
  // Puts attempt() in front of the body and runs the result as run.js. attempt() turns an
  // exception into a line "name: message", so one process can go through many refusals and still
  // reach the end. The closing 0; makes the script's last value 0 whatever the body ended with.
  // Returns the exit code of the process.
  int script(const QByteArray& body, bool widgets = true) {
    write("run.js", QByteArray("function attempt(name, action) {\n"
                               "  try { action(); Out.important(name + ': no error'); }\n"
                               "  catch (e) { Out.important(name + ': ' + e.message); }\n"
                               "}\n") +
                        body + "0;\n");
    // The option that drops the widget application has to come before the script path, as
    // arguments after the path go to the script.
    QStringList args{"--solver"};
    if (!widgets)
      args << "-g";
    args << path("run.js");
    const int code = run(args);
    // Both output channels are joined, so a check does not depend on which one a message took.
    output_ = QString::fromUtf8(readFile("stderr_solver.txt") + pipe_output_);
    return code;
  }

  // Replaced by each script() call. Tests that call run() directly have to fill it themselves
  // before they check it.
  QString output_;
};

// Covers which files count as measurements, how DUTs are named and ordered, and that one
// unreadable file fails the whole load.
TEST_F(DeltaL1LSolverRun, LoadingFoldersAndSubFolders) {
  // Written in the order B, a, C but expected as B|C|a: names sort by character code, capitals
  // before small letters, not by creation or by alphabet without case.
  for (const char* dut : {"B", "a", "C"}) write(QString("tree/%1/m.s4p").arg(dut), touchstone(4));
  // The capital extension has to match, while the .bak and .s2p names must not. The file two.s4p
  // matches by name but holds a 2-port.
  write("flat/x.S4P", touchstone(4));
  write("flat/y.s4p.bak", touchstone(4));
  write("flat/z.s2p", touchstone(2));
  write("flat/two.s4p", touchstone2Port());
  write("none/z.s2p", touchstone(2));
  write("bad/a.s4p", "not a touchstone file\n");
  // The good folder "ok" sorts before "zz", so a readable DUT stands ahead of the one that fails.
  write("badtree/ok/m.s4p", touchstone(4));
  write("badtree/zz/a.s4p", "not a touchstone file\n");
  const QByteArray root = path("").toUtf8();
  // The object {a: 1} is no DUT map and is expected to arrive as an empty one, giving "made 0" and
  // not an error. The variable b is set to null beforehand because a throwing load does not reach
  // the assignment.
  ASSERT_EQ(
      script("var tree = DeltaL1L.loadDutFiles('" + root +
             "/tree', false, false, true);\n"
             "Out.important('names ' + DeltaL1L.getDutNames(tree).join('|'));\n"
             "var flat = DeltaL1L.loadDutFiles('" +
             root +
             "/flat', true, false, false);\n"
             "Out.important('flat ' + DeltaL1L.getDutNames(flat).join('|'));\n"
             "var t = DeltaL1L.calculateTimeParametersFromDutFiles(flat);\n"
             "Out.important('time ' + DeltaL1L.getDutNames(t).join('|'));\n"
             "Out.important('made ' + DeltaL1L.getDutNames({a: 1}).length);\n"
             "attempt('empty', function() { DeltaL1L.loadDutFiles('', false, false, false); });\n"
             "attempt('none', function() {\n"
             "  DeltaL1L.loadDutFiles('" +
             root +
             "/none', false, false, false); });\n"
             "attempt('bad', function() {\n"
             "  DeltaL1L.loadDutFiles('" +
             root +
             "/bad', false, false, false); });\n"
             "attempt('order', function() {\n"
             "  DeltaL1L.loadDutFiles('" +
             root +
             "/flat', true, true, false); });\n"
             "var b = null;\n"
             "attempt('badtree', function() {\n"
             "  b = DeltaL1L.loadDutFiles('" +
             root +
             "/badtree', false, false, true); });\n"
             "Out.important('after ' + (b ? DeltaL1L.getDutNames(b).length : 'thrown'));\n"
             "var tables = DeltaL1L.getTableCsvs(flat, t, 1, [1.5, 2, 3]);\n"
             "Out.important('rows ' + tables[0].split('\\n').length);\n"),
      0)
      << output_.toStdString();
  // The two matrix errors are cut off at the opening quote, as the path after it depends on the
  // test folder. In the port order message, 0.5 is 20*log10(0.5) = -6.02 dB, printed as -6.0,
  // while the pairs 1→2 and 3→4 are zero in the file and are reported as -200.0 dB.
  const char* expected[] = {
      "names B|C|a",
      "flat L 1",
      "time L 1",
      "made 0",
      "empty: loadDutFiles: loadDutFiles expects a folder name as its first argument.",
      "none: loadDutFiles: No valid SNP files found in DUT directory",
      "bad: loadDutFiles: Error loading DUT matrix from \"",
      "badtree: loadDutFiles: Error loading DUT matrix from \"",
      // x.S4P carries 1→3 and 2→4: odd/even pairs read no transmission.
      "order: loadDutFiles: \"x.S4P\": The through paths of port order 1→2, 3→4 carry -200.0 dB "
      "at 1 GHz, while those of port order 1→3, 2→4 carry -6.0 dB: please check the port order.",
      // header, DUT row, three frequency rows and the final line break
      "rows 6",
  };
  // Looks for the texts anywhere in the output, so their order is not checked. The checks do not
  // stop at the first miss, and one run lists every missing text.
  for (const char* text : expected)
    EXPECT_TRUE(output_.contains(QString::fromUtf8(text))) << text << "\n" << output_.toStdString();
}

// Without the output folder the example prints its tables and writes nothing.
TEST_F(DeltaL1LSolverRun, ExampleWithoutAnOutputFolderPrintsTheTables) {
  // With -g there is no widget application, so this also shows that loading and the tables work
  // without it.
  ASSERT_EQ(run({"--solver", "-g", ORIM_SOURCE_DIR "/examples/deltal_1l.js", kDutTree}), 0)
      << readFile("stderr_solver.txt").toStdString() << pipe_output_.toStdString();
  // The example is started with run() and not script(), so the output is collected here.
  output_ = QString::fromUtf8(readFile("stderr_solver.txt") + pipe_output_);
  EXPECT_TRUE(output_.contains("DUTs: DUT_A, DUT_B")) << output_.toStdString();
  // The DUT row has an empty first field, then the name, then blank fields, which sets it apart
  // from the frequency rows below it.
  EXPECT_TRUE(output_.contains("\"\",\"DUT_A\",,,,")) << output_.toStdString();
}

// Runs without -g, because the plots and the report need the widget application.
TEST_F(DeltaL1LSolverRun, ExampleWritesTablesPlotsAndTheReport) {
  // The second script argument is the output folder. The test does not create it beforehand.
  ASSERT_EQ(run({"--solver", ORIM_SOURCE_DIR "/examples/deltal_1l.js", kDutTree, path("out")}), 0)
      << readFile("stderr_solver.txt").toStdString() << pipe_output_.toStdString();
  output_ = QString::fromUtf8(readFile("stderr_solver.txt") + pipe_output_);
  EXPECT_TRUE(output_.contains("DUTs: DUT_A, DUT_B")) << output_.toStdString();
  EXPECT_TRUE(output_.contains("\"\",\"DUT_A\",,,,")) << output_.toStdString();
  // The reader takes the size from the image itself and gives an invalid size for a missing or
  // unreadable file, so this checks that the image exists as well.
  EXPECT_EQ(QImageReader(path("out/DUT_A - SDD21.png")).size(), QSize(1200, 800));
  EXPECT_EQ(QImageReader(path("out/DUT_A - TDR.png")).size(), QSize(1200, 800));
  for (const char* file : {"out/DUT_A - SDD21.csv", "out/DUT_A - TDR.csv", "out/DUT_B - SDD21.csv",
                           "out/DUT_B - TDR.csv"})
    EXPECT_TRUE(exists(file)) << file;
  const QString pdf = path("out/deltal_1l.pdf");
  // 612 x 792 points is US Letter, 8.5 x 11 inches at 72 points per inch.
  EXPECT_TRUE(poppler("pdfinfo", {pdf}).contains(QRegularExpression("612 x 792 pts")));
  const QString text = poppler("pdftotext", {pdf, "-"});
  for (const char* expected : {"Delta-L+ (1L) Report", "DUT Information", "Summary", "DUT_B"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
  // pdfimages prints two heading lines before its rows, so four images make six lines. Empty
  // output gives -2 and fails too.
  const QStringList images = poppler("pdfimages", {"-list", pdf}).split('\n', Qt::SkipEmptyParts);
  EXPECT_EQ(images.size() - 2, 4) << images.join('\n').toStdString();
}

// The example tree with report frequencies of no loss and a length so short that the
// statistics overflow: refused in words rather than rows of -4 and 0 GHz or "inf".
TEST_F(DeltaL1LSolverRun, ReportFrequenciesAndLengthsWithoutALossAreRefused) {
  // The length 1e-300 is greater than zero, so a check of the sign alone would accept it. A loss
  // of 1 dB over it is 1e300 dB per inch, still finite, but the square of that exceeds the largest
  // double, about 1.8e308.
  ASSERT_EQ(script("var d = DeltaL1L.loadDutFiles('" + kDutTree.toUtf8() +
                   "', true, false, true);\n"
                   "var td = DeltaL1L.calculateTimeParametersFromDutFiles(d);\n"
                   "attempt('negative', function() {\n"
                   "  DeltaL1L.getTableCsvs(d, td, 5, [-4, 4, 8, 12.89]); });\n"
                   "attempt('zero', function() {\n"
                   "  DeltaL1L.getTableCsvs(d, td, 5, [0, 4, 8, 12.89]); });\n"
                   "attempt('short', function() {\n"
                   "  DeltaL1L.getTableCsvs(d, td, 1e-300, [4, 8, 12.89]); });\n"
                   "attempt('report', function() {\n"
                   "  DeltaL1L.savePdfReport('" +
                   path("r.pdf").toUtf8() + "', d, td, 5, [-4, 4, 8]); });\n"),
            0)
      << output_.toStdString();
  // The report repeats the table function's refusal behind its own opening sentence.
  for (const char* expected :
       {"negative: getTableCsvs: Report frequencies must be greater than 0 GHz: -4 GHz given.",
        "zero: getTableCsvs: Report frequencies must be greater than 0 GHz: 0 GHz given.",
        "short: getTableCsvs: The trace length of 1e-300 in is too short: its loss per inch "
        "overflows.",
        "report: savePdfReport: Error saving Delta-L+ report. Report frequencies must be greater "
        "than 0 GHz: -4 GHz given."})
    EXPECT_TRUE(output_.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                               << output_.toStdString();
  // A refused report must not leave a file behind.
  EXPECT_FALSE(exists("r.pdf"));
}

// Most cases share one process. The case without widgets needs a second one, since -g is chosen at
// start.
TEST_F(DeltaL1LSolverRun, EmptyMapsUnwritableFilesAndNoWidgets) {
  // A regular file standing where a folder is needed makes the write fail whatever permissions the
  // test runs with.
  write("blocker", "a file where a folder should be\n");
  write("flat/x.s4p", touchstone(4));
  // This folder exists but has no sub-folder, which must read differently from a folder that is
  // missing.
  write("leaves/readme.txt", "no sub-folder here\n");
  const QByteArray root = path("").toUtf8();
  // As a number 'abc' is NaN, which is not greater than zero, so the length check refuses it. The
  // call with both an empty file name and an unknown DUT expects the file name message, which
  // fixes the order of those two checks.
  ASSERT_EQ(
      script(
          "var d = DeltaL1L.loadDutFiles('" + root +
          "/flat', true, false, false);\n"
          "var td = DeltaL1L.calculateTimeParametersFromDutFiles(d);\n"
          "attempt('missing', function() {\n"
          "  DeltaL1L.loadDutFiles('" +
          root +
          "/missing', true, true, true); });\n"
          "attempt('missing flat', function() {\n"
          "  DeltaL1L.loadDutFiles('" +
          root +
          "/missing', true, true, false); });\n"
          "attempt('no sub-folders', function() {\n"
          "  DeltaL1L.loadDutFiles('" +
          root +
          "/leaves', true, true, true); });\n"
          "attempt('unknown csv', function() {\n"
          "  DeltaL1L.saveDutPlotCsv('" +
          root +
          "/u.csv', d, 'nope', 5); });\n"
          "attempt('unknown png', function() {\n"
          "  DeltaL1L.saveDutPlot('" +
          root +
          "/u.png', d, 'nope', 5, 100, 100, 96); });\n"
          "attempt('unknown tdr', function() {\n"
          "  DeltaL1L.saveTdrPlotCsv('" +
          root +
          "/t.csv', td, 'L 2'); });\n"
          "attempt('length', function() { DeltaL1L.getTableCsvs(d, td, 'abc', [1.5, 2, 3]); });\n"
          "var m = DeltaL1L.calculateTimeParametersFromDutFiles({});\n"
          "var tables = DeltaL1L.getTableCsvs(m, m, 5, [4, 8, 12]);\n"
          "Out.important('tables ' + tables.length + ' ' + tables[0].split('\\n').length);\n"
          "DeltaL1L.savePdfReport('" +
          root +
          "/empty.pdf', m, m, 5, [4]);\n"
          "attempt('csv', function() { DeltaL1L.saveDutPlotCsv('', m, 'x', 5); });\n"
          "attempt('blocked', function() {\n"
          "  DeltaL1L.saveDutPlotCsv('" +
          root + "/blocker/x.csv', d, 'L 1', 5); });\n"),
      0)
      << output_.toStdString();
  // A missing or empty folder, an unknown DUT and a length that is no number are refused in
  // words, and no empty file is written.
  const QString native = QDir::toNativeSeparators(path(""));
  const QString expected[] = {
      "missing: loadDutFiles: The DUT directory \"" + native + "/missing\" does not exist.",
      "missing flat: loadDutFiles: The DUT directory \"" + native + "/missing\" does not exist.",
      "no sub-folders: loadDutFiles: No valid SNP files found in the sub-folders of the DUT "
      "directory \"" +
          native + "/leaves\".",
      "unknown csv: saveDutPlotCsv: Error saving plot CSV to \"" + path("u.csv") +
          "\". There is no DUT named \"nope\".",
      "unknown png: saveDutPlot: Error saving plot image to \"" + path("u.png") +
          "\". There is no DUT named \"nope\".",
      "unknown tdr: saveTdrPlotCsv: Error saving plot CSV to \"" + path("t.csv") +
          "\". There is no DUT named \"L 2\".",
      "length: getTableCsvs: The trace length must be greater than zero.",
  };
  for (const QString& text : expected)
    EXPECT_TRUE(output_.contains(text)) << text.toStdString() << "\n" << output_.toStdString();
  for (const char* file : {"u.csv", "u.png", "t.csv"}) EXPECT_FALSE(exists(file)) << file;
  // An empty map still gives both tables, and the first is a header with a line break: split at
  // the break, that makes two pieces.
  EXPECT_TRUE(output_.contains("tables 2 2")) << output_.toStdString();
  EXPECT_TRUE(output_.contains(
      "csv: saveDutPlotCsv: Error saving plot CSV to \"\". saveDutPlotCsv expects a file name as "
      "its first argument."))
      << output_.toStdString();
  EXPECT_TRUE(output_.contains("Cannot save to file: ")) << output_.toStdString();
  EXPECT_FALSE(exists("blocker/x.csv"));
  // A report over empty maps is still written, with its headings.
  EXPECT_TRUE(poppler("pdftotext", {path("empty.pdf"), "-"}).contains("Summary"));

  // This run replaces output_, so it has to follow the checks above. The map is empty and the DUT
  // unknown, yet the missing widget application is what must be reported, so that check comes
  // before the DUT lookup.
  ASSERT_EQ(script("attempt('nogui', function() {\n"
                   "  DeltaL1L.saveDutPlot('" +
                       root + "/p.png', {}, 'x', 5, 100, 100, 96); });\n",
                   false),
            0)
      << output_.toStdString();
  EXPECT_TRUE(output_.contains("This function needs the widget application"))
      << output_.toStdString();
}

}  // namespace
