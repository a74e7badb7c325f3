/*
 * Drives a live plot widget through its context menu, wheel, mouse, keyboard, export and print
 * paths and checks the resulting scales, signals and files. A chain of fixtures converts between
 * canvas pixels, plot points and fractions of the scales, then adds either meshes or a temporary
 * folder with a drawn curve. Dialogs are answered in advance, so an answer or print hook must be
 * in place before the call that opens the dialog. Zooms and repaints partly run from the event
 * loop, so scales are read after settle(). PDF pages are inspected with the external tools
 * pdftoppm and pdfinfo.
 */
#include "plugin_tools/plot/mesh_plot_item.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_dialogs.h"
#include "plugin_tools/plot/plot_point_helpers.h"
#include "plugin_tools/plot/plot_zoomer.h"
#include "plugin_tools/plot/tests/plot_test_fixture.h"

#include "libraries/support/units.h"
#include "libraries/support_widgets/display_metrics.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include <qwt_legend.h>
#include <qwt_plot_canvas.h>
#include <qwt_scale_map.h>

#include "testing/file_size_limit.h"
#include "testing/log_capture.h"
#include "testing/widgets/answered_questions.h"

#include <cmath>
#include <functional>

// Neither type is a QObject, so QVariant can hold these pointers, and value<>() can read them back
// from a signal spy, only after this declaration.
Q_DECLARE_METATYPE(QwtPlotCurve*)
Q_DECLARE_METATYPE(MeshPlotItem*)

namespace {

using orim_test::Answer;
using orim_test::AnsweredQuestions;
using orim_test::QuestionKind;

// Compares the exact action text, so the "&" of a mnemonic and the trailing dots have to be given
// too. The first match wins, and a missing entry gives null, which the tests also use to check
// that an entry is absent.
QAction* findAction(QMenu* menu, const QString& text) {
  for (QAction* action : menu->actions()) {
    if (action->text() == text)
      return action;
  }
  return nullptr;
}

// Null means either that there is no such entry or that the entry has no submenu.
QMenu* findMenu(QMenu* menu, const QString& title) {
  QAction* action = findAction(menu, title);
  return action != nullptr ? action->menu() : nullptr;
}

// The print dialog answered by a PDF printer in the given colour mode.
class PdfPrintDialogs : public PlotDialogs {
 public:
  // Takes the place of the installed dialogs for the lifetime of this object. The destructor puts
  // the previous ones back, so two instances must not overlap except by strict nesting.
  PdfPrintDialogs(const QString& file, QPrinter::ColorMode mode) : file_(file), mode_(mode) {
    previous_ = installPlotDialogs(this);
  }
  ~PdfPrintDialogs() override { installPlotDialogs(previous_); }
  bool execPrintDialog(QPrinter* printer, QWidget*) override {
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file_);
    printer->setColorMode(mode_);
    // Read at the moment the dialog would open, so this records the name the plot gave the printer
    // beforehand.
    document_name_ = printer->docName();
    return true;
  }
  QString document_name_;

 private:
  QString file_;
  QPrinter::ColorMode mode_;
  PlotDialogs* previous_;
};

// The rasterised first page of a PDF (pdftoppm at a low resolution).
QImage pdfPage(const QString& pdf) {
  // With -singlefile the tool adds no page number, so "plot.pdf" becomes "plot.pdf_page.png" in
  // the same folder. At 30 dpi an A4 landscape page is about 351 x 248 pixels. The exit code is
  // not looked at: if the tool is missing or fails, the image returned is null.
  const QString base = pdf + "_page";
  QProcess::execute("pdftoppm", {"-png", "-r", "30", "-singlefile", pdf, base});
  return QImage(base + ".png");
}

// Scans row by row and stops at the first hit. A null image has no rows and gives false, so a
// check that some colour is absent needs a separate isNull() check first.
bool hasPixel(const QImage& image, const std::function<bool(QColor)>& test) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (test(image.pixelColor(x, y)))
        return true;
    }
  }
  return false;
}

