// The NEXT/FEXT envelope tool page driven offscreen: the plugin, the mode and port-order
// state, the plots of the selected system, and the CSV and PDF reports checked with the
// poppler tools.
#include "plugins/tool_cat_next_fext_envelope/cat_next_fext_envelope_tool.h"

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/log.h"
#include "plugin_tools/plot/curve_qwt_plot.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/tool_cat_com/plugin_tool_cat_com.h"
#include "plugins/tool_cat_ilrl_envelope/plugin_tool_cat_ilrl_envelope.h"
#include "plugins/tool_cat_next_fext_envelope/cat_next_fext_plots.h"
#include "plugins/tool_cat_next_fext_envelope/tests/cat_next_fext_test_support.h"
#include "ui_cat_next_fext_envelope_tool.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeView>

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

using cat_next_fext_test::system;
using orim_test::Answer;
using orim_test::curvesTitled;
using orim_test::legendLabels;
using T = CatNextFextEnvelopeTool;

QStringList tabTitles(const QTabWidget* tabs) {
  QStringList titles;
  for (int i = 0; i < tabs->count(); ++i) titles << tabs->tabText(i);
  return titles;
}

// The points of a curve as (x, y) pairs.
QVector<QPointF> points(const QwtPlotCurve* curve) {
  QVector<QPointF> list;
  for (size_t i = 0; i < curve->dataSize(); ++i) list << curve->sample(i);
  return list;
}

// Fixture that keeps one page at a time: open() fills tool_ and page_, and the other helpers reach
// the widgets through them. tool_ is null until open() has run, so the helpers must come after it.
class CatNextFextToolTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    registerCoreMetaTypes();
    orim_test::initTestSettings();
    // A mode or port order stored by an earlier run would be restored by open() and change the
    // expected tabs and columns, so the group is removed before the test as well as after it.
    AppSettings::remove("cat_next_fext_envelope");
  }
  void TearDown() override { AppSettings::remove("cat_next_fext_envelope"); }
  // With restore false the stored state is not applied, which lets a test look at the bare page
  // and then call restoreUiState() itself.
  void open(bool restore = true) { cat_next_fext_test::openPage(tool_, page_, restore); }
  Ui::CatNextFextEnvelopeWidget* ui() { return tool_->ui(); }
  QStandardItemModel* list() { return tool_->inputModel(); }
  void select(int row) {
    ui()->input_files_treeview->selectionModel()->select(
        list()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  // Runs the check of each row in this process and stores it as the job would.
  void storeResults() {
    // Mode and port order are taken from the page here, so a test sets them before calling this;
    // changing either one later clears the results again.
    const Core::CatNextFextModeSettings settings = tool_->checkSettings();
    const auto algorithm = Core::catCreateNextFextModeAlgorithm(settings.mode);
    for (int row = 0; row < list()->rowCount(); ++row) {
      const auto s = list()
                         ->item(row, 0)
                         ->data(CatSystemList::kSystemRole)
                         .value<Core::CatPortNetworkSystemPtr>();
      Core::CatNextFextResultPtr result(
          new Core::CatNextFextResult(algorithm->check(*s, settings)));
      // The result sits on the column 0 item beside the system it belongs to, under its own role,
      // so removing a row removes both together.
      list()->item(row, 0)->setData(QVariant::fromValue(result), CatSystemList::kResultRole);
    }
    tool_->updateAllInputRows();
    tool_->updateWidgetStates();
  }
  // The answer is queued before the trigger because the save dialog is asked for inside trigger().
  // The path is returned without checking that a file was written.
  QString exportPdf(const QString& name) {
    const QString path = folder_.filePath(name);
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::saveFile(path));
    tool_->savePdfAction()->trigger();
    return path;
  }

  QTemporaryDir folder_;
  QSharedPointer<T> tool_;
  QPointer<QWidget> page_;
  orim_test::MessageLog messages_;
};

