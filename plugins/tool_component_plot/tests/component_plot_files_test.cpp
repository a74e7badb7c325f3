// Files read into plot data: CSV curves in both layouts with the chosen delimiter and
// enclosure, unsupported names, and the one box for the files that failed.
#include "plugins/tool_component_plot/component_plot_files.h"

#include "plugins/tool_component_plot/tests/component_plot_test_page.h"
#include "testing/widgets/answered_questions.h"

#include <QDir>
#include <QFile>
#include <QPushButton>

#include <cmath>

namespace {

using component_plot_test::PageTest;
using orim_test::Answer;

// Answers every CSV layout question with the same choice, and counts the questions.
class CsvAnswers {
 public:
  explicit CsvAnswers(CsvImportChoice choice, bool accept = true) {
    // The installed function captures this object, so the object must stay in scope for as long as
    // files are loaded. The function it replaces is kept and put back by the destructor, which
    // lets one test use several instances one after the other.
    previous_ = installCsvImportQuestion(
        [this, choice, accept](const QString&, QWidget*, CsvImportChoice* out) {
          // Counted before the answer is given, so a cancelled question counts as well.
          ++asked_;
          *out = choice;
          return accept;
        });
  }
  ~CsvAnswers() { installCsvImportQuestion(previous_); }
  int asked() const { return asked_; }