class PlotInteractionTest : public PlotTest {
 protected:
  void SetUp() override {
    // The signal spies can record arguments of these types only once they are registered under the
    // names used in the signals, so this comes before any spy is made.
    qRegisterMetaType<QwtPlotCurve*>("QwtPlotCurve*");
    qRegisterMetaType<MeshPlotItem*>("MeshPlotItem*");
    qRegisterMetaType<std::unordered_set<quint64>>("std::unordered_set<quint64>");
    PlotTest::SetUp();
  }
  // The last sample stays at (10, 10) whatever the slope, which moves only the middle one: slope
  // 0.5 gives (0, 0), (5, 2.5), (10, 10). For slopes from 0 to 2 the data range is therefore the
  // same, 0 to 10 on both axes.
  QwtPlotCurve* addLine(const QString& title, double slope = 1.0) {
    auto settings = QSharedPointer<PlotCurveSettings>::create(0, plot_->getSettings());
    QwtPlotCurve* curve = plot_->addCurve(title, QwtPlot::yLeft, settings);
    setCurveSamples(curve, std::vector<double>{0, 5, 10}, std::vector<double>{0, 5 * slope, 10});
    return curve;
  }
  // Its coordinates differ from those of the plot widget around it. Positions passed to zoomPlot()
  // or the menu request are in plot coordinates and go through mapTo() first.
  QWidget* canvas() const { return qwt()->canvas(); }
  // The plot point under a canvas pixel, and back.
  QPointF toPlot(QPoint pixel) const {
    // Uses the bottom and left axes, so it fits items attached to those two. The maps follow the
    // current scales and canvas size; a result is stale after a zoom or a new layout.
    return QPointF(qwt()->canvasMap(QwtPlot::xBottom).invTransform(pixel.x()),
                   qwt()->canvasMap(QwtPlot::yLeft).invTransform(pixel.y()));
  }
  QPointF toPixel(QPointF point) const {
    return QPointF(qwt()->canvasMap(QwtPlot::xBottom).transform(point.x()),
                   qwt()->canvasMap(QwtPlot::yLeft).transform(point.y()));
  }
  // Where a point lies within the scales, as fractions of their ranges. Unlike pixels this does
  // not move when the canvas changes its size for new tick labels.
  QPointF fraction(QPointF point) const {
    const QwtScaleDiv& x = qwt()->axisScaleDiv(QwtPlot::xBottom);
    const QwtScaleDiv& y = qwt()->axisScaleDiv(QwtPlot::yLeft);
    // On a scale from 0 to 10 the value 2.5 gives 0.25. A zoom around a point keeps this number,
    // although the scale bounds change.
    return QPointF((point.x() - x.lowerBound()) / x.range(),
                   (point.y() - y.lowerBound()) / y.range());
  }
  // One pixel of the canvas as a fraction of the scales.
  QPointF onePixel() const {
    const QwtScaleMap x = qwt()->canvasMap(QwtPlot::xBottom);
    const QwtScaleMap y = qwt()->canvasMap(QwtPlot::yLeft);
    // The absolute value is needed because pixel rows count downwards while the left scale grows
    // upwards, which makes p2 - p1 negative there. A canvas 400 pixels wide gives 0.0025 in x.
    return QPointF(1.0 / std::abs(x.p2() - x.p1()), 1.0 / std::abs(y.p2() - y.p1()));
  }
  double span(int axis) const { return qwt()->axisScaleDiv(axis).range(); }
  // Two passes, because handling the first batch of events can post more, such as a layout
  // followed by a repaint.
  void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  // Runs the context menu at the point (Qwt-plot coordinates) and closes it at once.
  void openAndCloseMenu(QPoint point) {
    // Has to be arranged before the request, which runs the menu: afterwards there would be no
    // open menu left to close.
    closeNextPopup();
    plot_->onPlotContextMenuRequested(point);
  }
};

TEST_F(PlotInteractionTest, EmptyPlotMenuOffersOnlyTheAppearance) {
  // The spy must exist before the menu is made, as the signal is sent from within
  // createContextMenu().
  QSignalSpy created(plot_.data(), &PlotWidget::contextMenuCreated);
  const QSharedPointer<QMenu> menu = plot_->createContextMenu();
  for (const char* text : {"Zoom In (Shift-Drag; Wheel)", "Zoom Out (Shift-Right-Click; Wheel)",
                           "Zoom Original (Home)", "Axis Ranges...", "Copy Image to Clipboard",
                           "Save Image As", "Print Image..."}) {
    QAction* action = findAction(menu.data(), text);
    // A fatal check, since the next line dereferences the action. The entries have to exist on an
    // empty plot and merely be greyed out.
    ASSERT_NE(action, nullptr) << text;
    EXPECT_FALSE(action->isEnabled()) << text;
  }
  ASSERT_NE(findAction(menu.data(), "Plo&t Appearance..."), nullptr);
  EXPECT_TRUE(findAction(menu.data(), "Plo&t Appearance...")->isEnabled());
  // Without the curve flag the export, visibility and selection entries are absent rather than
  // disabled. With the flag set the export entry exists and is disabled when nothing is visible,
  // as the next test shows.
  EXPECT_EQ(findAction(menu.data(), "Export Data to CSV..."), nullptr) << "needs a curve flag";
  EXPECT_EQ(findAction(menu.data(), "Curve &Visibility"), nullptr);
  EXPECT_EQ(findAction(menu.data(), "Select (Ctrl-Click / Drag)"), nullptr);
  ASSERT_EQ(created.count(), 1);
  EXPECT_TRUE(created[0][1].toBool());
}

