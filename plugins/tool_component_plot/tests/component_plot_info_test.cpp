// Plot-information files of the Component Plot tool (export with the view attributes, import
// as one entry whose curves keep their saved look) and the two-column CSV of one component.
#include "plugins/tool_component_plot/component_plot_info.h"
#include "plugins/tool_component_plot/component_plot_files.h"

#include "libraries/support/csv.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugins/tool_component_plot/tests/component_plot_test_page.h"
#include "testing/widgets/answered_questions.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>

#include <qwt_plot.h>

#include <cmath>

namespace {

using component_plot_test::network;
using component_plot_test::PageTest;
using orim_test::Answer;

// Each test works through the page's own buttons with the file dialogs answered beforehand, then
// compares the written file or the restored state with the tool's models and curves. The page is
// shown at 1000 by 800 and the question about CSV columns gets a fixed answer, so no step waits
// for a user. The export helpers return the path they chose and leave the dialog's proposed name
// in proposal_. The tests read that path back or hand it to an import.
class PlotInfoTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    page_->resize(1000, 800);
    page_->show();
    // The handler outlives the test, so the one it replaces is kept for TearDown. Returning true
    // accepts the import, and x_data_repeated = false takes the first column as the x values of
    // all others: f,a,b gives the two curves a and b.
    previous_ = installCsvImportQuestion([](const QString&, QWidget*, CsvImportChoice* choice) {
      choice->x_data_repeated = false;
      return true;
    });
  }
  void TearDown() override {
    installCsvImportQuestion(previous_);
    PageTest::TearDown();
  }

  // Two curves of one CSV file (x in hertz), plotted.
  void plotCsvCurves() {
    // The answer is queued before the click, because the click itself asks for the files and loads
    // them before it returns.
    orim_test::AnsweredQuestions questions;
    questions.answer(
        Answer::openFiles({writeFile("curves.csv", "f,a,b\n1e6,1,4\n2e6,2,5\n3e6,3,6\n")}));
    ui()->add_file_button->click();
    tool_->addComponentToPlotList(0);
    tool_->addComponentToPlotList(1);
    render();
  }
  // Gives the settings object the row itself holds, so a colour set through it shows in the next
  // render. The row must exist.
  PlotCurveSettingsPtr rowSettings(int row) {
    return tool_->plotModel()
        ->item(row)
        ->data(ComponentPlotTool::kCurveSettingsRole)
        .value<PlotCurveSettingsPtr>();
  }
  QString exportInfo(const QString& name) {
    const QString path = dir_.filePath(name);
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::saveFile(path));
    // click() does nothing on a disabled button, and the empty plot is exported through this
    // helper too.
    ui()->export_plot_info_button->setEnabled(true);
    ui()->export_plot_info_button->click();
    proposal_ = questions.asked().empty() ? QString() : questions.asked()[0].start;
    return path;
  }
  void importInfo(const QString& path) {
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::openFile(path));
    ui()->import_plot_info_button->click();
  }
  // The error box an import of the file shows.
  QString importError(const QString& path) {
    // The answers are used in order: the file dialog first, then the error box.
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::openFile(path));
    questions.answer(Answer::press(QMessageBox::Close));
    ui()->import_plot_info_button->click();
    // Any count but two means that no single error box followed the file dialog. The empty string
    // then fails the caller's comparison with the message.
    if (questions.asked().size() != 2u)
      return QString();
    EXPECT_EQ(questions.asked()[1].title, "Error Loading File");
    return questions.asked()[1].text;
  }
  QString exportComponent(int row, const QString& name) {
    const QString path = dir_.filePath(name);
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::saveFile(path));
    exportRow(row);
    proposal_ = questions.asked().empty() ? QString() : questions.asked()[0].start;
    return path;
  }
  // Triggers the plot list's "&Export Component..." for the row.
  void exportRow(int row) {
    // Pending events run first, so that visualRect() sees a view that has taken in newly added
    // rows.
    QCoreApplication::processEvents();
    const QRect rect = ui()->plot_list_view->visualRect(tool_->plotModel()->index(row, 0));
    // The menu has to be open, but not blocking, when this call returns: the loop below finds it
    // among the visible top-level windows.
    tool_->onPlotListContextMenuRequested(rect.center());
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* menu = qobject_cast<QMenu*>(widget);
      if (menu == nullptr || !menu->isVisible())
        continue;
      for (QAction* action : menu->actions())
        if (action->text() == "&Export Component...")
          action->trigger();
      // An open menu left behind would be found again by the next call, which would trigger its
      // action a second time.
      menu->close();
    }
  }
  // A file that can't be opened records a failure and gives an empty array, so the caller's own
  // comparison runs as well.
  static QByteArray read(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }

  CsvImportQuestion previous_;
  // Start name of the save dialog in the latest export, empty if no dialog was asked.
  QString proposal_;
};

