/*
 * Checks the three ways a look moves through PlotCurveSettings: captured from a curve, applied to
 * a curve, and written to or read from an XML element. The flags for a set name and set colours
 * travel along, and unfixed colours go on following the curve after the capture.
 */
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/tests/plot_test_fixture.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <qwt_plot_curve.h>
#include <qwt_symbol.h>

#include "testing/log_capture.h"

namespace {

using PlotCurveSettingsTest = PlotTest;

// Reads the first element of the text into the settings.
void readInto(PlotCurveSettings& settings, const QString& text) {
  QXmlStreamReader xml(text);
  // A new reader stands before the root element; this moves it onto the start tag, whose
  // attributes unserialize() reads.
  xml.readNextStartElement();
  settings.unserialize(xml);
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
}

// The first readSettings() takes the whole look and returns true; a later one returns false and
// updates only colours that are not fixed.
TEST_F(PlotCurveSettingsTest, CaptureOnceThenFollowUnfixedColours) {
  QwtPlotCurve curve("Phase");
  // Settings hold sizes without the display scaling: a pen of dpiScaled(2) must read back as 2.
  curve.setPen(QPen(Qt::blue, dpiScaled(2), Qt::DashLine));
  // The curve takes ownership of the symbol, so the test does not delete it.
  auto* symbol = new QwtSymbol(QwtSymbol::Diamond, Qt::NoBrush, QPen(Qt::green), QSize(9, 9));
  curve.setSymbol(symbol);
  PlotCurveSettings settings(4, plot_->getSettings());
  EXPECT_TRUE(settings.readSettings(&curve));
  EXPECT_EQ(settings.name(), "Phase");
  EXPECT_EQ(settings.thickness(), 2);
  EXPECT_EQ(settings.curveStyle(), static_cast<int>(Qt::DashLine));
  EXPECT_EQ(settings.symbolSize(), dpiUnscaled(9));
  EXPECT_EQ(settings.symbolStyle(), static_cast<int>(QwtSymbol::Diamond));
  EXPECT_EQ(settings.symbolColor(), QColor(Qt::green).name());

  // Both colour and width change, but only the red may come through; the width of 7 must not
  // replace the captured 2.
  curve.setPen(QPen(Qt::red, 7));
  EXPECT_FALSE(settings.readSettings(&curve));
  EXPECT_EQ(settings.thickness(), 2) << "captured once";
  EXPECT_EQ(settings.curveColor(), QColor(Qt::red).name()) << "unfixed colours follow";

  orim_test::LogCapture log;
  // A null curve must end in a logged assertion and not in a crash. The capture has to exist
  // before these calls to see the report.
  EXPECT_FALSE(settings.readSettings(nullptr));
  settings.applySettings(nullptr);
  EXPECT_TRUE(log.contains("ASSERTION FAILED: curve")) << log.text();
}

TEST_F(PlotCurveSettingsTest, ApplyKeepsAnExistingSymbolWithoutStyle) {
  QwtPlotCurve curve("c");
  curve.setSymbol(new QwtSymbol(QwtSymbol::Rect));
  PlotCurveSettings settings(0, plot_->getSettings());
  // With no style chosen, applying must leave the rectangle the curve already has, not remove it.
  settings.setSymbolStyle(-1);
  settings.applySettings(&curve);
  ASSERT_NE(curve.symbol(), nullptr);
  EXPECT_EQ(curve.symbol()->style(), QwtSymbol::Rect);

  settings.setSymbolStyle(QwtSymbol::Star1);
  settings.setSymbolColor("#ff00ff");
  settings.setSymbolSize(5);
  settings.setColorsSet(true);
  settings.applySettings(&curve);
  EXPECT_EQ(curve.symbol()->style(), QwtSymbol::Star1);
  EXPECT_EQ(curve.symbol()->pen().color(), QColor("#ff00ff"));
  // The reverse of the capture: a stored size of 5 is scaled for the display when applied.
  EXPECT_EQ(curve.symbol()->size(), QSize(dpiScaled(5), dpiScaled(5)));
}

TEST_F(PlotCurveSettingsTest, WriteAndReadBack) {
  PlotCurveSettings written(0, plot_->getSettings());
  // The name holds characters that XML has to escape inside an attribute, so a plain copy into the
  // text would break the reading.
  written.setName("S21 <dB> & \"more\"");
  written.setThickness(3);
  written.setCurveColor("#102030");
  written.setCurveStyle(Qt::DotLine);
  written.setSymbolSize(8);
  written.setSymbolColor("#405060");
  written.setSymbolStyle(QwtSymbol::XCross);
  QString text;
  QXmlStreamWriter xml(&text);
  written.serialize(xml);
  xml.writeEndDocument();
  EXPECT_TRUE(text.startsWith("<curveSettings name=")) << text.toStdString();

  PlotCurveSettings read(0, plot_->getSettings());
  readInto(read, text);
  EXPECT_EQ(read.name(), written.name());
  EXPECT_EQ(read.thickness(), 3);
  EXPECT_EQ(read.curveColor(), "#102030");
  EXPECT_EQ(read.curveStyle(), static_cast<int>(Qt::DotLine));
  EXPECT_EQ(read.symbolSize(), 8);
  EXPECT_EQ(read.symbolColor(), "#405060");
  EXPECT_EQ(read.symbolStyle(), static_cast<int>(QwtSymbol::XCross));
  // The element named a name and colours, so both count as set. An element without a colour leaves
  // the colours unfixed, as the next test shows.
  EXPECT_TRUE(read.nameSet());
  EXPECT_TRUE(read.colorsSet());
}

TEST_F(PlotCurveSettingsTest, PartialElementLeavesTheCapturedLook) {
  QwtPlotCurve curve("Loss");
  curve.setPen(QPen(Qt::blue, 1));
  PlotCurveSettings settings(0, plot_->getSettings());
  settings.readSettings(&curve);
  // Only the thickness is given; every attribute left out must keep its captured value.
  readInto(settings, "<curveSettings thickness=\"4\"/>");
  EXPECT_EQ(settings.thickness(), 4);
  EXPECT_EQ(settings.name(), "Loss");
  EXPECT_EQ(settings.curveStyle(), static_cast<int>(Qt::SolidLine));
  EXPECT_EQ(settings.symbolStyle(), -1);
  EXPECT_FALSE(settings.colorsSet()) << "no colour named: colours keep following the plot";
  settings.applySettings(&curve);
  // A missing style read as 0 would be Qt::NoPen and hide the curve.
  EXPECT_EQ(curve.pen().style(), Qt::SolidLine) << "the curve stays visible";

  // Text that is no valid colour must not fix the colours either.
  readInto(settings, "<curveSettings curveColor=\"no colour\"/>");
  EXPECT_FALSE(settings.colorsSet());
  // A wrong element is read all the same, after the report.
  orim_test::LogCapture log;
  readInto(settings, "<other curveColor=\"#00ff00\"/>");
  EXPECT_TRUE(settings.colorsSet());
  EXPECT_EQ(settings.curveColor(), "#00ff00");
  EXPECT_TRUE(log.contains("ASSERTION FAILED: xml.name() == QStringLiteral(\"curveSettings\")"))
      << log.text();
}

}  // namespace