TEST_F(CatNextFextToolTest, ThePluginRegistersTheToolAndSetsUpTheIconsOnce) {
  PluginToolCatNextFextEnvelope& plugin = cat_next_fext_test::plugin();
  // Two more CAT plugins are initialized next to this one, so that the single search path expected
  // below shows that the icon folder is not added again.
  PluginToolCatCom com;
  com.init();
  PluginToolCatILRLEnvelope ilrl;
  ilrl.init();
  EXPECT_EQ(plugin.getName(), "CAT NEXT / FEXT Tool");
  EXPECT_EQ(plugin.getKind(), "tool");
  EXPECT_EQ(plugin.getOrder(), 250);
  EXPECT_TRUE(ToolBase::create("cat_next_fext_envelope"));
  EXPECT_EQ(QDir::searchPaths("common_cat_icons").size(), 1);
  orim_test::LogCapture log;
  // setupWindow() leaves state that lasts for the whole process. The first call must log no
  // assertion and the second must trip it, so no earlier test in the process may have called it.
  plugin.setupWindow(nullptr);
  EXPECT_FALSE(log.contains("!widgets_"));
  plugin.setupWindow(nullptr);
  EXPECT_TRUE(log.contains("ASSERTION FAILED: !widgets_"));
}

TEST_F(CatNextFextToolTest, TheStateBeforeAndAfterTheRestore) {
  open(false);
  for (int column = 0; column < 11; ++column)
    EXPECT_FALSE(ui()->input_files_treeview->isColumnHidden(column)) << column;
  // The criterion tabs depend on the mode, which the restore applies; until then there is just the
  // totals tab.
  EXPECT_EQ(tabTitles(ui()->plots_tabwidget), QStringList({"Totals"}));
  tool_->restoreUiState("");
  EXPECT_EQ(ui()->port_order_combo->currentText(), "1→2, ..., 2N-1→2N");
  EXPECT_EQ(ui()->envelope_mode_combo->currentText(), "Passive TxRx Connection");
  EXPECT_EQ(ui()->frequency_start_lineedit->text(), "100");
  EXPECT_EQ(ui()->frequency_stop_lineedit->text(), "6000");
  EXPECT_EQ(tabTitles(ui()->plots_tabwidget), QStringList({"Totals", "SCD21-SDD21", "Max NEXT",
                                                           "Max FEXT", "SDD22", "SCD22", "SCD21"}));
  // The file name and verdict columns plus the six criteria of this mode fill columns 0 to 7, so 8
  // to 10 are hidden.
  for (int column = 0; column < 11; ++column)
    EXPECT_EQ(ui()->input_files_treeview->isColumnHidden(column), column >= 8) << column;
  EXPECT_EQ(list()->headerData(1, Qt::Horizontal).toString(), "Passed");
}

TEST_F(CatNextFextToolTest, StoredModesAndPortOrders) {
  struct Case {
    const char* mode;
    const char* order;
    int mode_index;
    int order_index;
  };
  // Stored names are matched by exact case: "activecableassembly" and "Sequential" differ from
  // valid names by case alone and still give index 0, as does an empty mode.
  const Case cases[] = {{"ActiveCableAssembly", "sequential", 1, 1},
                        {"activecableassembly", "Sequential", 0, 0},
                        {"", "oddEven", 0, 0}};
  for (const Case& c : cases) {
    AppSettings::setValue("cat_next_fext_envelope/envelope_mode_combo", c.mode);
    AppSettings::setValue("cat_next_fext_envelope/port_order_combo", c.order);
    open();
    EXPECT_EQ(ui()->envelope_mode_combo->currentIndex(), c.mode_index) << c.mode;
    EXPECT_EQ(ui()->port_order_combo->currentIndex(), c.order_index) << c.order;
    if (c.mode_index == 1) {
      EXPECT_EQ(tabTitles(ui()->plots_tabwidget),
                QStringList({"Totals", "SCC22", "SDD11", "SDD22", "SCD11", "SCD22"}));
    }
  }
  // What is saved comes back.
  ui()->envelope_mode_combo->setCurrentIndex(1);
  // The last case left both combos at index 0, so these are real changes. They are saved by name,
  // not by index.
  ui()->port_order_combo->setCurrentIndex(1);
  tool_->saveUiState("");
  EXPECT_EQ(AppSettings::getValue("cat_next_fext_envelope/envelope_mode_combo").toString(),
            "ActiveCableAssembly");
  EXPECT_EQ(AppSettings::getValue("cat_next_fext_envelope/port_order_combo").toString(),
            "sequential");
}

