// The Matrix Plot tool offscreen: identity and first start, the file list and drops, the
// element buttons of both tabs, the plotted curves in both representations and in diff mode,
// curve visibility, the frequency unit and a PNG export.
#include "plugins/tool_matrix_plot/matrix_plot_tool.h"

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "libraries/support_widgets/display_metrics.h"
#include "libraries/support_widgets/sized_frame.h"
#include "plugin_tools/plot/curve_qwt_plot.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_tools.h"
#include "plugins/tool_matrix_plot/plugin_tool_matrix_plot.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"
#include "ui_matrix_plot_tool.h"

#include <QAction>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QGridLayout>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTabBar>
#include <QTemporaryDir>
#include <QUrl>

#include <qwt_plot.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>

namespace {

using orim_test::Answer;

// The function-local statics run init() once per process, on the first call, so the tool's factory
// is registered a single time however many tests come here. The expectation is checked on each
// call, so a failed init() shows up in every test.
PluginToolMatrixPlot& plugin() {
  static PluginToolMatrixPlot instance;
  static const bool initialised = instance.init();
  EXPECT_TRUE(initialised);
  return instance;
}

// Two calls with the same ports and points differ only in the name. The tool refuses a name it
// already lists, so a test that adds several networks gives each its own name, unless the refusal
// is what it checks.
PortNetworkPtr network(const QString& name, int ports, int points = 3) {
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(orim_test::randomNetwork(ports, points, 7u + static_cast<unsigned>(ports), 0.9),
                true);
  pn->setName(name);
  return pn;
}

// Copies the points, so they stay readable after the plot is drawn again. The x values are in the
// tool's current frequency unit, not in hertz.
std::vector<QPointF> samples(const QwtPlotCurve* curve) {
  std::vector<QPointF> points;
  for (size_t i = 0; i < curve->dataSize(); ++i) points.push_back(curve->sample(i));
  return points;
}

// Gives each test a new tool, made through the registry by its id, with no saved settings. The
// "matrix_plot" settings are removed before and after a test, so state saved by one cannot change
// the defaults another one expects.
class MatrixPlotTest : public orim_test::WidgetTest {
 protected:
  // The order matters: old settings go before open(), which restores the UI state from them, and
  // plugin() registers the factory that ToolBase::create() looks up.
  void SetUp() override {
    registerCoreMetaTypes();
    orim_test::initTestSettings();
    AppSettings::remove("matrix_plot");
    plugin();
    open(tool_);
  }
  // The tool goes first, so that anything stored while it closes is removed as well.
  void TearDown() override {
    tool_.reset();
    AppSettings::remove("matrix_plot");
  }
  // The tool comes back through a reference because the fatal ASSERT macros need a function that
  // returns void.
  static void open(QSharedPointer<MatrixPlotTool>& tool) {
    tool = ToolBase::create("matrix_plot").dynamicCast<MatrixPlotTool>();
    ASSERT_TRUE(tool);
    ASSERT_TRUE(tool->run());
    tool->restoreUiState("");
  }
  Ui::MatrixPlotWidget* ui() const { return tool_->ui(); }