TEST_F(PlotInfoTest, ExportThenImportKeepsLabelsViewAndColours) {
  tool_->setFrequencyUnit(2);
  plotCsvCurves();
  // Row 1 gets a chosen colour and row 0 keeps its default one, so the import has to bring back
  // both kinds.
  rowSettings(1)->setCurveColor("#123456");
  rowSettings(1)->setColorsSet(true);
  render();
  const auto before = tool_->plotWidget()->getCurves();
  ASSERT_EQ(before.size(), 2u);
  EXPECT_DOUBLE_EQ(component_plot_test::samples(before[0].first)[1].x(), 2.0);  // MHz
  // The default colour isn't known beforehand, so it is taken from the drawn pen.
  const QColor first_colour = before[0].first->pen().color();
  EXPECT_EQ(before[1].first->pen().color(), QColor("#123456"));

  const QString path = exportInfo("plot.xml");
  QDomDocument document;
  ASSERT_TRUE(document.setContent(read(path)));
  EXPECT_EQ(document.doctype().name(), "PelzoPlotInfo");
  const QDomElement root = document.documentElement();
  EXPECT_EQ(root.tagName(), "plotInfo");
  EXPECT_EQ(root.attribute("version"), "1");
  EXPECT_EQ(root.attribute("xAxisFreqUnit"), "MHz");
  EXPECT_EQ(root.attribute("xAxisUnitSwitchAllowed"), "1");
  EXPECT_EQ(root.attribute("linearScale"), "1");
  EXPECT_EQ(root.attribute("linearYScale"), "1");
  EXPECT_EQ(root.attribute("diffMode"), "0");
  EXPECT_EQ(root.attribute("diffModePortOrder"), "oddEven");

  // Unit and x scale are moved away from the exported values. Otherwise the checks after the
  // import would also pass if it restored nothing.
  tool_->setFrequencyUnit(3);
  ui()->x_axis_log_plot_radio->setChecked(true);
  importInfo(path);
  ASSERT_EQ(tool_->getFileCount(), 2);
  EXPECT_EQ(tool_->fileModel()->item(1)->text(), "plot.xml");
  EXPECT_EQ(ui()->file_list_view->currentIndex().row(), 1);
  // The imported curves replace the plot list: two rows, not the two old ones plus two new. Their
  // labels still name curves.csv rather than plot.xml.
  ASSERT_EQ(tool_->plotModel()->rowCount(), 2);
  EXPECT_EQ(tool_->plotModel()->item(0)->text(), "curves.csv a");
  EXPECT_EQ(tool_->plotModel()->item(1)->text(), "curves.csv b");
  EXPECT_EQ(tool_->frequencyUnit(), 2);
  EXPECT_TRUE(ui()->x_axis_linear_plot_radio->isChecked());
  EXPECT_TRUE(ui()->y_axis_linear_plot_radio->isChecked());
  const auto after = tool_->plotWidget()->getCurves();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].first->pen().color(), first_colour);
  EXPECT_EQ(after[1].first->pen().color(), QColor("#123456"));
  // The third point of a lies at 3e6 Hz, which is 3.0 in the restored megahertz.
  EXPECT_DOUBLE_EQ(component_plot_test::samples(after[0].first)[2].x(), 3.0);
  EXPECT_DOUBLE_EQ(component_plot_test::samples(after[1].first)[2].y(), 6.0);

  // The saved colours survive a change of the plot list.
  ui()->plot_list_view->selectionModel()->select(tool_->plotModel()->index(1, 0),
                                                 QItemSelectionModel::ClearAndSelect);
  // The removed row is the last one, so row 0 keeps its place and with it its colours.
  ui()->remove_component_button->click();
  render();
  ASSERT_EQ(tool_->plotWidget()->getCurves().size(), 1u);
  EXPECT_EQ(tool_->plotWidget()->getCurves()[0].first->pen().color(), first_colour);
  EXPECT_TRUE(rowSettings(0)->colorsSet());
}

