// The UsbCable namespace inside the built orim, over a folder of the fifteen files of a synthetic
// cable: the report table, the plot files and the PDF report, with and without the widget
// application.
#include "testing/orim_process.h"
#include "testing/pdf_pages.h"
#include "testing/stored_forms.h"
#include "testing/usb_cable/usb_cable_cables.h"

#include <QDirIterator>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using Core::PortNetworkPtr;

// Argument 1 is the cable folder and argument 2 the output folder. Loading and calculating stand
// outside the try, so an error there is not turned into a "Caught" line. The plot files are saved
// before the PDF, so when saving them throws, the PDF is not attempted.
const char kScript[] = R"js(var s = new UsbCableSettings();
var pns = UsbCable.loadPortNetworksFromDirectory(Cli.getArgument(1), s);
Out.important("Loaded " + pns.length + ": " + pns[0].name + ", " + pns[14].name);
var r = UsbCable.calculateUsb31TypeC(pns, s);
Out.important("Report table:\n" + r.getReportTableCsv(s));
try {
  r.saveResultPlotCsvFiles(Cli.getArgument(2) + "/plots", s);
  r.savePdfReport(Cli.getArgument(2) + "/report.pdf", s);
} catch (e) {
  Out.important("Caught: " + e.message);
}
)js";

class UsbCableSolverRun : public orim_test::OrimProcessTest {
 protected:
  void SetUp() override {
    OrimProcessTest::SetUp();
    QDir().mkpath(path("cable"));
    // The first network's file gets a lower-case name with an upper-case extension:
    // "N1_Tx(L)_Tx(R).s4p" becomes "n1_tx(l)_tx(r).S4P". The underscore in the "N1_" prefix keeps
    // N10 to N15 out of the change.
    orim_test::writeUsbCableFiles(
        orim_test::makeUsbCable(orim_test::usbCableA(), orim_test::usbCableFrequencies(),
                                Core::PortNetwork::PortOrderSequential),
        path("cable"), [](const QString& name) {
          return name.startsWith("N1_") ? name.toLower().replace(".s4p", ".S4P") : name;
        });
    write("usb.js", kScript);
  }
  // Runs usb.js in the solver and returns its exit code; widgets = false adds -g. The texts of
  // stderr_solver.txt and of the pipe are joined in output_, so a check finds a message whichever
  // way it was printed.
  int script(bool widgets) {
    QStringList args{"--solver"};
    if (!widgets)
      args << "-g";
    args << path("usb.js") << path("cable") << path("out");
    const int code = run(args);
    output_ = QString::fromUtf8(readFile("stderr_solver.txt") + pipe_output_);
    return code;
  }
  // Text of the latest script() call; it is empty until then.
  QString output_;
};

