// The TDT variation report inside the built orim, run offscreen on a folder
// of generated coupon files: the CSV row by row and the PDF through the
// poppler tools.
#include "testing/orim_process.h"
#include "testing/pdf_pages.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>

namespace {

using orim_test::poppler;

using Complex = std::complex<double>;

// The factor a pure delay tau puts on a wave of frequency f: magnitude 1 and a phase of -2 pi f
// tau. For 1 ns that is a tenth of pi at 50 MHz and a full turn at 1 GHz.
Complex delay(double f, double tau) {
  return std::polar(1.0, -2.0 * M_PI * f * tau);
}

// Writes the real and imaginary part, each with a space before it, so that pairs can be strung
// together after the frequency without a separator.
QByteArray pair(Complex v) {
  return " " + QByteArray::number(v.real(), 'g', 12) + " " + QByteArray::number(v.imag(), 'g', 12);
}

// A 4-port whose far-end crosstalk S23 = S32 = S14 = S41 is xt(f), 50 MHz .. 10 GHz.
QByteArray coupon4(const std::function<Complex(double)>& xt) {
  QByteArray text = "# GHz S RI R 50\n";
  for (int i = 1; i <= 200; ++i) {
    const double f = i * 50e6;
    // In GHz, as the header says; it has to stay the same frequency as f, which is in Hz.
    text += QByteArray::number(i * 0.05);
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        // Ports 2 and 3 couple, and ports 1 and 4, with zero-based indices here. The other entries
        // are zero, the through paths too, so what the report measures comes from xt alone.
        const bool coupled =
            (r == 1 && c == 2) || (r == 2 && c == 1) || (r == 3 && c == 0) || (r == 0 && c == 3);
        text += pair(coupled ? xt(f) : Complex(0.0));
      }
      // A four-port goes into the file one matrix row per line, with the frequency only before the
      // first row.
      text += "\n";
    }
  }
  return text;
}

// A matched two-port that passes the flat factor gain after 1 ns, the same both ways. All four
// entries share the frequency's line.
QByteArray coupon2(double gain) {
  QByteArray text = "# GHz S RI R 50\n";
  for (int i = 1; i <= 200; ++i) {
    const Complex t = gain * delay(i * 50e6, 1e-9);
    text += QByteArray::number(i * 0.05) + pair(0.0) + pair(t) + pair(t) + pair(0.0) + "\n";
  }
  return text;
}

// Only savePdfFile stands inside the try: a refused PDF is printed with "PDF: " before it, the CSV
// is still written and the run ends with 0. An error in calculate stays uncaught and fails the
// run. The reliability window is 0.5 to 1.5 ns with a threshold of 2 mV, and the compensation
// averages over 0 to 0.5 ns.
const char kScript[] =
    "var se = new TdrTdtSettings(); se.setChannelPort(1, 1); se.setChannelPort(2, 2);\n"
    "var de = new TdrTdtSettings();\n"
    "for (var c = 1; c <= 4; ++c) de.setChannelPort(c, c);\n"
    "de.setSimulationDifferential(true);\n"
    "var r = TdrTdt.createTdtVariationReport();\n"
    "r.setInputFolder(Cli.getArgument(1));\n"
    "r.setSettings(se, de);\n"
    "r.setCutPoints();\n"
    "r.setReliabilitySettings(0.5, 1.5, 2);\n"
    "r.setCompensationCalculationRangeNs(0, 0.5);\n"
    "r.calculate();\n"
    "try { r.savePdfFile('report.pdf'); } catch (e) { Out.important('PDF: ' + e.message); }\n"
    "r.saveCsvFile('report.csv');\n"
    "0;\n";

class TdtReportRun : public orim_test::OrimProcessTest {
 protected:
  void SetUp() override {
    OrimProcessTest::SetUp();
    write("run.js", kScript);
  }

  // Four files in three coupon groups: the 7MIL_OC_DE coupon has two boards, the other two have
  // one each. The number of ports has to fit the name, four for DE and two for SE. The text file
  // is there to be skipped.
  void writeCoupons() {
    write("in/MAKER_FR4_L3_5H_7MIL_OC_DE_B01.s4p",
          coupon4([](double f) { return 0.005 * delay(f, 1e-9); }));
    // An early coupling shows in the reliability window: unreliable.
    write("in/MAKER_FR4_L3_5H_7MIL_OC_DE_B02.s4p",
          coupon4([](double f) { return 0.01 * delay(f, 1e-9) + 0.01; }));
    write("in/MAKER_FR4_L3_5H_9MIL_WC_DE_B01.s4p",
          coupon4([](double f) { return 0.02 * delay(f, 1e-9); }));
    write("in/MAKER_FR4_L3_5H_7MIL_SE_B01.s2p", coupon2(0.01));
    write("in/readme.txt", "four coupons\n");
  }

