// The three lists of the Component Plot tool: what a file offers per component type, the
// filter, the plot list's entries, colours and check states, renames, files added twice and
// drops.
#include "plugins/tool_component_plot/tests/component_plot_test_page.h"

#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/port_network_tools.h"
#include "testing/widgets/answered_questions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QUrl>

#include <cmath>
#include <memory>

namespace {

using component_plot_test::network;
using component_plot_test::PageTest;
using orim_test::Answer;

// The filter hides rows in the view and leaves the model complete, so the names are read from the
// model and the hidden rows skipped. The order is that of the model.
QStringList visibleComponents(ComponentPlotTool& tool) {
  QStringList names;
  for (int r = 0; r < tool.componentsModel()->rowCount(); ++r)
    if (!tool.ui()->file_components_list_view->isRowHidden(r))
      names << tool.componentsModel()->item(r)->text();
  return names;
}

// The returned object is the one the row holds, so changes made through it count for the next
// render. The row must exist, since item() gives null for one out of range.
PlotCurveSettingsPtr curveSettings(ComponentPlotTool& tool, int row) {
  return tool.plotModel()
      ->item(row)
      ->data(ComponentPlotTool::kCurveSettingsRole)
      .value<PlotCurveSettingsPtr>();
}

TEST_F(PageTest, AvailableComponentsPerTypeAndFilter) {
  // Sixteen values per frequency fill the 4 by 4 matrix. There are two frequencies because the
  // input check does not take a network with a single point.
  handOver(network("quad", 4, {orim_test::Block(16, 0.1), orim_test::Block(16, 0.1)}));
  struct Case {
    int type;
    int count;
    const char* first;
  };
  const Case cases[] = {
      {PlotComponentRealImag, 32, "Real(S11)"},
      {PlotComponentMagnPhase, 32, "Magn(S11)"},
      {PlotComponentPdn, 1, "S21 (PDN)"},
      {PlotComponentSmith, 4, "S11"},
  };
  // The file stays selected while the type changes, and its components are listed anew each time.
  // The 16 elements give 32 entries when each has two parts, the diagonal alone gives 4, and the
  // PDN view offers just S21.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    tool_->setPlotComponentType(c.type);
    ASSERT_EQ(tool_->componentsModel()->rowCount(), c.count);
    EXPECT_EQ(tool_->componentsModel()->item(0)->text(), c.first);
  }
  tool_->setPlotComponentType(PlotComponentMagnPhase);
  ui()->file_components_search_lineedit->setText("s2");
  // The filter ignores case and matches inside the name: "s2" finds the four elements of row 2
  // with two parts each, 8 entries. S12 is not among them, because its "S" is followed by "1".
  EXPECT_EQ(visibleComponents(*tool_),
            QStringList({"Magn(S21)", "Phase(S21)", "Magn(S22)", "Phase(S22)", "Magn(S23)",
                         "Phase(S23)", "Magn(S24)", "Phase(S24)"}));
  ui()->file_components_search_lineedit->clear();
  EXPECT_EQ(visibleComponents(*tool_).size(), 32);

  // Diff mode lists the mixed-mode elements of the selected file.
  ui()->diff_mode_checkbox->setChecked(true);
  // The four ports form two differential pairs, so the list now starts with the mixed-mode element
  // SDD11 instead of S11.
  EXPECT_TRUE(ui()->diff_mode_port_order_combo->isEnabled());
  EXPECT_EQ(tool_->componentsModel()->item(0)->text(), "Magn(SDD11)");
}

