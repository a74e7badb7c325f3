// The COM tool's calculation against the built orim as solver: the page is driven offscreen,
// the job runs in the real solver process.
#include "plugins/tool_cat_com/cat_com_tool.h"

#include "common/comm/data_chunk_core.h"
#include "core/cat/cat_meta_types.h"
#include "core/cat/tests/cat_test_networks.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/csv.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/common_plot/public/component_plot_data.h"
#include "plugins/tool_cat_com/cat_com_calculate_job.h"
#include "plugins/tool_cat_com/tests/cat_com_test_page.h"
#include "ui_cat_com_tool.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot.h>
#include <qwt_scale_engine.h>

#include "testing/event_loop.h"
#include "testing/solver_session/job_chunks.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/stored_forms.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

namespace {

using orim_test::Answer;
using orim_test::JobResult;

Core::CatPortNetworkSystemPtr comSystem(const QString& name) {
  const std::vector<double> f = orim_test::linearFreqs(10e6, 10e6, 3000);
  Core::CatPortNetworkSystemPtr system(new Core::CatPortNetworkSystem());
  system->thru_pn = cat_test::comFileNetwork(f, cat_test::lossyLine(0.05), name + "_thru");
  system->next_pns = {
      cat_test::comFileNetwork(f, cat_test::crosstalk(-40, 0.2e-9), name + "_next")};
  system->fext_pns = {
      cat_test::comFileNetwork(f, cat_test::crosstalk(-35, 1.1e-9), name + "_fext")};
  return system;
}

Core::CatPortNetworkSystemPtr twoPortSystem() {
  Core::CatPortNetworkSystemPtr system(new Core::CatPortNetworkSystem());
  system->thru_pn.reset(new Core::PortNetwork());
  system->thru_pn->setMatrix(
      orim_test::makeMatrix(2, orim_test::linearFreqs(10e6, 10e6, 100),
                            [](int, int, double) { return std::complex<double>(0.5); }),
      true);
  system->thru_pn->setName("two.s2p");
  return system;
}

class CatComToolRunTest : public orim_test::SolverSessionTest {
 protected:
  void SetUp() override {
    orim_test::widgetTestApp();
    SolverSessionTest::SetUp();
    Core::catRegisterMetaTypes();
    cat_com_test::openPage(tool_, page_);
  }
  void TearDown() override {
    tool_.reset();
    SolverSessionTest::TearDown();
  }

