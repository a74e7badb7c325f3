/*
 * Checks how USB cable results are drawn into plots, and the CSV files, PDF report and meta-type
 * registration built around them. The tests that need calculated data share one result, which is
 * made on first use and then only read, while the plot belongs to the fixture and is new for each
 * test. Expectations compare what the Qwt plot holds, or what landed on disk, with fixed texts and
 * with values from the result's own getters. Failing writes are provoked by putting an ordinary
 * file where a folder is needed.
 */
#include "core/usb_cable/usb_cable_algo.h"
#include "libraries/math/pelzo_error_mode.h"
#include "plugin_tools/plot/marker_plot_item.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/common_usb_cable/usb_cable_exports.h"
#include "plugins/common_usb_cable/usb_cable_meta_types.h"
#include "plugins/common_usb_cable/usb_cable_result_plot.h"
#include "testing/log_capture.h"
#include "testing/pdf_pages.h"
#include "testing/usb_cable/usb_cable_cables.h"
#include "testing/usb_cable/usb_cable_results.h"
#include "testing/widgets/widget_test_env.h"

#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVariant>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_symbol.h>

#include <gtest/gtest.h>

namespace {

using ResultPtr = QSharedPointer<Core::UsbCableResult>;

class UsbCablePlotsTest : public orim_test::WidgetTest {
 protected:
  UsbCablePlotsTest() { orim_test::initTestSettings(); }

  // Runs the calculation once per process and hands out the same pointer afterwards, so a test
  // that changed the result would change it for the tests after it. A test that needs other values
  // builds its own, as MarkerLabelsInGeneralFormat does.
  static ResultPtr cableResult() {
    static const ResultPtr result = [] {
      // The scope object lives until the lambda returns, so its error mode covers the calculation
      // and nothing after it.
      PelzoErrorModeScope throwing(true);
      auto r = ResultPtr::create();
      Core::usbCableCalculate31TypeC(
          orim_test::makeUsbCable(orim_test::usbCableA(), orim_test::usbCableFrequencies(400),
                                  Core::PortNetwork::PortOrderSequential),
          Core::UsbCableSettings(), *r);
      return r;
    }();
    return result;
  }

  // Titles keep the order of the plot's item list, so comparing them with a QStringList checks the
  // drawing order as well as the names.
  QStringList curveTitles() const {
    QStringList titles;
    for (QwtPlotItem* item : plot_->getQwtPlot()->itemList(QwtPlotItem::Rtti_PlotCurve))
      titles << item->title().text();
    return titles;
  }
  QList<QwtPlotMarker*> markers() const {
    QList<QwtPlotMarker*> found;
    // Filtering the items by the marker type id is what makes the static_cast to QwtPlotMarker
    // valid.
    for (QwtPlotItem* item : plot_->getQwtPlot()->itemList(QwtPlotItem::Rtti_PlotMarker))
      found << static_cast<QwtPlotMarker*>(item);
    return found;
  }
  QString title() const { return plot_->getSettings()->plot_title_text_; }