TEST_F(PlotInteractionTest, CurveVisibilityEntriesHideCurvesAndKeepTheZoom) {
  plot_->setFlags(PlotWidget::kFlagCurves);
  plot_->showLegend(true);
  QwtPlotCurve* curves[] = {addLine("A"), addLine("B", 0.5), addLine("C", 0.2)};
  // Hidden before the menu and the spy exist, so that this change is not counted below and the
  // entry for B has to start unchecked.
  plot_->setCurveVisible(curves[1], false);
  plot_->render();
  // The canvas geometry is relative to the plot widget, so its centre is already in the
  // coordinates that zoomPlot() takes.
  plot_->zoomPlot(1, qwt()->canvas()->geometry().center());
  settle();
  // The range to be preserved: a hidden curve must not make the axes scale themselves anew and
  // lose the zoom.
  const QwtInterval zoomed = qwt()->axisScaleDiv(QwtPlot::xBottom).interval();

  QSignalSpy changed(plot_.data(), &PlotWidget::curveVisibilityChanged);
  QSharedPointer<QMenu> menu = plot_->createContextMenu();
  EXPECT_FALSE(findAction(menu.data(), "Plo&t Appearance...") == nullptr);
  QMenu* visibility = findMenu(menu.data(), "Curve &Visibility");
  ASSERT_NE(visibility, nullptr);
  ASSERT_NE(findMenu(menu.data(), "Cu&rve Properties"), nullptr);
  // The hidden curve B keeps its entry here and in the visibility menu, otherwise it could not be
  // shown again.
  EXPECT_EQ(findMenu(menu.data(), "Cu&rve Properties")->actions().size(), 3);
  ASSERT_EQ(visibility->actions().size(), 3);
  // The entries follow the order in which the curves were added, here A, B, C.
  const bool expected_checks[] = {true, false, true};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(visibility->actions()[i]->isCheckable());
    EXPECT_EQ(visibility->actions()[i]->isChecked(), expected_checks[i]) << i;
    EXPECT_FALSE(visibility->actions()[i]->icon().isNull());
  }
  // Unchecks the entry of A, which has to hide the curve, hide its legend entry and send one
  // signal naming the curve.
  visibility->actions()[0]->trigger();
  EXPECT_FALSE(curves[0]->isVisible());
  auto* legend = qobject_cast<QwtLegend*>(qwt()->legend());
  ASSERT_NE(legend, nullptr);
  // isVisibleTo() asks whether the widget would show if the legend did, so the result does not
  // depend on whether the window itself is on screen.
  for (QWidget* widget : legend->legendWidgets(qwt()->itemToInfo(curves[0])))
    EXPECT_FALSE(widget->isVisibleTo(legend));
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].value<QwtPlotCurve*>(), curves[0]);
  EXPECT_EQ(qwt()->axisScaleDiv(QwtPlot::xBottom).interval(), zoomed);

  // With every curve hidden there is nothing to export.
  plot_->setCurveVisible(curves[2], false);
  // The enabled states are worked out when a menu is made, so a new one is needed after the
  // change. A was hidden through the menu, B at the start and C just now.
  menu = plot_->createContextMenu();
  ASSERT_NE(findAction(menu.data(), "Export Data to CSV..."), nullptr);
  EXPECT_FALSE(findAction(menu.data(), "Export Data to CSV...")->isEnabled());
  EXPECT_TRUE(findAction(menu.data(), "Copy Image to Clipboard")->isEnabled());
}

TEST_F(PlotInteractionTest, AxisRangeTextIsFixedAtFirstUse) {
  addLine("A");
  plot_->render();
  const QSharedPointer<QMenu> first = plot_->createContextMenu();
  EXPECT_NE(findAction(first.data(), "Axis Ranges..."), nullptr);
  EXPECT_TRUE(findAction(first.data(), "Axis Ranges...")->isEnabled());
  // Set after the first menu was made: the entry keeps the wording it got then, although the plot
  // now has the colour map flag.
  plot_->setFlags(PlotWidget::kFlagColorMap);
  const QSharedPointer<QMenu> second = plot_->createContextMenu();
  EXPECT_NE(findAction(second.data(), "Axis Ranges..."), nullptr);

  // A second plot whose flag is set before its first menu, which is when the longer wording is
  // chosen. It has its own settings prefix and so shares no stored state with the fixture's plot.
  PlotWidget color_plot("plot_test/color_plot");
  color_plot.setFlags(PlotWidget::kFlagColorMap);
  const QSharedPointer<QMenu> menu = color_plot.createContextMenu();
  EXPECT_NE(findAction(menu.data(), "Axis and Color Map Ranges..."), nullptr);
}