 private:
  CsvImportQuestion previous_;
  int asked_ = 0;
};

// With repeated false the first column is the x of every other column; with true the columns form
// x, y pairs.
CsvImportChoice layout(bool repeated, char delimiter = ',', char enclosure = '"') {
  CsvImportChoice choice;
  choice.x_data_repeated = repeated;
  choice.delimiter = delimiter;
  choice.enclosure = enclosure;
  return choice;
}

// NaN compares equal to NaN here.
void expectValues(const QVector<double>& actual, const QVector<double>& expected) {
  // Stops this helper before the loop can index past the shorter vector. ASSERT leaves only the
  // helper, so the calling test goes on.
  ASSERT_EQ(actual.size(), expected.size());
  for (int i = 0; i < actual.size(); ++i) {
    // NaN is unequal even to itself, so EXPECT_EQ would fail on cells that are meant to be NaN.
    if (std::isnan(expected[i]))
      EXPECT_TRUE(std::isnan(actual[i])) << i;
    else
      EXPECT_EQ(actual[i], expected[i]) << i;
  }
}

class FilesTest : public PageTest {
 protected:
  // Writes the content to a file, loads it with the given layout and returns its curves. It
  // expects exactly one layout question and one data set. On failure it returns an empty list, so
  // callers assert the size before they index.
  QList<CustomComponent> curvesOf(const QByteArray& content, const CsvImportChoice& choice,
                                  const char* name = "data.csv") {
    CsvAnswers answers(choice);
    const QList<ComponentPlotDataPtr> loaded =
        loadPlotDataFilePaths({writeFile(name, content)}, page_);
    EXPECT_EQ(answers.asked(), 1);
    EXPECT_EQ(loaded.size(), 1);
    if (loaded.isEmpty())
      return {};
    EXPECT_EQ(loaded[0]->getName(), name);
    EXPECT_FALSE(loaded[0]->isPortNetworkData());
    return loaded[0]->getCustomComponents();
  }
};

const double nan = std::nan("");

TEST_F(FilesTest, CsvCurvesInFirstColumnMode) {
  // The first row holds text and therefore supplies the names. The empty last cell of the second
  // data row becomes NaN in b alone; a keeps its 11, so the curves stay as long as the shared x
  // column.
  const auto named = curvesOf("f,a,b\n1,10,20\n2,11,\n3,\"12\",22\n", layout(false));
  ASSERT_EQ(named.size(), 2);
  EXPECT_EQ(named[0].name, "a");
  EXPECT_EQ(named[1].name, "b");
  expectValues(named[0].x_values, {1, 2, 3});
  expectValues(named[0].y_values, {10, 11, nan});  // a quoted number is text
  expectValues(named[1].y_values, {20, nan, 22});
  EXPECT_TRUE(named[0].prefix_with_data_name);
  EXPECT_EQ(named[0].frequency_unit, 0);
  EXPECT_TRUE(named[0].x_is_frequency);
  EXPECT_EQ(named[0].value_type, 4);

  // Without a text row the first row is data, as the 20 in the last check shows, and the names are
  // numbered from 1.
  const auto numbered = curvesOf("1,10,20\n2,11,21\n", layout(false));
  ASSERT_EQ(numbered.size(), 2);
  EXPECT_EQ(numbered[0].name, "Curve 1");
  EXPECT_EQ(numbered[1].name, "Curve 2");
  expectValues(numbered[1].y_values, {20, 21});
}

TEST_F(FilesTest, CsvCurvesInRepeatedMode) {
  const auto curves = curvesOf("1,10,5,50\n2,x,6\n,,7,70\n", layout(true));
  ASSERT_EQ(curves.size(), 2);
  EXPECT_EQ(curves[0].name, "Curve 1");
  EXPECT_EQ(curves[1].name, "Curve 2");
  // Row 3 of the first pair has neither x nor y and is dropped; text y keeps the row.
  expectValues(curves[0].x_values, {1, 2});
  expectValues(curves[0].y_values, {10, nan});
  expectValues(curves[1].x_values, {5, 6, 7});
  // The second row ends after x = 6. Its missing y reads as NaN and the point is kept.
  expectValues(curves[1].y_values, {50, nan, 70});

  // The name comes from the y column of each pair; the x headings fa and fb are not used.
  const auto named = curvesOf("fa,a,fb,b\n1,2,3,4\n", layout(true));
  ASSERT_EQ(named.size(), 2);
  EXPECT_EQ(named[0].name, "a");
  EXPECT_EQ(named[1].name, "b");
}

TEST_F(FilesTest, TheChosenDelimiterAndEnclosureAreTheOnlyOnes) {
  // Decimal commas in a semicolon file stay inside their cells and read as NaN, not as four
  // numbers that would plot x = 1, y = 5.
  const auto semicolon = curvesOf("f;a\n1,5;2,3\n4;5\n", layout(false, ';'));
  ASSERT_EQ(semicolon.size(), 1);
  EXPECT_EQ(semicolon[0].name, "a");
  // The row 1,5;2,3 splits only at the semicolon, into "1,5" and "2,3". Neither is a number, yet
  // the row stays as a NaN point.
  expectValues(semicolon[0].x_values, {nan, 4});
  expectValues(semicolon[0].y_values, {nan, 5});

  const auto quoted = curvesOf("'f'\t'a'\n1\t2\n", layout(false, '\t', '\''));
  ASSERT_EQ(quoted.size(), 1);
  // The name comes without its single quotes, which shows that the chosen enclosure was applied.
  EXPECT_EQ(quoted[0].name, "a");
  expectValues(quoted[0].y_values, {2});

  // An upper-case extension is CSV too.
  EXPECT_EQ(curvesOf("1,2\n", layout(false), "UPPER.CSV").size(), 1);
}

TEST_F(FilesTest, FailuresAreReportedOnceInAscendingOrder) {
  const QString good = writeFile("b.csv", "1,2\n");
  const QString text = writeFile("c.txt", "1,2\n");
  // The quote opened in the second cell is never closed, which causes the parse error expected
  // below.
  const QString broken = writeFile("a.csv", "1,\"2\n");
  const QString missing = dir_.filePath("d.s2p");
  CsvAnswers answers(layout(false));
  {
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::press(QMessageBox::Close));
    // The order given is c, b, a, while the box lists a before c and leaves out b, which loaded.
    const auto loaded = loadPlotDataFilePaths({text, good, broken}, page_);
    ASSERT_EQ(loaded.size(), 1);
    ASSERT_EQ(questions.asked().size(), 1u);
    const orim_test::Question& box = questions.asked()[0];
    EXPECT_EQ(box.title, "Error Opening Some Files");
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    // Each failed file takes a line with its path, then its reason indented by four spaces. The
    // CSV reason names the path itself, so that path appears twice.
    EXPECT_EQ(box.text, "Could not load some of the files:\n" + QDir::toNativeSeparators(broken) +
                            ":\n    Cannot load CSV file \"" + QDir::toNativeSeparators(broken) +
                            "\": CSV parse error at row 1, column 2\n" +
                            QDir::toNativeSeparators(text) +
                            ":\n    This file format is not supported.");
  }
  orim_test::AnsweredQuestions questions;
  questions.answer(Answer::press(QMessageBox::Close));
  EXPECT_TRUE(loadPlotDataFilePaths({text, missing}, page_).isEmpty());
  ASSERT_EQ(questions.asked().size(), 1u);
  // Nothing loaded this time, so the title drops "Some" and the icon is critical instead of a
  // warning.
  EXPECT_EQ(questions.asked()[0].title, "Error Opening Files");
  EXPECT_EQ(questions.asked()[0].icon, QMessageBox::Critical);
  // Only the start is compared, so the reason given for the missing file is left open.
  EXPECT_TRUE(questions.asked()[0].text.startsWith("Could not load the files:\n" +
                                                   QDir::toNativeSeparators(text)));
}

