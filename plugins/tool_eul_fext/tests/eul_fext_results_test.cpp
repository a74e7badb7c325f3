// The results side of the EUL FEXT page offscreen, on results made from closed forms: the
// eight exports through the save dialogs, the three plots and the drags of result networks.
#include "plugins/tool_eul_fext/eul_fext_widget.h"

#include "core/material_characterization/eul_fext_xsectional.h"
#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugin_tools/plot/curve_qwt_plot.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugin_tools/port_network_tools.h"
#include "plugins/tool_eul_fext/eul_fext_tool.h"
#include "plugins/tool_eul_fext/tests/eul_fext_test_page.h"
#include "plugins/tool_eul_fext/tests/eul_fext_test_results.h"
#include "ui_eul_fext_widget.h"

#include <QAction>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_symbol.h>

#include "testing/log_capture.h"
#include "testing/stored_forms.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/plot_widget_curves.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using eul_fext_test::closedFormResults;
using eul_fext_test::Results;
using orim_test::Answer;
using orim_test::QuestionKind;

// A function with a return value can't use ASSERT, so a file that doesn't open records a failure
// and yields an empty array. The caller's comparison then runs on and reports its own mismatch.
QByteArray readAll(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

// Titles come in the order of the plot's entries, so comparing the list with a QStringList also
// checks the drawing order.
QStringList curveTitles(const PlotWidget& plot) {
  QStringList titles;
  for (const PlotCurveEntry& entry : plot.getCurves()) titles << entry.first->title().text();
  return titles;
}

// Gives the first curve with this title. Without a match it records a failure and returns null, so
// a test that goes on to use the pointer needs its own ASSERT first.
QwtPlotCurve* curveTitled(const PlotWidget& plot, const QString& title) {
  for (const PlotCurveEntry& entry : plot.getCurves()) {
    if (entry.first->title().text() == title)
      return entry.first;
  }
  ADD_FAILURE() << "no curve " << title.toStdString();
  return nullptr;
}

QString plotTitle(const PlotWidget& plot) {
  return plot.getQwtPlot()->title().text();
}

// Reads the axis title from the plot's settings object, whereas plotTitle asks the Qwt plot
// itself.
QString axisTitle(const PlotWidget& plot, int axis) {
  return plot.getSettings()->getAxisTitleText(axis);
}

// Largest difference of two networks' elements over all points; infinite when their shapes
// differ.
double maxDifference(const PelzoParameterMatrix& a, const PelzoParameterMatrix& b) {
  // The shape check has to come first because the loops below index b with a's bounds.
  if (a.getNumPorts() != b.getNumPorts() || a.getNumFreqs() != b.getNumFreqs())
    return std::numeric_limits<double>::infinity();
  double worst = 0.0;
  for (pelzo_uint64 p = 0; p < a.getNumFreqs(); ++p) {
    // Frequencies enter the same maximum in Hz. Near 1e8 Hz neighbouring doubles lie about 1.5e-8
    // apart, so under a limit of 1e-12 the frequencies must match to the last bit, while the
    // matrix elements may still differ by rounding.
    worst = std::max(worst, std::abs(a.getFreq(p, FrequencyHz) - b.getFreq(p, FrequencyHz)));
    for (int r = 0; r < a.getNumPorts(); ++r)
      for (int c = 0; c < a.getNumPorts(); ++c)
        worst = std::max(worst, std::abs(a.getComplex(r, c, p) - b.getComplex(r, c, p)));
  }
  return worst;
}

// Each test gets a fresh page and its own set of results. The page shares r_.result through the
// pointer instead of copying it, which lets tests edit the record after takeResults and watch the
// page follow.
class EulFextResultsTest : public eul_fext_test::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    r_ = closedFormResults();
  }

  // Sets the two DUTs as the page's inputs before handing them over again as results, so both the
  // input side and the result side hold the same networks.
  void showResults() {
    ASSERT_EQ(page_->setThruDutPn(r_.thru_dut, true), "");
    ASSERT_EQ(page_->setEulDutPn(r_.eul_dut, true), "");
    page_->takeResults(r_.result, r_.thru_dut, r_.eul_dut, r_.smooth, r_.rough);
  }

  // Runs the export with the dialog answering `path`; the questions asked.
  std::vector<orim_test::Question> exportTo(const std::function<void()>& slot, const QString& path,
                                            const std::vector<Answer>& more = {}) {
    // The answers are queued before the slot runs because its dialogs wait for them. The save
    // dialog takes the first answer and later boxes take those in `more`, so in the returned list
    // entry 0 is the save dialog and entry 1 the box after it.
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::saveFile(path));
    for (const Answer& answer : more) answers.answer(answer);
    slot();
    return answers.asked();
  }

  Results r_;
  QTemporaryDir dir_;
};