  // Runs the script on the folder "in" and returns the exit code; the printed text is left in
  // output_. With widgets false the -g option is added, and the program runs without the widget
  // application.
  int report(bool widgets = true) {
    QStringList args{"--solver", "-v"};
    if (!widgets)
      args << "-g";
    args << "run.js" << path("in");
    const int code = run(args);
    output_ = QString::fromUtf8(readFile("stderr_solver.txt") + pipe_output_);
    return code;
  }

  QString output_;
};

TEST_F(TdtReportRun, FolderOfCouponsGivesTheCsvAndThePdf) {
  writeCoupons();
  ASSERT_EQ(report(), 0) << output_.toStdString();
  const QStringList rows = QString::fromUtf8(readFile("in/report.csv")).split('\n');
  ASSERT_EQ(rows.size(), 6) << rows.join('\n').toStdString();  // header, 4 files, final ""
  EXPECT_EQ(rows[0],
            "\"Filename\",\"Manufacturer\",\"Material\",\"Layer\",\"Height\",\"Spacing\","
            "\"OC/WC\",\"DE/SE\",\"Board\",\"FEXT (mV)\",\"Comp. FEXT (mV)\",\"Reliability\","
            "\"Deviation From Threshold\",\"Avg. DC Offset\"");
  // The order of the rows goes by coupon name, so the SE file comes between the two DE spacings.
  const char* files[] = {"MAKER_FR4_L3_5H_7MIL_OC_DE_B01.s4p", "MAKER_FR4_L3_5H_7MIL_OC_DE_B02.s4p",
                         "MAKER_FR4_L3_5H_7MIL_SE_B01.s2p", "MAKER_FR4_L3_5H_9MIL_WC_DE_B01.s4p"};
  for (int k = 0; k < 4; ++k)
    EXPECT_TRUE(rows[k + 1].startsWith(QStringLiteral("\"%1\",").arg(files[k])));
  EXPECT_TRUE(
      rows[1].startsWith("\"MAKER_FR4_L3_5H_7MIL_OC_DE_B01.s4p\",\"MAKER\",\"FR4\",\"L3\","
                         "\"5H\",\"7MIL\",\"OC\",\"DE\",\"B01\",\""));
  // The SE name has neither OC nor WC in it; such a file is listed as WC.
  EXPECT_TRUE(rows[3].contains(",\"WC\",\"SE\",\"B01\","));
  // Reliable rows: compensated value and offset, no deviation; unreliable the reverse.
  const QStringList b01 = rows[1].split(',');
  const QStringList b02 = rows[2].split(',');
  EXPECT_EQ(b01[11], "\"Reliable\"");
  EXPECT_NE(b01[10], "\"\"");
  EXPECT_EQ(b01[12], "\"\"");
  EXPECT_NE(b01[13], "\"\"");
  EXPECT_EQ(b02[11], "\"Unreliable\"");
  EXPECT_EQ(b02[10], "\"\"");
  EXPECT_EQ(b02[13], "\"\"");
  // A -10 mV early step against a 2 mV threshold, and a -5 mV FEXT in %g form.
  EXPECT_NEAR(b02[12].mid(1, b02[12].size() - 2).toDouble(), -8.0, 0.8);
  EXPECT_NEAR(b01[9].mid(1, b01[9].size() - 2).toDouble(), -5.0, 0.3);
  EXPECT_TRUE(QRegularExpression("^\"-?[0-9.]+(e[-+][0-9]+)?\"$").match(b01[9]).hasMatch());
  EXPECT_TRUE(
      output_.contains("Skipping file \"" + path("in/readme.txt") + "\", not matching pattern."))
      << output_.toStdString();

  const QString pdf = path("in/report.pdf");
  const QString info = poppler("pdfinfo", {pdf});
  EXPECT_TRUE(info.contains("Page size:       792 x 612 pts (letter)")) << info.toStdString();
  const int pages = QRegularExpression("Pages:\\s+(\\d+)").match(info).captured(1).toInt();
  // One page at the front and at least one for each of the three coupon groups.
  EXPECT_GE(pages, 4);
  // At 50 dots per inch the 11 x 8.5 inch page becomes 550 x 425 pixels.
  EXPECT_EQ(poppler("pdftoppm", {"-r", "50", "-f", "1", "-l", "1", "-png", pdf, path("page")}), "");
  const QByteArray png = readFile("page-1.png");
  // A PNG keeps its width and height as big-endian 32-bit numbers in bytes 16 to 23, so the file
  // has to reach past them before they are read.
  ASSERT_GT(png.size(), 24);
  EXPECT_EQ(png.mid(16, 8), QByteArray::fromHex("00000226000001a9"));  // 550 x 425
  const QString text = poppler("pdftotext", {pdf, "-"});
  for (const char* heading :
       {"TDT Variation Report", "Board FEXT Values", "Board Group Statistics"})
    EXPECT_TRUE(text.contains(heading)) << heading;
  // Read from page 2 on, so that a coupon name in the tables of the first page doesn't count for
  // its plot page.
  const QString later = poppler("pdftotext", {"-f", "2", pdf, "-"});
  for (const char* coupon : {"L3_5H_7MIL_OC_DE", "L3_5H_7MIL_SE", "L3_5H_9MIL_WC_DE"})
    EXPECT_TRUE(later.contains(coupon)) << coupon;
}

