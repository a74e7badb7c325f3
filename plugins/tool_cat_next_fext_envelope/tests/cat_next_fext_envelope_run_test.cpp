// The NEXT/FEXT envelope tool's check against the built orim as solver: the page is driven
// offscreen, the job runs in the real solver process.
#include "plugins/tool_cat_next_fext_envelope/cat_next_fext_envelope_tool.h"

#include "common/comm/data_chunk_core.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/tool_cat_next_fext_envelope/cat_next_fext_envelope_job.h"
#include "plugins/tool_cat_next_fext_envelope/tests/cat_next_fext_test_support.h"
#include "ui_cat_next_fext_envelope_tool.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <qwt_plot_curve.h>

#include <complex>

#include "testing/event_loop.h"
#include "testing/solver_session/job_chunks.h"
#include "testing/solver_session/solver_session_test.h"
#include "testing/stored_forms.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/pdf_pages.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

namespace {

using orim_test::JobResult;

class CatNextFextRunTest : public orim_test::SolverSessionTest {
 protected:
  void SetUp() override {
    orim_test::widgetTestApp();
    SolverSessionTest::SetUp();
    Core::catRegisterMetaTypes();
    cat_next_fext_test::openPage(tool_, page_);
  }
  void TearDown() override {
    tool_.reset();
    SolverSessionTest::TearDown();
  }
  // Records the data ids of the chunks each side sends from now on.
  void recordIds() {
    QObject::connect(comm()->getSocketController(), &LocalSocketController::workerSendParcel,
                     [this](const QByteArray& data, bool with_size) {
                       const LocalMessagePtr m =
                           LocalMessage::createFromData(with_size ? data.mid(8) : data);
                       if (m && m->getType() == LocalMessage::DataChunk)
                         sent_ << m.staticCast<DataChunkMessage>()->getDataId();
                     });
    QObject::connect(comm().data(), &LocalMessageComm::messageReceived, [this](LocalMessagePtr m) {
      if (m->getType() == LocalMessage::DataChunk)
        received_ << m.staticCast<DataChunkMessage>()->getDataId();
    });
  }

  // TX0's lane of the S4P to S16P example files: THRU IL_TX0.s4p, NEXT `next` (default its
  // NEXT onto RX0), FEXT onto RX1.
  static Core::CatPortNetworkSystemPtr exampleLane(const QString& next = QString()) {
    const QString lanes = QStringLiteral(ORIM_SOURCE_DIR "/examples/snp_to_smp/");
    auto load = [](const QString& path) {
      PortNetworkPtr pn(new Core::PortNetwork());
      EXPECT_EQ(pn->loadMatrixFromTouchstone(path), "");
      pn->setName(QFileInfo(path).fileName());
      return pn;
    };
    Core::CatPortNetworkSystemPtr system(new Core::CatPortNetworkSystem());
    system->thru_pn = load(lanes + "IL_TX0.s4p");
    system->next_pns = {load(next.isEmpty() ? lanes + "NEXT_TX0_RX0.s4p" : next)};
    system->fext_pns = {load(lanes + "FEXT_TX0_RX1.s4p")};
    return system;
  }
  // Calculate, and wait until the job ends.
  bool calculate() {
    tool_->updateWidgetStates();
    QTest::mouseClick(tool_->ui()->calculate_button, Qt::LeftButton);
    if (!tool_->job())
      return false;
    JobResult finished(*tool_->job());
    return finished.wait();
  }