TEST_F(EulFextResultsTest, TheResultsShowInLabelsPickerAndFields) {
  showResults();
  EXPECT_EQ(ui_->result_smooth_pn_label->text(), "Smooth matrix calculated");
  EXPECT_EQ(ui_->result_rough_pn_label->text(), "Rough matrix calculated");
  EXPECT_EQ(ui_->result_thru_dut_pn_label->text(), "THRU DUT calculated");
  EXPECT_EQ(ui_->result_eul_dut_pn_label->text(), "EUL DUT calculated");
  // The field shows dkCoreAt1GHz_, which equals entry 9 of the core ramp: 3.9 - 0.001 * 9 = 3.891.
  EXPECT_EQ(ui_->result_dk_core_lineedit->text(), "3.891");
  EXPECT_EQ(ui_->result_roughness_level_lineedit->text(), "2.5");
  const auto checked = page_->plotButtonMatrix()->getCheckedComponents(-1);
  ASSERT_EQ(checked.size(), 1);
  // A component is the quantity, then the zero-based row and column: {0, 1, 0} is the magnitude of
  // SDD21, and a leading 1 would select its phase. Showing results checks this element without any
  // click.
  EXPECT_EQ(checked[0], (PortNetworkMatrixWidget::Component{0, 1, 0}));
  EXPECT_TRUE(page_->smoothExportMenu()->actions().at(2)->isEnabled());

  // A result without a rough matrix: the comparison stays empty, the other plots draw.
  page_->takeResults(r_.result, r_.thru_dut, r_.eul_dut, r_.smooth, PortNetworkPtr());
  EXPECT_EQ(ui_->result_rough_pn_label->text(), "Rough matrix not calculated yet");
  EXPECT_TRUE(page_->comparisonPlot()->getCurves().empty());
  EXPECT_EQ(page_->fextPlot()->getCurves().size(), 2u);
  EXPECT_EQ(page_->dkdfPlot()->getCurves().size(), 3u);

  page_->clearResults();
  EXPECT_EQ(ui_->result_smooth_pn_label->text(), "Smooth matrix not calculated yet");
  EXPECT_TRUE(page_->plotButtonMatrix()->getCheckedComponents(-1).isEmpty());
}

TEST_F(EulFextResultsTest, ImpExportsWriteTheDeckOfEachModel) {
  showResults();
  // The deck reads the record as last filled, not what the form shows now.
  page_->settings()->thruDutLength_ = LengthValue{7.0, LengthIn};
  ui_->thru_dut_length_lineedit->setText("99");
  const Core::EulFextSettings settings = *page_->settings();

  const QString smooth_path = dir_.filePath("a.imp");
  const auto asked = exportTo([&] { page_->onExportSmoothImpClicked(); }, smooth_path);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "Export to File");
  EXPECT_TRUE(asked[0].start.endsWith("smooth.imp")) << asked[0].start.toStdString();
  EXPECT_EQ(asked[0].filter, "IMLCRun IMP Input Files (*.imp);;All Files (*)");
  const QByteArray smooth = readAll(smooth_path);
  // The last argument is the roughness level. The smooth deck passes -14.5 where the rough deck
  // takes the record's 2.5, so the two exports differ although they share one record and one set
  // of settings.
  EXPECT_EQ(smooth, Core::fillEulFextImlcDeck(settings, *r_.result, -14.5).toUtf8());
  // The comparison above uses the same deck function as the page and would pass with an error
  // inside it. The literal numsph text pins the number independently.
  EXPECT_TRUE(smooth.contains("numsph=0.059\n")) << smooth.toStdString();
  EXPECT_TRUE(smooth.contains("7000")) << "the DUT length of the record, in mil";

  const QString rough_path = dir_.filePath("b.imp");
  const auto rough_asked = exportTo([&] { page_->onExportRoughImpClicked(); }, rough_path);
  ASSERT_EQ(rough_asked.size(), 1u);
  EXPECT_TRUE(rough_asked[0].start.endsWith("rough.imp"));
  const QByteArray rough = readAll(rough_path);
  EXPECT_EQ(rough, Core::fillEulFextImlcDeck(settings, *r_.result, 2.5).toUtf8());
  EXPECT_TRUE(rough.contains("numsph=54.833\n")) << rough.toStdString();

  // The rough recalculation edits the record in place; the rough deck follows, while the
  // table stays that of the full calculation.
  r_.result->dkCoreAt1GHz_ = 4.25;
  r_.result->roughnessLevel_ = 1.0;
  exportTo([&] { page_->onExportRoughImpClicked(); }, rough_path);
  const QByteArray edited = readAll(rough_path);
  EXPECT_EQ(edited, Core::fillEulFextImlcDeck(settings, *r_.result, 1.0).toUtf8());
  EXPECT_TRUE(edited.contains("4.25"));
  EXPECT_TRUE(edited.contains("numsph=50\n")) << edited.toStdString();
  const QString table_path = dir_.filePath("rough.tab");
  exportTo([&] { page_->onExportRoughTabClicked(); }, table_path);
  // Compares with a newly built record, since r_.result is the object the page shares and a change
  // to its table would go unnoticed.
  EXPECT_EQ(readAll(table_path), eul_fext_test::closedFormRecord()->roughTabData_);
}

