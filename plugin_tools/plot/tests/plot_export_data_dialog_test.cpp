/*
 * Exports plot curves and markers to CSV through the dialog and compares the written bytes. A test
 * fills the plot, renders it, opens a dialog on it, changes check marks, options or row order, and
 * then exports into a temporary folder. Queued answers take the place of the file and message
 * boxes, so they must be ready before the export button is clicked.
 */
#include "plugin_tools/plot/plot_export_data_dialog.h"
#include "plugin_tools/plot/marker_plot_item.h"
#include "plugin_tools/plot/tests/plot_test_fixture.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <qwt_plot_curve.h>

#include "testing/widgets/answered_questions.h"

namespace {

using orim_test::Answer;
using orim_test::AnsweredQuestions;

class PlotExportDataDialogTest : public PlotTest {
 protected:
  void SetUp() override {
    PlotTest::SetUp();
    ASSERT_TRUE(dir_.isValid());
    // This title heads the x columns in all the expected files below.
    settings().setDefaultAxisTitleText(QwtPlot::xBottom, "X");
  }
  // Leaves the rendering to the caller, who adds all curves first and then renders once.
  QwtPlotCurve* addCurve(const QString& title, std::vector<double> x, std::vector<double> y) {
    QwtPlotCurve* curve = plot_->addCurve(title, QwtPlot::yLeft, nullptr);
    setCurveSamples(curve, x, y);
    return curve;
  }
  void addAB() {
    // The y values probe the number format: 1234567 must keep all its digits, where six
    // significant digits would give 1.23457e+06, and 1e-12 must stay in exponent form.
    addCurve("A", {1, 2, 3}, {0.1, 1e-12, 1234567});
    addCurve("B", {1, 2, 3}, {4, 5, 6});
    plot_->render();
  }
  template <typename T>
  static T* child(QDialog& dialog, const char* name) {
    T* widget = dialog.findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  // The rows of this model are the listed curves and markers; their check marks choose the columns
  // and their order sets the column order.
  static QStandardItemModel* model(QDialog& dialog) {
    return qobject_cast<QStandardItemModel*>(child<QTreeView>(dialog, "curves_treeview")->model());
  }
  static QPushButton* exportButton(QDialog& dialog) {
    return child<QDialogButtonBox>(dialog, "dialog_button_box")->button(QDialogButtonBox::Ok);
  }
  // Exports with the dialog's current choices and returns the file.
  QByteArray exportFile(PlotExportDataDialog& dialog, const QString& name = "out.csv") {
    AnsweredQuestions questions;
    questions.answer(Answer::saveFile(dir_.filePath(name)));
    exportButton(dialog)->click();
    // If no question was asked, the proposal is cleared, so that one from an earlier export cannot
    // be mistaken for it.
    proposal_ = questions.asked().empty() ? QString() : questions.asked()[0].start;
    QFile file(dir_.filePath(name));
    // A file that cannot be opened gives an empty array, which still differs from the single line
    // break of an empty table.
    if (!file.open(QIODevice::ReadOnly))
      return {};
    return file.readAll();
  }

  QTemporaryDir dir_;
  // The path that the file question of the last exportFile() call started with.
  QString proposal_;
};

// An export accepts its dialog, so each block opens a new one, which starts again with the default
// choices.
TEST_F(PlotExportDataDialogTest, ColumnsNamesAndSharedX) {
  addAB();
  {
    PlotExportDataDialog dialog(plot_.data(), QString(kPrefix) + "/plot", nullptr);
    EXPECT_EQ(exportButton(dialog)->text(), "Export");
    // By default each curve brings its own x column: the second row is x 2, A's 1e-12, x 2 again,
    // B's 5.
    EXPECT_EQ(exportFile(dialog),
              "\"X\",\"A\",\"X\",\"B\"\n1,0.1,1,4\n2,1e-12,2,5\n3,1234567,3,6\n");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  {
    PlotExportDataDialog dialog(plot_.data(), QString(kPrefix) + "/plot", nullptr);
    // One x column serves both curves, so the same row shrinks to 2,1e-12,5.
    child<QCheckBox>(dialog, "one_xdata_only_checkbox")->setChecked(true);
    EXPECT_EQ(exportFile(dialog), "\"X\",\"A\",\"B\"\n1,0.1,4\n2,1e-12,5\n3,1234567,6\n");
  }
  {
    PlotExportDataDialog dialog(plot_.data(), QString(kPrefix) + "/plot", nullptr);
    child<QCheckBox>(dialog, "include_names_checkbox")->setChecked(false);
    EXPECT_EQ(exportFile(dialog), "1,0.1,1,4\n2,1e-12,2,5\n3,1234567,3,6\n");
  }
}

TEST_F(PlotExportDataDialogTest, ListingMarkersAndSharedXState) {
  addCurve("A", {1, 2, 3}, {1, 2, 3});
  addCurve("B", {1, 2, 3}, {1, 2, 3});
  QwtPlotCurve* other = addCurve("C", {1, 2, 4}, {1, 2, 3});
  QwtPlotCurve* hidden = addCurve("D", {1}, {1});
  // A hidden curve is not listed, nor is one without a legend entry, so D and E are missing from
  // the four rows.
  hidden->setVisible(false);
  QwtPlotCurve* unlisted = addCurve("E", {1}, {1});
  unlisted->setItemAttribute(QwtPlotItem::Legend, false);
  MarkerPlotItem* marker = plot_->addMarker(QwtPlot::yLeft);
  marker->setLabel(QwtText("M"));
  marker->setValue(2, 7);
  plot_->render();
  Q_UNUSED(other);

  PlotExportDataDialog dialog(plot_.data(), QString(kPrefix) + "/plot", nullptr);
  QStandardItemModel* rows = model(dialog);
  ASSERT_EQ(rows->rowCount(), 4);
  const QString names[] = {"A", "B", "C", "Marker \"M\""};
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(rows->item(r)->text(), names[r]);
    // Curves start checked, markers unchecked.
    EXPECT_EQ(rows->item(r)->checkState(), r < 3 ? Qt::Checked : Qt::Unchecked);
  }
  QCheckBox* shared = child<QCheckBox>(dialog, "one_xdata_only_checkbox");
  EXPECT_FALSE(shared->isEnabled()) << "C has other x values";
  // Only checked rows count for the shared x option: without C, the rest both have x values 1, 2,
  // 3.
  rows->item(2)->setCheckState(Qt::Unchecked);
  EXPECT_TRUE(shared->isEnabled());
  EXPECT_FALSE(shared->isChecked());
  shared->setChecked(true);
  // The marker's only x is 2, which differs from 1, 2, 3, so the option is disabled and also loses
  // its check mark.
  rows->item(3)->setCheckState(Qt::Checked);  // one x value only
  EXPECT_FALSE(shared->isEnabled());
  EXPECT_FALSE(shared->isChecked());
  rows->item(3)->setCheckState(Qt::Unchecked);
  EXPECT_TRUE(shared->isEnabled());
  EXPECT_FALSE(shared->isChecked()) << "stays unchecked";

  // A has three points and the marker one, so the marker's cells stay empty from the second row
  // on, as in "2,2,,". B and C are unchecked and leave no columns.
  rows->item(3)->setCheckState(Qt::Checked);
  rows->item(1)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(exportFile(dialog), "\"X\",\"A\",\"M - X\",\"M - \"\n1,1,2,7\n2,2,,\n3,3,,\n");
}

TEST_F(PlotExportDataDialogTest, HeadersEmptyCurvesAndEmptyTables) {
  addCurve("say \"hi\"", {1}, {2});
  addCurve("two\nlines", {}, {});
  plot_->render();
  {
    PlotExportDataDialog dialog(plot_.data(), QString(kPrefix) + "/plot", nullptr);
    // Quotes in a title are doubled and a line break becomes a space. A curve without points still
    // gets its two columns, with empty cells.
    EXPECT_EQ(exportFile(dialog), "\"X\",\"say \"\"hi\"\"\",\"X\",\"two lines\"\n1,2,,\n");
  }
  {
    PlotExportDataDialog dialog(plot_.data(), QString(kPrefix) + "/plot", nullptr);
    // Without names and with only the empty curve checked there is nothing to write, and the file
    // holds just a line break.
    child<QCheckBox>(dialog, "include_names_checkbox")->setChecked(false);
    model(dialog)->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(exportFile(dialog), "\n");
  }
}

TEST_F(PlotExportDataDialogTest, MovingAndToggling) {
  addAB();
  PlotExportDataDialog dialog(plot_.data(), QString(kPrefix) + "/plot", nullptr);
  QTreeView* tree = child<QTreeView>(dialog, "curves_treeview");
  QPushButton* up = child<QPushButton>(dialog, "move_up_button");
  QPushButton* down = child<QPushButton>(dialog, "move_down_button");
  // Without a current row neither direction is possible; afterwards the first row cannot go up and
  // the last cannot go down.
  EXPECT_FALSE(up->isEnabled());
  EXPECT_FALSE(down->isEnabled());
  tree->setCurrentIndex(model(dialog)->index(0, 0));
  EXPECT_FALSE(up->isEnabled());
  EXPECT_TRUE(down->isEnabled());
  // The current row moves along with A to the second and last place, which is why the two buttons
  // swap their states.
  down->click();
  EXPECT_EQ(model(dialog)->item(0)->text(), "B");
  EXPECT_TRUE(up->isEnabled());
  EXPECT_FALSE(down->isEnabled());

  QStandardItemModel* rows = model(dialog);
  // Each double click toggles a row's check mark. With both off there is nothing to export and the
  // button is disabled; one checked row is enough to enable it.
  emit tree->doubleClicked(rows->index(0, 0));
  emit tree->doubleClicked(rows->index(1, 0));
  EXPECT_FALSE(exportButton(dialog)->isEnabled());
  emit tree->doubleClicked(rows->index(1, 0));
  EXPECT_TRUE(exportButton(dialog)->isEnabled());
  emit tree->doubleClicked(rows->index(0, 0));
  // The columns follow the rows as moved: B before A.
  EXPECT_EQ(exportFile(dialog), "\"X\",\"B\",\"X\",\"A\"\n1,4,1,0.1\n2,5,2,1e-12\n3,6,3,1234567\n");
}

TEST_F(PlotExportDataDialogTest, FileNameProposalsAndFailedWrites) {
  addCurve("only", {1}, {1});
  plot_->render();
  {
    PlotExportDataDialog dialog(plot_.data(), QString(kPrefix) + "/plot", nullptr);
    exportFile(dialog, "sub/folder/out.csv");
    // With a single curve, its title ends the proposed path.
    EXPECT_TRUE(proposal_.endsWith("only")) << proposal_.toStdString();
    EXPECT_TRUE(QFile::exists(dir_.filePath("sub/folder/out.csv"))) << "the folder is made";
  }
  addCurve("second", {1}, {1});
  // With two curves the plot title decides: plain text is taken as it is, a title with markup
  // gives "plot_data", and an empty title leaves the file name empty.
  const struct {
    const char* title;
    const char* proposal;
  } cases[] = {{"<b>Bold</b>", "plot_data"}, {"", ""}, {"Result", "Result"}};
  for (const auto& c : cases) {
    settings().plot_title_text_ = c.title;
    plot_->render();
    PlotExportDataDialog dialog(plot_.data(), QString(kPrefix) + "/plot", nullptr);
    AnsweredQuestions questions;
    questions.answer(Answer::cancel(orim_test::QuestionKind::SaveFile));
    exportButton(dialog)->click();
    // Stops the test here if no question was asked, as the next line reads the first one.
    ASSERT_EQ(questions.asked().size(), 1u);
    EXPECT_EQ(QFileInfo(questions.asked()[0].start).fileName(), c.proposal) << c.title;
    // After a cancelled file question the dialog must not be accepted; 0 is QDialog::Rejected, and
    // also the result before any closing.
    EXPECT_EQ(dialog.result(), 0);
  }

  // A folder in the way of the file: the write fails and the dialog stays open.
  QDir(dir_.path()).mkpath("taken.csv");
  PlotExportDataDialog dialog(plot_.data(), QString(kPrefix) + "/plot", nullptr);
  AnsweredQuestions questions;
  // Two answers are needed: the file name, then the Close button of the error message that follows
  // the failed write.
  questions.answer(Answer::saveFile(dir_.filePath("taken.csv")))
      .answer(Answer::press(QMessageBox::Close));
  exportButton(dialog)->click();
  ASSERT_EQ(questions.asked().size(), 2u);
  EXPECT_EQ(questions.asked()[1].title, "Error Saving File");
  EXPECT_TRUE(questions.asked()[1].text.startsWith("Cannot save to file: "));
  EXPECT_EQ(dialog.result(), 0);
}

}  // namespace