TEST_F(PlotInfoTest, FilesWithoutTheViewAttributesAndBrokenFiles) {
  plotCsvCurves();
  exportInfo("full.xml");
  QString text = QString::fromUtf8(read(dir_.filePath("full.xml")));
  // Cuts the six view attributes out of a real export, each with its leading space, so that the
  // rest stays a well-formed file. For example, linearScale="1" disappears together with the space
  // before it.
  text.remove(
      QRegularExpression(" (xAxisFreqUnit|xAxisUnitSwitchAllowed|linearScale|"
                         "linearYScale|diffMode|diffModePortOrder)=\"[^\"]*\""));
  const QString bare = writeFile("bare.xml", text.toUtf8());
  // Port order and unit are set to values other than the expected defaults, so the checks show
  // that the import resets them.
  ui()->diff_mode_port_order_combo->setCurrentIndex(1);
  tool_->setFrequencyUnit(1);
  importInfo(bare);
  // What missing attributes stand for: unit 3, both axes logarithmic, diff mode off, port order 0
  // and no switching of the x unit. The curves load all the same.
  EXPECT_EQ(tool_->frequencyUnit(), 3);
  EXPECT_TRUE(ui()->x_axis_log_plot_radio->isChecked());
  EXPECT_TRUE(ui()->y_axis_log_plot_radio->isChecked());
  EXPECT_FALSE(ui()->diff_mode_checkbox->isChecked());
  EXPECT_EQ(ui()->diff_mode_port_order_combo->currentData().toInt(), 0);
  EXPECT_FALSE(tool_->isXAxisUnitSwitchAllowed());
  ASSERT_EQ(tool_->plotModel()->rowCount(), 2);

  // One byte over the limit. The content is only spaces and could not be parsed either, so the
  // size message shows that the size is checked before the content.
  QByteArray big(PlotXmlData::kMaxFileSize + 1, ' ');
  EXPECT_EQ(importError(writeFile("big.xml", big)),
            "The specified file exceeds the maximum allowed size of 20 MiB.");
  // Only the document type differs from the file that was imported above. The ASSERT_NE catches a
  // replacement that matched nothing, which would leave a valid file.
  QString other = text;
  other.replace("<!DOCTYPE PelzoPlotInfo>", "<!DOCTYPE OtherPlot>");
  ASSERT_NE(other, text);
  // The plot-information reader puts its "Cannot load file: " before this reason.
  EXPECT_TRUE(importError(writeFile("other.xml", other.toUtf8()))
                  .endsWith("The specified file is not a valid plot information file."));
}

TEST_F(PlotInfoTest, ProposalsEmptyPlotsAndCancelledImports) {
  // The proposed name comes from the plot title: both slashes turn into underscores and the line
  // break into " - ", which gives "a_b - c_d".
  tool_->plotWidget()->getSettings()->plot_title_text_ = "a/b\nc\\d";
  tool_->plotWidget()->render(false);
  const QString empty = exportInfo("empty.xml");
  EXPECT_TRUE(proposal_.endsWith("a_b - c_d.xml") || proposal_.endsWith("a_b - c_d"))
      << proposal_.toStdString();
  // A plot without curves still imports as a file entry, but one that offers no components and
  // adds no rows.
  importInfo(empty);
  ASSERT_EQ(tool_->getFileCount(), 1);
  EXPECT_EQ(tool_->fileModel()->item(0)->text(), "empty.xml");
  EXPECT_EQ(tool_->componentsModel()->rowCount(), 0);
  EXPECT_EQ(tool_->plotModel()->rowCount(), 0);

  // The added CSV file becomes the selected one. Without that, adding components 0 and 1 would go
  // to empty.xml, which has none.
  plotCsvCurves();
  ASSERT_EQ(tool_->plotWidget()->getCurves().size(), 2u);
  {
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::cancel(orim_test::QuestionKind::OpenFile));
    ui()->import_plot_info_button->click();
  }
  // A cancelled import leaves the drawing cleared but the plot list intact, so the next render
  // draws both curves again.
  EXPECT_TRUE(tool_->plotWidget()->getCurves().empty());
  EXPECT_EQ(tool_->plotModel()->rowCount(), 2);
  render();
  EXPECT_EQ(tool_->plotWidget()->getCurves().size(), 2u);
}