  // One plot serves all renders of a test, so expectations after a second render also depend on
  // the first one being cleared.
  QSharedPointer<PlotWidget> plot_{new PlotWidget(QStringLiteral("/usb_cable_test/result_plot"))};
};

TEST_F(UsbCablePlotsTest, RegistrationOnceUnderBothNames) {
  registerUsbCableMetaTypes();
  const int full = QMetaType::type("Core::UsbCableResult");
  // The second call must leave the type id as it was, and the short names must lead to the same
  // ids as the full ones.
  registerUsbCableMetaTypes();
  EXPECT_EQ(QMetaType::type("Core::UsbCableResult"), full);
  EXPECT_EQ(QMetaType::type("UsbCableResult"), full);
  EXPECT_EQ(QMetaType::type("UsbCableSettings"), QMetaType::type("Core::UsbCableSettings"));
  EXPECT_NE(full, QMetaType::UnknownType);

  // A QVariant of a user type is streamed with its type name ahead of the value, so reading it
  // back needs the registered name as well as the stream operators.
  const Core::UsbCableResult filled = orim_test::filledUsbCableResult();
  QByteArray bytes;
  {
    // The inner block ends the writing stream before the bytes are read.
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << QVariant::fromValue(filled);
  }
  QDataStream in(bytes);
  QVariant read;
  in >> read;
  EXPECT_EQ(in.status(), QDataStream::Ok);
  EXPECT_EQ(read.userType(), full);
  EXPECT_EQ(read.value<Core::UsbCableResult>(), filled);
}

TEST_F(UsbCablePlotsTest, PlotsOfTheResultDataTypes) {
  const ResultPtr result = cableResult();
  renderUsbCableResultPlot(plot_, 0, result, 0, false);
  EXPECT_EQ(title(), "Insertion loss fit<br/>N1_Tx(L)_Tx(R)");
  EXPECT_EQ(curveTitles(), (QStringList{"SS Insertion Loss", "Insertion Loss Fit"}));
  ASSERT_EQ(markers().size(), 1);
  QwtPlotMarker* star = markers()[0];
  // The expected text uses the default number format of arg, which gives the same digits as the
  // renderer's general format with six digits.
  EXPECT_EQ(star->label().text(),
            QStringLiteral("IL fit at Nyquist: %1 dB").arg(result->getIlFitAtNyquist(0).y()));
  EXPECT_EQ(star->value(), result->getIlFitAtNyquist(0));
  EXPECT_EQ(star->symbol()->style(), QwtSymbol::Star1);
  EXPECT_EQ(star->symbol()->pen().color().rgba(), QColor(Qt::black).rgba());  // drawn black
  EXPECT_EQ(star->labelAlignment(), Qt::AlignTop | Qt::AlignHCenter);
  EXPECT_EQ(plot_->getSettings()->getAxisTitleText(QwtPlot::xBottom), "Frequency (GHz)");

  // One row per render: the result data type and file key to draw, then the curve titles in
  // drawing order, the number of markers and the bottom axis title.
  struct Case {
    int type, file;
    QStringList curves;
    int markers;
    const char* bottom;
  };
  const Case cases[] = {
      {1, 1, {"IMR"}, 2, "IL Fit at Nyquist (dB)"},
      {2, 0, {"IRL"}, 2, "IL Fit at Nyquist (dB)"},
      {3, 0, {"Compliance Level", "Conversion", "Conversion12"}, 0, "Frequency (GHz)"},
      {5,
       2,
       {"Compliance Level", "USB 2.0 Insertion Loss SDD12", "USB 2.0 Insertion Loss SDD21"},
       0,
       "Frequency (GHz)"},
      {6,
       3,
       {"N4_Tx(L)_Rx(L)", "N5_Tx(R)_Rx(R)", "SuperSpeed NEXT Compliance"},
       0,
       "Frequency (GHz)"},
      {9,
       11,
       {"N12_TxR_DDL", "N13_RxR_DDL", "N14_TxL_DDR", "N15_RxL_DDR", "SS to D+/D- FEXT Compliance"},
       0,
       "Frequency (GHz)"},
  };
  // The rows go through the same plot, so dropping from two markers in type 2 to none in type 3
  // also shows that old items are removed.
  for (const Case& c : cases) {
    renderUsbCableResultPlot(plot_, c.type, result, c.file, false);
    EXPECT_EQ(curveTitles(), c.curves) << c.type;
    EXPECT_EQ(markers().size(), c.markers) << c.type;
    EXPECT_EQ(plot_->getSettings()->getAxisTitleText(QwtPlot::xBottom), c.bottom) << c.type;
    // Points in each curve show that the calculated result holds data under the row's file key,
    // limit curves included.
    for (QwtPlotItem* item : plot_->getQwtPlot()->itemList(QwtPlotItem::Rtti_PlotCurve))
      EXPECT_GT(static_cast<QwtPlotCurve*>(item)->dataSize(), 0u) << c.type;
  }

  // An absent key draws the curves without points.
  renderUsbCableResultPlot(plot_, 7, result, 9, false);
  // Type 7 has four pair curves and one compliance curve. The compliance curve is empty too,
  // because its getters take the same file key.
  EXPECT_EQ(curveTitles().size(), 5);
  for (QwtPlotItem* item : plot_->getQwtPlot()->itemList(QwtPlotItem::Rtti_PlotCurve))
    EXPECT_EQ(static_cast<QwtPlotCurve*>(item)->dataSize(), 0u);

  // Title only: the clear flag, a low-speed type, no result.
  const QString bottom = plot_->getSettings()->getAxisTitleText(QwtPlot::xBottom);
  // The plot still holds the five curves of type 7 here, so the empty lists show that the clear
  // flag drops them while the title is written anew.
  renderUsbCableResultPlot(plot_, 0, result, 0, true);
  EXPECT_EQ(title(), "Insertion loss fit<br/>N1_Tx(L)_Tx(R)");
  EXPECT_TRUE(plot_->getQwtPlot()->itemList(QwtPlotItem::Rtti_PlotCurve).isEmpty());
  EXPECT_TRUE(markers().isEmpty());
  // Type 12 has no curves, markers or axis titles of its own, so the bottom axis keeps the title
  // noted before.
  renderUsbCableResultPlot(plot_, 12, result, 20, false);
  EXPECT_EQ(title(), "VBUS to D+/D- [Coupling]<br/>N6_Dn_Vbus");
  EXPECT_TRUE(curveTitles().isEmpty());
  EXPECT_EQ(plot_->getSettings()->getAxisTitleText(QwtPlot::xBottom), bottom);
  // A null result stops after the title, even for a type that has curves and markers.
  renderUsbCableResultPlot(plot_, 1, ResultPtr(), 0, false);
  EXPECT_TRUE(curveTitles().isEmpty());
}

TEST_F(UsbCablePlotsTest, MarkerLabelsInGeneralFormat) {
  auto result = ResultPtr::create();
  // General format switches to an exponent for values below 0.0001, so -0.000012345 must read
  // -1.2345e-05.
  result->setIlFitAtNyquist(0, {5, -0.000012345});
  result->setImrValue(1, {-4, -12.5});
  renderUsbCableResultPlot(plot_, 0, result, 0, false);
  EXPECT_EQ(markers().value(0)->label().text(), "IL fit at Nyquist: -1.2345e-05 dB");
  renderUsbCableResultPlot(plot_, 1, result, 1, false);
  EXPECT_EQ(markers().value(0)->label().text(), "IMR Compliance: -12.5 dB");
  // No pass value was set for key 1. The marker is drawn all the same, at the point with y 0 that
  // the getter returns.
  EXPECT_EQ(markers().value(1)->label().text(), "IMR Pass Value: 0 dB");
}

TEST_F(UsbCablePlotsTest, PlotCsvFiles) {
  QTemporaryDir dir;
  auto settings = QSharedPointer<Core::UsbCableSettings>::create();
  const ResultPtr result = cableResult();
  EXPECT_EQ(saveUsbCableResultPlotCsvFiles("/usb_cable_test", dir.path(), settings, result), "");
  // The file name is the plot title with its line break turned into a space.
  QFile file(dir.filePath("Insertion loss fit N1_Tx(L)_Tx(R).csv"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = file.readAll().split('\n');
  const QString marker =
      QStringLiteral("IL fit at Nyquist: %1 dB").arg(result->getIlFitAtNyquist(0).y());
  // Each curve and marker takes an x and a y column, so two curves and one star make six. The fit
  // comes before the insertion loss here although it is drawn second.
  EXPECT_EQ(QString::fromUtf8(lines[0]),
            QStringLiteral("\"Frequency (GHz)\",\"Insertion Loss Fit\",\"Frequency (GHz)\",\"SS "
                           "Insertion Loss\",\"%1 - Frequency (GHz)\",\"%1 - Insertion Loss (dB)\"")
                .arg(marker));
  // In the first data row, cells 0 and 1 hold the fit, cell 3 the insertion loss and cell 5 the y
  // of the marker. The exact comparison requires numbers written with enough digits to read back
  // unchanged.
  const QList<QByteArray> first = lines[1].split(',');
  ASSERT_EQ(first.size(), 6);
  EXPECT_EQ(first[0].toDouble(), result->getIlFitFreq(0)[0]);
  EXPECT_EQ(first[1].toDouble(), result->getIlFitDb(0)[0]);
  EXPECT_EQ(first[3].toDouble(), result->getIlDb(0)[0]);
  EXPECT_EQ(first[5].toDouble(), result->getIlFitAtNyquist(0).y());
  EXPECT_EQ(lines.size(), result->getIlFreq(0).size() + 2);  // header, rows, final line end
  // "/" in a result data type's name makes a subfolder.
  EXPECT_TRUE(QFile::exists(dir.filePath("SuperSpeed to D+/D- NEXT N6_Tx(L)_DD(L).csv")));
  // entryList looks at the top folder only, which is why the files in subfolders are missing from
  // the count.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 13);  // 15 plots, 2 in subfolders

  // The low-speed plots carry titles only.
  settings->setComplianceType(3);
  QTemporaryDir low;
  EXPECT_EQ(saveUsbCableResultPlotCsvFiles("/usb_cable_test", low.path(), settings, result), "");
  QStringList all;
  // The search has to enter subfolders, since names such as "VBUS to D+/D- [Coupling]" contain a
  // slash.
  QDirIterator files(low.path(), QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    QFile f(files.next());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A plot without curves or markers has no columns, and the CSV text is then a single line end.
    EXPECT_EQ(f.readAll(), "\n") << f.fileName().toStdString();
    all << f.fileName();
  }
  EXPECT_EQ(all.size(), 10) << all.join(", ").toStdString();

  // A folder that cannot be made (a file stands in its place) gives the first error.
  QTemporaryDir locked;
  // This empty file takes the very path that is passed as the target folder below.
  QFile blocker(locked.filePath("plots"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString error =
      saveUsbCableResultPlotCsvFiles("/usb_cable_test", blocker.fileName(), settings, result);
  EXPECT_TRUE(error.startsWith("Cannot save to file: ")) << error.toStdString();
  EXPECT_EQ(QDir(locked.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{"plots"});
}

TEST_F(UsbCablePlotsTest, PdfReport) {
  QTemporaryDir dir;
  auto settings = QSharedPointer<Core::UsbCableSettings>::create();
  const QString pdf = dir.filePath("report.pdf");
  EXPECT_EQ(writeUsbCablePdfReport(plot_, pdf, settings, cableResult()), "");
  // The plot shows the last plot of the list.
  EXPECT_EQ(title(), "SuperSpeed to D+/D- FEXT<br/>N12_Tx(R)_DD(L)");
  // US Letter is 8.5 by 11 inches, which at 72 points per inch makes 612 by 792.
  EXPECT_TRUE(orim_test::pdfInfo(pdf).contains(
      QRegularExpression("Page size:\\s+612 x 792 pts \\(letter\\)")));
  const QString text = orim_test::pdfText(pdf);
  EXPECT_TRUE(text.contains("USB Cable Report"));
  EXPECT_TRUE(text.contains("ILfit@10.0GHz, dB"));
  const QList<QImage> pages = orim_test::pdfPages(pdf, dir.path());
  ASSERT_GE(pages.size(), 4);
  // Counting dark pixels finds a page that came out blank, which the text search above would not
  // notice.
  for (int p = 0; p < pages.size(); ++p) EXPECT_GT(orim_test::darkPixels(pages[p]), 50) << p;

  // A report that cannot be written says why.
  QFile blocker(dir.filePath("file"));
  // Opening and closing leaves an empty file on disk, so no path below it can be created.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString error =
      writeUsbCablePdfReport(plot_, blocker.fileName() + "/report.pdf", settings, cableResult());
  EXPECT_TRUE(error.startsWith("Cannot save to file: ")) << error.toStdString();
}

}  // namespace
