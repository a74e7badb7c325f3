// What a render draws: magnitude and phase from a Touchstone file, the PDN impedance, Smith
// chart positions and grid, the frequency unit, single-point markers, and images that are
// not blank.
#include "plugins/tool_component_plot/tests/component_plot_test_page.h"

#include "libraries/support_widgets/display_metrics.h"
#include "libraries/support_widgets/sized_frame.h"
#include "plugin_tools/plot/marker_plot_item.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_export_data_dialog.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugins/tool_component_plot/component_plot_rendering.h"
#include "testing/widgets/answered_questions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTemporaryDir>

#include <qwt_plot.h>
#include <qwt_plot_svgitem.h>
#include <qwt_symbol.h>

#include <algorithm>
#include <cmath>

namespace {

using component_plot_test::network;
using component_plot_test::PageTest;
using component_plot_test::samples;
using orim_test::Answer;

// Real and imaginary parts of S11, S21, S12, S22 per line, at 1, 2 and 3 GHz.
const double kS2p[3][9] = {
    {1.0, 0.1, 0.0, 0.5, 0.5, 0.5, 0.5, 0.1, 0.0},
    {2.0, 0.2, 0.1, -0.3, 0.4, -0.3, 0.4, 0.2, 0.1},
    {3.0, 0.1, -0.2, 0.01, -0.7, 0.01, -0.7, 0.1, -0.2},
};

// Builds a two-port Touchstone text from kS2p, one line per frequency. Seventeen significant
// digits let each double survive the way through text unchanged, so the curves can be compared
// with the table to within 1e-9.
QByteArray s2pText() {
  QByteArray text = "! two-port\n# GHz S RI R 50\n";
  for (const auto& line : kS2p) {
    for (double v : line) text += QByteArray::number(v, 'g', 17) + ' ';
    text += '\n';
  }
  return text;
}

// Looks at every third pixel in both directions and asks for more than two colours, so a plain
// background with a single line colour still counts as blank. A null image has no pixels and
// counts as blank too.
bool notBlank(const QImage& image) {
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
  return colours.size() > 2;
}

// Adds a loader for the two-port above to the page fixture. The tests compare the drawn samples
// with values worked out from the same table.
class RenderTest : public PageTest {
 protected:
  void loadS2p() {
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::openFiles({writeFile("line.s2p", s2pText())}));
    ui()->add_file_button->click();
    // New files go to the end of the list, so the last entry is checked. A failed ASSERT leaves
    // only this helper, and the calling test goes on.
    ASSERT_EQ(tool_->fileModel()->item(tool_->getFileCount() - 1)->text(), "line.s2p");
  }
};