TEST_F(PlotInfoTest, ComponentCsvHoldsTheDrawnPoints) {
  // S11 = 0.1, 0.2 - 0.1j and S21 = 0.3 + 0.4j, 1/3 at 1 and 2 GHz.
  const PortNetworkPtr pn = network("line.s2p", 2,
                                    {{0.1, 0.5, std::complex<double>(0.3, 0.4), 0.1},
                                     {std::complex<double>(0.2, -0.1), 0.5, 1.0 / 3.0, 0.1}});
  handOver(pn);
  addComponents({"Magn(S21)"});
  const QString path = exportComponent(0, "s21.csv");
  // The dot of the network's name becomes an underscore in the proposal.
  EXPECT_TRUE(proposal_.contains("line_s2p_Magn(S21)")) << proposal_.toStdString();
  CsvTable table;
  ASSERT_EQ(parseCsv(read(path), table), "");
  // The table is indexed by column, then by row: table[0] holds the x values and table[1] the y
  // values, one per frequency.
  ASSERT_EQ(table.size(), 2);
  ASSERT_EQ(table[0].size(), 2);
  const ComponentPlotDataPtr data =
      tool_->plotModel()->item(0)->data(ComponentPlotTool::kDataRole).value<ComponentPlotDataPtr>();
  // Components run row by row through the matrix with magnitude before phase: S11 has 0 and 1, S12
  // has 2 and 3, so Magn(S21) is 4.
  const QVector<double> x = data->getComponentXValues(4, 3, 0);  // Magn(S21) is component 4
  const QVector<double> y = data->getComponentYValues(4, 1, 1, 0);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(table[0][k].toDouble(), x[k]);  // exact: round-trip digits
    EXPECT_EQ(table[1][k].toDouble(), y[k]);
  }
  // About -9.54 dB, a value without a short decimal form, which makes lost digits visible.
  EXPECT_DOUBLE_EQ(table[1][1].toDouble(), 20.0 * std::log10(1.0 / 3.0));

  // Smith: real and imaginary parts, no frequencies.
  tool_->setPlotComponentType(PlotComponentSmith);
  addComponents({"S11"});
  const QByteArray smith = read(exportComponent(0, "smith.csv"));
  EXPECT_EQ(smith, "0.1,0\n0.2,-0.1\n");

  // A curve with fewer y than x values writes only the paired points.
  {
    // The returned handler can be dropped here: previous_ still holds the one TearDown puts back.
    installCsvImportQuestion([](const QString&, QWidget*, CsvImportChoice* choice) {
      choice->x_data_repeated = false;
      return true;
    });
    orim_test::AnsweredQuestions questions;
    // The last line has an x value but no y value: three x against two y.
    questions.answer(Answer::openFiles({writeFile("short.csv", "f,a\n1,2\n2,3\n3\n")}));
    ui()->add_file_button->click();
  }
  tool_->setPlotComponentType(PlotComponentMagnPhase);
  tool_->addComponentToPlotList(0);
  // The file's 1 and 2 hertz are written in gigahertz, hence 1e-09 and 2e-09. The unpaired third x
  // is missing.
  EXPECT_EQ(read(exportComponent(0, "short_out.csv")), "1e-09,2\n2e-09,3\n");

  // An unwritable path.
  const QString blocked = writeFile("blocker", "x");
  // "blocker" is a regular file, so no file can be created beneath it, whatever rights the test
  // runs with.
  orim_test::AnsweredQuestions questions;
  questions.answer(Answer::saveFile(blocked + "/inside.csv"));
  questions.answer(Answer::press(QMessageBox::Close));
  // Called directly because exportComponent() queues only the save answer, while the failing
  // export also shows an error box.
  exportRow(0);
  ASSERT_EQ(questions.asked().size(), 2u);
  EXPECT_EQ(questions.asked()[1].title, "Error Saving File");
  EXPECT_TRUE(questions.asked()[1].text.startsWith("Cannot save to file: "));
}

}  // namespace