TEST_F(PlotInteractionTest, WheelNotchesHalveTheViewAroundThePointer) {
  addLine("A");
  plot_->render();
  settle();
  // Deliberately off centre: with the pointer in the middle, a zoom that ignored it and kept the
  // centre would pass as well.
  const QPoint pixel(canvas()->width() / 4, canvas()->height() / 3);
  // Kept in plot coordinates, where the pointer stays put even if wider tick labels shift the
  // canvas below it.
  const QPoint plot_pos = canvas()->mapTo(qwt(), pixel);
  for (int notch = 1; notch <= 3; ++notch) {
    // The canvas may have moved for new tick labels: the anchor is what is under the pointer.
    const QPointF anchor = toPlot(canvas()->mapFrom(qwt(), plot_pos));
    const QPointF where = fraction(anchor);
    // Each notch is measured against the view just before it. A span of 10 goes to 5, 2.5 and
    // 1.25, a ratio of 0.5 every time.
    const double x_span = span(QwtPlot::xBottom), y_span = span(QwtPlot::yLeft);
    const double top_span = span(QwtPlot::xTop), right_span = span(QwtPlot::yRight);
    // An angle delta of 120 is one notch of an ordinary wheel in Qt's units of an eighth of a
    // degree. The positive sign zooms in.
    QWheelEvent wheel(plot_pos, qwt()->mapToGlobal(plot_pos), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(qwt(), &wheel);
    settle();
    EXPECT_NEAR(span(QwtPlot::xBottom) / x_span, 0.5, 0.01) << notch;
    EXPECT_NEAR(span(QwtPlot::yLeft) / y_span, 0.5, 0.01) << notch;
    // The top and right axes carry no curve here, yet they have to follow the zoom by the same
    // factor.
    EXPECT_NEAR(span(QwtPlot::xTop) / top_span, 0.5, 0.01) << notch;
    EXPECT_NEAR(span(QwtPlot::yRight) / right_span, 0.5, 0.01) << notch;
    // The pointer position is a whole pixel, so the anchor may be off by up to one pixel's share
    // of the scale.
    EXPECT_NEAR(fraction(anchor).x(), where.x(), onePixel().x()) << notch;
    EXPECT_NEAR(fraction(anchor).y(), where.y(), onePixel().y()) << notch;
  }
  // Each notch adds one entry to the zoom stack, with the base at index 0.
  EXPECT_EQ(plot_->getPrimaryZoomer()->zoomRectIndex(), 3u);

  plot_->render();  // a new zoom base
  settle();
  const QwtInterval base = qwt()->axisScaleDiv(QwtPlot::xBottom).interval();
  // Zooming out at the base has nothing to go back to: the range stays and the stack holds just
  // the base.
  plot_->zoomPlot(-1, QPoint());
  settle();
  EXPECT_EQ(qwt()->axisScaleDiv(QwtPlot::xBottom).interval(), base);
  EXPECT_EQ(plot_->getPrimaryZoomer()->zoomStack().size(), 1);
}

TEST_F(PlotInteractionTest, MenuZoomUsesTheMenuPositionAndHomeReturnsToTheBase) {
  addLine("A");
  plot_->render();
  settle();
  const QwtInterval base = qwt()->axisScaleDiv(QwtPlot::xBottom).interval();
  const QPoint pixel(canvas()->width() * 3 / 4, canvas()->height() / 2);
  const QPointF anchor = toPlot(pixel);
  const QPointF where = fraction(anchor);
  // The plot remembers where the menu was requested. The zoom entries of the menu made next have
  // no position of their own and use this one.
  openAndCloseMenu(canvas()->mapTo(qwt(), pixel));
  const QSharedPointer<QMenu> menu = plot_->createContextMenu();

  findAction(menu.data(), "Zoom In (Shift-Drag; Wheel)")->trigger();
  // Triggering only queues the zoom, so the index is still 0 here and becomes 1 once settle() has
  // run the event loop.
  EXPECT_EQ(plot_->getPrimaryZoomer()->zoomRectIndex(), 0u) << "the zoom runs after the signal";
  settle();
  EXPECT_EQ(plot_->getPrimaryZoomer()->zoomRectIndex(), 1u);
  EXPECT_NEAR(span(QwtPlot::xBottom) / base.width(), 0.5, 0.01);
  EXPECT_NEAR(fraction(anchor).x(), where.x(), onePixel().x());
  EXPECT_NEAR(fraction(anchor).y(), where.y(), onePixel().y());
  findAction(menu.data(), "Zoom In (Shift-Drag; Wheel)")->trigger();
  settle();
  EXPECT_EQ(plot_->getPrimaryZoomer()->zoomRectIndex(), 2u);

  // Goes back one entry on the stack, from 2 to 1, and not straight to the base.
  findAction(menu.data(), "Zoom Out (Shift-Right-Click; Wheel)")->trigger();
  settle();
  EXPECT_EQ(plot_->getPrimaryZoomer()->zoomRectIndex(), 1u);

  QTest::keyClick(canvas(), Qt::Key_Home);
  settle();
  EXPECT_EQ(plot_->getPrimaryZoomer()->zoomRectIndex(), 0u);
  // Compared exactly, without a tolerance: the base range has to come back unchanged, not be
  // recomputed from the zoom factors.
  EXPECT_EQ(qwt()->axisScaleDiv(QwtPlot::xBottom).interval(), base);

  // Two steps in with one call; a single trigger of Zoom Original has to undo both.
  plot_->zoomPlot(2, canvas()->mapTo(qwt(), pixel));
  findAction(menu.data(), "Zoom Original (Home)")->trigger();
  settle();
  EXPECT_EQ(plot_->getPrimaryZoomer()->zoomRectIndex(), 0u);
}

// Adds meshes with known geometry and real mouse clicks at plot points, so that the expected ids
// can be read off the coordinates.
class MeshSelectionTest : public PlotInteractionTest {
 protected:
  // Two overlapping unit squares, ids 10 and 11, and a triangle (id 12) at the right.
  MeshPlotItem* addMesh(double offset = 0.0) {
    auto* mesh = new MeshPlotItem("mesh");
    // Makes Qwt include the mesh when it scales the axes. Without it the elements could lie
    // outside the view, where no click reaches them.
    mesh->setItemAttribute(QwtPlotItem::AutoScale, true);
    mesh->selectable_ = true;
    const auto square = [offset](double x, double y) {
      return QPolygonF({QPointF(x + offset, y), QPointF(x + offset + 1, y),
                        QPointF(x + offset + 1, y + 1), QPointF(x + offset, y + 1)});
    };
    mesh->elements_ = {
        {square(0, 0), 10, false},
        {square(0.5, 0), 11, false},
        {QPolygonF({QPointF(offset + 3, 0), QPointF(offset + 4, 0), QPointF(offset + 3, 1)}), 12,
         false}};
    plot_->addMeshItem(mesh);
    return mesh;
  }
  // The point is converted with the current scales and rounded to a pixel, so the plot must be
  // rendered and settled before the first click.
  void click(QPointF point, Qt::KeyboardModifiers modifiers) {
    QTest::mouseClick(canvas(), Qt::LeftButton, modifiers, toPixel(point).toPoint());
    settle();
  }
  // The signal's second argument holds the ids of the changed elements, the first one the mesh.
  static std::unordered_set<quint64> ids(const QSignalSpy& spy, int i) {
    return spy[i][1].value<std::unordered_set<quint64>>();
  }
};

TEST_F(MeshSelectionTest, CtrlClickSelectsTheFirstContainingElement) {
  MeshPlotItem* mesh = addMesh();
  plot_->setMeshSelectionEnabled(true);
  plot_->render();
  settle();
  QSignalSpy changed(plot_.data(), &PlotWidget::meshItemSelectionChanged);

  // The first square covers x from 0 to 1 and the second from 0.5 to 1.5, so x = 0.75 lies in
  // both. The earlier one in the list wins, which is id 10.
  click(QPointF(0.75, 0.5), Qt::ControlModifier);  // inside both squares
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed[0][0].value<MeshPlotItem*>(), mesh);
  EXPECT_EQ(ids(changed, 0), (std::unordered_set<quint64>{10}));
  EXPECT_TRUE(mesh->elements_[0].selected);
  EXPECT_FALSE(mesh->elements_[1].selected);

  click(QPointF(0.75, 0.5), Qt::ControlModifier);
  EXPECT_EQ(changed.count(), 1) << "no change, no report";

  // Shift added to Ctrl removes the element from the selection. The report again lists what
  // changed, not what is selected.
  click(QPointF(0.75, 0.5), Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(ids(changed, 1), (std::unordered_set<quint64>{10}));
  EXPECT_FALSE(mesh->elements_[0].selected);

  // A drag selects by the representative points and reports only the changed elements.
  mesh->elements_[1].selected = true;
  // The rectangle spans x from -0.2 to 3.5 and y from -0.2 to 0.6. The squares' centres (0.5, 0.5)
  // and (1, 0.5) lie inside it, as does the triangle's centroid.
  const QPointF from = toPixel(QPointF(-0.2, -0.2)), to = toPixel(QPointF(3.5, 0.6));
  QTest::mousePress(canvas(), Qt::LeftButton, Qt::ControlModifier, from.toPoint());
  for (QPointF at : {(from + to) / 2, to}) {
    // Built by hand so that the move carries the held left button and the Ctrl key. The button
    // argument is NoButton, as a move is not caused by one.
    QMouseEvent move(QEvent::MouseMove, at, canvas()->mapToGlobal(at.toPoint()), Qt::NoButton,
                     Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(canvas(), &move);
  }
  QTest::mouseRelease(canvas(), Qt::LeftButton, Qt::ControlModifier, to.toPoint());
  settle();
  ASSERT_EQ(changed.count(), 3);
  EXPECT_EQ(ids(changed, 2), (std::unordered_set<quint64>{10, 12}))
      << "the triangle's centroid (3.33, 0.33) is inside, its box centre (3.5, 0.5) would not be";
}

TEST_F(MeshSelectionTest, TwoChangedItemsGiveTwoSignalsAndOneReplot) {
  MeshPlotItem* first = addMesh();
  MeshPlotItem* second = addMesh(10.0);
  MeshPlotItem* unselectable = addMesh(20.0);
  unselectable->selectable_ = false;
  plot_->render();
  settle();
  QSignalSpy changed(plot_.data(), &PlotWidget::meshItemSelectionChanged);
  int paints = 0;
  // Counts the paint events of the canvas. Returning false lets each event go on to the canvas, so
  // that the drawing itself is not changed.
  struct PaintCounter : QObject {
    int* count;
    explicit PaintCounter(int* c) : count(c) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint)
        ++*count;
      return false;
    }
  } counter(&paints);
  canvas()->installEventFilter(&counter);
  // Covers x from -1 to 39 and y from -1 to 2, so the third mesh, at 20 to 24, is inside as well
  // and is left out only for being unselectable.
  plot_->changeSelection(QRectF(-1, -1, 40, 3), true);
  QCoreApplication::processEvents();
  canvas()->removeEventFilter(&counter);
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(changed[0][0].value<MeshPlotItem*>(), first);
  EXPECT_EQ(changed[1][0].value<MeshPlotItem*>(), second);
  EXPECT_EQ(ids(changed, 1), (std::unordered_set<quint64>{10, 11, 12}));
  EXPECT_FALSE(unselectable->elements_[0].selected);
  // Six elements in two meshes changed, yet the canvas is painted once: the replot must not be
  // repeated per mesh or per element.
  EXPECT_EQ(paints, 1);
}