TEST_F(EulFextResultsTest, SaveDialogAppendsTheSuffixAndReportsFailures) {
  showResults();
  // A name without suffix, "All Files" chosen: ".imp" is appended and the existing file is
  // replaced only after the question.
  {
    // The inner scope closes the file, and so flushes "old" to disk, before the export looks at
    // it.
    QFile existing(dir_.filePath("deck.imp"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old");
  }
  const auto asked = exportTo([&] { page_->onExportSmoothImpClicked(); }, dir_.filePath("deck"),
                              {Answer::press(QMessageBox::Yes)});
  // The first question is the save dialog, the second the replace box. The dialog was answered
  // with "deck", so the check for an existing file has to be made on the name after the suffix is
  // added.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].icon, QMessageBox::Question);
  EXPECT_EQ(asked[1].text, "deck.imp already exists.\nDo you want to replace it?");
  EXPECT_NE(readAll(dir_.filePath("deck.imp")), "old");
  EXPECT_FALSE(QFile::exists(dir_.filePath("deck")));

  // One remembered folder for the exports and the settings files of the page.
  EXPECT_EQ(AppSettings::getValue("eul_fext/import_export/dialog_path").toString(), dir_.path());
  {
    // Cancelling must end the export after one question. The dialog's start path joins the folder
    // left by the previous export with this export's own default name.
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::cancel(QuestionKind::SaveFile));
    page_->onExportRoughTabClicked();
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.asked()[0].start, dir_.filePath("rough.tab"));
  }

  // A path below a plain file cannot be written: the box names the reason.
  QFile blocker(dir_.filePath("file"));
  // A plain file in the place of a folder makes opening fail whatever rights the test runs with,
  // which a write-protected folder would not do for a privileged user.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  for (const auto& slot : std::vector<std::function<void()>>{
           [&] { page_->onExportRoughImpClicked(); }, [&] { page_->onExportSmoothTabClicked(); }}) {
    const auto failed =
        exportTo(slot, dir_.filePath("file/x.imp"), {Answer::press(QMessageBox::Ok)});
    // Just the save dialog and the error box are expected: file/x.imp does not exist, so no
    // replace question comes between them.
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[1].icon, QMessageBox::Critical);
    EXPECT_EQ(failed[1].title, "Error Saving File");
    EXPECT_TRUE(failed[1].text.startsWith("Cannot save to file: ")) << failed[1].text.toStdString();
  }
}