  // Adds a network without a file or a dialog, through public action 0. The network added becomes
  // the selected file, so both grids show its elements afterwards.
  void handOver(const PortNetworkPtr& pn) {
    auto data = ComponentPlotDataPtr::create();
    data->setSourcePortNetwork(pn);
    tool_->handlePublicAction(0, data);
  }
  // Layout items come in the order they were added, which is row by row for a matrix. An element's
  // index is therefore row * ports + column: S21 of a 4-port is 1 * 4 + 0 = 4. Items that hold no
  // push button are skipped.
  QList<QPushButton*> buttons(QGridLayout* layout) {
    QList<QPushButton*> list;
    for (int i = 0; i < layout->count(); ++i)
      if (auto* button = qobject_cast<QPushButton*>(layout->itemAt(i)->widget()))
        list.append(button);
    return list;
  }
  QStringList texts(QGridLayout* layout) {
    QStringList list;
    for (QPushButton* button : buttons(layout)) list << button->text();
    return list;
  }
  // Clicks the element's button in the tab (0 first, 1 second), with that tab current.
  void toggle(int tab, const QString& element) {
    ui()->components_tabwidget->setCurrentIndex(tab);
    QGridLayout* layout = tab == 0 ? ui()->real_magn_matrix_layout : ui()->imag_phase_matrix_layout;
    for (QPushButton* button : buttons(layout))
      if (button->text() == element) {
        // The click runs the tool's slot before it returns, so the callers can check the curves at
        // once without turning the event loop.
        button->click();
        return;
      }
    // This failure is not fatal: the test goes on, and its later checks may fail as a consequence.
    ADD_FAILURE() << "no button " << element.toStdString();
  }
  // The curves come in the order their buttons were switched on. The tests ask again after each
  // change instead of keeping curve pointers, which may not outlive a redraw.
  std::vector<PlotCurveEntry> curves() const { return tool_->plotWidget()->getCurves(); }

  QTemporaryDir dir_;
  QSharedPointer<MatrixPlotTool> tool_;
};

// SetUp() removed the saved settings, so these are the built-in defaults of a first start.
TEST_F(MatrixPlotTest, IdentityAndFirstStart) {
  EXPECT_EQ(plugin().getName(), "Plot Tool");
  EXPECT_EQ(plugin().getKind(), "tool");
  EXPECT_EQ(plugin().getOrder(), 210);
  EXPECT_EQ(tool_->getId(), "matrix_plot");
  EXPECT_EQ(tool_->getTitle(true, false), "Matrix Plot");
  EXPECT_EQ(tool_->getTitle(false, false), "Matrix Plot");
  ASSERT_EQ(tool_->getPublicMenuActions().size(), 1);
  EXPECT_EQ(tool_->getPublicMenuActions()[0].text, "Open in Matrix Plot Tool");

  EXPECT_TRUE(ui()->x_axis_linear_plot_radio->isChecked());
  EXPECT_TRUE(ui()->y_axis_linear_plot_radio->isChecked());
  EXPECT_TRUE(ui()->mag_phase_components_radio->isChecked());
  EXPECT_EQ(ui()->components_tabwidget->tabText(0), "Magnitude");
  EXPECT_EQ(ui()->components_tabwidget->tabText(1), "Phase");
  EXPECT_FALSE(ui()->diff_mode_checkbox->isChecked());
  // The combo's data is the port order code: 0 stands for odd/even pairs and 1 for sequential
  // ones.
  EXPECT_EQ(ui()->diff_mode_port_order_combo->currentData().toInt(), 0);
  EXPECT_FALSE(ui()->diff_mode_port_order_combo->isEnabled());
  // Unit 3 is gigahertz and unit 2 is megahertz, as the sample values in the later tests show.
  EXPECT_EQ(tool_->frequencyUnit(), 3);
  EXPECT_FALSE(tool_->plotWidget()->hasPlotItems());
  EXPECT_EQ(tool_->plotWidget()->getSettings()->plot_title_text_, "Plot");
  EXPECT_FALSE(ui()->remove_file_button->isEnabled());
  EXPECT_FALSE(ui()->remove_all_files_button->isEnabled());
  EXPECT_TRUE(buttons(ui()->real_magn_matrix_layout).isEmpty());
  // The page has not been shown here, so isVisible() would be false for any child. isVisibleTo()
  // tells whether the tab bar would appear along with its tab widget.
  EXPECT_FALSE(ui()->components_tabwidget->tabBar()->isVisibleTo(ui()->components_tabwidget));
  EXPECT_EQ(tool_->getToolTipText(), "Matrices: none");
  EXPECT_TRUE(ui()->import_plot_info_button->isHidden());
  EXPECT_TRUE(ui()->export_plot_info_button->isHidden());
}

// The example matched line opened through the page: S21 in magnitude and phase is a lossless
// 200 ps delay, 0 dB and -360 f 200 ps degrees (wrapped).
TEST_F(MatrixPlotTest, TheExampleMatchedLine) {
  {
    // The answer has to be queued before the click, because the file dialog opens and is answered
    // inside it.
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::openFiles({ORIM_SOURCE_DIR "/examples/matched_line.s2p"}));
    ui()->add_file_button->click();
  }
  ASSERT_EQ(tool_->getFileCount(), 1);
  toggle(0, "S21");
  // The file's ten digits leave a few 1e-11 dB of noise on the 0 dB line: the axis spans the
  // flat line, not the noise.
  tool_->plotWidget()->getQwtPlot()->replot();
  // Qwt recalculates autoscaled axes in replot(), so the scale is read only after that call. An
  // axis fitted to the noise would span about 1e-11 dB and miss both bounds.
  const QwtScaleDiv& db = tool_->plotWidget()->getQwtPlot()->axisScaleDiv(QwtPlot::yLeft);
  EXPECT_LE(db.lowerBound(), -0.45);
  EXPECT_GE(db.upperBound(), 0.45);
  toggle(1, "S21");
  ASSERT_EQ(curves().size(), 2u);
  const auto magnitude = samples(curves()[0].first);
  const auto phase = samples(curves()[1].first);
  ASSERT_EQ(magnitude.size(), 800u);
  ASSERT_EQ(phase.size(), 800u);
  for (size_t k = 0; k < magnitude.size(); ++k) {
    EXPECT_NEAR(magnitude[k].y(), 0.0, 1e-6) << k;
    // The x value is in gigahertz, hence the factor 1e9. At 1 GHz the line gives -360 * 1e9 *
    // 200e-12 = -72 degrees.
    const double degrees = -360.0 * magnitude[k].x() * 1e9 * 200e-12;
    // The remainder drops whole turns, so a wrapped phase compares equal: at 4 GHz the formula
    // gives -288 degrees, the curve may show 72, and the difference of 360 leaves 0.
    EXPECT_NEAR(std::remainder(phase[k].y() - degrees, 360.0), 0.0, 1e-6) << k;
  }
}