// Triangle: the corner mean is (1, 1), while its box centre would be (1.5, 1.5). Pentagon: the box
// from (1, 1) to (5, 4) gives (3, 2.5), while the corner mean would be (3, 2). So each case tells
// the two rules apart, except the square, where they agree. An empty polygon gives the origin.
TEST(PolygonCenterTest, TriangleCentroidElseBoundingBoxCentre) {
  const struct {
    QVector<QPointF> polygon;
    QPointF centre;
  } cases[] = {
      {{QPointF(0, 0), QPointF(3, 0), QPointF(0, 3)}, QPointF(1, 1)},
      {{QPointF(0, 0), QPointF(2, 0), QPointF(2, 2), QPointF(0, 2)}, QPointF(1, 1)},
      {{QPointF(1, 1), QPointF(5, 1), QPointF(5, 2), QPointF(3, 4), QPointF(1, 2)},
       QPointF(3, 2.5)},
      {{}, QPointF(0, 0)},
  };
  for (const auto& c : cases) EXPECT_EQ(getPolygonCenter(c.polygon), c.centre) << c.polygon.size();
}

class PlotExportTest : public PlotInteractionTest {
 protected:
  void SetUp() override {
    PlotInteractionTest::SetUp();
    // A fatal failure in SetUp() makes gtest skip the test body, so no test writes to a folder
    // that could not be made. The folder is deleted along with the fixture.
    ASSERT_TRUE(dir_.isValid());
    addLine("A");
    plot_->render();
    settle();
  }
  QString path(const QString& name) const { return dir_.filePath(name); }
  QTemporaryDir dir_;
};