TEST_F(EulFextResultsTest, TabExportsWriteTheTableBytesUnchanged) {
  showResults();
  const auto asked = exportTo([&] { page_->onExportSmoothTabClicked(); }, dir_.filePath("s.tab"));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].start.endsWith("smooth.tab"));
  EXPECT_EQ(asked[0].filter, "IMLCRun TAB W-Element Files (*.tab);;All Files (*)");
  // The smooth table mixes CRLF and LF line ends, so a write in text mode or any tidying of line
  // ends would break this equality.
  EXPECT_EQ(readAll(dir_.filePath("s.tab")), r_.result->smoothTabData_);
  // The name has no suffix, and the table must appear under r.tab, as .imp is appended for the
  // decks.
  exportTo([&] { page_->onExportRoughTabClicked(); }, dir_.filePath("r"));
  const QByteArray rough = readAll(dir_.filePath("r.tab"));
  EXPECT_EQ(rough, r_.result->roughTabData_);
  // The count is 18 + 8 + 8 = 34 bytes for three lines, then the zero byte and the four bytes of
  // "end\n". Treating the table as a C string would stop at 34.
  EXPECT_EQ(rough.size(), 39) << "the zero byte and what follows it are written";

  // An empty table disables its entry; the others stay.
  r_.result->roughTabData_.clear();
  page_->updateWidgetStates();
  const QList<QAction*> rough_entries = page_->roughExportMenu()->actions();
  EXPECT_EQ(rough_entries.at(2)->text(), "Export TAB (W-Element) File...");
  EXPECT_FALSE(rough_entries.at(2)->isEnabled());
  EXPECT_TRUE(rough_entries.at(1)->isEnabled());
  EXPECT_TRUE(page_->smoothExportMenu()->actions().at(2)->isEnabled());
}

TEST_F(EulFextResultsTest, WithoutDataEachExportAssertsAndAsksNothing) {
  // Each string is the asserted expression exactly as the log prints it, so renaming a field or
  // rewording a condition in the widget means changing it here too.
  const std::pair<const char*, void (EulFextWidget::*)()> exports[] = {
      {"result_smooth_pn_", &EulFextWidget::onExportSmoothPnClicked},
      {"result_", &EulFextWidget::onExportSmoothImpClicked},
      {"result_", &EulFextWidget::onExportSmoothTabClicked},
      {"result_rough_pn_", &EulFextWidget::onExportRoughBlockClicked},
      {"result_ && result_->roughnessLevel_.has_value()", &EulFextWidget::onExportRoughImpClicked},
      {"result_", &EulFextWidget::onExportRoughTabClicked},
      {"result_thru_dut_pn_", &EulFextWidget::onThruDutResultExportClicked},
      {"result_eul_dut_pn_", &EulFextWidget::onEulDutResultExportClicked}};
  for (const auto& [expression, slot] : exports) {
    SCOPED_TRACE(expression);
    // No answers are queued, and none may be needed. Both objects are made anew for each export,
    // because several entries expect the same text and a line logged by an earlier one would
    // otherwise satisfy a later check.
    orim_test::AnsweredQuestions answers;
    orim_test::LogCapture log;
    (page_->*slot)();
    EXPECT_TRUE(answers.asked().empty());
    // The trailing " at " ends the expression, so "result_" does not match the longer condition
    // that begins with the same name.
    EXPECT_TRUE(log.contains(std::string("ASSERTION FAILED: ") + expression + " at "))
        << log.text();
  }
  // A record without a roughness level has no rough deck.
  r_.result->roughnessLevel_.reset();
  page_->takeResults(r_.result, r_.thru_dut, r_.eul_dut, r_.smooth, r_.rough);
  orim_test::AnsweredQuestions answers;
  orim_test::LogCapture log;
  page_->onExportRoughImpClicked();
  EXPECT_TRUE(answers.asked().empty());
  EXPECT_TRUE(log.contains("ASSERTION FAILED: result_ && result_->roughnessLevel_"));
}

TEST_F(EulFextResultsTest, TouchstoneExportsReadBackEqual) {
  showResults();
  // The last member says whether the file must read back as mixed-mode: the two models are
  // converted when built, while the DUTs stay single-ended.
  const std::tuple<const char*, void (EulFextWidget::*)(), PortNetworkPtr, bool> exports[] = {
      {"smooth.s4p", &EulFextWidget::onExportSmoothPnClicked, r_.smooth, true},
      {"rough.s4p", &EulFextWidget::onExportRoughBlockClicked, r_.rough, true},
      {"thru.s4p", &EulFextWidget::onThruDutResultExportClicked, r_.thru_dut, false},
      {"eul.s4p", &EulFextWidget::onEulDutResultExportClicked, r_.eul_dut, false}};
  // The DUT buttons belong to the 2-line structures.
  ui_->thru_calc_from_dut_fixtures_radio->setChecked(true);
  ui_->eul_calc_from_dut_fixtures_radio->setChecked(true);
  page_->takeResults(r_.result, r_.thru_dut, r_.eul_dut, r_.smooth, r_.rough);
  EXPECT_TRUE(ui_->result_thru_dut_pn_export_button->isEnabled());
  for (const auto& [name, slot, pn, mixed_mode] : exports) {
    SCOPED_TRACE(name);
    const QString path = dir_.filePath(name);
    // slot is a structured binding, which a C++17 lambda cannot capture by default, so it is
    // copied into a capture of its own. path is an ordinary local and needs no such step.
    const auto asked = exportTo([&, slot = slot] { (page_->*slot)(); }, path);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Export to File");
    EXPECT_TRUE(asked[0].filter.startsWith("TouchStone Files (*.s4p)"))
        << asked[0].filter.toStdString();
    Core::PortNetwork back;
    ASSERT_EQ(back.loadMatrixFromTouchstone(path), "");
    EXPECT_LT(maxDifference(back.getMatrix(), pn->getMatrix()), 1e-12);
    EXPECT_EQ(back.getMatrix().getPortDefinitionType() == PortDefinitionHybrid, mixed_mode);
  }
  EXPECT_EQ(r_.thru_dut->getMatrix().getPortDefinitionType(), PortDefinitionSingleEnded)
      << "exports leave the networks as they are";
}