  QSharedPointer<CatNextFextEnvelopeTool> tool_;
  QPointer<QWidget> page_;
  QList<int> sent_;
  QList<int> received_;
};

TEST_F(CatNextFextRunTest, ThreeSystemsTheSecondWithATwoPortThru) {
  ASSERT_TRUE(startSolver());
  recordIds();
  tool_->ui()->port_order_combo->setCurrentIndex(1);
  tool_->addEntryToInputList(cat_next_fext_test::system("a"));
  tool_->addEntryToInputList(cat_next_fext_test::twoPortSystem());
  tool_->addEntryToInputList(cat_next_fext_test::system("c"));
  tool_->updateWidgetStates();
  EXPECT_FALSE(tool_->ui()->save_report_button->isEnabled());
  QTest::mouseClick(tool_->ui()->calculate_button, Qt::LeftButton);
  ASSERT_NE(tool_->job(), nullptr);
  JobResult finished(*tool_->job());
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  EXPECT_EQ(sent_, QList<int>({1, 2, 3, 4, 5}));
  EXPECT_EQ(received_, QList<int>({0, 2, -1}));
  QStandardItemModel* list = tool_->inputModel();
  for (int row : {0, 2}) {
    const QString passed = list->index(row, 1).data().toString();
    EXPECT_TRUE(passed == "Yes" || passed == "No") << row << " " << passed.toStdString();
    EXPECT_NE(list->index(row, 2).data().toString(), "-") << row;
  }
  EXPECT_EQ(list->index(1, 1).data().toString(), "-");
  EXPECT_TRUE(tool_->ui()->save_report_button->isEnabled());
  EXPECT_TRUE(outputs_.join('|').contains("Error: ")) << outputs_.join('|').toStdString();
  // The error line is not the run's last word: the run says what came of it.
  ASSERT_GE(user_messages_.size(), 2);
  EXPECT_EQ(user_messages_.mid(user_messages_.size() - 2),
            QStringList({"1 Calculation complete.", "2 1 of 3 systems failed."}));
}

// A system of the S4P to S16P example files, whose pairs number their lines 1-3 and 2-4 (port
// order "1->N+1"): TX0's lane as THRU, its NEXT onto RX0 and FEXT onto RX1. The coupling files
// join one line of each pair, so the Max NEXT curve is SDD21 = x (1 - P^2) / 2 with x = 0.01
// and P the pair's mean through (even mode 56 ohm 210 ps, odd mode 44 ohm 208 ps).
TEST_F(CatNextFextRunTest, TheExampleLaneWithItsPortOrder) {
  ASSERT_TRUE(startSolver());
  tool_->ui()->port_order_combo->setCurrentIndex(1);
  tool_->addEntryToInputList(exampleLane());
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  ASSERT_FALSE(user_messages_.isEmpty());
  EXPECT_EQ(user_messages_.last(), "1 Calculation complete.");
  const QString passed = tool_->inputModel()->index(0, 1).data().toString();
  EXPECT_TRUE(passed == "Yes" || passed == "No") << passed.toStdString();
  tool_->ui()->input_files_treeview->selectionModel()->select(
      tool_->inputModel()->index(0, 0),
      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  PlotWidget* plot = tool_->criterionPlot(Core::CatNextFextMaxNext);
  ASSERT_TRUE(plot);
  ASSERT_FALSE(plot->getCurves().empty());
  const QwtPlotCurve* measured = plot->getCurves()[0].first;
  ASSERT_GT(measured->dataSize(), 10u);
  using Complex = std::complex<double>;
  auto through = [](double hz, double z, double tau, double k) {
    const Complex s(0.0, 2 * M_PI * hz);
    const Complex p = std::exp(-s * tau - k * std::sqrt(s));
    const double g = (z - 50.0) / (z + 50.0);
    return p * (1.0 - g * g) / (1.0 - g * g * p * p);
  };
  double worst = 0.0;
  for (size_t i = 0; i < measured->dataSize(); ++i) {
    const QPointF point = measured->sample(i);
    const double hz = point.x() * 1e6;
    const Complex mean =
        (through(hz, 56.0, 210e-12, 2.5e-6) + through(hz, 44.0, 208e-12, 3e-6)) / 2.0;
    const double expected = 20.0 * std::log10(std::abs(0.01 * (1.0 - mean * mean)) / 2.0);
    worst = std::max(worst, std::abs(point.y() - expected));
  }
  EXPECT_LT(worst, 1e-3);
}

// The example lane whose NEXT file says "# HZ" for "# GHz": no point of it lies in 100 MHz to
// 6 GHz, so Max NEXT is not checked and the mode is not given as passed; and the lane with its
// THRU measured to 3 GHz only, which passes its THRU criteria there and nowhere else. The
// solver's output, the cells, their tool tips, the plot titles and the saved CSV and PDF
// reports all say so.
TEST_F(CatNextFextRunTest, RangesLeftUncheckedAreNamedInTheTableAndTheReports) {
  ASSERT_TRUE(startSolver());
  tool_->ui()->port_order_combo->setCurrentIndex(1);
  const QString lanes = QStringLiteral(ORIM_SOURCE_DIR "/examples/snp_to_smp/");
  QTemporaryDir dir;
  tool_->addEntryToInputList(
      exampleLane(cat_test::unitSlipCopy(lanes + "NEXT_TX0_RX0.s4p", dir.path())));
  const Core::CatPortNetworkSystemPtr short_thru = exampleLane();
  {
    // The lane's first 30 points: 100 MHz to 3 GHz.
    PelzoParameterMatrix m = short_thru->thru_pn->getMatrix();
    const std::vector<double> f = m.getFreqValues(0);
    const size_t points = 30;
    m.setFreq(std::vector<double>(f.begin(), f.begin() + points), 0);
    m.setDataVectors(
        std::vector<double>(m.getFirstValues().begin(), m.getFirstValues().begin() + 16 * points),
        std::vector<double>(m.getSecondValues().begin(),
                            m.getSecondValues().begin() + 16 * points));
    short_thru->thru_pn->setMatrix(std::move(m), true);
    short_thru->thru_pn->setName("THRU.s4p");
  }
  tool_->addEntryToInputList(short_thru);
  ASSERT_TRUE(calculate()) << solverFiles().toStdString();
  const QString words =
      "Max NEXT is not checked: no frequency point of \"NEXT_TX0_RX0.s4p\" lies in its range "
      "100 MHz to 6 GHz (the points run from 0.1 Hz to 20 Hz).";
  const QString part =
      "SCD21-SDD21, SDD22, SCD22 and SCD21 are checked from 100 MHz to 3 GHz only, not over "
      "their whole range 100 MHz to 6 GHz: the points of \"THRU.s4p\" run from 100 MHz to 3 GHz.";
  for (const QString& said : {words, part})
    EXPECT_TRUE(outputs_.join('\n').contains(said)) << outputs_.join('\n').toStdString();
  QStandardItemModel* list = tool_->inputModel();
  const int max_next = 2 + Core::CatNextFextMaxNext;
  const int max_fext = 2 + Core::CatNextFextMaxFext;
  // A row whose criterion was never compared does not read like one never calculated.
  EXPECT_EQ(list->index(0, 1).data().toString(), "- (Max NEXT not checked)");
  EXPECT_EQ(list->item(0, 1)->toolTip(), words);
  EXPECT_EQ(list->index(0, max_next).data().toString(), "- (no point in range)");
  EXPECT_EQ(list->item(0, max_next)->toolTip(), words);
  EXPECT_EQ(list->index(0, max_fext).data().toString(), "Yes");
  EXPECT_EQ(list->item(0, max_fext)->toolTip(), "");
  // A pass over part of the range is not a plain pass.
  EXPECT_EQ(list->index(1, 1).data().toString(), "Yes (checked in part)");
  EXPECT_EQ(list->item(1, 1)->toolTip(), part);
  for (qint32 c : {Core::CatNextFextScd21Sdd21, Core::CatNextFextSdd22, Core::CatNextFextScd22,
                   Core::CatNextFextScd21}) {
    EXPECT_EQ(list->index(1, 2 + c).data().toString(), "Yes (to 3 GHz only)") << c;
    EXPECT_EQ(list->item(1, 2 + c)->toolTip(), part) << c;
  }
  EXPECT_EQ(list->index(1, max_next).data().toString(), "Yes");
  EXPECT_EQ(list->index(1, max_fext).data().toString(), "Yes");

  // The unchecked NEXT's plot draws it where its points are, below 20 Hz, with no verdict
  // bars.
  tool_->ui()->input_files_treeview->selectionModel()->select(
      list->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  PlotWidget* plot = tool_->criterionPlot(Core::CatNextFextMaxNext);
  ASSERT_TRUE(plot);
  EXPECT_EQ(plot->getSettings()->plot_title_text_, "Max NEXT (Not Checked)");
  QStringList titles;
  for (const auto& curve : plot->getCurves()) titles << curve.first->title().text();
  EXPECT_EQ(titles, QStringList({"Max NEXT", "Criterion"}));
  const QwtPlotCurve* measured = plot->getCurves()[0].first;
  ASSERT_EQ(measured->dataSize(), 200u);
  EXPECT_DOUBLE_EQ(measured->sample(199).x(), 20e-6);
  tool_->ui()->input_files_treeview->selectionModel()->select(
      list->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  EXPECT_EQ(tool_->criterionPlot(Core::CatNextFextSdd22)->getSettings()->plot_title_text_,
            "SDD22 (Passed, to 3 GHz only)");
  EXPECT_EQ(tool_->criterionPlot(Core::CatNextFextMaxFext)->getSettings()->plot_title_text_,
            "Max FEXT (Passed)");

  // The reports: the CSV with the cells as in the table and the words in a last column, the
  // PDF with the words before the plots, whose titles say the same.
  const QString csv = dir.filePath("report.csv");
  const QString pdf = dir.filePath("report.pdf");
  for (const auto& [path, action] :
       {std::pair{csv, tool_->ui()->save_report_button->menu()->actions().value(1)},
        std::pair{pdf, tool_->ui()->save_report_button->menu()->actions().value(0)}}) {
    ASSERT_TRUE(action);
    orim_test::AnsweredQuestions answers;
    answers.answer(orim_test::Answer::saveFile(path));
    action->trigger();
  }
  QFile file(csv);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> rows = file.readAll().split('\n');
  auto quoted = [](QString text) { return text.replace("\"", "\"\"").toUtf8(); };
  ASSERT_EQ(rows.size(), 8);
  EXPECT_EQ(rows[0],
            "\"Filename\",\"Passive TxRx Connection\",\"SCD21-SDD21\",\"Max NEXT\",\"Max "
            "FEXT\",\"SDD22\",\"SCD22\",\"SCD21\",\"Notes\"");
  // A text cell that starts with "-" and more is guarded against spreadsheet formulas.
  EXPECT_EQ(rows[1],
            "\"IL_TX0.s4p\",\"'- (Max NEXT not checked)\",\"Yes\",\"'- (no point in "
            "range)\",\"Yes\",\"Yes\",\"Yes\",\"Yes\",\"" +
                quoted(words) + "\"");
  EXPECT_EQ(rows[2], "\"NEXT_TX0_RX0.s4p\",,,,,,,,");
  EXPECT_EQ(rows[3], "\"FEXT_TX0_RX1.s4p\",,,,,,,,");
  const QByteArray short_pass = "\"Yes (to 3 GHz only)\"";
  EXPECT_EQ(rows[4], "\"THRU.s4p\",\"Yes (checked in part)\"," + short_pass + ",\"Yes\",\"Yes\"," +
                         short_pass + "," + short_pass + "," + short_pass + ",\"" + quoted(part) +
                         "\"");
  const QString text = orim_test::programOutput("pdftotext", {pdf, "-"}).simplified();
  for (const QString& said : {words, part}) EXPECT_TRUE(text.contains(said)) << text.toStdString();
}

// The example lane in files stored as S at 50 ohm, as Z, as Y and as S at 75 ohm: every system
// gets the S files' verdicts, and the plots of each show the same Max NEXT and TotalNEXT curves.
TEST_F(CatNextFextRunTest, TheExampleLaneStoredAsZYOrAt75Ohm) {
  ASSERT_TRUE(startSolver());
  tool_->ui()->port_order_combo->setCurrentIndex(1);
  const QStringList forms = {"S", "Z", "Y", "S at 75 ohm"};
  QTemporaryDir folder;
  for (const QString& form : forms) {
    Core::CatPortNetworkSystemPtr system(new Core::CatPortNetworkSystem());
    const auto stored = [&](const char* name) {
      PortNetworkPtr pn(new Core::PortNetwork());
      EXPECT_EQ(pn->loadMatrixFromTouchstone(
                    QStringLiteral(ORIM_SOURCE_DIR "/examples/snp_to_smp/") + name),
                "");
      const QString path = folder.filePath(QString(form).replace(' ', '_') + "_" + name);
      EXPECT_EQ(orim_test::storedAs(pn, form)->saveMatrixToTouchstone(path, false, 0), "");
      return path;
    };
    EXPECT_EQ(system->loadThru(stored("IL_TX0.s4p")), "");
    PortNetworkPtr added;
    EXPECT_EQ(system->addNext(stored("NEXT_TX0_RX0.s4p"), added), "");
    EXPECT_EQ(system->addFext(stored("FEXT_TX0_RX1.s4p"), added), "");
    tool_->addEntryToInputList(system);
  }
  tool_->updateWidgetStates();
  QTest::mouseClick(tool_->ui()->calculate_button, Qt::LeftButton);
  ASSERT_NE(tool_->job(), nullptr);
  JobResult finished(*tool_->job());
  ASSERT_TRUE(finished.wait()) << solverFiles().toStdString();
  QStandardItemModel* list = tool_->inputModel();
  std::vector<double> next_s, total_s;
  for (int row = 0; row < forms.size(); ++row) {
    SCOPED_TRACE(forms[row].toStdString());
    EXPECT_EQ(list->index(row, 1).data().toString(), list->index(0, 1).data().toString());
    EXPECT_EQ(list->index(row, 2).data().toString(), list->index(0, 2).data().toString());
    tool_->ui()->input_files_treeview->selectionModel()->select(
        list->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const auto samples = [](PlotWidget* plot) {
      std::vector<double> y;
      if (plot && !plot->getCurves().empty())
        for (size_t i = 0; i < plot->getCurves()[0].first->dataSize(); ++i)
          y.push_back(plot->getCurves()[0].first->sample(i).y());
      return y;
    };
    const std::vector<double> next = samples(tool_->criterionPlot(Core::CatNextFextMaxNext));
    const std::vector<double> total = samples(tool_->totalsPlot());
    ASSERT_GT(next.size(), 10u);
    ASSERT_EQ(total.size(), next.size());
    if (row == 0) {
      next_s = next;
      total_s = total;
      continue;
    }
    double worst = 0.0;
    for (size_t i = 0; i < next.size(); ++i)
      worst = std::max({worst, std::abs(next[i] - next_s[i]), std::abs(total[i] - total_s[i])});
    EXPECT_LT(worst, 1e-6);
  }
}

TEST_F(CatNextFextRunTest, BadChunksEndTheJobAndKeepTheWorkbench) {
  ASSERT_TRUE(startSolver());
  for (const char* name : {"a", "b", "c"})
    tool_->addEntryToInputList(cat_next_fext_test::system(name));
  tool_->updateWidgetStates();
  QTest::mouseClick(tool_->ui()->calculate_button, Qt::LeftButton);
  CatNextFextEnvelopeJob* job = tool_->job();
  ASSERT_NE(job, nullptr);
  JobResult finished(*job);
  // An id past the three systems, then a result slot with a chunk that is no result.
  orim_test::feedChunk(*job, Core::CatNextFextResult(), 7);
  orim_test::feedChunk(*job, true, 0);
  ASSERT_TRUE(finished.wait(120000)) << solverFiles().toStdString();
  EXPECT_FALSE(finished.all_ok());
  EXPECT_TRUE(logText().contains("unexpected data id 7")) << logText().toStdString();
  for (int row = 0; row < 3; ++row) EXPECT_EQ(tool_->inputModel()->index(row, 1).data(), "-");
  EXPECT_TRUE(page_);
}

}  // namespace