TEST_F(PlotExportTest, DefaultNamesAndFilters) {
  // A line break or <br> turns into " - ", a slash or backslash into "_". Other tags are dropped
  // and entities are decoded, so "&lt;" ends up as "<" in the name.
  const struct {
    const char* title;
    const char* proposal;
  } cases[] = {{"Insertion\nLoss", "Insertion - Loss.png"},
               {"a/b\\c", "a_b_c.png"},
               {"Report for a&lt;b&#160;c.s4p (S21)<br><small>Quality: Good (0.5 mV)</small>",
                "Report for a<b c.s4p (S21) - Quality: Good (0.5 mV).png"}};
  for (const auto& c : cases) {
    settings().plot_title_text_ = c.title;
    plot_->render(true);
    AnsweredQuestions questions;
    questions.answer(Answer::cancel(QuestionKind::SaveFile));
    // A cancelled dialog makes the export return false, without any message box: exactly one
    // question is asked.
    EXPECT_FALSE(plot_->saveImageToFile(".png", "PNG Image Files", QSizeF(-1, -1), 0));
    ASSERT_EQ(questions.asked().size(), 1u);
    const orim_test::Question& asked = questions.asked()[0];
    // Only the end is compared, because the proposal starts with a folder that the test does not
    // fix.
    EXPECT_TRUE(asked.start.endsWith(c.proposal)) << asked.start.toStdString();
    EXPECT_EQ(asked.title, "Export to File");
    EXPECT_EQ(asked.filter, "PNG Image Files (*.png);;All Files (*)");
  }
}

TEST_F(PlotExportTest, PngSvgAndPdfFiles) {
  {
    // At 144 dpi the requested size is divided by 144 / 96 = 1.5, so 500 x 300 becomes 333 x 200.
    // The scope restores the metrics before the other exports.
    ScopedDisplayMetrics dpi(144);
    ASSERT_TRUE(plot_->renderToFile(path("plot.png"), QSizeF(500, 300), 0));
    EXPECT_EQ(QImage(path("plot.png")).size(), QSize(333, 200));
  }
  AnsweredQuestions questions;
  questions.answer(Answer::saveFile(path("plot.svg")));
  plot_->onActionSaveSvgTriggered();
  QFile svg(path("plot.svg"));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  EXPECT_TRUE(svg.readAll().contains("<svg"));

  questions.answer(Answer::saveFile(path("plot.pdf")));
  plot_->onActionSavePdfTriggered();
  QProcess info;
  info.start("pdfinfo", {path("plot.pdf")});
  // Also fails when pdfinfo cannot be started, so a missing tool shows up here and not as a wrong
  // page count.
  ASSERT_TRUE(info.waitForFinished());
  const QString text = QString::fromUtf8(info.readAllStandardOutput());
  // The line break in the pattern keeps a count such as 10 from matching.
  EXPECT_TRUE(text.contains(QRegularExpression("Pages:\\s+1\\n"))) << text.toStdString();
  // Qt's PDF engine writes the A4 page in whole points.
  EXPECT_TRUE(text.contains("842 x 595 pts (A4)")) << text.toStdString();
  const QImage page = pdfPage(path("plot.pdf"));
  ASSERT_FALSE(page.isNull());
  EXPECT_TRUE(hasPixel(page, [](QColor c) { return c.lightness() < 128; })) << "not blank";
  EXPECT_EQ(questions.pending(), 0);
}

TEST_F(PlotExportTest, FailedRenderKeepsTheOldFileAndTellsTheUser) {
  const QByteArray old_bytes = "old contents";
  // The first name already has the filter's suffix and is kept. In the second case ".xyz" is
  // appended to "plot.png", so both the folder and the type are wrong, and the folder is the
  // reason to be reported.
  const struct {
    QString name;
    QString saved_as;  // the dialog adds the filter's suffix
    QString reason;
  } cases[] = {
      {path("old.xyz"), path("old.xyz"), "\"xyz\" is no image type that can be written."},
      {path("missing/plot.png"), path("missing/plot.png.xyz"),
       "the folder \"" + QDir::toNativeSeparators(path("missing")) + "\" does not exist."},
  };
  for (const auto& c : cases) {
    const QString& name = c.name;
    // Written anew in each round, so that the later checks start from known bytes in both cases.
    QFile old(path("old.xyz"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(old_bytes);
    old.close();
    AnsweredQuestions questions;
    // Two answers in the order of asking: the save dialog first, then the error box that the
    // failure brings up.
    questions.answer(Answer::saveFile(name)).answer(Answer::press(QMessageBox::Close));
    EXPECT_FALSE(plot_->saveImageToFile(".xyz", "Unknown", QSizeF(-1, -1), 0));
    ASSERT_EQ(questions.asked().size(), 2u);
    EXPECT_EQ(questions.asked()[1].icon, QMessageBox::Critical);
    EXPECT_EQ(questions.asked()[1].title, "Error Saving File");
    // The box names the file and says why.
    EXPECT_EQ(questions.asked()[1].text.toStdString(),
              ("Could not save the image\n\nCannot save the image to \"" +
               QDir::toNativeSeparators(c.saved_as) + "\": " + c.reason)
                  .toStdString());
    EXPECT_EQ(questions.asked()[1].buttons, QMessageBox::Close);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), old_bytes);
    // The old file has to be the sole entry. Hidden files are listed too, since a temporary file
    // may have a name starting with a dot.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "no temporary file left";
  }
  EXPECT_FALSE(plot_->renderToFile(QString(), QSizeF(), 0));
  EXPECT_FALSE(plot_->renderToFile(path("no_suffix"), QSizeF(), 0)) << "no document kind";
  EXPECT_FALSE(QFile::exists(path("no_suffix")));
}