TEST_F(EulFextResultsTest, FextPlotComparesMeasuredAndSimulated) {
  // The reference stays good for the whole test: results and clearing change the curves inside the
  // plot, not the plot widget.
  const PlotWidget& plot = *page_->fextPlot();
  EXPECT_EQ(plotTitle(plot), "FEXT Comparison");
  EXPECT_TRUE(plot.getCurves().empty());
  showResults();
  EXPECT_EQ(curveTitles(plot), QStringList({"Measured FEXT", "Simulated FEXT"}));
  EXPECT_EQ(axisTitle(plot, QwtPlot::xBottom), "Time (ns)");
  EXPECT_EQ(axisTitle(plot, QwtPlot::yLeft), "FEXT (mV)");
  QwtPlotCurve* measured = curveTitled(plot, "Measured FEXT");
  ASSERT_NE(measured, nullptr);
  ASSERT_EQ(measured->dataSize(), 101u);
  // Point 50 lies at 0.02 * 50 = 1.0 ns, the centre of the measured pulse, where the exponential
  // is 1 and the value is the full -12 mV. The simulated pulse peaks one point later at -11.5 mV,
  // so swapped curves would show here.
  EXPECT_DOUBLE_EQ(measured->sample(50).x(), 1.0);
  EXPECT_DOUBLE_EQ(measured->sample(50).y(), -12.0);
  EXPECT_EQ(curveTitled(plot, "Simulated FEXT")->yAxis(), QwtPlot::yLeft);

  // A FEXT curve shorter than the time axis draws its own points only.
  r_.result->simulatedFextMv_.resize(40);
  page_->renderFextPlot();
  EXPECT_EQ(curveTitled(plot, "Simulated FEXT")->dataSize(), 40u);

  page_->clearResults();
  EXPECT_TRUE(plot.getCurves().empty());
  EXPECT_EQ(plotTitle(plot), "FEXT Comparison");
}