// The example matched line opened through the page: Magn(S21) is 0 dB and Phase(S21) the
// lossless 200 ps delay, -360 f 200 ps degrees (wrapped).
TEST_F(PageTest, TheExampleMatchedLine) {
  {
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::openFiles({ORIM_SOURCE_DIR "/examples/matched_line.s2p"}));
    ui()->add_file_button->click();
  }
  addComponents({"Magn(S21)", "Phase(S21)"});
  render();
  const auto curves = tool_->plotWidget()->getCurves();
  ASSERT_EQ(curves.size(), 2u);
  const auto magnitude = component_plot_test::samples(curves[0].first);
  const auto phase = component_plot_test::samples(curves[1].first);
  // The sizes are asserted first, as the loop reads both curves with one index.
  ASSERT_EQ(magnitude.size(), 800u);
  ASSERT_EQ(phase.size(), 800u);
  for (size_t k = 0; k < magnitude.size(); ++k) {
    EXPECT_NEAR(magnitude[k].y(), 0.0, 1e-6) << k;
    // The drawn x is in gigahertz, so 1e9 brings it back to hertz. At 1 GHz the delay gives -360 *
    // 1e9 * 200e-12 = -72 degrees.
    const double degrees = -360.0 * phase[k].x() * 1e9 * 200e-12;
    // The remainder removes whole turns: at 4 GHz the formula gives -288 degrees and a wrapped
    // phase 72, a difference of 360 that counts as 0.
    EXPECT_NEAR(std::remainder(phase[k].y() - degrees, 360.0), 0.0, 1e-6) << k;
  }
}

TEST_F(PageTest, PlotListEntriesColoursAndCheckStates) {
  handOver(network("pair", 2, {{0.1, 0.5, 0.5, 0.1}, {0.2, 0.4, 0.4, 0.2}}));
  const QModelIndex first = tool_->componentsModel()->index(0, 0);
  // Activating the same component twice adds it once.
  tool_->onComponentListEntryActivated(first);
  tool_->onComponentListEntryActivated(first);
  EXPECT_EQ(tool_->plotModel()->rowCount(), 1);
  EXPECT_EQ(tool_->plotModel()->item(0)->text(), "pair_Magn(S11)");
  EXPECT_EQ(tool_->plotModel()->item(0)->checkState(), Qt::Checked);
  EXPECT_TRUE(ui()->remove_all_components_button->isEnabled());
  addComponents({"Magn(S21)", "Phase(S21)"});
  ASSERT_EQ(tool_->plotModel()->rowCount(), 3);
  for (int row = 0; row < 3; ++row) {
    // Every row gets a colour of its own, so that the removal further down can show which rows
    // lose it.
    curveSettings(*tool_, row)->setCurveColor("#ff0000");
    curveSettings(*tool_, row)->setColorsSet(true);
  }
  render();
  ASSERT_EQ(tool_->plotWidget()->getCurves().size(), 3u);

  // Hiding every curve is one pass: one visibility change per curve, not one per row and curve.
  qRegisterMetaType<QwtPlotCurve*>("QwtPlotCurve*");
  // The spy stores signal arguments as variants, which is why the curve pointer type is registered
  // before it is created.
  QSignalSpy visibility(tool_->plotWidget().data(), &PlotWidget::curveVisibilityChanged);
  ui()->plot_check_all_checkbox->setChecked(false);
  // Three curves give three signals. A pass over all curves for each changed row would give nine.
  EXPECT_EQ(visibility.count(), 3);
  for (const auto& curve : tool_->plotWidget()->getCurves()) EXPECT_FALSE(curve.first->isVisible());
  for (int row = 0; row < 3; ++row)
    EXPECT_EQ(tool_->plotModel()->item(row)->checkState(), Qt::Unchecked);
  // All curves are shown again before the next step. The signals this sends are why the spy is
  // cleared afterwards.
  ui()->plot_check_all_checkbox->setChecked(true);

  // Hiding a curve in the legend unchecks its row, without another pass over the curves.
  visibility.clear();
  const auto curves = tool_->plotWidget()->getCurves();
  tool_->plotWidget()->setCurveVisible(curves[1].first, false);
  // The count stays at one: unchecking the row in answer to the hidden curve must not set the
  // visibility again.
  EXPECT_EQ(visibility.count(), 1);
  EXPECT_EQ(tool_->plotModel()->item(1)->checkState(), Qt::Unchecked);
  EXPECT_EQ(tool_->plotModel()->item(0)->checkState(), Qt::Checked);

  // Removing the first entry moves the others up; they drop their own colours.
  ui()->plot_list_view->selectionModel()->select(tool_->plotModel()->index(0, 0),
                                                 QItemSelectionModel::Select);
  // The button is enabled by the selection, and a click on a disabled one would remove nothing.
  EXPECT_TRUE(ui()->remove_component_button->isEnabled());
  ui()->remove_component_button->click();
  ASSERT_EQ(tool_->plotModel()->rowCount(), 2);
  EXPECT_EQ(tool_->plotModel()->item(0)->text(), "pair_Magn(S21)");
  for (int row = 0; row < 2; ++row) {
    // The remaining rows are renumbered from 0, old rows 1 and 2 becoming 0 and 1, and their
    // colours count as not chosen any more.
    EXPECT_EQ(curveSettings(*tool_, row)->curveIndex(), row);
    EXPECT_FALSE(curveSettings(*tool_, row)->colorsSet());
  }

  // Removing the file keeps its entries plottable.
  ui()->remove_all_files_button->click();
  // The rows hold their data themselves, so both curves can still be drawn after the file list has
  // been emptied.
  EXPECT_EQ(tool_->getFileCount(), 0);
  render();
  EXPECT_EQ(tool_->plotWidget()->getCurves().size(), 2u);
}