// A disk that fills up while the image is written: each kind is refused and
// the file exported before stays as it was, with nothing left beside it. A
// cut-off JPEG or BMP still reads back (the readers fill in what is missing),
// so any suffix the save dialog lets through is covered, not only the menu's.
TEST_F(PlotExportTest, AFullDiskKeepsTheEarlierFile) {
  for (const char* name : {"plot.png", "plot.svg", "plot.pdf", "plot.bmp", "plot.jpg"}) {
    SCOPED_TRACE(name);
    const QByteArray suffix = QFileInfo(name).suffix().toLatin1();
    // JPEG support in Qt comes from a plugin that may not be installed, so this format is skipped
    // when it is absent.
    if (suffix == "jpg" && !QImageWriter::supportedImageFormats().contains(suffix))
      continue;
    ASSERT_TRUE(plot_->renderToFile(path(name), QSizeF(800, 600), 0));
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // The earlier file must be clearly larger than the limit of 1024 bytes used below, so that a
    // truncated rewrite could not equal it.
    ASSERT_GT(before.size(), 2048);
    // The callback gives 1 if the export claims success, so 0 means refused. The new size differs
    // from the first, so an export that went through would also change the bytes.
    const int code = orim_test::runWithFileSizeLimit(
        1024, [&] { return plot_->renderToFile(path(name), QSizeF(900, 700), 0) ? 1 : 0; });
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // The exports of earlier rounds stay in the folder, so the entries cannot simply be counted.
    // None of those names has an underscore, and an entry with one would be a leftover.
    EXPECT_EQ(QDir(dir_.path()).entryList({"*"}, QDir::Files | QDir::Hidden).filter("_").size(), 0);
  }
}

// Every failed export says which file and why, in the user's words.
TEST_F(PlotExportTest, AFailedExportNamesTheFileAndTheReason) {
  // A plain file used as a folder in one of the paths below. The folder made next has an image's
  // name, so its suffix passes and the target itself is the obstacle.
  QFile blocker(path("a_file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QDir(dir_.path()).mkdir("a_folder.png");
  const auto native = [](const QString& name) { return QDir::toNativeSeparators(name); };
  // Sizes in millimetres at 254 dpi: ten pixels a millimetre.
  const struct {
    QString name;
    // At 254 dpi, 40 x 30 gives 400 x 300 pixels, which is fine, so those cases fail on the name
    // alone. 20000 x 10000 gives 200000 x 100000, and a width of 0.01 gives 0.1 pixel, less than
    // one.
    QSizeF size;
    QString reason;
  } cases[] = {
      {path("missing/plot.png"), QSizeF(40, 30),
       "the folder \"" + native(path("missing")) + "\" does not exist."},
      {path("a_file/plot.png"), QSizeF(40, 30),
       "the folder \"" + native(path("a_file")) + "\" does not exist."},
      {path("a_folder.png"), QSizeF(40, 30), "it is a folder."},
      {path("plot"), QSizeF(40, 30),
       "the file name has no suffix to tell the image type (such as .png)."},
      {path("plot.xyz"), QSizeF(40, 30), "\"xyz\" is no image type that can be written."},
      {path("plot.png"), QSizeF(20000, 10000),
       "the image size of 200000 x 100000 pixels is too large."},
      {path("plot.png"), QSizeF(0.01, 30), "the image size of 0.1 x 300 pixels is empty."},
  };
  for (const auto& c : cases) {
    QString error;
    EXPECT_FALSE(plot_->renderToFile(c.name, c.size, 254, &error)) << c.name.toStdString();
    EXPECT_EQ(error.toStdString(),
              ("Cannot save the image to \"" + native(c.name) + "\": " + c.reason).toStdString());
  }
  QString error;
  EXPECT_FALSE(plot_->renderToFile(QString(), QSizeF(400, 300), 0, &error));
  EXPECT_EQ(error, "Cannot save the image to \"\": no file name was given.");
  // Reuses the string filled by the failed call above: a success has to clear the old message and
  // not just leave it.
  EXPECT_TRUE(plot_->renderToFile(path("plot.png"), QSizeF(400, 300), 0, &error));
  EXPECT_EQ(error, "");
  // A full disk: the system's own reason, for an image and a document alike.
  for (const char* name : {"full.png", "full.pdf"}) {
    // The exit code tells the outcomes apart: 0 is a refusal with the expected message, 1 a
    // claimed success, 2 a refusal with other words.
    const int code = orim_test::runWithFileSizeLimit(512, [&] {
      QString reason;
      if (plot_->renderToFile(path(name), QSizeF(900, 700), 0, &reason))
        return 1;
      return reason.startsWith("Cannot save the image to \"" + native(path(name)) + "\": ") &&
                     (reason.endsWith(": File too large") ||
                      reason.endsWith("(is the disk full?)."))
                 ? 0
                 : 2;
    });
    EXPECT_EQ(code, 0) << name;
  }
}

// A replaced export keeps the rights of the file it replaces, an image as a document.
TEST_F(PlotExportTest, AnExportKeepsTheRightsOfTheFileItReplaces) {
  for (const char* name : {"plot.png", "plot.bmp", "plot.svg", "plot.pdf"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(plot_->renderToFile(path(name), QSizeF(400, 300), 0));
    // Read and write for the owner and read for the group is 0x6040 in Qt's flags. The mask 0x7077
    // below removes the 0x0700 digit, which holds the rights of the current user.
    const QFileDevice::Permissions rights =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path(name), rights));
    // The second export replaces the file, and its new size makes sure that there is something new
    // to write.
    ASSERT_TRUE(plot_->renderToFile(path(name), QSizeF(500, 300), 0));
    // Owner, group and other rights (the user rights repeat the owner's here).
    EXPECT_EQ(QFile::permissions(path(name)) & 0x7077, rights);
  }
}

TEST_F(PlotExportTest, ClipboardImageHasThePlotSize) {
  plot_->onActionCopyTriggered();
  // The size of the whole plot widget with its axes and title, not just of the canvas.
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), qwt()->size());
}