TEST_F(MatrixPlotTest, FilesUiStateAndDrops) {
  // One queue serves the whole test. Each dialog takes one answer, and the check of pending() at
  // the end proves that every expected dialog came up.
  orim_test::AnsweredQuestions questions;
  QStringList paths;
  for (const char* name : {"a.s2p", "b.s2p", "c.s2p"}) {
    paths << dir_.filePath(name);
    QFile file(paths.last());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A small Touchstone file: S-parameters as real and imaginary pairs at 1 and 2 GHz, with 0.1
    // on the diagonal and 0.5 off it. All three files hold the same data, so only their names tell
    // them apart.
    file.write("# GHz S RI R 50\n1 0.1 0 0.5 0 0.5 0 0.1 0\n2 0.1 0 0.5 0 0.5 0 0.1 0\n");
  }
  questions.answer(Answer::openFiles(paths));
  ui()->add_file_button->click();
  ASSERT_EQ(tool_->getFileCount(), 3);
  // Opening several files at once into the empty list selects the first of them, whereas a network
  // handed over further down is selected itself.
  EXPECT_EQ(ui()->file_list_view->currentIndex().row(), 0);
  EXPECT_EQ(tool_->getToolTipText(), "Matrices:\na.s2p\nb.s2p\nc.s2p");

  // Blocks: a listed name is refused and named, the others are added.
  questions.answer(Answer::press(QMessageBox::Close));
  // A QDropEvent only points at its mime data and does not own it, so the unique_ptr has to
  // outlive the event.
  std::unique_ptr<QMimeData> blocks(
      encodePortNetworkBlocksMimeData({network("a.s2p", 2), network("d", 2)}));
  QDropEvent drop(QPointF(1, 1), Qt::CopyAction, blocks.get(), Qt::LeftButton, Qt::NoModifier);
  // With true the drop is carried out. It counts as accepted although one of its two blocks is
  // refused; "d" brings the count from 3 to 4.
  EXPECT_TRUE(tool_->acceptDrop(&drop, true));
  EXPECT_EQ(tool_->getFileCount(), 4);
  EXPECT_EQ(questions.asked().back().title, "Couldn't Add Some Matrices");
  EXPECT_EQ(questions.asked().back().text,
            "The following matrices could not be loaded:\n"
            "a.s2p: Data with the same name is already loaded.");
  QMimeData urls;
  urls.setUrls({QUrl::fromLocalFile(dir_.filePath("notes.txt"))});
  QDropEvent text_drop(QPointF(1, 1), Qt::CopyAction, &urls, Qt::LeftButton, Qt::NoModifier);
  // With false the tool only says whether it would take the drop. Neither file exists on disk, so
  // the answer comes from the name alone, and the suffix matches in upper case too. The count is
  // still 4 afterwards.
  EXPECT_FALSE(tool_->acceptDrop(&text_drop, false));
  urls.setUrls({QUrl::fromLocalFile(dir_.filePath("UPPER.S4P"))});
  QDropEvent upper_drop(QPointF(1, 1), Qt::CopyAction, &urls, Qt::LeftButton, Qt::NoModifier);
  EXPECT_TRUE(tool_->acceptDrop(&upper_drop, false));

  // The public action: another action adds nothing, a listed name is refused.
  auto listed = ComponentPlotDataPtr::create();
  listed->setSourcePortNetwork(network("d", 2));
  tool_->handlePublicAction(1, listed);
  EXPECT_EQ(tool_->getFileCount(), 4);
  questions.answer(Answer::press(QMessageBox::Close));
  tool_->handlePublicAction(0, listed);
  EXPECT_EQ(questions.asked().back().title, "Error Adding Plot Data");
  EXPECT_EQ(questions.asked().back().text, "Data with the same name is already loaded.");
  handOver(network("e", 2));
  EXPECT_EQ(tool_->getFileCount(), 5);
  EXPECT_EQ(ui()->file_list_view->currentIndex().row(), 4);

  // UI state: log x, real/imaginary and megahertz come back; any port order text but
  // "oddEven" is sequential.
  ui()->x_axis_log_plot_radio->click();
  ui()->real_im_components_radio->setChecked(true);
  tool_->setFrequencyUnit(2);
  tool_->saveUiState("");
  // This has to come after saveUiState(), which would otherwise write the real port order over it,
  // and before open(), which reads it.
  AppSettings::setValue("matrix_plot/diff_mode_port_order", "other");
  // A second tool beside the first one shows that the state travels through the settings and not
  // through the first tool's widgets.
  QSharedPointer<MatrixPlotTool> other;
  open(other);
  EXPECT_TRUE(other->ui()->x_axis_log_plot_radio->isChecked());
  EXPECT_TRUE(other->ui()->real_im_components_radio->isChecked());
  EXPECT_EQ(other->ui()->components_tabwidget->tabText(0), "Real");
  EXPECT_EQ(other->frequencyUnit(), 2);
  EXPECT_EQ(other->ui()->diff_mode_port_order_combo->currentData().toInt(), 1);
  EXPECT_EQ(questions.pending(), 0);
}