TEST_F(PageTest, RenamesAreTrimmedAndUnique) {
  handOver(network("alpha", 2, {{0.1, 0.5, 0.5, 0.1}, {0.1, 0.5, 0.5, 0.1}}));
  handOver(network("beta", 2, {{0.1, 0.5, 0.5, 0.1}, {0.1, 0.5, 0.5, 0.1}}));
  // The entry belongs to "beta", the file handed over last and therefore selected. It is there to
  // show what a rename does to the plot list.
  addComponents({"Magn(S21)"});
  struct Case {
    const char* name;
    QString typed;
    QString expected;
    bool box;
  };
  // The cases build on one another and must keep their order: the first renames "beta" to "gamma",
  // which is the name the other two have to restore.
  const Case cases[] = {
      {"trimmed", "  gamma  ", "gamma", false},
      {"blank restores", "   ", "gamma", false},
      {"taken restores", "alpha", "gamma", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orim_test::AnsweredQuestions questions;
    // An answer is queued only where a message box is expected.
    if (c.box)
      questions.answer(Answer::press(QMessageBox::Ok));
    tool_->selectFile(1);
    // Setting the text stands for typing in the list's editor. The name is trimmed and checked
    // only by the commit that follows.
    tool_->fileModel()->item(1)->setText(c.typed);
    tool_->onFileListEditorCommit();
    EXPECT_EQ(tool_->fileModel()->item(1)->text(), c.expected);
    // The name is kept twice, as the entry's text and in its data, and both must agree, also after
    // a refused rename.
    const ComponentPlotDataPtr data = tool_->fileModel()
                                          ->item(1)
                                          ->data(ComponentPlotTool::kDataRole)
                                          .value<ComponentPlotDataPtr>();
    EXPECT_EQ(data->getName(), c.expected);
    if (c.box) {
      ASSERT_EQ(questions.asked().size(), 1u);
      EXPECT_EQ(questions.asked()[0].title, "Name Already Exists");
      EXPECT_EQ(questions.asked()[0].text, "An entry with this name already exists.");
    }
  }
  // The rename emptied the plot list (its labels carried the old name).
  EXPECT_EQ(tool_->plotModel()->rowCount(), 0);
  EXPECT_EQ(tool_->componentsModel()->item(0)->text(), "Magn(S11)");
}

TEST_F(PageTest, AListedFileAddedAgainIsNamedInTheWarning) {
  const QString path = writeFile("twice.s1p", "# GHz S RI R 50\n1 0.5 0\n2 0.4 0.1\n");
  {
    // The block ends the first set of answers, so the second one below counts only its own dialog
    // and warning.
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::openFiles({path}));
    ui()->add_file_button->click();
  }
  ASSERT_EQ(tool_->getFileCount(), 1);
  orim_test::AnsweredQuestions questions;
  questions.answer(Answer::openFiles({path}));
  questions.answer(Answer::press(QMessageBox::Close));
  ui()->add_file_button->click();
  // The refused file leaves the list as it was. The warning names the file and gives the reason.
  EXPECT_EQ(tool_->getFileCount(), 1);
  ASSERT_EQ(questions.asked().size(), 2u);
  EXPECT_EQ(questions.asked()[1].title, "Couldn't Add Some Matrices");
  EXPECT_EQ(questions.asked()[1].text,
            "The following matrices could not be loaded:\n"
            "twice.s1p: Data with the same name is already loaded.");
  EXPECT_EQ(questions.asked()[1].icon, QMessageBox::Warning);
}

