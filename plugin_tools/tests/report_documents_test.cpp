/*
 * Checks that report documents get the expected font and table format, that plots enter them as
 * pictures of a fixed pixel width, and that a printed report really shows something. The fixture
 * prepares a PDF printer in a temporary folder and a rendered plot with one curve; each test then
 * creates its own document for that printer and fills it through a cursor. The last test runs the
 * external program pdftoppm, which must be installed.
 */
#include "plugin_tools/report_documents.h"

#include "libraries/support_widgets/gui_scaling.h"
#include "libraries/support_widgets/sized_frame.h"
#include "plugin_tools/plot/plot_widget.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextTable>
#include <QUrl>

#include <qwt_plot_curve.h>

#include "testing/log_capture.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

class ReportDocumentsTest : public orim_test::WidgetTest {
 protected:
  // The folder is checked before the printer gets a file name inside it. The plot is resized,
  // filled and rendered here, so the tests can insert it at once.
  void SetUp() override {
    orim_test::initTestSettings();
    ASSERT_TRUE(dir_.isValid());
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setOutputFileName(dir_.filePath("report.pdf"));
    plot_ = QSharedPointer<PlotWidget>::create("report_test/plot");
    plot_->getWidget()->resize(600, 400);
    QwtPlotCurve* curve = plot_->addCurve("IL", 0, nullptr);
    setCurveSamples(curve, std::vector<double>{0, 1, 2}, std::vector<double>{0, -3, -1});
    plot_->render();
  }
  void TearDown() override { plot_.reset(); }

  // The image formats of the document, in order.
  static std::vector<QTextImageFormat> images(const QTextDocument& document) {
    // An inline image is a text fragment whose character format is an image format, so walking
    // blocks and fragments yields the images in reading order. Neighbouring images with identical
    // formats would share one fragment and be counted once.
    std::vector<QTextImageFormat> found;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().isImageFormat())
          found.push_back(it.fragment().charFormat().toImageFormat());
      }
    }
    return found;
  }

  QTemporaryDir dir_;
  QPrinter printer_{QPrinter::HighResolution};
  QSharedPointer<PlotWidget> plot_;
};

TEST_F(ReportDocumentsTest, DocumentFontAndTableFormat) {
  const QSharedPointer<QTextDocument> document = createReportDocument(&printer_);
  // The shared pointer owns the document. A QObject parent would be a second owner and could
  // delete it too.
  EXPECT_EQ(document->parent(), nullptr);
  // Laying out against the printer makes the layout use the printer's resolution instead of the
  // screen's.
  EXPECT_EQ(document->documentLayout()->paintDevice(), &printer_);
  QTextCursor cursor(document.data());
  cursor.insertText("plain");
  const QFont font = cursor.charFormat().font();
  EXPECT_EQ(font.family(), "Serif");
  EXPECT_EQ(font.pointSize(), 8);
  EXPECT_EQ(document->defaultFont().styleHint(), QFont::Serif);

  const QTextTableFormat table = createReportTableFormat();
  EXPECT_EQ(table.border(), 1.0);
  EXPECT_EQ(table.borderStyle(), QTextFrameFormat::BorderStyle_Solid);
  EXPECT_EQ(table.cellSpacing(), 0.0);
  EXPECT_EQ(table.cellPadding(), 4.0);
}

TEST_F(ReportDocumentsTest, PlotPicturesArePageWideRasters) {
  const QSharedPointer<QTextDocument> document = createReportDocument(&printer_);
  QTextCursor cursor(document.data());
  // The picture is 2800 pixels wide and 2800 / ratio high: 1.75 gives 1600 and 2.0 gives 1400. A
  // ratio of 0.01 would ask for 280000 rows, and the expected height stops at 11200, four times
  // the width.
  const struct {
    double ratio;
    QSize pixmap;
  } cases[] = {{1.75, QSize(2800, 1600)}, {2.0, QSize(2800, 1400)}, {0.01, QSize(2800, 11200)}};
  for (const auto& c : cases) insertPlotImage(document, cursor, plot_, &printer_, c.ratio);
  const std::vector<QTextImageFormat> found = images(*document);
  ASSERT_EQ(found.size(), 3u);
  // Resources are stored under their name, so a repeated name would replace the earlier picture.
  EXPECT_NE(found[0].name(), found[1].name());
  const int page_width = dpiScaled(
      static_cast<int>(std::lround(printer_.pageLayout().fullRect(QPageLayout::Point).width())));
  for (size_t i = 0; i < found.size(); ++i) {
    const QPixmap pixmap =
        document->resource(QTextDocument::ImageResource, QUrl(found[i].name())).value<QPixmap>();
    EXPECT_EQ(pixmap.size(), cases[i].pixmap) << i;
    EXPECT_EQ(found[i].width(), page_width);
    // With only a width given, the layout takes the height from the pixmap's proportions; a stored
    // height could distort the plot.
    EXPECT_FALSE(found[i].hasProperty(QTextFormat::ImageHeight));
  }

  orim_test::LogCapture log;
  // None of these may add a picture, so the count stays at 3. Infinity is greater than 0, so a
  // test of the sign alone would let it through.
  for (double ratio : {0.0, -1.0, std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()})
    insertPlotImage(document, cursor, plot_, &printer_, ratio);
  EXPECT_EQ(images(*document).size(), 3u);
  EXPECT_TRUE(log.contains("ASSERTION FAILED: aspect_ratio > 0")) << log.text();
}

TEST_F(ReportDocumentsTest, PrintedReportIsNotBlank) {
  const QSharedPointer<QTextDocument> document = createReportDocument(&printer_);
  QTextCursor cursor(document.data());
  cursor.insertText("Report");
  QTextTable* table = cursor.insertTable(2, 2, createReportTableFormat());
  table->cellAt(0, 0).firstCursorPosition().insertText("Name");
  table->cellAt(1, 1).firstCursorPosition().insertText("-3 dB");
  // After insertTable the cursor stands in the first cell; without this move the plot would land
  // inside the table.
  cursor.movePosition(QTextCursor::End);
  insertPlotImage(document, cursor, plot_, &printer_, 1.75);
  document->print(&printer_);

  const QString base = dir_.filePath("page");
  // Renders the first page at 50 dpi. With -singlefile the output is named base + ".png", without
  // a page number, which is the name loaded below.
  ASSERT_EQ(QProcess::execute(
                "pdftoppm", {"-png", "-r", "50", "-singlefile", dir_.filePath("report.pdf"), base}),
            0);
  const QImage page(base + ".png");
  ASSERT_FALSE(page.isNull());
  int dark = 0;
  for (int y = 0; y < page.height(); ++y) {
    // Each comparison adds 0 or 1. Lightness runs from 0 to 255, so near-white pixels of 200 and
    // above are not counted.
    for (int x = 0; x < page.width(); ++x) dark += page.pixelColor(x, y).lightness() < 200;
  }
  EXPECT_GT(dark, 500) << "the table borders and the plot's axes and curve";
}

}  // namespace