TEST_F(EulFextResultsTest, ComparisonPlotDrawsTheCheckedElementsOfBothNetworks) {
  const PlotWidget& plot = *page_->comparisonPlot();
  showResults();
  PortNetworkMatrixWidget* picker = page_->plotButtonMatrix();
  EXPECT_EQ(curveTitles(plot),
            QStringList({"SDD21 Measurement (Magnitude)", "SDD21 Simulation (Magnitude)"}));

  picker->setButtonChecked(0, 1, 0, false);
  EXPECT_TRUE(plot.getCurves().empty());
  EXPECT_EQ(plotTitle(plot), "Comparison");

  // A look the user gives a curve stays while its position shows the same curve.
  picker->setButtonChecked(0, 1, 0, true);
  // Entry 1 is the simulation of SDD21, since an element's measurement comes first. Checking the
  // phase next adds its curves behind the magnitudes, so position 1 still shows the same curve and
  // must keep the colour.
  plot.getCurves()[1].second->setColorsSet(true);
  plot.getCurves()[1].second->setCurveColor("#0a0b0c");
  picker->setButtonChecked(1, 1, 0, true);
  EXPECT_EQ(curveTitled(plot, "SDD21 Simulation (Magnitude)")->pen().color(), QColor("#0a0b0c"));
  picker->setButtonChecked(0, 0, 0, true);
  const QStringList titles = curveTitles(plot);
  // Three checked elements times two networks make six curves. SDD11 may move the others to new
  // positions, so the titles are checked without their order.
  ASSERT_EQ(titles.size(), 6);
  for (const char* title : {"SDD11 Measurement (Magnitude)", "SDD11 Simulation (Magnitude)",
                            "SDD21 Measurement (Magnitude)", "SDD21 Simulation (Magnitude)",
                            "SDD21 Measurement (Phase)", "SDD21 Simulation (Phase)"})
    EXPECT_TRUE(titles.contains(title)) << title;
  EXPECT_EQ(axisTitle(plot, QwtPlot::xBottom), "Frequency (GHz)");
  EXPECT_EQ(axisTitle(plot, QwtPlot::yLeft), "Magnitude (dB)");
  EXPECT_EQ(axisTitle(plot, QwtPlot::yRight), "Phase");

  // Each curve runs over its own network's points, with the closed-form values.
  using eul_fext_test::kRoughLine;
  using eul_fext_test::kThruLine;
  QwtPlotCurve* measured = curveTitled(plot, "SDD21 Measurement (Magnitude)");
  QwtPlotCurve* simulated = curveTitled(plot, "SDD21 Simulation (Magnitude)");
  QwtPlotCurve* phase = curveTitled(plot, "SDD21 Simulation (Phase)");
  ASSERT_TRUE(measured && simulated && phase);
  // The networks have different point counts, 201 and 161, so resampling either one onto the
  // other's axis would fail here.
  ASSERT_EQ(measured->dataSize(), 201u);
  ASSERT_EQ(simulated->dataSize(), 161u);
  // First, inner and last point; the list for the model below does the same with its 161 points.
  for (size_t i : {0u, 37u, 200u}) {
    const double f = eul_fext_test::thruFreqs()[i];
    EXPECT_NEAR(measured->sample(i).x(), f / 1e9, 1e-12);
    // For two equal uncoupled lines the differential through path equals that of one line, so the
    // single-line formula gives the expected SDD21. At 10 GHz the THRU has 2e-5 * 1e5 = 2 nepers,
    // or 17.37 dB, of loss and the rough model 3 nepers, or 26.06 dB, which keeps the two curves
    // well apart.
    EXPECT_NEAR(measured->sample(i).y(), kThruLine.s21Db(f), 1e-9);
  }
  for (size_t i : {0u, 80u, 160u}) {
    const double f = eul_fext_test::modelFreqs()[i];
    EXPECT_NEAR(simulated->sample(i).x(), f / 1e9, 1e-12);
    EXPECT_NEAR(simulated->sample(i).y(), kRoughLine.s21Db(f), 1e-9);
    // The expected phase comes from std::arg and is wrapped, so the plot must draw wrapped degrees
    // as well. At 20 GHz a delay of 210 ps is 4.2 turns, or -1512 degrees, which becomes -72.
    EXPECT_NEAR(phase->sample(i).y(), kRoughLine.s21Degrees(f), 1e-7);
  }
  EXPECT_EQ(phase->yAxis(), QwtPlot::yRight);
  EXPECT_NE(phase->symbol(), nullptr) << "right-axis curves carry symbols";
  EXPECT_EQ(simulated->yAxis(), QwtPlot::yLeft);

  // Unchecking shifts the later curves down; their legend names follow the elements.
  picker->setButtonChecked(0, 0, 0, false);
  EXPECT_EQ(curveTitles(plot).size(), 4);
  for (const char* title : {"SDD21 Measurement (Magnitude)", "SDD21 Simulation (Magnitude)",
                            "SDD21 Measurement (Phase)", "SDD21 Simulation (Phase)"})
    EXPECT_TRUE(curveTitles(plot).contains(title)) << title;
}