TEST_F(PageTest, DropsOfBlocksAndFiles) {
  handOver(network("kept", 2, {{0.1, 0.5, 0.5, 0.1}, {0.1, 0.5, 0.5, 0.1}}));
  const auto drop = [this](QMimeData* mime, bool perform) {
    // The drop event does not own its data. This owner is declared before the event, so it is
    // destroyed after it, and every call frees what it was given.
    std::unique_ptr<QMimeData> owner(mime);
    QDropEvent event(QPointF(1, 1), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    // With perform false the tool only tells whether it would take the drop, and with true it also
    // loads the data.
    return tool_->acceptDrop(&event, perform);
  };
  {
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::press(QMessageBox::Close));
    auto* blocks = encodePortNetworkBlocksMimeData(
        {network("kept", 2, {{0.1, 0.5, 0.5, 0.1}, {0.1, 0.5, 0.5, 0.1}}),
         network("new", 1, {{0.5}, {0.5}})});
    // One usable network is enough for the drop to succeed: "new" is added and selected, while
    // "kept" ends up in the warning.
    EXPECT_TRUE(drop(blocks, true));
    EXPECT_EQ(tool_->getFileCount(), 2);
    EXPECT_EQ(tool_->fileModel()->item(1)->text(), "new");
    EXPECT_EQ(ui()->file_list_view->currentIndex().row(), 1);
    ASSERT_EQ(questions.asked().size(), 1u);
    EXPECT_EQ(questions.asked()[0].title, "Couldn't Add Some Matrices");
    EXPECT_EQ(questions.asked()[0].text,
              "The following matrices could not be loaded:\n"
              "kept: Data with the same name is already loaded.");
  }
  // Files: only Touchstone names count; without one the drop is refused.
  const QString touchstone = writeFile("drop.s1p", "# GHz S RI R 50\n1 0.5 0\n2 0.4 0\n");
  const QString text = writeFile("notes.txt", "x");
  auto urls = [](const QStringList& paths) {
    auto* mime = new QMimeData();
    QList<QUrl> list;
    for (const QString& path : paths) list << QUrl::fromLocalFile(path);
    mime->setUrls(list);
    return mime;
  };
  EXPECT_FALSE(drop(urls({text}), false));
  EXPECT_TRUE(drop(urls({text, touchstone}), false));
  // Still two entries, because both calls above only asked.
  EXPECT_EQ(tool_->getFileCount(), 2);
  // Only drop.s1p is added. The text file next to it neither counts as an entry nor stops the
  // drop.
  EXPECT_TRUE(drop(urls({text, touchstone}), true));
  EXPECT_EQ(tool_->getFileCount(), 3);
  EXPECT_EQ(tool_->fileModel()->item(2)->text(), "drop.s1p");
  // Data with neither networks nor file addresses is refused even when the drop is to be
  // performed.
  EXPECT_FALSE(drop(new QMimeData(), true));
}

}  // namespace