TEST_F(RenderTest, MagnitudeAndPhaseFromATouchstoneFile) {
  loadS2p();
  addComponents({"Magn(S21)", "Phase(S21)"});
  render();
  const auto curves = tool_->plotWidget()->getCurves();
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[0].first->title().text(), "line.s2p_Magn(S21)");
  EXPECT_EQ(curves[1].first->title().text(), "line.s2p_Phase(S21)");
  // Decibels and degrees share one plot, with magnitudes on the left axis and phases on the right.
  EXPECT_EQ(curves[0].first->yAxis(), QwtPlot::yLeft);
  EXPECT_EQ(curves[1].first->yAxis(), QwtPlot::yRight);
  const auto magnitude = samples(curves[0].first);
  const auto phase = samples(curves[1].first);
  ASSERT_EQ(magnitude.size(), 3u);
  ASSERT_EQ(phase.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    // Columns 3 and 4 of the table hold S21. At 1 GHz it is 0.5 + 0.5j, which gives about -3.01 dB
    // and 45 degrees.
    const std::complex<double> s21(kS2p[k][3], kS2p[k][4]);
    EXPECT_DOUBLE_EQ(magnitude[k].x(), kS2p[k][0]);
    EXPECT_NEAR(magnitude[k].y(), 20.0 * std::log10(std::abs(s21)), 1e-9);
    EXPECT_NEAR(phase[k].y(), std::arg(s21) * 180.0 / M_PI, 1e-9);
  }
  // Curve numbers count from 1 in the order of drawing.
  EXPECT_EQ(tool_->plotModel()->item(0)->data(ComponentPlotTool::kCurveNumberRole).toInt(), 1);
  EXPECT_EQ(tool_->plotModel()->item(1)->data(ComponentPlotTool::kCurveNumberRole).toInt(), 2);
  EXPECT_TRUE(ui()->export_plot_info_button->isEnabled());

  // Megahertz from the plot's menu renders on the next turn of the event loop.
  QSharedPointer<QMenu> menu = tool_->plotWidget()->createContextMenu();
  // The unit menu is looked up once the context menu has been built, and "menu" stays in scope
  // while its actions are used.
  ASSERT_TRUE(tool_->frequencyUnitsMenu());
  EXPECT_EQ(tool_->frequencyUnitsMenu()->title(), "&Frequency Unit");
  EXPECT_TRUE(tool_->frequencyUnitsMenu()->menuAction()->isEnabled());
  QAction* mhz = nullptr;
  // The action is found by the unit code in its data, not by its text. Code 2 is megahertz.
  for (QAction* action : tool_->frequencyUnitsMenu()->actions())
    if (action->data().toInt() == 2)
      mhz = action;
  ASSERT_NE(mhz, nullptr);
  mhz->trigger();
  EXPECT_EQ(tool_->frequencyUnit(), 2);
  // The unit has changed but the drawing has not: the first x is still 1.0, in gigahertz, until
  // the queued render runs in processEvents().
  EXPECT_DOUBLE_EQ(samples(tool_->plotWidget()->getCurves()[0].first)[0].x(), 1.0);
  QCoreApplication::processEvents();
  // The curves are fetched again because the render has drawn new ones. The first x is now 1000.
  const auto mhz_curves = tool_->plotWidget()->getCurves();
  ASSERT_EQ(mhz_curves.size(), 2u);
  for (int k = 0; k < 3; ++k)
    EXPECT_DOUBLE_EQ(samples(mhz_curves[0].first)[k].x(), kS2p[k][0] * 1000.0);
  EXPECT_EQ(tool_->plotWidget()->getSettings()->getAxisTitleText(QwtPlot::xBottom),
            "Frequency (MHz)");
}

TEST_F(RenderTest, PdnImpedanceFromS21) {
  // S21 = 0.5 gives 25 * 0.5 / 0.5 = 25 ohms; S21 = -1 gives 25 * 1 / 2 = 12.5 ohms.
  handOver(network("pdn", 2, {{0.0, 0.5, 0.5, 0.0}, {0.0, -1.0, -1.0, 0.0}}));
  handOver(network("one", 1, {{0.3}, {0.4}}));
  tool_->setPlotComponentType(PlotComponentPdn);
  // Diff mode is not offered for the PDN impedance.
  EXPECT_FALSE(ui()->diff_mode_container->isEnabled());
  tool_->selectFile(0);
  ASSERT_EQ(tool_->componentsModel()->rowCount(), 1);
  tool_->addComponentToPlotList(0);
  tool_->selectFile(1);
  // A one-port is offered the PDN entry like any other network, although it has no S21 to compute
  // it from.
  ASSERT_EQ(tool_->componentsModel()->rowCount(), 1);
  tool_->addComponentToPlotList(0);
  render();
  const auto curves = tool_->plotWidget()->getCurves();
  // Both rows give a curve. The one-port's curve has no points, but it keeps its place in the
  // list.
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[0].first->title().text(), "pdn_S21 (PDN)");
  const auto ohms = samples(curves[0].first);
  ASSERT_EQ(ohms.size(), 2u);
  EXPECT_NEAR(ohms[0].y(), 25.0, 1e-12);
  EXPECT_NEAR(ohms[1].y(), 12.5, 1e-12);
  EXPECT_EQ(curves[1].first->dataSize(), 0u);  // a one-port has no S21
}