// A Touchstone file cut short inside a point is named in the box with the reader's words.
TEST_F(FilesTest, ATouchstoneFileCutShortIsNamedWithTheLine) {
  QFile source(QStringLiteral(ORIM_SOURCE_DIR "/examples/coupled_pair.s4p"));
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  // The cut is counted in bytes as stored, line ends included, since the file is opened without
  // text conversion. The line and number count expected below depend on the example's exact
  // content and must be worked out again if it changes.
  const QString cut = writeFile("cut.s4p", source.readAll().left(30000));
  orim_test::AnsweredQuestions questions;
  questions.answer(Answer::press(QMessageBox::Close));
  EXPECT_TRUE(loadPlotDataFilePaths({cut}, page_).isEmpty());
  ASSERT_EQ(questions.asked().size(), 1u);
  EXPECT_EQ(questions.asked()[0].title, "Error Opening Files");
  // A point of a 4-port file has 33 numbers: the frequency and 4 x 4 parameters of two numbers
  // each.
  EXPECT_EQ(questions.asked()[0].text,
            "Could not load the files:\n" + QDir::toNativeSeparators(cut) +
                ":\n    Touchstone parser: The network data end inside the point that begins at "
                "line 252, with 15 of its 33 numbers: the file is cut short, or its port count (4) "
                "is not that of its data.");
}

TEST_F(FilesTest, ACancelledLayoutDropsTheFileSilently) {
  // The choice is still filled in; the false return alone makes the loader drop the file.
  CsvAnswers answers(layout(false), false);
  EXPECT_TRUE(loadPlotDataFilePaths({writeFile("x.csv", "1,2\n")}, page_).isEmpty());
  EXPECT_EQ(answers.asked(), 1);
}

TEST_F(FilesTest, CsvCurvesAreListedAfterTheFileName) {
  CsvAnswers answers(layout(false));
  orim_test::AnsweredQuestions questions;
  questions.answer(Answer::openFiles({writeFile("curves.csv", "f,a,b\n1,2,3\n2,3,4\n")}));
  // The click opens the file dialog and then the layout question, so both sets of answers must be
  // in place before it.
  ui()->add_file_button->click();
  ASSERT_EQ(tool_->getFileCount(), 1);
  // CSV data holds custom curves and no port network, so there is no component type to choose.
  EXPECT_FALSE(ui()->component_type_area->isEnabled());
  ASSERT_EQ(tool_->componentsModel()->rowCount(), 2);
  tool_->addComponentToPlotList(0);
  tool_->addComponentToPlotList(1);
  EXPECT_EQ(tool_->plotModel()->item(0)->text(), "curves.csv a");
  EXPECT_EQ(tool_->plotModel()->item(1)->text(), "curves.csv b");
  render();
  // Curves follow the order of the plot list, so index 1 is b with y values 3 and 4.
  ASSERT_EQ(tool_->plotWidget()->getCurves().size(), 2u);
  EXPECT_EQ(component_plot_test::samples(tool_->plotWidget()->getCurves()[1].first),
            (std::vector<QPointF>{{1e-9, 3}, {2e-9, 4}}));  // hertz shown in gigahertz
}

}  // namespace