// A folder without a single coupon isn't an error: calculate succeeds and both files are written.
TEST_F(TdtReportRun, EmptyFolderGivesTheTitlePageAndTheHeader) {
  write("in/readme.txt", "nothing yet\n");
  ASSERT_EQ(report(), 0) << output_.toStdString();
  EXPECT_EQ(readFile("in/report.csv").count('\n'), 1);
  // The line break in the pattern keeps 10 or more pages from matching as 1.
  const QString info = poppler("pdfinfo", {path("in/report.pdf")});
  EXPECT_TRUE(QRegularExpression("Pages:\\s+1\\n").match(info).hasMatch()) << info.toStdString();
}

TEST_F(TdtReportRun, WithoutTheWidgetApplicationOnlyThePdfIsRefused) {
  writeCoupons();
  // The exit code is 0 although the PDF fails, because the script catches that error.
  ASSERT_EQ(report(false), 0) << output_.toStdString();
  EXPECT_TRUE(output_.contains("PDF: savePdfFile: Error creating TDT variation report PDF file \"" +
                               path("in/report.pdf") + "\"."))
      << output_.toStdString();
  EXPECT_TRUE(output_.contains("The PDF report needs the widget application"));
  EXPECT_FALSE(exists("in/report.pdf"));
  // Five line breaks: the header and four coupons.
  EXPECT_EQ(readFile("in/report.csv").count('\n'), 5);
}

// A disk that fills up while the PDF is printed: the save fails with its
// message and the earlier report stays as it was, with nothing beside it.
TEST_F(TdtReportRun, AFullDiskKeepsTheEarlierReport) {
  writeCoupons();
  write("in/report.pdf", "earlier report");
  // The limit has to lie between the sizes of the two outputs: the PDF must run into it, while the
  // much smaller CSV still has to fit.
  file_size_limit_ = 64 * 1024;
  ASSERT_EQ(report(), 0) << output_.toStdString();
  EXPECT_TRUE(output_.contains("Cannot write file \"" + path("in/report.pdf") + "\"."))
      << output_.toStdString();
  EXPECT_EQ(readFile("in/report.pdf"), "earlier report");
  // The name pattern starts with a dot, and such files are listed only with the Hidden flag.
  EXPECT_TRUE(QDir(path("in")).entryList({".report.pdf*"}, QDir::Files | QDir::Hidden).isEmpty());
  EXPECT_EQ(readFile("in/report.csv").count('\n'), 5);
}

// Calls run directly, as report() would pass the folder "in". The error comes from calculate,
// outside the script's try, so the exit code isn't 0.
TEST_F(TdtReportRun, AMissingFolderIsAScriptError) {
  const int code = run({"--solver", "run.js", path("missing")});
  const QString out = QString::fromUtf8(readFile("stderr_solver.txt") + pipe_output_);
  EXPECT_NE(code, 0);
  EXPECT_TRUE(out.contains("Error creating TDT variation report for \"" + path("missing") + "\"."))
      << out.toStdString();
  EXPECT_TRUE(out.contains("Input directory \"" + path("missing") + "\" doesn't exist."));
}

}  // namespace