// Follows one 4-port through button layout, curve values, a change of representation, hiding, a
// unit change, reselection and clearing. The steps build on each other: the counts and indexes
// below depend on which buttons are still on.
TEST_F(MatrixPlotTest, ButtonsCurvesAndRepresentations) {
  const PortNetworkPtr pn = network("quad", 4);
  handOver(pn);
  EXPECT_EQ(texts(ui()->real_magn_matrix_layout),
            QStringList({"S11", "S12", "S13", "S14", "S21", "S22", "S23", "S24", "S31", "S32",
                         "S33", "S34", "S41", "S42", "S43", "S44"}));
  EXPECT_EQ(texts(ui()->imag_phase_matrix_layout).size(), 16);
  // Row by row: S21 sits in row 1, column 0 of the grid.
  int row = -1, column = -1, span = 0;
  // Index 4 is the first button of the second row. The two span results share one variable because
  // neither is checked.
  ui()->real_magn_matrix_layout->getItemPosition(4, &row, &column, &span, &span);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 0);
  EXPECT_TRUE(ui()->components_tabwidget->tabBar()->isVisibleTo(ui()->components_tabwidget));
  // Both grids are filled while hidden; they come back shown, with every button.
  for (QWidget* grid : {ui()->real_magn_matrix_widget, ui()->imag_phase_matrix_widget}) {
    // The page itself is not shown, so the checks look for an explicit hide on the grid and on its
    // buttons instead of asking isVisible().
    EXPECT_FALSE(grid->isHidden());
    for (QPushButton* button : grid->findChildren<QPushButton*>())
      EXPECT_TRUE(button->isVisibleTo(grid));
  }

  toggle(0, "S21");
  toggle(1, "S21");
  ASSERT_EQ(curves().size(), 2u);
  EXPECT_EQ(curves()[0].first->title().text(), "quad_Magn(S21)");
  EXPECT_EQ(curves()[1].first->title().text(), "quad_Phase(S21)");
  EXPECT_EQ(curves()[0].first->yAxis(), QwtPlot::yLeft);
  EXPECT_EQ(curves()[1].first->yAxis(), QwtPlot::yRight);
  const auto magnitude = samples(curves()[0].first);
  const auto phase = samples(curves()[1].first);
  const PelzoParameterMatrix& m = pn->getMatrix();
  ASSERT_EQ(magnitude.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    // Indexes start at zero: S21 is row 1, column 0, and k is the frequency point.
    const std::complex<double> s21 = m.getComplex(1, 0, k);
    EXPECT_NEAR(magnitude[k].x(), (k + 1) * 1.0, 1e-12);
    // Magnitude is drawn in decibels and phase in degrees, so a magnitude of 0.1 would plot as -20
    // dB.
    EXPECT_NEAR(magnitude[k].y(), 20.0 * std::log10(std::abs(s21)), 1e-9);
    EXPECT_NEAR(phase[k].y(), std::arg(s21) * 180.0 / M_PI, 1e-9);
  }

  // Real / imaginary keeps both entries and draws the parts.
  ui()->real_im_components_radio->setChecked(true);
  EXPECT_EQ(ui()->components_tabwidget->tabText(0), "Real");
  EXPECT_EQ(ui()->components_tabwidget->tabText(1), "Imaginary");
  ASSERT_EQ(curves().size(), 2u);
  EXPECT_EQ(curves()[0].first->title().text(), "quad_Real(S21)");
  EXPECT_NEAR(samples(curves()[1].first)[2].y(), m.getComplex(1, 0, 2).imag(), 1e-12);
  EXPECT_EQ(curves()[1].first->yAxis(), QwtPlot::yRight);

  // A hidden curve stays hidden when another one is added.
  tool_->plotWidget()->setCurveVisible(curves()[0].first, false);
  toggle(0, "S11");
  ASSERT_EQ(curves().size(), 3u);
  EXPECT_FALSE(curves()[0].first->isVisible());
  EXPECT_TRUE(curves()[2].first->isVisible());

  // Megahertz from the plot's menu, on the next turn of the event loop.
  QSharedPointer<QMenu> menu = tool_->plotWidget()->createContextMenu();
  ASSERT_TRUE(tool_->frequencyUnitsMenu());
  for (QAction* action : tool_->frequencyUnitsMenu()->actions())
    if (action->data().toInt() == 2)
      action->trigger();
  QCoreApplication::processEvents();
  // The second point lies at 2 GHz, which reads 2000 in megahertz.
  EXPECT_NEAR(samples(curves()[0].first)[1].x(), 2000.0, 1e-9);

  // Switching a button off removes its curve; selecting the file again shows the others on.
  toggle(0, "S21");
  EXPECT_EQ(curves().size(), 2u);
  // Handing over another network selects it and replaces the buttons, so selecting row 0 again has
  // to restore the checked state from the plotted entries.
  handOver(network("other", 2));
  tool_->selectFile(0);
  EXPECT_TRUE(buttons(ui()->imag_phase_matrix_layout)[4]->isChecked());
  EXPECT_FALSE(buttons(ui()->real_magn_matrix_layout)[4]->isChecked());

  // Clearing empties the plot and unchecks every button.
  tool_->clearAllComponentsButton()->click();
  EXPECT_TRUE(curves().empty());
  EXPECT_EQ(tool_->plotWidget()->getSettings()->plot_title_text_, "Plot");
  for (QPushButton* button : buttons(ui()->imag_phase_matrix_layout))
    EXPECT_FALSE(button->isChecked());
}