TEST_F(PlotExportTest, GrayscalePrintDropsTheCanvasBackground) {
  settings().setValue("canvas_background", "#00ff00");
  settings().plot_title_text_ = "Line\nOne";
  plot_->render();
  // Leaves some room around pure green (0, 255, 0) for the blending of the low resolution page.
  // White does not pass, as its red is 255.
  const auto green = [](QColor c) { return c.green() > 200 && c.red() < 60 && c.blue() < 60; };
  {
    // The scope ends before the second instance is made, so each one restores the right
    // predecessor.
    PdfPrintDialogs dialogs(path("colour.pdf"), QPrinter::Color);
    plot_->showPrintDialog();
    // The line break of the title becomes " - ", as in the proposed file names.
    EXPECT_EQ(dialogs.document_name_, "Line - One");
    EXPECT_TRUE(hasPixel(pdfPage(path("colour.pdf")), green));
  }
  PdfPrintDialogs dialogs(path("gray.pdf"), QPrinter::GrayScale);
  plot_->onActionPrintTriggered();
  settle();
  const QImage page = pdfPage(path("gray.pdf"));
  // Needed before the check for missing green, which a null image would pass.
  ASSERT_FALSE(page.isNull());
  EXPECT_FALSE(hasPixel(page, green));
  EXPECT_TRUE(hasPixel(page, [](QColor c) { return c.lightness() < 128; }));
}

TEST_F(PlotExportTest, MaximizeButtonStaysTopRight) {
  plot_->createMaximizeButton();
  QPushButton* button = plot_->getMaximizeButton();
  ASSERT_NE(button, nullptr);
  // A second call has to keep the existing button, so pointer and count are compared.
  plot_->createMaximizeButton();
  EXPECT_EQ(plot_->getMaximizeButton(), button);
  EXPECT_EQ(qwt()->findChildren<QPushButton*>().size(), 1);
  EXPECT_EQ(button->toolTip(), "Maximize / Restore");
  for (QSize size : {QSize(700, 500), QSize(320, 240)}) {
    plot_->getWidget()->resize(size);
    settle();
    // QRect::right() is the last column inside the rectangle. With contents from 0 to 699 the
    // button ends at column 697, which leaves two columns free.
    EXPECT_EQ(button->geometry().right() + 1, qwt()->contentsRect().right() - 1);
    EXPECT_EQ(button->y(), 1);
    EXPECT_EQ(button->size(), button->sizeHint());
  }
  QSignalSpy toggled(plot_.data(), &PlotWidget::maximizeToggled);
  // Each click flips the state: the first reports true for maximized, the second false for
  // restored.
  button->click();
  button->click();
  ASSERT_EQ(toggled.count(), 2);
  EXPECT_TRUE(toggled[0][0].toBool());
  EXPECT_FALSE(toggled[1][0].toBool());
}

TEST_F(PlotExportTest, FrequencyUnitMenuIsMadeOnce) {
  QWidget parent;
  // Both are passed by reference and start out empty. The first call fills them, and the second
  // finds them set and just moves the check mark to the new unit.
  QPointer<QActionGroup> group;
  QMenu* menu = nullptr;
  addFrequencyUnitMenu(&parent, FrequencyGHz, group, menu);
  ASSERT_TRUE(group);
  ASSERT_NE(menu, nullptr);
  QActionGroup* first_group = group;
  QMenu* first_menu = menu;
  addFrequencyUnitMenu(&parent, FrequencyKHz, group, menu);
  EXPECT_EQ(group.data(), first_group);
  EXPECT_EQ(menu, first_menu);
  EXPECT_EQ(menu->title(), "&Frequency Unit");
  ASSERT_EQ(menu->actions().size(), 4);
  for (int unit = 0; unit < 4; ++unit) {
    QAction* action = menu->actions()[unit];
    // The action's data is the unit's enum value, which equals its position in the menu.
    EXPECT_EQ(action->data().toInt(), unit);
    EXPECT_EQ(action->text(), EnumBase<Frequency>::getDisplayableName(unit));
    EXPECT_EQ(action->isChecked(), unit == FrequencyKHz);
  }
  // Deletes the menu while the parent widget still exists. If the parent owns it, QObject takes it
  // off the parent's list, so it is not destroyed twice.
  delete menu;
}

}  // namespace