TEST_F(CatNextFextToolTest, SettingsChangesClearTheResults) {
  open();
  tool_->addEntryToInputList(system("a"));
  storeResults();
  EXPECT_NE(list()->index(0, 1).data().toString(), "-");
  EXPECT_TRUE(ui()->save_report_button->isEnabled());
  // Tab 2 is Max NEXT, after Totals and SCD21-SDD21. Its pointer is kept to tell a page that
  // stayed from one rebuilt under the same title: a new port order drops the results but must
  // leave the tabs alone.
  QWidget* max_next_page = ui()->plots_tabwidget->widget(2);

  ui()->port_order_combo->setCurrentIndex(1);
  EXPECT_EQ(list()->index(0, 1).data().toString(), "-");
  EXPECT_EQ(ui()->plots_tabwidget->widget(2), max_next_page);
  EXPECT_FALSE(ui()->save_report_button->isEnabled());

  // The port order change emptied the results, so they are stored again; otherwise the mode change
  // would have nothing to clear and the dashes would prove nothing.
  storeResults();
  ui()->envelope_mode_combo->setCurrentIndex(1);
  for (int column = 1; column < 11; ++column)
    if (!ui()->input_files_treeview->isColumnHidden(column)) {
      EXPECT_EQ(list()->index(0, column).data().toString(), "-") << column;
    }
  EXPECT_EQ(tabTitles(ui()->plots_tabwidget),
            QStringList({"Totals", "SCC22", "SDD11", "SDD22", "SCD11", "SCD22"}));
  ui()->envelope_mode_combo->setCurrentIndex(0);
  EXPECT_EQ(ui()->plots_tabwidget->count(), 7);
}

TEST_F(CatNextFextToolTest, PlotsOfASystemWithoutNext) {
  open();
  ui()->port_order_combo->setCurrentIndex(1);  // the generated files are sequential
  tool_->addEntryToInputList(system("a", false));
  EXPECT_EQ(tool_->totalsPlot()->getSettings()->plot_title_text_, "TotalNEXT / TotalFEXT");
  EXPECT_TRUE(tool_->totalsPlot()->getCurves().empty());
  select(0);
  const PlotWidget* totals = tool_->totalsPlot();
  ASSERT_EQ(totals->getCurves().size(), 1u);
  EXPECT_EQ(totals->getCurves()[0].first->title().text(), "TotalFEXT");
  // With no NEXT file the TotalNEXT curve is left out instead of drawn empty, and TotalFEXT takes
  // index 0.
  EXPECT_EQ(totals->getCurves()[0].second->curveIndex(), 0);

  const PlotWidget* max_next = tool_->criterionPlot(Core::CatNextFextMaxNext);
  EXPECT_EQ(max_next->getSettings()->plot_title_text_, "Max NEXT");
  ASSERT_EQ(curvesTitled(max_next, "Max NEXT").size(), 1);
  // Unlike the totals plot, the criterion plot keeps its measured curve when there is no data,
  // with zero points.
  EXPECT_EQ(curvesTitled(max_next, "Max NEXT")[0]->dataSize(), 0u);
  ASSERT_EQ(curvesTitled(max_next, "Criterion").size(), 1);
  for (const QPointF& p : points(curvesTitled(max_next, "Criterion")[0])) EXPECT_EQ(p.y(), -26.0);
  const auto conformance = curvesTitled(max_next, "Conformance");
  ASSERT_EQ(conformance.size(), 1);
  // Bars lie 1 dB below the lowest value in the plot. With no measured points that is the limit
  // itself: -26 - 1 = -27 dB. The x values are in MHz, and one bar spans the range because nothing
  // fails.
  EXPECT_EQ(points(conformance[0]), QVector<QPointF>({{10.0, -27.0}, {6000.0, -27.0}}));
  EXPECT_TRUE(curvesTitled(max_next, "Violation").isEmpty());
}