// Changing diff mode or its port order changes what the elements mean, so the plotted entries must
// go with each change. Otherwise a curve would keep the name of an element that is no longer on
// the buttons.
TEST_F(MatrixPlotTest, DiffModeNamesAndClears) {
  handOver(network("quad", 4));
  handOver(network("tri", 3));
  // The network handed over last, "tri", is selected at this point, so the 4-port has to be chosen
  // again.
  tool_->selectFile(0);
  toggle(0, "S21");
  ui()->diff_mode_checkbox->setChecked(true);
  EXPECT_TRUE(ui()->diff_mode_port_order_combo->isEnabled());
  EXPECT_TRUE(tool_->entries().isEmpty());
  EXPECT_TRUE(curves().empty());
  // The grid still has 16 buttons, now with mixed-mode names: the four ports form two differential
  // pairs, which gives elements such as SDD21.
  const QStringList mixed = texts(ui()->real_magn_matrix_layout);
  ASSERT_EQ(mixed.size(), 16);
  EXPECT_TRUE(mixed.contains("SDD21"));
  for (QPushButton* button : buttons(ui()->real_magn_matrix_layout))
    EXPECT_FALSE(button->isChecked());
  toggle(0, "SDD21");
  ASSERT_EQ(curves().size(), 1u);
  EXPECT_EQ(curves()[0].first->title().text(), "quad_Magn(SDD21)");
  // The other pairing makes SDD21 a different quantity, so its curve is removed even though the
  // name stays valid.
  ui()->diff_mode_port_order_combo->setCurrentIndex(1);
  EXPECT_TRUE(curves().empty());
  tool_->selectFile(1);
  // Diff mode is still on, but three ports cannot be split into pairs, so this file keeps its
  // plain element names.
  EXPECT_EQ(texts(ui()->real_magn_matrix_layout),
            QStringList({"S11", "S12", "S13", "S21", "S22", "S23", "S31", "S32", "S33"}));
}

