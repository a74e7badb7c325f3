// The IL/RL Envelope tool page driven offscreen: the plugin, the criterion and coefficient
// widgets, the custom files, drops, the plots of the selected network and the reports.
#include "plugins/tool_cat_ilrl_envelope/cat_ilrl_envelope_tool.h"

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/log.h"
#include "libraries/support_widgets/sized_frame.h"
#include "plugin_tools/plot/curve_qwt_plot.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_tools.h"
#include "plugins/tool_cat_ilrl_envelope/tests/cat_ilrl_test_support.h"
#include "ui_cat_ilrl_envelope_tool.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include "testing/log_capture.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/pdf_pages.h"
#include "testing/widgets/plot_widget_curves.h"
#include "testing/widgets/widget_test_env.h"

#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot.h>

#include <gtest/gtest.h>

namespace {

using cat_ilrl_test::pair;
using orim_test::Answer;
using orim_test::curvesTitled;
using orim_test::hasInk;
using orim_test::legendLabels;
using orim_test::pdfPageCount;
using orim_test::pdfPageImages;
using orim_test::programOutput;
using T = CatILRLEnvelopeTool;

// Gives each curve title once, in the order the plot holds its curves. A title can belong to
// several curves, as a verdict broken into separate frequency ranges does, so the tests can
// compare this list exactly without counting the pieces.
QStringList titles(const PlotWidget* plot) {
  QStringList list;
  for (const PlotCurveEntry& entry : plot->getCurves())
    if (!list.contains(entry.first->title().text()))
      list << entry.first->title().text();
  return list;
}

// Opens a fresh page for each test. The helpers act on the page's own widgets and model, so a test
// goes through the same signals as a user, except that storeResults() stands in for the solver
// job.
class CatILRLToolTest : public orim_test::WidgetTest {
 protected:
  // The saved settings are removed before open(), because the page restores its fields from the
  // "cat_ilrl_envelope" group when it opens. Values left there would replace the defaults that the
  // tests expect.
  void SetUp() override {
    registerCoreMetaTypes();
    orim_test::initTestSettings();
    AppSettings::remove("cat_ilrl_envelope");
    open();
  }
  void TearDown() override { AppSettings::remove("cat_ilrl_envelope"); }
  // Also called again inside a test to reopen the page from settings written just before; tool_
  // and page_ then refer to the new page, so widget pointers taken earlier must not be kept across
  // the call.
  void open() {
    cat_ilrl_test::openPage(tool_, page_);
    page_->resize(1200, 900);
  }
  Ui::CatILRLEnvelopeWidget* ui() { return tool_->ui(); }
  QStandardItemModel* list() { return tool_->inputModel(); }
  // ClearAndSelect with Rows leaves exactly this one row selected, and the plots follow that
  // selection.
  void select(int row) {
    ui()->input_files_tableview->selectionModel()->select(
        list()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  // Looks the criterion up by its stored id, not by its place in the list. An id the combo lacks
  // gives index -1, which leaves the combo with no selection.
  void criterion(int id) {
    ui()->envelope_criterion_combo->setCurrentIndex(ui()->envelope_criterion_combo->findData(id));
  }
  // Checks every row in this process and stores the results as a finished job does.
  void storeResults() {
    // Read once before the loop, so all rows are checked with the same settings.
    const Core::CatILRLCriterionSettings settings = tool_->criterionSettings();
    const auto algorithm = Core::catCreateILRLCriterionAlgorithm(settings.type);
    for (int row = 0; row < list()->rowCount(); ++row) {
      // The port order and the conversion below change the network in place. Working on a clone
      // leaves the network in the list as it was loaded, which the plots and reports read later.
      PortNetworkPtr clone =
          list()->item(row, 0)->data(T::kNetworkRole).value<PortNetworkPtr>()->clone();
      // Set before the conversion, so that the mixed-mode matrix is formed from a network that
      // already carries the order chosen on the page.
      clone->setPortOrder(ui()->port_order_combo->currentData().toInt());
      clone->convertMatrixToDifferentialWithDefaultMapping(true);
      Core::CatILRLResultPtr result(new Core::CatILRLResult(algorithm->check(clone, settings)));
      // The result goes on the column 0 item, beside the network it was made from. The reports and
      // the cleared-state check read it back from there under the same role.
      list()->item(row, 0)->setData(QVariant::fromValue(result), T::kResultRole);
    }
    // Storing a result does not by itself give a verdict: this call fills the cells from the
    // stored results, and the next one brings the buttons, such as the report button, in line with
    // them.
    tool_->updateAllResultRows();
    tool_->updateWidgetStates();
  }
  // Makes a file of the given length by resizing it, with no content written, which is enough
  // where only the size is judged. A failure is reported but the path is still returned.
  QString sizedFile(const QString& name, qint64 size) {
    const QString path = folder_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_TRUE(file.resize(size));
    return path;
  }

  // Declared first and so destroyed last: the files that a page refers to outlive the page.
  QTemporaryDir folder_;
  QSharedPointer<T> tool_;
  // Does not own the page; it turns null by itself once the widget is deleted.
  QPointer<QWidget> page_;
};

TEST_F(CatILRLToolTest, PluginAndTitles) {
  PluginToolCatILRLEnvelope& plugin = cat_ilrl_test::plugin();
  EXPECT_EQ(plugin.getName(), "CAT IL/IR Tool");
  EXPECT_EQ(plugin.getKind(), "tool");
  EXPECT_EQ(plugin.getOrder(), 250);
  EXPECT_EQ(tool_->getTitle(true, false), "IL / RL Envelopes");
  EXPECT_EQ(tool_->getTitle(false, false), "IL / RL");
  EXPECT_EQ(tool_->getToolGroup(), 1);
  // Must exist before the calls below, since it only sees what is logged while it lives. The
  // failed assertion is logged and the test runs on, so the second call with widgets_ already
  // filled can be checked by its message.
  orim_test::LogCapture log;
  plugin.setupWindow(nullptr);
  plugin.setupWindow(nullptr);
  EXPECT_TRUE(log.contains("ASSERTION FAILED: !widgets_"));
}

// The criteria are switched in turn on one page, so each switch must also overwrite what the one
// before left. Going from id 1 to id 2, the third coefficient changes from 3.3e-20 to 0 and its
// field is disabled.
TEST_F(CatILRLToolTest, EveryCriterionShowsItsDefaults) {
  EXPECT_EQ(ui()->envelope_criterion_combo->currentText(), "Zero-length test load");
  struct Case {
    int id;
    const char* name;
    const char* a1;
    const char* a2;
    const char* a3;
    bool a3_enabled;
    const char* from;
    const char* to;
  };
  // The coefficients are compared as text, so the number format is checked along with the value:
  // 0.000001 has to appear as "1e-06".
  const Case cases[] = {
      {0, "Zero-length test load", "1e-06", "2.8e-11", "5.3e-21", true, "50", "6000"},
      {1, "TCTF test load IT 3.0", "6.5e-06", "2e-10", "3.3e-20", true, "50", "5000"},
      {2, "TCTF test load CT 3.0", "1.7e-05", "1e-10", "0", false, "50", "5000"},
      {3, "TCTF test load IT 1.5", "6.5e-06", "2e-10", "3.3e-20", true, "50", "5000"},
      {4, "TCTF test load CT 1.5", "1.7e-05", "1e-10", "0", false, "50", "5000"},
      {5, "Low-loss TCTF test load", "2.2e-06", "6.9e-11", "1.1e-20", true, "50", "5000"},
      {6, "Custom CSV files", "0", "0", "0", false, "", ""},
  };
  for (const Case& c : cases) {
    criterion(c.id);
    EXPECT_EQ(ui()->envelope_criterion_combo->currentText(), c.name);
    EXPECT_EQ(ui()->coefficient_a1_lineedit->text(), c.a1) << c.id;
    EXPECT_EQ(ui()->coefficient_a2_lineedit->text(), c.a2) << c.id;
    EXPECT_EQ(ui()->coefficient_a3_lineedit->text(), c.a3) << c.id;
    // The coefficient fields and the file buttons exclude each other: only the custom criterion,
    // id 6, disables the first and enables the second.
    EXPECT_EQ(ui()->coefficient_a1_lineedit->isEnabled(), c.id != 6) << c.id;
    EXPECT_EQ(ui()->coefficient_a3_lineedit->isEnabled(), c.a3_enabled) << c.id;
    EXPECT_EQ(ui()->coefficient_f2_label->isEnabled(), c.a3_enabled) << c.id;
    EXPECT_EQ(ui()->frequency_start_lineedit->text(), c.from) << c.id;
    EXPECT_EQ(ui()->frequency_stop_lineedit->text(), c.to) << c.id;
    EXPECT_EQ(ui()->custom_il_criterion_file_browse_button->isEnabled(), c.id == 6) << c.id;
  }
}

TEST_F(CatILRLToolTest, RestoredStateAndTheCalculateButton) {
  // Written before open(), which is when the page reads them. A criterion name that is not known
  // falls back to the first entry.
  AppSettings::setValue("cat_ilrl_envelope/envelope_criterion_combo", "NoSuchCriterion");
  AppSettings::setValue("cat_ilrl_envelope/port_order_combo", "Sequential");
  AppSettings::setValue("cat_ilrl_envelope/coefficient_a1_lineedit", "2e-06");
  open();
  EXPECT_EQ(ui()->envelope_criterion_combo->currentIndex(), 0);
  EXPECT_EQ(ui()->port_order_combo->currentIndex(), 0);
  EXPECT_EQ(ui()->coefficient_a1_lineedit->text(), "2e-06");
  // Nothing was saved for this field, so it keeps the default of the first criterion while its
  // neighbour shows the saved 2e-06.
  EXPECT_EQ(ui()->coefficient_a2_lineedit->text(), "2.8e-11");

  tool_->addInputPortNetworks({pair("a.s4p", -5.0)});
  EXPECT_TRUE(ui()->calculate_button->isEnabled());
  // An exponent without digits is not a number yet: the field turns red and Calculate is disabled
  // although a network is loaded.
  ui()->coefficient_a1_lineedit->setText("1e");
  EXPECT_FALSE(ui()->calculate_button->isEnabled());
  EXPECT_TRUE(ui()->coefficient_a1_lineedit->styleSheet().contains("color: red;"));
  // The custom criterion takes no coefficients, so the bad text no longer matters; Calculate now
  // stays off because no criterion file is chosen.
  criterion(6);
  EXPECT_FALSE(ui()->calculate_button->isEnabled());

  // A file of the largest size is taken, one byte more is refused.
  orim_test::AnsweredQuestions answers;
  // The answers are used up in order. The first click takes the oversized file and then closes the
  // error box; the second click takes the file at the limit.
  answers.answer(Answer::openFile(sizedFile("big.csv", T::kMaxCriterionFileSize + 1)))
      .answer(Answer::press(QMessageBox::Close))
      .answer(Answer::openFile(sizedFile("limit.csv", T::kMaxCriterionFileSize)));
  QTest::mouseClick(ui()->custom_rl_criterion_file_browse_button, Qt::LeftButton);
  ASSERT_EQ(answers.asked().size(), 2u);
  EXPECT_EQ(answers.asked()[0].title, "Load RL Criterion CSV File");
  EXPECT_EQ(answers.asked()[1].title, "Error Loading File");
  EXPECT_EQ(answers.asked()[1].text,
            "The specified file exceeds the maximum allowed size of 197.656 MiB.");
  EXPECT_TRUE(ui()->custom_rl_criterion_file_lineedit->text().isEmpty());
  QTest::mouseClick(ui()->custom_rl_criterion_file_browse_button, Qt::LeftButton);
  // The field shows the file name without its folder.
  EXPECT_EQ(ui()->custom_rl_criterion_file_lineedit->text(), "limit.csv");
  // One of the two files is enough: the IL file is still unset here.
  EXPECT_TRUE(ui()->calculate_button->isEnabled());
}

TEST_F(CatILRLToolTest, PcrColumnsFollowTheCheckBox) {
  // Columns 3 to 5 hold the passivity, causality and reciprocity levels.
  for (int column : {3, 4, 5}) EXPECT_TRUE(ui()->input_files_tableview->isColumnHidden(column));
  EXPECT_FALSE(ui()->pcr_settings_button->isEnabled());
  ui()->check_pcr_checkbox->setChecked(true);
  for (int column : {3, 4, 5}) EXPECT_FALSE(ui()->input_files_tableview->isColumnHidden(column));
  EXPECT_TRUE(ui()->pcr_settings_button->isEnabled());
}

TEST_F(CatILRLToolTest, DroppedBlocksAreCheckedAndTheRestAdded) {
  tool_->addInputPortNetworks({pair("a.s4p", -5.0)});
  // The three blocks cover a name already in the list, a network with too few ports and one that
  // can be added. The events below do not take ownership of the data, so the test deletes it after
  // the drop.
  QMimeData* data = encodePortNetworkBlocksMimeData(
      {pair("a.s4p", -5.0), pair("two.s2p", -1.0, -40.0, 2), pair("b.s4p", -1.0)});
  orim_test::AnsweredQuestions answers;
  // Queued before the events are sent, because sendEvent() returns only after the drop has been
  // handled, message box included.
  answers.answer(Answer::press(QMessageBox::Close));
  // A drag enters before it drops; entering adds nothing.
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(page_, &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_EQ(list()->rowCount(), 1);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(page_, &drop);
  EXPECT_TRUE(drop.isAccepted());
  delete data;
  ASSERT_EQ(answers.asked().size(), 1u);
  EXPECT_EQ(answers.asked()[0].title, "Couldn't Add Some Matrices");
  const QStringList lines = answers.asked()[0].text.split('\n');
  // One heading line, then one line for each of the two refused blocks; b.s4p, which was added, is
  // not mentioned.
  ASSERT_EQ(lines.size(), 3) << answers.asked()[0].text.toStdString();
  EXPECT_EQ(lines[1], "a.s4p: Data with the same name is already loaded.");
  EXPECT_EQ(lines[2],
            "two.s2p: Invalid number of ports. A network of 4 ports is needed; this one has 2.");
  ASSERT_EQ(list()->rowCount(), 2);
  EXPECT_EQ(list()->index(1, 0).data().toString(), "b.s4p");
}

// A 2-port among several files picked in the dialog is refused in words that say what the tool
// needs; the 4-ports are added.
TEST_F(CatILRLToolTest, APickedTwoPortIsRefusedInWords) {
  // Two answers are needed for one click: the file dialog returns both files together, then the
  // message about the refused one is closed.
  orim_test::AnsweredQuestions answers;
  answers.answer(Answer::openFiles({ORIM_SOURCE_DIR "/examples/coupled_pair.s4p",
                                    ORIM_SOURCE_DIR "/examples/matched_line.s2p"}));
  answers.answer(Answer::press(QMessageBox::Close));
  ui()->input_file_add_button->click();
  ASSERT_EQ(answers.asked().size(), 2u);
  EXPECT_TRUE(answers.asked()[1].text.contains(
      "matched_line.s2p:\n    Invalid number of ports. A network of 4 ports is needed; this one "
      "has 2."))
      << answers.asked()[1].text.toStdString();
  ASSERT_EQ(list()->rowCount(), 1);
  EXPECT_EQ(list()->index(0, 0).data().toString(), "coupled_pair.s4p");
}

TEST_F(CatILRLToolTest, ThePlotsOfTheSelectedNetwork) {
  tool_->addInputPortNetworks({pair("lossy.s4p", -5.0), pair("thin.s4p", -0.05)});
  storeResults();
  // Row 1 is the thin pair, whose insertion loss meets the limit in part of the range and breaks
  // it in another, so that both kinds of bar are drawn.
  select(1);
  const PlotWidget* il = tool_->ilPlot();
  EXPECT_EQ(il->getSettings()->plot_title_text_, "Insertion Loss");
  EXPECT_EQ(titles(il), QStringList({"SDD21", "Criterion", "Conformance", "Violation"}));
  EXPECT_EQ(legendLabels(il), QStringList({"SDD21", "Criterion", "Conformance", "Violation"}));
  const auto violation = curvesTitled(il, "Violation");
  ASSERT_FALSE(violation.isEmpty());
  // The bars lie a twentieth of the drawn span below it.
  double lo = 1e300, hi = -1e300;
  for (const QString& title : {QString("SDD21"), QString("Criterion")})
    for (const QwtPlotCurve* curve : curvesTitled(il, title))
      for (size_t i = 0; i < curve->dataSize(); ++i) {
        lo = std::min(lo, curve->sample(i).y());
        hi = std::max(hi, curve->sample(i).y());
      }
  // The span is taken over the trace and its limit together, without the bars. With values from -4
  // to 0 dB, for example, the bars would lie at -4 - 4 / 20 = -4.2 dB.
  EXPECT_NEAR(violation[0]->sample(0).y(), lo - (hi - lo) / 20, 1e-9);
  EXPECT_EQ(violation[0]->pen().color().name(), "#ff00ff");
  EXPECT_EQ(violation[0]->pen().width(), 4);
  EXPECT_EQ(curvesTitled(il, "Conformance")[0]->pen().color().name(), "#00ff00");
  // The return loss meets its limit over the whole range, so there is no Violation curve at all.
  EXPECT_EQ(titles(tool_->rlPlot()), QStringList({"SDD11", "Criterion", "Conformance"}));

  // The table keeps the verdicts of the calculation while the plots follow the page.
  const QString verdict = list()->index(1, 1).data().toString();
  ui()->coefficient_a1_lineedit->setText("0");
  // setText() does not emit editingFinished, which a line edit sends on Return or when it loses
  // focus, so the test emits it. Calculate was not clicked in this test; the verdict comes from
  // storeResults() alone.
  emit ui()->coefficient_a1_lineedit->editingFinished();
  EXPECT_EQ(list()->index(1, 1).data().toString(), verdict);
  criterion(Core::CatILRLTCTFTestLoadIT30);
  // No limit is drawn for return loss under this criterion, and without a limit there are no bars
  // either.
  EXPECT_EQ(titles(tool_->rlPlot()), QStringList({"SDD11"}));

  // Both plots grabbed as a user exports them.
  for (PlotWidget* plot : {tool_->ilPlot(), tool_->rlPlot()}) {
    QWidget* frame = plot->getWidget().data();
    // Sized by hand so that the grabbed image has a known size to compare with.
    frame->resize(600, 400);
    const QImage image = frame->grab().toImage();
    EXPECT_EQ(image.size(), frame->size());
    EXPECT_TRUE(hasInk(image));
  }
}

TEST_F(CatILRLToolTest, FlatValuesPutTheBarsOneDecibelBelow) {
  // A flat -10 dB SDD11 under a flat -10 dB limit: no span, so the bars go 1 dB lower.
  PlotWidget plot("cat_ilrl_test/flat");
  CatILRLCurveSettings curves;
  PortNetworkPtr matched = pair("matched.s4p", -1.0, -10.0);
  // The checking and drawing functions are called directly here, so the test does the mixed-mode
  // conversion that storeResults() does for the page.
  matched->setPortOrder(0);
  matched->convertMatrixToDifferentialWithDefaultMapping(true);
  auto algorithm = Core::catCreateILRLCriterionAlgorithm(Core::CatILRLCustomCSV);
  const QString limit = folder_.filePath("flat.csv");
  QFile file(limit);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Each row is a frequency in Hz and a limit in dB. Two rows are needed to span a range, here 1
  // MHz to 20 GHz.
  file.write("1e6,-10\n2e10,-10\n");
  // Closing writes the buffered rows to disk before check() opens the file by its path.
  file.close();
  Core::CatILRLCriterionSettings settings = algorithm->getDefaultSettings();
  settings.rl_csv_file = limit;
  const Core::CatILRLResult result = algorithm->check(matched, settings);
  // The first argument selects the plot: false draws return loss.
  renderILRLResultPlot(false, &plot, curves, true, matched, algorithm, settings, result);
  EXPECT_EQ(plot.getSettings()->plot_title_text_, "Return Loss<br/>\nmatched.s4p");
  const auto bars = curvesTitled(&plot, "Conformance");
  ASSERT_EQ(bars.size(), 1);
  // A twentieth of a zero span would put the bar on top of the curves; the fixed step gives -10 -
  // 1 = -11 dB. There is a single bar, since a trace lying on its limit counts as conforming.
  EXPECT_EQ(bars[0]->sample(0).y(), -11.0);
}

TEST_F(CatILRLToolTest, Reports) {
  tool_->addInputPortNetworks({pair("lossy.s4p", -5.0), pair("thin.s4p", -0.05)});
  {
    // Never calculated: the PDF holds the title alone.
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::saveFile(folder_.filePath("empty.pdf")));
    tool_->savePdfAction()->trigger();
    EXPECT_EQ(pdfPageCount(folder_.filePath("empty.pdf")), 1);
    EXPECT_TRUE(programOutput("pdftotext", {folder_.filePath("empty.pdf"), "-"})
                    .contains("IL / RL Report"));
  }
  storeResults();
  const QString csv = folder_.filePath("report.csv");
  const QString pdf = folder_.filePath("report.pdf");
  orim_test::AnsweredQuestions answers;
  // The order of the answers must match the order in which the two actions are triggered below.
  answers.answer(Answer::saveFile(csv)).answer(Answer::saveFile(pdf));
  tool_->saveCsvAction()->trigger();
  tool_->savePdfAction()->trigger();
  QList<PortNetworkPtr> networks;
  QList<Core::CatILRLResultPtr> results;
  for (int row = 0; row < 2; ++row) {
    networks << list()->item(row, 0)->data(T::kNetworkRole).value<PortNetworkPtr>();
    results << list()->item(row, 0)->data(T::kResultRole).value<Core::CatILRLResultPtr>();
  }
  const QString expected = folder_.filePath("expected.csv");
  // The export function returns an error text, empty on success. The expected file is built from
  // the networks and results in row order, so the comparison shows that the tool exports its rows
  // in that order with their own results.
  ASSERT_TRUE(Core::catILRLExportResultsToCsv(expected, networks, results).isEmpty());
  QFile a(csv), b(expected);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  EXPECT_EQ(a.readAll(), b.readAll());

  const QString info = programOutput("pdfinfo", {pdf});
  // Letter paper is 8.5 by 11 inches, which at 72 points per inch is 612 by 792.
  EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+612 x 792 pts \\(letter\\)")))
      << info.toStdString();
  EXPECT_TRUE(programOutput("pdftotext", {pdf, "-"}).contains("IL / RL Report"));
  const QList<QImage> pages = pdfPageImages(pdf, folder_.path(), "page");
  EXPECT_GE(pages.size(), 2);
  for (const QImage& page : pages) EXPECT_TRUE(hasInk(page));

  // A file where the report's folder would be.
  QFile blocker(folder_.filePath("a_file"));
  // Because a plain file has this name, no folder can be made there and the path "a_file/r.pdf"
  // cannot be written.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  answers.answer(Answer::saveFile(folder_.filePath("a_file/r.pdf")))
      .answer(Answer::press(QMessageBox::Ok));
  tool_->savePdfAction()->trigger();
  // The CSV dialog, the PDF dialog, the dialog for the failing path and its error box, which is
  // therefore entry 3.
  ASSERT_EQ(answers.asked().size(), 4u);
  EXPECT_EQ(answers.asked()[3].title, "Cannot Export to File");
  EXPECT_TRUE(answers.asked()[3].text.startsWith("Cannot save to file: "));
}

// The verdicts and the report are those of the settings on the page: a change of anything a
// run depends on clears them (a coefficient being typed greys the report until it is done);
// a field left unchanged keeps them.
TEST_F(CatILRLToolTest, ResultsGoWhenTheSettingsTheyCameFromChange) {
  tool_->addInputPortNetworks({pair("lossy.s4p", -5.0), pair("thin.s4p", -0.05)});
  const auto calculated = [this] {
    // Calculate keeps what it sends (without a solver nothing is sent); the results are then
    // stored as the finished job stores them.
    tool_->onCalculateClicked();
    storeResults();
    return !list()->item(0, T::kILPassed)->text().isEmpty() &&
           ui()->save_report_button->isEnabled();
  };
  // Cleared means all three together: empty verdict cells in every row, a disabled report button
  // and no stored result on the first row.
  const auto cleared = [this] {
    for (int row = 0; row < list()->rowCount(); ++row)
      for (int column : {T::kILPassed, T::kRLPassed})
        if (!list()->item(row, column)->text().isEmpty())
          return false;
    return !ui()->save_report_button->isEnabled() &&
           list()->item(0, 0)->data(T::kResultRole).value<Core::CatILRLResultPtr>().isNull();
  };
  QLineEdit* a1 = ui()->coefficient_a1_lineedit;
  const struct {
    const char* name;
    std::function<void()> change;
    bool clears;
  } cases[] = {
      {"a field left as it was", [a1] { emit a1->editingFinished(); }, false},
      {"another criterion", [this] { criterion(Core::CatILRLTCTFTestLoadIT30); }, true},
      {"a coefficient",
       [a1] {
         // The extra digit still leaves a valid number, but a different one: after the criterion
         // change above, "6.5e-06" becomes "6.5e-061", that is 6.5e-61.
         a1->setText(a1->text() + "1");
         emit a1->editingFinished();
       },
       true},
      {"the PCR check", [this] { ui()->check_pcr_checkbox->toggle(); }, true},
      // Last: the other order misses these pairs' through paths, which Calculate refuses.
      {"the port order", [this] { ui()->port_order_combo->setCurrentIndex(1); }, true},
  };
  // The cases share one page, and each starts from the settings the one before left, so their
  // order matters.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without fresh verdicts here, cleared() would also be true for a change that clears nothing.
    ASSERT_TRUE(calculated());
    c.change();
    EXPECT_EQ(cleared(), c.clears);
  }
  // While a coefficient is typed the verdicts stay, but no report of them can be saved.
  ui()->port_order_combo->setCurrentIndex(0);
  ASSERT_TRUE(calculated());
  // Text set without editingFinished is the state in the middle of typing.
  a1->setText(a1->text() + "2");
  EXPECT_FALSE(list()->item(0, T::kILPassed)->text().isEmpty());
  EXPECT_FALSE(ui()->save_report_button->isEnabled());
  EXPECT_TRUE(ui()->save_report_button->toolTip().contains("The settings changed"));
  // Ends the edit, and only now do the verdicts go.
  emit a1->editingFinished();
  EXPECT_TRUE(cleared());
}

}  // namespace