// A THRU stored as Z, Y or S at 75 ohm is the same line: the comparison plot draws its
// S form at 50 ohm beside the S model, under the S names, from the THRU DUT result and from the
// THRU input alike. A Z file's Z21 stood under "SDD21 Measurement".
TEST_F(EulFextResultsTest, ComparisonDrawsTheSFormOfEveryStoredForm) {
  const PlotWidget& plot = *page_->comparisonPlot();
  showResults();
  // The results with the through path's magnitude and phase checked.
  const auto show = [&](const PortNetworkPtr& thru_dut) {
    page_->takeResults(r_.result, thru_dut, r_.eul_dut, r_.smooth, r_.rough);
    page_->plotButtonMatrix()->setButtonChecked(1, 1, 0, true);
    return orim_test::drawnCurves(plot);
  };
  const QList<orim_test::DrawnCurve> reference = show(r_.thru_dut);
  // Magnitude and phase of one element for two networks make four curves.
  ASSERT_EQ(reference.size(), 4);
  EXPECT_EQ(reference[0].title, "SDD21 Measurement (Magnitude)");
  // No T or ABCD form: the THRU's two uncoupled lines in odd/even order carry nothing from ports
  // 1, 2 to ports 3, 4.
  for (const QString form : {"Z", "Y", "S at 75 ohm"}) {
    SCOPED_TRACE(form.toStdString());
    const PortNetworkPtr stored = orim_test::storedAs(r_.thru_dut, form);
    orim_test::expectSameCurves(show(stored), reference, 1e-9);
    // The second route: the stored form becomes the page's THRU input, and the null THRU result
    // makes the plot draw the measurement from that input.
    ASSERT_EQ(page_->setThruDutPn(stored, true), "");
    orim_test::expectSameCurves(show(PortNetworkPtr()), reference, 1e-9);
    // Puts the S form back so that the next pass starts from the same input and its first
    // comparison rests on the result alone.
    ASSERT_EQ(page_->setThruDutPn(r_.thru_dut, true), "");
  }
}

TEST_F(EulFextResultsTest, ComparisonWithASingleEndedThruSkipsMissingMeasurements) {
  // A 2-port THRU DUT beside the 4-port model: element (3, 2) has no measurement.
  const PortNetworkPtr thru(new Core::PortNetwork());
  // The 2-port has the same 200 ps delay and loss as kThruLine and runs on the same frequencies.
  thru->setMatrix(orim_test::makeLine({50.0, 50.0, 200e-12, 2e-5, 0.0}, eul_fext_test::thruFreqs()),
                  true);
  thru->setName("thru_2port");
  ui_->thru_trace_type_se_radio->setChecked(true);
  ASSERT_EQ(page_->setThruDutPn(thru, true), "");
  page_->takeResults(r_.result, thru, r_.eul_dut, r_.smooth, r_.rough);
  const PlotWidget& plot = *page_->comparisonPlot();
  // A 2-port has no mixed-mode form, so the measurement goes under its single-ended name beside
  // the model's SDD21.
  EXPECT_EQ(curveTitles(plot),
            QStringList({"S21 Measurement (Magnitude)", "SDD21 Simulation (Magnitude)"}));
  page_->plotButtonMatrix()->setButtonChecked(0, 1, 0, false);
  // Row 3, column 2 counted from zero lies in the common-mode half of the 4-port model, where it
  // is SCC21. The 2-port ends at row 1, so one curve is left instead of a failed read.
  page_->plotButtonMatrix()->setButtonChecked(0, 3, 2, true);
  EXPECT_EQ(curveTitles(plot), QStringList({"SCC21 Simulation (Magnitude)"}));

  // The DK/DF plot takes the 2-port's own points.
  QwtPlotCurve* df = curveTitled(*page_->dkdfPlot(), "DF");
  ASSERT_NE(df, nullptr);
  EXPECT_EQ(df->dataSize(), 201u);
}

TEST_F(EulFextResultsTest, DkdfPlotKeepsTheUsersCurveLooks) {
  const PlotWidget& plot = *page_->dkdfPlot();
  EXPECT_EQ(plotTitle(plot), "DK / DF");
  showResults();
  EXPECT_EQ(curveTitles(plot), QStringList({"DK Core", "DK Prepreg", "DF"}));
  EXPECT_EQ(axisTitle(plot, QwtPlot::xBottom), "Frequency (GHz)");
  EXPECT_EQ(axisTitle(plot, QwtPlot::yLeft), "DK");
  EXPECT_EQ(axisTitle(plot, QwtPlot::yRight), "DF");
  QwtPlotCurve* df = curveTitled(plot, "DF");
  ASSERT_NE(df, nullptr);
  EXPECT_EQ(df->yAxis(), QwtPlot::yRight);
  EXPECT_EQ(curveTitled(plot, "DK Core")->yAxis(), QwtPlot::yLeft);
  // Unlike the right-axis curves of the comparison plot, DF carries no symbol here.
  for (const PlotCurveEntry& entry : plot.getCurves())
    EXPECT_EQ(entry.first->symbol(), nullptr) << entry.first->title().text().toStdString();
  ASSERT_EQ(df->dataSize(), 201u);
  EXPECT_NEAR(df->sample(10).x(), eul_fext_test::thruFreqs()[10] / 1e9, 1e-12);
  EXPECT_DOUBLE_EQ(df->sample(10).y(), r_.result->dfVector_[10]);
  const QColor df_colour = df->pen().color();

  // The looks sit in the plot's entries: a colour the user gives DK Core and the first colour
  // of DF survive the next renders.
  const std::vector<PlotCurveEntry> entries = plot.getCurves();
  entries[0].second->setColorsSet(true);
  entries[0].second->setCurveColor("#123456");
  // Rendering twice also catches a look that survives one redraw but isn't carried on to the next.
  page_->renderDkdfPlot();
  page_->renderDkdfPlot();
  EXPECT_EQ(curveTitled(plot, "DK Core")->pen().color(), QColor("#123456"));
  EXPECT_EQ(curveTitled(plot, "DF")->pen().color(), df_colour);
  EXPECT_EQ(curveTitled(plot, "DF")->symbol(), nullptr);
  // Same pointer, not just the same colour: a render must reuse the settings object and not
  // replace it with a copy.
  EXPECT_EQ(plot.getCurves()[0].second, entries[0].second);

  page_->clearResults();
  EXPECT_TRUE(plot.getCurves().empty());
  EXPECT_EQ(plotTitle(plot), "DK / DF");
}