TEST_F(MatrixPlotTest, RemovingTheOnlyFileEmptiesBothTabs) {
  handOver(network("pair", 2));
  // The second tab is made current so that the removal has to empty the tab in front and the one
  // behind it.
  ui()->components_tabwidget->setCurrentIndex(1);
  // This makes row 0 the whole selection without moving the view's current index.
  ui()->file_list_view->selectionModel()->select(tool_->fileModel()->index(0, 0),
                                                 QItemSelectionModel::ClearAndSelect);
  ui()->remove_file_button->click();
  EXPECT_EQ(tool_->getFileCount(), 0);
  EXPECT_FALSE(ui()->remove_file_button->isEnabled());
  EXPECT_FALSE(ui()->remove_all_files_button->isEnabled());
  EXPECT_TRUE(buttons(ui()->real_magn_matrix_layout).isEmpty());
  EXPECT_TRUE(buttons(ui()->imag_phase_matrix_layout).isEmpty());
  EXPECT_TRUE(tool_->entries().isEmpty());
}

// A 32-port's grid of 1024 buttons made the page as large as the grid, which pushed the plot
// off a 1296 x 810 screen. The page now asks for a few rows and columns of buttons more than
// with a 4-port's grid, which shows whole; shown at its smallest, the plot keeps its own
// minimum height and a large grid scrolls inside its tab with its buttons at their full size.
TEST_F(MatrixPlotTest, ALargeGridScrollsAndThePlotKeepsItsHeight) {
  QWidget* page = tool_->getToolWidget();
  ASSERT_NE(page, nullptr);
  // Hints travel up the layouts one posted event per level.
  const auto settle = [] {
    for (int i = 0; i < 8; ++i) QCoreApplication::processEvents();
  };
  // Layouts give widgets their real sizes only once the page is shown, so this comes before any
  // measurement.
  page->show();
  settle();
  // The allowances below are counted in text lines, so they follow the font instead of fixed
  // pixels.
  const int line = page->fontMetrics().height();
  QWidget* plot = tool_->plotWidget()->getWidget().data();
  QScrollArea* area = nullptr;
  // Climbs from the grid to the scroll area around it. A scroll area's widget is a child of its
  // viewport, so the area is found at least two steps up.
  for (QWidget* w = ui()->real_magn_matrix_widget; w != nullptr && area == nullptr;
       w = w->parentWidget())
    area = qobject_cast<QScrollArea*>(w);
  ASSERT_NE(area, nullptr);

  QSize four;
  // The 4-port has to come first: its smallest page size is the baseline for the 32-port. For the
  // 4-port itself the two comparisons hold trivially.
  for (int ports : {4, 32}) {
    handOver(network(QStringLiteral("p%1").arg(ports), ports));
    settle();
    ASSERT_EQ(buttons(ui()->real_magn_matrix_layout).size(), ports * ports);
    const QSize smallest = page->minimumSizeHint();
    if (ports == 4)
      four = smallest;
    EXPECT_LE(smallest.height(), four.height() + 5 * line) << ports;
    EXPECT_LE(smallest.width(), four.width() + 6 * line) << ports;
    // The smallest size the page allows is the hardest case for the plot's height.
    page->resize(smallest);
    settle();
    EXPECT_GE(plot->height(), std::max(plot->minimumSizeHint().height(), 300)) << ports;
    const QSize grid = ui()->real_magn_matrix_widget->sizeHint();
    QPushButton* first = buttons(ui()->real_magn_matrix_layout).first();
    // A button narrower or lower than its own hint would mean that the grid was squeezed instead
    // of scrolled.
    EXPECT_GE(first->width(), first->sizeHint().width()) << ports;
    EXPECT_GE(first->height(), first->sizeHint().height()) << ports;
    if (ports == 32) {
      // The viewport is smaller than the 32-port grid in both directions, so the grid scrolls both
      // ways. The 4-port grid has to fit whole.
      EXPECT_LT(area->viewport()->height(), grid.height());
      EXPECT_LT(area->viewport()->width(), grid.width());
    } else {
      EXPECT_GE(area->viewport()->height(), grid.height());
      EXPECT_GE(area->viewport()->width(), grid.width());
    }
  }
}

TEST_F(MatrixPlotTest, PngExportIsNotBlank) {
  tool_->getToolWidget()->resize(1000, 800);
  // The page is shown and the events below are processed before the export, so the plot has its
  // final size when the image is compared with it.
  tool_->getToolWidget()->show();
  handOver(network("pair", 2, 20));
  toggle(0, "S21");
  toggle(1, "S11");
  QCoreApplication::processEvents();
  const QString png = dir_.filePath("matrix.png");
  {
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::saveFile(png));
    tool_->plotWidget()->onActionSavePngTriggered();
  }
  const QImage image(png);
  ASSERT_FALSE(image.isNull());
  const QSizeF plot_size = tool_->plotWidget()->getQwtPlot()->size();
  // The image is scaled back to 96 dpi: at 192 dpi the factor is 0.5 and a plot 800 wide gives an
  // image 400 wide. At 96 dpi or less the factor is 1.
  const double scale = 96.0 / std::max(DisplayMetrics::logicalDpi(), 96.0);
  EXPECT_EQ(image.size(), QRectF(QPointF(0, 0), plot_size * scale).toRect().size());
  // Every third pixel in both directions is enough to tell a drawn plot from a blank one. A blank
  // image has one colour, and more than two are required.
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 2);
}

}  // namespace