TEST_F(CatNextFextToolTest, BarsFollowTheFailRanges) {
  open();
  const Core::CatPortNetworkSystemPtr s = system("a");
  Core::CatNextFextModeSettings settings = tool_->checkSettings();
  settings.port_order = 1;
  const auto algorithm = Core::catCreateNextFextModeAlgorithm(0);
  Core::CatNextFextSingleCriterionResult result;
  result.passed = false;
  // The result is made by hand, so the bars can be compared with known ranges. These are given in
  // Hz while the plot axis is in MHz: 1000e6 becomes 1000.
  result.fail_ranges = {{1000e6, 2000e6, 1.0}, {3000e6, 4000e6, 2.0}};
  PlotWidget plot("cat_next_fext_test/bars");
  CatNextFextCurveSettings curves;
  // The true flag puts the THRU name on a second title line; the call with false further down
  // gives the title without it.
  renderNextFextCriterionPlot(&plot, curves, true, s, algorithm, Core::CatNextFextMaxNext, settings,
                              result);
  EXPECT_EQ(plot.getSettings()->plot_title_text_, "Max NEXT (Not Passed)<br/>\na_thru");
  // The aggressor runs from -40 to -20 dB, the limit lies at -26 dB: the bars sit at -41 dB.
  QVector<QPointF> conformance;
  for (const QwtPlotCurve* bar : curvesTitled(&plot, "Conformance")) conformance << points(bar);
  // The fail ranges 1000-2000 and 3000-4000 MHz cut 10-6000 MHz into three passing pieces:
  // 10-1000, 2000-3000 and 4000-6000. Each piece is its own two-point curve at -40 - 1 = -41 dB.
  EXPECT_EQ(conformance,
            QVector<QPointF>(
                {{10, -41}, {1000, -41}, {2000, -41}, {3000, -41}, {4000, -41}, {6000, -41}}));
  QVector<QPointF> violation;
  for (const QwtPlotCurve* bar : curvesTitled(&plot, "Violation")) violation << points(bar);
  EXPECT_EQ(violation, QVector<QPointF>({{1000, -41}, {2000, -41}, {3000, -41}, {4000, -41}}));
  // The three conformance curves share one legend entry, and so do the two violation curves.
  EXPECT_EQ(legendLabels(&plot).count("Conformance"), 1);
  EXPECT_EQ(legendLabels(&plot).count("Violation"), 1);
  EXPECT_EQ(curves[2]->curveColor(), "#00FF00");
  EXPECT_EQ(curves[3]->thickness(), 4);

  result.passed = true;
  result.fail_ranges.clear();
  renderNextFextCriterionPlot(&plot, curves, false, s, algorithm, Core::CatNextFextMaxNext,
                              settings, result);
  EXPECT_EQ(plot.getSettings()->plot_title_text_, "Max NEXT (Passed)");
}

TEST_F(CatNextFextToolTest, ASystemThatCannotBeCheckedLeavesThePlotsEmpty) {
  open();
  tool_->addEntryToInputList(cat_next_fext_test::twoPortSystem());
  select(0);
  // page_ is a QPointer and turns null when the widget is deleted, so this shows that the page
  // outlived the failed plotting.
  EXPECT_TRUE(page_);
  EXPECT_TRUE(tool_->totalsPlot()->getCurves().empty());
  EXPECT_TRUE(tool_->criterionPlot(Core::CatNextFextSdd22)->getCurves().empty());
  EXPECT_FALSE(messages_.lines.isEmpty());
}