// A point without a finite value is left out and the rest drawn: the shipped matched line
// stored as Z has S21 exactly 1 every 5 GHz, where its PDN impedance (an open) is infinite,
// and one such point stretched the axes to infinity and blanked every curve of the plot.
TEST_F(RenderTest, PointsWithoutAValueAreLeftOutAndTheRestDrawn) {
  PortNetworkPtr line(new Core::PortNetwork());
  ASSERT_EQ(line->loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/matched_line.s2p"), "");
  // The conversion to Z and back brings in rounding, so near the open the computed S21 may be a
  // hair away from 1.
  PelzoParameterMatrix z = line->getMatrix();
  z.convertParameterType(ParameterZ);
  line->setMatrix(z, true);
  line->setName("line_z");
  const double nan = std::nan("");
  // S21 is 0.5, 1 and -1. At the middle point the divisor 1 - S21 is zero, so the impedance is
  // infinite.
  handOver(network("pdn", 2, {{0.0, 0.5, 0.5, 0.0}, {0.0, 1.0, 1.0, 0.0}, {0.0, -1.0, -1.0, 0.0}}));
  handOver(line);
  // The point without a value stands in the middle, so the curve must go on after it and not just
  // end early.
  handOver(network("nan", 1, {{0.3}, {std::complex<double>(nan, 0.0)}, {0.5}}));
  // Expected points of the curve under test: 3 less the open is 2, the line's 800 less 8 opens is
  // 792, and 3 less the NaN is 2.
  const struct {
    int type;
    int file;
    size_t drawn;
  } cases[] = {{PlotComponentPdn, 0, 2}, {PlotComponentPdn, 1, 792}, {PlotComponentRealImag, 2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    tool_->setPlotComponentType(c.type);
    // Two cases in a row use the same type, so the list is emptied here and not left to the change
    // of type.
    ui()->remove_all_components_button->click();
    tool_->selectFile(c.file);
    tool_->addComponentToPlotList(0);
    // Another file's curve beside it is drawn as well.
    tool_->selectFile(c.file == 0 ? 1 : 0);
    tool_->addComponentToPlotList(0);
    render();
    const auto curves = tool_->plotWidget()->getCurves();
    ASSERT_EQ(curves.size(), 2u);
    // Curve 0 is the one under test, since its row was added first.
    EXPECT_EQ(curves[0].first->dataSize(), c.drawn);
    for (const QPointF& point : samples(curves[0].first))
      EXPECT_TRUE(std::isfinite(point.x()) && std::isfinite(point.y()));
    EXPECT_GT(curves[1].first->dataSize(), 1u);
    const QwtInterval y = tool_->plotWidget()->getQwtPlot()->axisInterval(QwtPlot::yLeft);
    EXPECT_TRUE(std::isfinite(y.minValue()) && std::isfinite(y.maxValue()));
    // The bound catches a huge but finite impedance close to an open, which the isfinite checks
    // would let through.
    EXPECT_LT(y.maxValue(), 1e6);
  }
  // The first PDN points: 25 ohms at S21 = 0.5, the open at 2 GHz left out, 12.5 ohms.
  tool_->setPlotComponentType(PlotComponentPdn);
  ui()->remove_all_components_button->click();
  tool_->selectFile(0);
  tool_->addComponentToPlotList(0);
  render();
  const auto ohms = samples(tool_->plotWidget()->getCurves()[0].first);
  ASSERT_EQ(ohms.size(), 2u);
  // The x values 1 and 3 show that the point at 2 GHz was dropped and the later one did not move
  // up into its place.
  EXPECT_EQ(ohms[0], QPointF(1.0, 25.0));
  EXPECT_EQ(ohms[1], QPointF(3.0, 12.5));
}

TEST_F(RenderTest, SmithChartPositionsGridAndTitles) {
  // These reflections fall on places that are easy to check: the right edge, the centre, the left
  // edge and halfway up.
  handOver(network("refl", 1, {{1.0}, {0.0}, {-1.0}, {std::complex<double>(0.0, 0.5)}}));
  handOver(network("four", 4, {orim_test::Block(16, 0.25), orim_test::Block(16, 0.25)}));
  loadS2p();
  // Each added file becomes the selected one, so the first has to be selected again.
  tool_->selectFile(0);
  addComponents({"Magn(S11)"});
  render();
  ASSERT_EQ(ui()->plots_stacked_widget->currentWidget(), ui()->plot_container_widget);

  // Switching the type empties the plot list and keeps the old plot until the next render.
  tool_->setPlotComponentType(PlotComponentSmith);
  EXPECT_EQ(tool_->plotModel()->rowCount(), 0);
  EXPECT_FALSE(ui()->scale_radios_container->isEnabled());
  EXPECT_EQ(tool_->plotWidget()->getCurves().size(), 1u);
  EXPECT_EQ(ui()->plots_stacked_widget->currentWidget(), ui()->plot_container_widget);
  // Even with an empty plot list the render switches to the Smith page, sets its title and clears
  // the old cartesian curves. The export button stays disabled until there is a curve.
  render();
  EXPECT_EQ(ui()->plots_stacked_widget->currentWidget(), ui()->smith_chart_container_widget);
  EXPECT_EQ(tool_->smithChartWidget()->getSettings()->plot_title_text_, "Smith Chart");
  EXPECT_FALSE(ui()->export_plot_info_button->isEnabled());
  EXPECT_TRUE(tool_->plotWidget()->getCurves().empty());

  // Only the diagonal is listed: a 4-port offers S11, S22, S33, S44.
  tool_->selectFile(1);
  QStringList names;
  for (int r = 0; r < tool_->componentsModel()->rowCount(); ++r)
    names << tool_->componentsModel()->item(r)->text();
  EXPECT_EQ(names, QStringList({"S11", "S22", "S33", "S44"}));

  tool_->selectFile(0);
  addComponents({"S11"});
  render();
  const auto curves = tool_->smithChartWidget()->getCurves();
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_EQ(curves[0].first->title().text(), "refl_S11");
  const auto points = samples(curves[0].first);
  ASSERT_EQ(points.size(), 4u);
  // The chart draws a reflection at 430 times its value, with the imaginary part upwards: 1 lies
  // at (430, 0) and 0.5j at (0, 215).
  EXPECT_EQ(points[0], QPointF(430.0, 0.0));
  EXPECT_EQ(points[1], QPointF(0.0, 0.0));
  EXPECT_EQ(points[2], QPointF(-430.0, 0.0));
  EXPECT_EQ(points[3], QPointF(0.0, 215.0));
  // Smith curves get their colours from the rendering, and small square symbols of size 2.
  EXPECT_TRUE(curves[0].second->colorsSet());
  EXPECT_EQ(curves[0].second->symbolStyle(), int(QwtSymbol::Rect));
  EXPECT_EQ(tool_->smithChartWidget()->getSettings()->getCurveDefaultSymbolSize(), 2);
  EXPECT_TRUE(ui()->export_plot_info_button->isEnabled());

  // The grid is a picture item 1024 units wide and centred on the origin, so the unit circle of
  // radius 430 leaves a margin of 82 on each side.
  const auto items = tool_->smithChartWidget()->getQwtPlot()->itemList(QwtPlotItem::Rtti_PlotSVG);
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items[0]->boundingRect(), QRectF(-512, -512, 1024, 1024));

  // Rendering again replaces the grid rather than adding a second one.
  render();
  EXPECT_EQ(tool_->smithChartWidget()->getQwtPlot()->itemList(QwtPlotItem::Rtti_PlotSVG).size(), 1);

  // With no entries the cartesian title is "Plot".
  tool_->setPlotComponentType(PlotComponentMagnPhase);
  // With the type changed the list is empty again, and this render only sets the title.
  render();
  EXPECT_EQ(tool_->plotWidget()->getSettings()->plot_title_text_, "Plot");
}

// The Smith chart's "Export Data to CSV..." writes each curve's frequencies and the real and
// imaginary parts of its reflection; before, the chart's drawing coordinates (430 times them)
// under the frequency header.
TEST_F(RenderTest, TheSmithChartExportsFrequencyAndTheReflection) {
  loadS2p();
  tool_->setPlotComponentType(PlotComponentSmith);
  tool_->selectFile(0);
  addComponents({"S11", "S22"});
  render();
  ASSERT_EQ(tool_->smithChartWidget()->getCurves().size(), 2u);
  QTemporaryDir dir;
  orim_test::AnsweredQuestions questions;
  // The save dialog opens when OK is clicked below, so its answer has to be queued by then.
  questions.answer(Answer::saveFile(dir.filePath("smith.csv")));
  PlotExportDataDialog dialog(tool_->smithChartWidget().data(), "component_plot/smith_chart/plot",
                              nullptr);
  // With this box checked both curves share one frequency column.
  dialog.findChild<QCheckBox*>("one_xdata_only_checkbox")->setChecked(true);
  // The dialog is never shown. Clicking its OK button is enough to start the export.
  dialog.findChild<QDialogButtonBox*>("dialog_button_box")->button(QDialogButtonBox::Ok)->click();
  QFile file(dir.filePath("smith.csv"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // S11 and S22 are equal in the table, so both pairs of columns hold the same numbers. The header
  // tells them apart.
  EXPECT_EQ(file.readAll(),
            "\"Frequency (GHz)\",\"line.s2p_S11 - Real\",\"line.s2p_S11 - Imaginary\","
            "\"line.s2p_S22 - Real\",\"line.s2p_S22 - Imaginary\"\n"
            "1,0.1,0,0.1,0\n2,0.2,0.1,0.2,0.1\n3,0.1,-0.2,0.1,-0.2\n");
}

TEST_F(RenderTest, TheGridPictureDrawsTheUnitCircleAt430Of512) {
  // The picture and the curves are scaled separately and have to agree. Curves put a reflection of
  // 1 at 430 where the picture's half width is 512, so its outer circle needs the same ratio: a
  // width of 1024 asks for a radius of 430.
  QFile file(smithChartGridFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << smithChartGridFile().toStdString();
  QDomDocument svg;
  ASSERT_TRUE(svg.setContent(&file));
  const QDomElement root = svg.documentElement();
  const double width = root.attribute("width").toDouble();
  ASSERT_GT(width, 0.0);
  // Without this flag a picture that has no outer circle would pass, as the loop would check
  // nothing.
  bool found = false;
  const QDomNodeList circles = svg.elementsByTagName("circle");
  for (int i = 0; i < circles.size(); ++i) {
    const QDomElement circle = circles.at(i).toElement();
    // The outer circle is the one drawn outside any group (the others are clipped to it).
    if (circle.parentNode() != root)
      continue;
    found = true;
    EXPECT_DOUBLE_EQ(circle.attribute("cx").toDouble(), width / 2);
    EXPECT_DOUBLE_EQ(circle.attribute("cy").toDouble(), width / 2);
    EXPECT_DOUBLE_EQ(circle.attribute("r").toDouble(), width / 2 * 430.0 / 512.0);
  }
  EXPECT_TRUE(found);
}

TEST_F(RenderTest, GrabbedAndExportedPlotsAreNotBlank) {
  page_->resize(1200, 900);
  page_->show();
  loadS2p();
  addComponents({"Magn(S21)", "Phase(S21)"});
  render();
  // Lets the shown page finish its layout, so the grab sees the plot at its final size.
  QCoreApplication::processEvents();
  QWidget* cartesian = tool_->plotWidget()->getWidget().data();
  const QImage plot_image = cartesian->grab().toImage();
  // A grab is measured in device pixels, so the widget's size is multiplied by the pixel ratio:
  // 400 wide at ratio 2 gives 800.
  EXPECT_EQ(plot_image.size(), cartesian->size() * cartesian->devicePixelRatioF());
  EXPECT_GE(plot_image.width(), 300);
  EXPECT_TRUE(notBlank(plot_image));

  const QString png = dir_.filePath("plot.png");
  {
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::saveFile(png));
    tool_->plotWidget()->onActionSavePngTriggered();
  }
  QImage exported(png);
  ASSERT_FALSE(exported.isNull());
  // The export keeps the plot's physical size, drawn at 96 dots per inch.
  const QSizeF plot_size = tool_->plotWidget()->getQwtPlot()->size();
  // A 144 dpi screen gives 96 / 144 = 2/3, so a plot 900 wide is exported 600 wide. At 96 dpi or
  // below the factor is 1.
  const double scale = 96.0 / std::max(DisplayMetrics::logicalDpi(), 96.0);
  // The expected size is rounded by the same kind of rectangle conversion, since a scaled size is
  // rarely whole.
  EXPECT_EQ(exported.size(), QRectF(QPointF(0, 0), plot_size * scale).toRect().size());
  EXPECT_TRUE(notBlank(exported));

  tool_->setPlotComponentType(PlotComponentSmith);
  tool_->selectFile(0);
  addComponents({"S11", "S22"});
  render();
  // The render has just brought up the Smith page, which must be laid out before it is grabbed.
  QCoreApplication::processEvents();
  QWidget* smith = tool_->smithChartWidget()->getWidget().data();
  const QImage smith_image = smith->grab().toImage();
  EXPECT_EQ(smith_image.size(), smith->size() * smith->devicePixelRatioF());
  EXPECT_GE(smith_image.height(), 300);
  EXPECT_TRUE(notBlank(smith_image));
}

TEST_F(RenderTest, OnePointIsAStarMarkerAndTheNextCurveFollowsItsCheckBox) {
  // One point is no valid matrix for the input check; added unchecked, as a plot file's data.
  auto single = ComponentPlotDataPtr::create();
  single->setSourcePortNetwork(network("single", 2, {{0.1, 0.5, 0.5, 0.1}}));
  ASSERT_EQ(tool_->addPlotData(single, false), "");
  handOver(network("many", 2, {{0.1, 0.5, 0.5, 0.1}, {0.2, 0.4, 0.4, 0.2}}));
  // The order of the two additions matters: row 0 becomes the single point and row 1 the curve.
  tool_->selectFile(0);
  addComponents({"Magn(S21)"});
  tool_->selectFile(1);
  addComponents({"Magn(S21)"});
  // Unchecked before the render, so the curve must be created hidden, not left out.
  tool_->plotModel()->item(1)->setCheckState(Qt::Unchecked);
  render();
  const auto markers = tool_->plotWidget()->getQwtPlot()->itemList(QwtPlotItem::Rtti_PlotMarker);
  ASSERT_EQ(markers.size(), 1);
  // The cast holds because itemList() was asked for markers only.
  const auto* marker = static_cast<const QwtPlotMarker*>(markers[0]);
  EXPECT_EQ(marker->label().text(), "single_Magn(S21)");
  EXPECT_EQ(marker->labelAlignment(), Qt::AlignTop | Qt::AlignHCenter);
  ASSERT_NE(marker->symbol(), nullptr);
  EXPECT_EQ(marker->symbol()->style(), QwtSymbol::Star1);
  EXPECT_NEAR(marker->yValue(), 20.0 * std::log10(0.5), 1e-12);
  // Row and curve numbers differ here: the marker's row gets 0, meaning no curve, and row 1 gets
  // curve number 1, the first in getCurves(). Using the row as the curve's index would miss it.
  EXPECT_EQ(tool_->plotModel()->item(0)->data(ComponentPlotTool::kCurveNumberRole).toInt(), 0);
  EXPECT_EQ(tool_->plotModel()->item(1)->data(ComponentPlotTool::kCurveNumberRole).toInt(), 1);
  const auto curves = tool_->plotWidget()->getCurves();
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_FALSE(curves[0].first->isVisible());
  // The check box reaches the right curve at once, without another render.
  tool_->plotModel()->item(1)->setCheckState(Qt::Checked);
  EXPECT_TRUE(curves[0].first->isVisible());
}

}  // namespace