TEST_F(UsbCableSolverRun, ReportPlotFilesAndPdf) {
  ASSERT_EQ(script(true), 0) << output_.toStdString();
  EXPECT_TRUE(output_.contains("Loaded 15: n1_tx(l)_tx(r).S4P, N15_Rx(L)_DD(R).s4p"))
      << output_.toStdString();
  const int at = output_.indexOf("Report table:\n");
  ASSERT_GE(at, 0);
  // "Report table:\n" is 14 characters long, so the table starts at at + 14. The 13 lines kept are
  // the header and twelve result rows; whatever the solver prints after them is cut off.
  const QStringList table = output_.mid(at + 14).split('\n').mid(0, 13);
  EXPECT_EQ(table[0], R"("","Value","Criterion","Pass / Fail")");
  // The criterion and the verdict are matched literally, while the figure is captured and compared
  // as a number below.
  const QRegularExpression il(R"re(^"ILfit@2.5GHz, dB","([^"]+)","-4","Pass"$)re");
  // value(1) gives an empty string when the table is too short, so a missing row ends in a failed
  // match and not in an index out of range.
  const auto match = il.match(table.value(1));
  ASSERT_TRUE(match.hasMatch()) << table.value(1).toStdString();
  // The cable is synthetic, so the expected loss at 2.5 GHz comes from the law it was built from;
  // the fitted figure may differ by 0.1 dB.
  EXPECT_NEAR(match.captured(1).toDouble(), orim_test::usbCableLawA().lossDb(2.5), 0.1);
  EXPECT_TRUE(table.value(12).startsWith("\"D+/D- IL@400MHz, dB\"")) << output_.toStdString();
  EXPECT_FALSE(output_.contains("Caught")) << output_.toStdString();

  int files = 0;
  // The iterator steps in the loop header, so the body runs once per file, subfolders included.
  for (QDirIterator it(path("out/plots"), QDir::Files, QDirIterator::Subdirectories); it.hasNext();
       it.next())
    ++files;
  EXPECT_EQ(files, 15);
  const QString pdf = path("out/report.pdf");
  // 612 x 792 points at 72 points per inch is 8.5 x 11 inches, the Letter format.
  EXPECT_TRUE(orim_test::pdfInfo(pdf).contains(
      QRegularExpression("Page size:\\s+612 x 792 pts \\(letter\\)")));
  const QString text = orim_test::pdfText(pdf);
  EXPECT_TRUE(text.contains("USB Cable Report"));
  EXPECT_TRUE(text.contains("ILfit@10.0GHz, dB"));
  const QList<QImage> pages = orim_test::pdfPages(pdf, path("out"));
  ASSERT_GE(pages.size(), 4);
  // A page that was added but not painted has next to no dark pixels, so this catches blank pages
  // that the page count lets through.
  for (int p = 0; p < pages.size(); ++p) EXPECT_GT(orim_test::darkPixels(pages[p]), 50) << p;
}

TEST_F(UsbCableSolverRun, WithoutTheWidgetApplication) {
  // The exit code is still 0, because the script catches the error of the save and ends normally.
  EXPECT_EQ(script(false), 0) << output_.toStdString();
  EXPECT_TRUE(output_.contains(
      "Caught: saveResultPlotCsvFiles: Error saving USB result CSV files. Error saving result "
      "CSV files to \"" +
      QDir::toNativeSeparators(path("out/plots")) +
      "\": The USB cable plots need the widget application: run the solver without -g (with a "
      "display or QT_QPA_PLATFORM=offscreen)."))
      << output_.toStdString();
  // The plot files failed first, so control left the try block before savePdfReport.
  EXPECT_FALSE(exists("out/report.pdf"));
}

// run() prints the closing tag after a refusal as well as after a table, so block() can cut out
// either result. One refused cable does not stop the ones after it.
const char kFormsScript[] = R"js(var s = new UsbCableSettings();
function run(label, pns) {
  try {
    var r = UsbCable.calculateUsb31TypeC(pns, s);
    Out.important("<" + label + ">\n" + r.getReportTableCsv(s) + "</" + label + ">");
  } catch (e) {
    Out.important("<" + label + "> refused: " + e.message + "</" + label + ">");
  }
}
var sets = ["cable", "cable_z", "cable_y", "cable_75"];
for (var i = 0; i < sets.length; ++i)
  run(sets[i], UsbCable.loadPortNetworksFromDirectory(Cli.getArgument(1) + "/" + sets[i], s));
var files = ["pair_ends", "six_lines"];
for (var i = 0; i < files.length; ++i) {
  var twelve = new PortNetwork();
  twelve.loadMatrixFromTouchstone(Cli.getArgument(1) + "/" + files[i] + ".s12p");
  twelve.setPortOrderOddEven(false);
  run(files[i], [twelve]);
}
)js";

// What the script printed between <label> and </label>.
QString block(const QString& output, const QString& label) {
  // The closing ">" is part of the search, so the label "cable" does not hit "<cable_z>". An
  // absent tag gives "<missing>", which shows up in the failed comparison.
  const QString open = "<" + label + ">";
  const int start = output.indexOf(open);
  const int end = output.indexOf("</" + label + ">");
  return start < 0 || end < start ? QString("<missing>")
                                  : output.mid(start + open.size(), end - start - open.size());
}

// The same cable in files stored as S at 50 ohm, as Z, as Y and as S at 75 ohm gives one report
// table; as one 12-port with the first pair's ends as D1 and D2 it gives that pair's rows and
// says which criteria it cannot rate; laid out as six lines in the order 1->7, ..., 6->12 it is
// refused, since its D1 -> D2 is a crosstalk path.
TEST_F(UsbCableSolverRun, StoredFormsAndTheCableAsOneTwelvePortFile) {
  const QVector<PortNetworkPtr> cable =
      orim_test::makeUsbCable(orim_test::usbCableA(), orim_test::usbCableFrequencies(),
                              Core::PortNetwork::PortOrderSequential);
  const struct {
    const char* folder;
    const char* form;
  } sets[] = {{"cable_z", "Z"}, {"cable_y", "Y"}, {"cable_75", "S at 75 ohm"}};
  for (const auto& set : sets) {
    QDir().mkpath(path(set.folder));
    QVector<PortNetworkPtr> stored;
    for (const PortNetworkPtr& network : cable) stored << orim_test::storedAs(network, set.form);
    orim_test::writeUsbCableFiles(stored, path(set.folder));
  }
  const struct {
    const char* name;
    orim_test::UsbCablePortLayout layout;
  } twelves[] = {{"pair_ends", orim_test::kUsbCablePairEndsLayout},
                 {"six_lines", orim_test::kUsbCableSixLineLayout}};
  // An empty string from saveMatrixToTouchstone means success; otherwise the failed assertion
  // shows the error text.
  for (const auto& twelve : twelves)
    ASSERT_EQ(orim_test::makeUsbCable12Port(cable, twelve.layout)
                  ->saveMatrixToTouchstone(path(QString(twelve.name) + ".s12p"), false,
                                           Core::PortNetwork::ExportForceSingleEnded),
              "");
  write("forms.js", kFormsScript);
  // This script writes no plots or PDF, so it can run with -g. path("") hands it the test folder,
  // under which it finds the cable folders and the .s12p files.
  ASSERT_EQ(run({"--solver", "-g", path("forms.js"), path("")}), 0);
  const QString output = QString::fromUtf8(readFile("stderr_solver.txt") + pipe_output_);

  const QString table = block(output, "cable");
  EXPECT_EQ(table.count("\"Pass\""), 12) << output.toStdString();
  // The tables are compared as text, so a difference in the last printed digit already fails.
  for (const char* form : {"cable_z", "cable_y", "cable_75"})
    EXPECT_EQ(block(output, form), table) << form;
  EXPECT_TRUE(output.contains("holds Z at 50 ohm; it is checked as S-parameters at 50 ohm"))
      << output.toStdString();

  // The cells of a CSV line of quoted texts.
  const auto cells = [](const QString& line) {
    // The outer quotes are dropped and the rest is split at the quote-comma-quote between cells:
    // "IRL, dB","x" gives IRL, dB and x. The comma inside a cell does not split it.
    return line.mid(1, line.size() - 2).split("\",\"");
  };
  const QStringList rows = table.trimmed().split('\n');
  const QStringList one = block(output, "pair_ends").trimmed().split('\n');
  // The loop below indexes both lists with the same r, so unequal lengths must stop the test here.
  ASSERT_EQ(one.size(), rows.size()) << output.toStdString();
  const QStringList computed = {"ILfit@2.5GHz, dB", "ILfit@5.0GHz, dB", "ILfit@10.0GHz, dB",
                                "IMR, dB",          "IRL, dB",          "SCD12/SCD21, dB"};
  // Row 0 is the header. A row in computed must equal the one of the full cable; another row keeps
  // its label and criterion, with an empty value and "Not computed".
  for (int r = 1; r < rows.size(); ++r) {
    const QStringList want = cells(rows[r]);
    if (computed.contains(want[0]))
      EXPECT_EQ(one[r], rows[r]);
    else
      EXPECT_EQ(cells(one[r]), (QStringList{want[0], "", want[2], "Not computed"}));
  }
  EXPECT_TRUE(
      output.contains("\"pair_ends.s12p\" gives the figures of its first SuperSpeed pair "
                      "only; not rated: INEXT, dB; IFEXT, dB; D+/D- IL@50MHz, dB;"))
      << output.toStdString();
  EXPECT_TRUE(block(output, "six_lines")
                  .startsWith(" refused: calculateUsb31TypeC: Error calculating results for USB. "
                              "\"six_lines.s12p\": the single 12-port file is read with the "
                              "first SuperSpeed pair from D1 (ports 1 and 2) to D2 (ports 3 and "
                              "4)"))
      << output.toStdString();
}

}  // namespace