  Ui::CatComWidget* ui() { return tool_->ui(); }
  QStandardItemModel* list() { return tool_->inputModel(); }
  QString calculated(int row) { return list()->index(row, 1).data().toString(); }
  void select(const QModelIndex& index) {
    ui()->input_files_treeview->selectionModel()->select(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  // Presses Calculate and waits for the job's end.
  bool calculate() {
    QTest::mouseClick(ui()->calculate_button, Qt::LeftButton);
    if (!tool_->job())
      return false;
    JobResult finished(*tool_->job());
    return finished.wait(120000);
  }

  QSharedPointer<CatComTool> tool_;
  QPointer<QWidget> page_;
};

TEST_F(CatComToolRunTest, ThreeSystemsOneOfThemFailing) {
  ASSERT_TRUE(startSolver());
  tool_->addEntryToInputList(comSystem("a"));
  tool_->addEntryToInputList(twoPortSystem());
  tool_->addEntryToInputList(comSystem("c"));
  tool_->updateWidgetStates();
  select(list()->index(0, 0));
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  EXPECT_EQ(calculated(0), "Yes");
  EXPECT_EQ(calculated(1), "No");
  EXPECT_EQ(calculated(2), "Yes");
  const QString output = outputs_.join('|');
  const int error = output.indexOf("Error: ");
  EXPECT_GE(error, 0) << output.toStdString();
  // Complete, at the level important, then how many failed, as a warning.
  const QString important = QString("%1 Calculation complete.").arg(int(MessageLevel::Important));
  const QString count = QString("%1 1 of 3 systems failed.").arg(int(MessageLevel::Warning));
  EXPECT_GE(user_messages_.indexOf(important), 0) << user_messages_.join('|').toStdString();
  EXPECT_GT(user_messages_.indexOf(count), user_messages_.indexOf(important))
      << user_messages_.join('|').toStdString();
  QStringList values;
  for (const QString& line : progress_) values << line.section(' ', 1, 1);
  EXPECT_GE(values.indexOf("0"), 0) << progress_.join('|').toStdString();
  EXPECT_GT(values.indexOf("0.333333"), values.indexOf("0"));
  EXPECT_GT(values.indexOf("0.666667"), values.indexOf("0.333333"));
  EXPECT_EQ(ui()->main_tabwidget->currentWidget(), ui()->report_tab);

  // The first system's views.
  select(list()->index(0, 0));
  const Core::CatComResultPtr result = tool_->getSelectedResult();
  ASSERT_TRUE(result);
  EXPECT_EQ(ui()->result_com_lineedit->text(), QString::number(result->com_db_, 'g', 3));
  EXPECT_FALSE(ui()->result_com_lineedit->text().isEmpty());
  // The 34 rows and the notes the output gave on the figures.
  EXPECT_EQ(tool_->reportModel()->rowCount(), 35);
  EXPECT_EQ(tool_->reportModel()->index(34, 0).data().toString(), "Notes");
  EXPECT_EQ(tool_->reportModel()->columnCount(), 3);
  EXPECT_TRUE(ui()->result_report_tableview->horizontalHeader()->isHidden());
  EXPECT_TRUE(ui()->result_report_tableview->verticalHeader()->isHidden());
  for (int tab = 0; tab < ui()->main_tabwidget->count(); ++tab)
    EXPECT_TRUE(ui()->main_tabwidget->isTabEnabled(tab)) << tab;

  // The report as CSV: exactly the result's text, read back with its 34 rows and the notes.
  const QString path = folder_.filePath("report.csv");
  {
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::saveFile(path));
    QTest::mouseClick(ui()->export_report_table_button, Qt::LeftButton);
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  EXPECT_EQ(text, result->toCsvText());
  EXPECT_EQ(text.count('\n'), 2);
  CsvTable columns;
  ASSERT_TRUE(parseCsv(text, columns).isEmpty());
  ASSERT_EQ(columns.size(), 35);
  EXPECT_EQ(columns[34].value(0).toString(), "Notes");
  EXPECT_TRUE(columns[34].value(1).toString().startsWith("The pulse responses are read at 32"));

  // The bathtub: two curves per drawn group, one legend entry each, on a log-10 axis.
  PlotWidget* bathtub = tool_->plot(CatComBathtubPlot);
  QStringList legend;
  int curves = 0;
  for (const PlotCurveEntry& entry : bathtub->getCurves()) {
    ++curves;
    if (entry.first->testItemAttribute(QwtPlotItem::Legend))
      legend << entry.first->title().text();
  }
  QStringList groups;
  const std::pair<const Core::CatComBathtub*, const char*> all[] = {
      {&result->bathtub_isi_, "ISI"},
      {&result->bathtub_xtalk_, "Xtalk"},
      {&result->bathtub_isi_xtalk_, "ISI + Xtalk"},
      {&result->bathtub_jitter_noise_, "Jitter, TX, System Noise"},
      {&result->bathtub_total_noise_, "Total Noise PDF"}};
  for (const auto& group : all)
    if (!group.first->lists[0].isEmpty())
      groups << group.second;
  EXPECT_FALSE(groups.isEmpty());
  EXPECT_EQ(legend, groups);
  EXPECT_EQ(curves, 2 * groups.size());
  // What the legend shows, not only what the curves ask for.
  auto* shown = qobject_cast<QwtLegend*>(bathtub->getQwtPlot()->legend());
  ASSERT_NE(shown, nullptr);
  QStringList labels;
  for (const QwtLegendLabel* label : shown->contentsWidget()->findChildren<QwtLegendLabel*>())
    labels << label->text().text();
  EXPECT_EQ(labels.size(), groups.size()) << labels.join('|').toStdString();
  EXPECT_NE(dynamic_cast<const QwtLogScaleEngine*>(
                bathtub->getQwtPlot()->axisScaleEngine(QwtPlot::yLeft)),
            nullptr);
  EXPECT_EQ(tool_->plot(CatComIldPlot)->getCurves().size(), 1u);

  // A NEXT child shows its parent's result and hands over a copy of its own network.
  QStandardItem* next = list()->item(0, 0)->child(0);
  select(next->index());
  EXPECT_EQ(tool_->getSelectedResult(), result);
  const QSharedPointer<ComponentPlotData> data = tool_->plotToolGetInputPnData(0);
  ASSERT_TRUE(data);
  const PortNetworkPtr original = next->data(CatSystemList::kNetworkRole).value<PortNetworkPtr>();
  ASSERT_TRUE(data->getSourcePortNetwork());
  EXPECT_NE(data->getSourcePortNetwork(), original);
  EXPECT_EQ(data->getSourcePortNetwork()->getName(), "a_next");

  // A later edit drops every result.
  tool_->settings()->setParameterValueString("f_b", "26.5625");
  tool_->clearResults();
  for (int row = 0; row < 3; ++row) EXPECT_EQ(calculated(row), "No") << row;
}

// The example pair numbers its lines 1-3 and 2-4, so the table's Port Order becomes [1 2 3 4];
// the through's loss at the Nyquist frequency (6.45 GHz at 12.89 GBd) is then the odd mode's
// closed form: a 44 ohm line of 208 ps with the loss factor 3e-6.
// When every system fails the calculation is not called complete: the output says how many
// failed, as a warning.
TEST_F(CatComToolRunTest, EverySystemFailing) {
  ASSERT_TRUE(startSolver());
  tool_->addEntryToInputList(twoPortSystem());
  tool_->addEntryToInputList(twoPortSystem());
  tool_->updateWidgetStates();
  select(list()->index(0, 0));
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  EXPECT_EQ(calculated(0), "No");
  EXPECT_EQ(calculated(1), "No");
  // Nothing to report: the page stays on its settings, the Report tab disabled as before.
  EXPECT_EQ(ui()->main_tabwidget->currentWidget(), ui()->settings_tab);
  EXPECT_FALSE(ui()->main_tabwidget->isTabEnabled(ui()->main_tabwidget->indexOf(ui()->report_tab)));
  const QString joined = user_messages_.join('|');
  EXPECT_EQ(joined.indexOf("Calculation complete."), -1) << joined.toStdString();
  EXPECT_GE(
      user_messages_.indexOf(
          QString("%1 Calculation failed: 2 of 2 systems failed.").arg(int(MessageLevel::Warning))),
      0)
      << joined.toStdString();
}

TEST_F(CatComToolRunTest, TheExamplePairWithItsPortOrder) {
  ASSERT_TRUE(startSolver());
  Core::CatPortNetworkSystemPtr system(new Core::CatPortNetworkSystem());
  system->thru_pn.reset(new Core::PortNetwork());
  ASSERT_EQ(system->thru_pn->loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/coupled_pair.s4p"),
            "");
  system->thru_pn->setName("coupled_pair.s4p");
  tool_->addEntryToInputList(system);
  tool_->settings()->setParameterValueString("Port Order", "[1 2 3 4]");
  tool_->updateWidgetStates();
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  ASSERT_EQ(calculated(0), "Yes") << outputs_.join('|').toStdString();
  select(list()->index(0, 0));
  QStandardItemModel* report = tool_->reportModel();
  double il_db = 0.0;
  bool found = false;
  for (int r = 0; r < report->rowCount(); ++r)
    if (report->index(r, 0).data().toString() == "IL dB at Fnq") {
      il_db = report->index(r, 1).data().toString().toDouble(&found);
    }
  ASSERT_TRUE(found);
  const double hz = 12.890625e9 / 2;
  const std::complex<double> s(0.0, 2 * M_PI * hz);
  const std::complex<double> p = std::exp(-s * 208e-12 - 3e-6 * std::sqrt(s));
  const double g = (44.0 - 50.0) / 94.0;
  const double expected = -20.0 * std::log10(std::abs(p * (1.0 - g * g) / (1.0 - g * g * p * p)));
  EXPECT_NEAR(il_db, expected, 0.02);
}

// The example pair in files stored as S at 50 ohm, as Z, as Y and as S at 75 and 25 ohm: each
// system's COM is the S file's 12.977 dB (read as S, the 25 and 75 ohm files gave 11.768 and
// 12.715 dB), and the output says how each other file was read.
TEST_F(CatComToolRunTest, TheExamplePairStoredAsZYOrAtOtherReferences) {
  ASSERT_TRUE(startSolver());
  PortNetworkPtr pair(new Core::PortNetwork());
  ASSERT_EQ(pair->loadMatrixFromTouchstone(ORIM_SOURCE_DIR "/examples/coupled_pair.s4p"), "");
  const QStringList forms = {"S", "Z", "Y", "S at 75 ohm", "S at 25 ohm"};
  QTemporaryDir folder;
  for (const QString& form : forms) {
    const QString path = folder.filePath(QString(form).replace(' ', '_') + ".s4p");
    ASSERT_EQ(orim_test::storedAs(pair, form)->saveMatrixToTouchstone(path, false, 0), "");
    Core::CatPortNetworkSystemPtr system(new Core::CatPortNetworkSystem());
    ASSERT_EQ(system->loadThru(path), "");
    tool_->addEntryToInputList(system);
  }
  tool_->settings()->setParameterValueString("Port Order", "[1 2 3 4]");
  tool_->updateWidgetStates();
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  std::vector<double> com;
  for (int row = 0; row < forms.size(); ++row) {
    ASSERT_EQ(calculated(row), "Yes") << outputs_.join('|').toStdString();
    select(list()->index(row, 0));
    ASSERT_TRUE(tool_->getSelectedResult());
    com.push_back(tool_->getSelectedResult()->com_db_);
  }
  EXPECT_NEAR(com[0], 12.977, 5e-4);
  for (size_t row = 1; row < com.size(); ++row)
    EXPECT_NEAR(com[row], com[0], 1e-6) << forms[int(row)].toStdString();
  const QString output = outputs_.join('|');
  EXPECT_TRUE(
      output.contains("\"Z.s4p\" holds Z at 50 ohm; it is checked as S-parameters at 50 "
                      "ohm (renormalised exactly)."))
      << output.toStdString();
  EXPECT_TRUE(output.contains("\"S_at_75_ohm.s4p\" holds S at 75 ohm;")) << output.toStdString();
  EXPECT_FALSE(output.contains("\"S.s4p\" holds")) << output.toStdString();
}

// An ideal pair of 200 ps at 11 GBd, where the first equaliser setting's figure of merit is
// NaN: the page shows the best of the others (COM read -24.08 dB, FOM nan), and with that
// setting alone the system fails with the cause in the output.
TEST_F(CatComToolRunTest, AnIdealPairAt11GBd) {
  ASSERT_TRUE(startSolver());
  Core::CatPortNetworkSystemPtr system(new Core::CatPortNetworkSystem());
  system->thru_pn = cat_test::comFileNetwork(orim_test::linearFreqs(50e6, 50e6, 800),
                                             cat_test::idealPair(), "ideal");
  tool_->addEntryToInputList(system);
  tool_->settings()->setParameterValueString("f_b", "11");
  tool_->updateWidgetStates();
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  ASSERT_EQ(calculated(0), "Yes") << outputs_.join('|').toStdString();
  select(list()->index(0, 0));
  const Core::CatComResultPtr result = tool_->getSelectedResult();
  ASSERT_TRUE(result);
  EXPECT_TRUE(std::isfinite(result->fom_)) << result->fom_;
  EXPECT_GT(result->com_db_, 0.0);
  EXPECT_EQ(ui()->result_com_lineedit->text(), QString::number(result->com_db_, 'g', 3));
  EXPECT_EQ(ui()->result_fom_lineedit->text(), QString::number(result->fom_, 'g', 3));

  tool_->settings()->setParameterValueString("g_DC", "[-12:1:-12]");
  tool_->settings()->setParameterValueString("c(-1)", "[-0.18:1:-0.18]");
  tool_->settings()->setParameterValueString("c(1)", "[-0.19:1:-0.19]");
  tool_->clearResults();
  outputs_.clear();
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  EXPECT_EQ(calculated(0), "No");
  EXPECT_FALSE(tool_->getSelectedResult());
  const QString output = outputs_.join('|');
  EXPECT_TRUE(
      output.contains("Error in channel \"ideal\". No equalizer setting gives a figure "
                      "of merit: the main cursor of the equalized pulse response is not above "
                      "0 V at any setting evaluated (1 of 1)."))
      << output.toStdString();
}

TEST_F(CatComToolRunTest, AnUndecodableChunkEndsTheJobAndKeepsTheWorkbench) {
  ASSERT_TRUE(startSolver());
  for (const char* name : {"a", "b", "c"}) tool_->addEntryToInputList(comSystem(name));
  tool_->updateWidgetStates();
  QTest::mouseClick(ui()->calculate_button, Qt::LeftButton);
  CatComCalculateJob* job = tool_->job();
  ASSERT_NE(job, nullptr);
  JobResult finished(*job);
  orim_test::feedChunk(*job, Core::CatComResult(), 7);
  orim_test::feedChunk(*job, true, 0);
  ASSERT_TRUE(finished.wait(120000)) << solverFiles().toStdString();
  EXPECT_FALSE(finished.all_ok());
  EXPECT_TRUE(logText().contains("unexpected data id 7")) << logText().toStdString();
  for (int row = 0; row < 3; ++row) EXPECT_EQ(calculated(row), "No") << row;
  EXPECT_TRUE(page_);
}

TEST_F(CatComToolRunTest, WithoutASolverEveryRowStaysUncalculated) {
  tool_->addEntryToInputList(comSystem("a"));
  tool_->updateWidgetStates();
  QTest::mouseClick(ui()->calculate_button, Qt::LeftButton);
  EXPECT_TRUE(user_messages_.join('|').contains("Not connected to a solver."))
      << user_messages_.join('|').toStdString();
  EXPECT_EQ(calculated(0), "No");
  EXPECT_EQ(ui()->main_tabwidget->currentWidget(), ui()->settings_tab);
}

}  // namespace