TEST_F(EulFextResultsTest, ResultLabelsDragTheirNetworks) {
  showResults();
  QList<PortNetworkPtr> dragged;
  Qt::DropActions actions;
  // A running drag holds the thread in its own event loop, so the timer has to be queued before
  // the press. It fires inside that loop, reads the drag while it still exists and cancels it,
  // which lets the press return.
  QTimer::singleShot(0, [&] {
    if (QDrag* drag = page_->currentDrag()) {
      dragged = decodePortNetworkBlocksMimeData(drag->mimeData());
      actions = drag->supportedActions();
      EXPECT_TRUE(drag->mimeData()->hasFormat(kPortNetworkBlocksMimeType));
      EXPECT_EQ(drag->source(), ui_->result_smooth_pn_label);
      EXPECT_EQ(drag->hotSpot(), QPoint(3, 4));
      QDrag::cancel();
    }
  });
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 4), Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(ui_->result_smooth_pn_label, &press);
  // If the press starts no drag, the timer is still pending. Running it here, while the locals it
  // captured by reference are alive, leaves the list empty for the ASSERT below to report.
  QCoreApplication::processEvents();
  EXPECT_TRUE(press.isAccepted()) << "the filter consumes the press";
  ASSERT_EQ(dragged.size(), 1);
  EXPECT_EQ(actions, Qt::CopyAction);
  EXPECT_EQ(dragged[0]->getName(), "smooth_imlc");
  EXPECT_EQ(dragged[0]->getMatrix(), r_.smooth->getMatrix());

  // A label without a network starts nothing and the press goes on to the label.
  page_->takeResults(r_.result, r_.thru_dut, r_.eul_dut, r_.smooth, PortNetworkPtr());
  QMouseEvent again(QEvent::MouseButtonPress, QPointF(3, 4), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(ui_->result_rough_pn_label, &again);
  EXPECT_FALSE(again.isAccepted()) << "the label (which ignores presses) had it";
  EXPECT_EQ(page_->currentDrag(), nullptr);
}

TEST_F(EulFextResultsTest, DropsOnThePageTakeTheHandlersAnswer) {
  // Drag and drop events don't own their mime data, so the test keeps it alive for all the events
  // below.
  std::unique_ptr<QMimeData> data(encodePortNetworkBlocksMimeData({r_.thru_dut}));
  QDragEnterEvent probe(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  // The handler's own answer serves as the reference, so the test holds whether this payload is
  // taken or refused.
  const bool answer = page_->handleDrop(&probe, false);

  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  // Starting from the opposite answer makes the check fail if nobody sets the event.
  enter.setAccepted(!answer);
  QCoreApplication::sendEvent(page_, &enter);
  EXPECT_EQ(enter.isAccepted(), answer);

  // The filter itself (QObject's public entry): the drop's answer is returned and set on it.
  QObject* filter = page_;
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  drop.setAccepted(!answer);
  EXPECT_EQ(filter->eventFilter(page_, &drop), answer);
  EXPECT_EQ(drop.isAccepted(), answer);

  // Moves are not filtered.
  QDragMoveEvent move(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  // Accepted beforehand, so that a filter that touched the move by refusing it would show.
  move.setAccepted(true);
  EXPECT_FALSE(filter->eventFilter(page_, &move));
  EXPECT_TRUE(move.isAccepted());
}

}  // namespace
