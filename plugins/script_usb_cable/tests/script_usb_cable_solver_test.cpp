// The UsbCable namespace inside the built orim, over a folder of the fifteen files of a synthetic
// cable: the report table, the plot files and the PDF report, with and without the widget
// application.
#include "testing/orim_process.h"
#include "testing/pdf_pages.h"
#include "testing/usb_cable/usb_cable_cables.h"

#include <QDirIterator>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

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
    orim_test::writeUsbCableFiles(
        orim_test::makeUsbCable(orim_test::usbCableA(), orim_test::usbCableFrequencies(),
                                Core::PortNetwork::PortOrderSequential),
        path("cable"), [](const QString& name) {
          return name.startsWith("N1_") ? name.toLower().replace(".s4p", ".S4P") : name;
        });
    write("usb.js", kScript);
  }
  int script(bool widgets) {
    QStringList args{"--solver"};
    if (!widgets)
      args << "-g";
    args << path("usb.js") << path("cable") << path("out");
    const int code = run(args);
    output_ = QString::fromUtf8(readFile("stderr_solver.txt") + pipe_output_);
    return code;
  }
  QString output_;
};

TEST_F(UsbCableSolverRun, ReportPlotFilesAndPdf) {
  ASSERT_EQ(script(true), 0) << output_.toStdString();
  EXPECT_TRUE(output_.contains("Loaded 15: n1_tx(l)_tx(r).S4P, N15_Rx(L)_DD(R).s4p"))
      << output_.toStdString();
  const int at = output_.indexOf("Report table:\n");
  ASSERT_GE(at, 0);
  const QStringList table = output_.mid(at + 14).split('\n').mid(0, 13);
  EXPECT_EQ(table[0], R"("","Value","Criterion","Pass / Fail")");
  const QRegularExpression il(R"re(^"ILfit@2.5GHz, dB","([^"]+)","-4","Pass"$)re");
  const auto match = il.match(table.value(1));
  ASSERT_TRUE(match.hasMatch()) << table.value(1).toStdString();
  EXPECT_NEAR(match.captured(1).toDouble(), orim_test::usbCableLawA().lossDb(2.5), 0.1);
  EXPECT_TRUE(table.value(12).startsWith("\"D+/D- IL@400MHz, dB\"")) << output_.toStdString();
  EXPECT_FALSE(output_.contains("Caught")) << output_.toStdString();

  int files = 0;
  for (QDirIterator it(path("out/plots"), QDir::Files, QDirIterator::Subdirectories); it.hasNext();
       it.next())
    ++files;
  EXPECT_EQ(files, 15);
  const QString pdf = path("out/report.pdf");
  EXPECT_TRUE(orim_test::pdfInfo(pdf).contains(
      QRegularExpression("Page size:\\s+612 x 792 pts \\(letter\\)")));
  const QString text = orim_test::pdfText(pdf);
  EXPECT_TRUE(text.contains("USB Cable Report"));
  EXPECT_TRUE(text.contains("ILfit@10.0GHz, dB"));
  const QList<QImage> pages = orim_test::pdfPages(pdf, path("out"));
  ASSERT_GE(pages.size(), 4);
  for (int p = 0; p < pages.size(); ++p) EXPECT_GT(orim_test::darkPixels(pages[p]), 50) << p;
}

TEST_F(UsbCableSolverRun, WithoutTheWidgetApplication) {
  EXPECT_EQ(script(false), 0) << output_.toStdString();
  EXPECT_TRUE(output_.contains(
      "Caught: saveResultPlotCsvFiles: Error saving USB result CSV files. Error saving result "
      "CSV files to \"" +
      QDir::toNativeSeparators(path("out/plots")) +
      "\": The USB cable plots need the widget application: run the solver without -g (with a "
      "display or QT_QPA_PLATFORM=offscreen)."))
      << output_.toStdString();
  EXPECT_FALSE(exists("out/report.pdf"));
}

}  // namespace