TEST_F(CatNextFextToolTest, TheCsvReportIsTheCoreExport) {
  open();
  tool_->addEntryToInputList(system("a"));
  tool_->addEntryToInputList(system("b"));
  storeResults();
  const QString path = folder_.filePath("report.csv");
  {
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::saveFile(path));
    tool_->saveCsvAction()->trigger();
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray written = file.readAll();
  // The byte comparison below takes its expected text from the core export, so a heading changed
  // there could still pass it; the heading row is therefore spelled out here.
  EXPECT_TRUE(
      written.startsWith("\"Filename\",\"Passive TxRx Connection\",\"SCD21-SDD21\",\"Max "
                         "NEXT\",\"Max FEXT\",\"SDD22\",\"SCD22\",\"SCD21\""))
      << written.left(200).toStdString();
  QList<Core::CatPortNetworkSystemPtr> systems;
  QList<Core::CatNextFextResultPtr> results;
  for (int row = 0; row < 2; ++row) {
    systems << list()
                   ->item(row, 0)
                   ->data(CatSystemList::kSystemRole)
                   .value<Core::CatPortNetworkSystemPtr>();
    // The expected file is built from the results already stored in the rows, not from a new
    // check, so a difference points to the export and not to the calculation.
    results << list()
                   ->item(row, 0)
                   ->data(CatSystemList::kResultRole)
                   .value<Core::CatNextFextResultPtr>();
  }
  const QString expected_path = folder_.filePath("expected.csv");
  ASSERT_TRUE(
      Core::catNextFextExportResultsToCsv(expected_path, systems, tool_->checkSettings(), results)
          .isEmpty());
  QFile expected(expected_path);
  ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
  EXPECT_EQ(written, expected.readAll());
}

TEST_F(CatNextFextToolTest, ThePdfReportHoldsTheCheckedSystems) {
  open();
  ui()->port_order_combo->setCurrentIndex(1);
  for (const char* name : {"a", "b", "c"}) tool_->addEntryToInputList(system(name));
  storeResults();
  // The second system has no result, as when its check failed in the solver.
  list()->item(1, 0)->setData(QVariant::fromValue(Core::CatNextFextResultPtr()),
                              CatSystemList::kResultRole);
  const QString all = exportPdf("all.pdf");
  // The row without a result is removed and the report made again: equal page counts mean that
  // such a system adds no pages.
  list()->removeRow(1);
  const QString two = exportPdf("two.pdf");

  const QString info = orim_test::programOutput("pdfinfo", {all});
  EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+612 x 792 pts \\(letter\\)")))
      << info.toStdString();
  EXPECT_GT(orim_test::pdfPageCount(all), 1);
  EXPECT_EQ(orim_test::pdfPageCount(all), orim_test::pdfPageCount(two));
  EXPECT_TRUE(orim_test::programOutput("pdftotext", {"-f", "1", "-l", "1", all, "-"})
                  .contains("NEXT / FEXT Report"));
  const QList<QImage> pages = orim_test::pdfPageImages(all, folder_.path(), "page");
  EXPECT_EQ(pages.size(), orim_test::pdfPageCount(all));
  for (const QImage& page : pages) EXPECT_TRUE(orim_test::hasInk(page));

  orim_test::AnsweredQuestions answers;
  // A file where the report's folder would be.
  QFile blocker(folder_.filePath("a_file"));
  // Opening for writing creates the file. With a plain file named a_file in place, a_file/r.pdf
  // has no folder to go into and the export must fail.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  answers.answer(Answer::saveFile(folder_.filePath("a_file/r.pdf")))
      .answer(Answer::press(QMessageBox::Ok));
  tool_->savePdfAction()->trigger();
  // Asserted, since entry 1 is read next: entry 0 is the save dialog, entry 1 the error box.
  ASSERT_EQ(answers.asked().size(), 2u);
  EXPECT_EQ(answers.asked()[1].title, "Cannot Export to File");
  EXPECT_TRUE(answers.asked()[1].text.startsWith("Cannot save to file: "))
      << answers.asked()[1].text.toStdString();
}

}  // namespace
