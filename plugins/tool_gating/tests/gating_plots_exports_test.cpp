// The Gating tool's plots, exports and settings file, on time parameters from the real solver.
#include "core/gating/gating_settings.h"
#include "libraries/support/csv.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugins/tool_gating/gating_exports.h"
#include "plugins/tool_gating/tests/gating_tool_run_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <qwt_plot.h>
#include <qwt_symbol.h>

#include "testing/network_stored_forms.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/answered_questions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

using orim_test::Answer;
using orim_test::AnsweredQuestions;
using orim_test::QuestionKind;

// Entries that are not attached to a plot are skipped, so a hidden curve counts as missing and
// gives null. With a shared title the first entry wins: "Gate 1" gives the start line, and its
// stop line can only be reached through its index in getCurves().
QwtPlotCurve* curveTitled(PlotWidget* plot, const QString& title) {
  for (const PlotCurveEntry& entry : plot->getCurves())
    if (entry.first->title().text() == title && entry.first->plot() != nullptr)
      return entry.first;
  return nullptr;
}

// Keeps the order of getCurves() and any repeated title, so comparing the list checks order and
// count as well as names.
QStringList titles(PlotWidget* plot) {
  QStringList list;
  for (const PlotCurveEntry& entry : plot->getCurves())
    if (entry.first->plot() != nullptr)
      list << entry.first->title().text();
  return list;
}

// A file that cannot be opened reads as an empty array, the same as an empty file; callers notice
// through isEmpty() or a failing startsWith().
QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The tolerance scales with the larger magnitude: at 1e-12, 1.0 and 1.0 + 5e-13 agree, while 0 and
// 1e-20 do not, since only about 1e-32 is allowed there. NaN on either side compares false.
bool closeRelative(double a, double b, double tolerance) {
  return std::abs(a - b) <= tolerance * std::max({std::abs(a), std::abs(b), 1e-300});
}

class GatingPlotsExportsTest : public gating_test::GatingToolRunTest {
 protected:
  // Drives the page's own widgets. The fields act on the gate the add button has just made: a
  // second call leaves the first gate's limits alone, as the marker at 0.5 in the time plot test
  // shows.
  void addGate(double start, double stop) {
    ui()->gate_add_button->click();
    ui()->gate_start_lineedit->setText(QString::number(start));
    // setText() does not emit editingFinished, so without this signal the typed value would never
    // reach the gate.
    emit ui()->gate_start_lineedit->editingFinished();
    ui()->gate_stop_lineedit->setText(QString::number(stop));
    emit ui()->gate_stop_lineedit->editingFinished();
    tool_->gateComponentsPicker()->onSelectAllComponentsClicked();
  }
  // Deletes its folder with everything in it when destroyed. GoogleTest builds a new fixture
  // object for each test, so no test sees another's files.
  QTemporaryDir files_;
};

TEST_F(GatingPlotsExportsTest, TimePlotShowsCurvesAndGateMarkers) {
  timeParametersOf("coupled_pair.s4p");
  addGate(0.5, 3.0);
  addGate(4.0, 6.0);
  // The entry is looked up by its enum value, so the order of the combo box does not matter.
  dock()->plot_time_units_combo->setCurrentIndex(
      dock()->plot_time_units_combo->findData(int(GatingPlotSettings::VoltageAndImpedance)));
  PlotWidget* plot = tool_->timePlot();
  // The stop line shares its start line's settings, name included, but has no legend entry.
  EXPECT_EQ(titles(plot), QStringList({"T21 Original (V)", "T21 Original (Ω)", "T21 Gated (V)",
                                       "T21 Gated (Ω)", "Gate 1", "Gate 1", "Gate 2", "Gate 2"}));
  QwtPlotCurve* voltage = curveTitled(plot, "T21 Original (V)");
  QwtPlotCurve* impedance = curveTitled(plot, "T21 Original (Ω)");
  ASSERT_TRUE(voltage && impedance);
  // With both units shown, volts and ohms need separate scales: voltage takes the left axis and
  // impedance the right.
  EXPECT_EQ(voltage->yAxis(), QwtPlot::yLeft);
  EXPECT_EQ(impedance->yAxis(), QwtPlot::yRight);
  EXPECT_EQ(impedance->symbol(), nullptr);
  EXPECT_EQ(curveTitled(plot, "T21 Gated (Ω)")->symbol(), nullptr);

  // The gate lines span the voltage range plus 5 % on either side.
  double low = 1e300, high = -1e300;
  // Only the voltage curves enter the range. The impedance curves belong to the right axis, and
  // their values would stretch the expected gate lines far too much.
  for (const char* title : {"T21 Original (V)", "T21 Gated (V)"}) {
    QwtPlotCurve* curve = curveTitled(plot, title);
    for (size_t i = 0; i < curve->dataSize(); ++i) {
      low = std::min(low, curve->sample(i).y());
      high = std::max(high, curve->sample(i).y());
    }
  }
  // One twentieth of the range is 5 %: voltages from -0.1 to 0.9 give h = 0.05, so the gate lines
  // run from -0.15 to 0.95.
  const double h = (high - low) / 20;
  const std::vector<PlotCurveEntry> curves = plot->getCurves();
  // The indices below follow the title list above: 0 to 3 are the T21 curves, 4 and 5 the start
  // and stop of Gate 1, 6 and 7 those of Gate 2. getCurves() also returns detached entries, which
  // titles() leaves out, so a size of 8 shows that there are none to shift the indices.
  ASSERT_EQ(curves.size(), 8u);
  QwtPlotCurve* start = curves[4].first;
  QwtPlotCurve* stop = curves[5].first;
  ASSERT_EQ(start->dataSize(), 2u);
  EXPECT_EQ(start->sample(0).x(), 0.5);
  EXPECT_EQ(stop->sample(1).x(), 3.0);
  EXPECT_NEAR(start->sample(0).y(), low - h, 1e-12);
  EXPECT_NEAR(start->sample(1).y(), high + h, 1e-12);
  EXPECT_EQ(start->pen().style(), Qt::DashLine);
  EXPECT_EQ(stop->pen().style(), Qt::DashLine);
  EXPECT_EQ(start->pen().color(), stop->pen().color());
  // The colour tells gates apart, while both lines of one gate share it.
  EXPECT_NE(start->pen().color(), curves[6].first->pen().color());
  EXPECT_TRUE(start->testItemAttribute(QwtPlotItem::Legend));
  EXPECT_FALSE(stop->testItemAttribute(QwtPlotItem::Legend));

  // Only the selected gate without "All intervals"; impedance alone goes on the left.
  dock()->show_all_intervals_checkbox->setChecked(false);
  // Rows count from zero, so row 1 is "Gate 2".
  ui()->gates_tableview->selectRow(1);
  EXPECT_TRUE(titles(plot).contains("Gate 2"));
  EXPECT_FALSE(titles(plot).contains("Gate 1"));
  dock()->plot_time_units_combo->setCurrentIndex(
      dock()->plot_time_units_combo->findData(int(GatingPlotSettings::Impedance)));
  EXPECT_EQ(curveTitled(plot, "T21 Original (Ω)")->yAxis(), QwtPlot::yLeft);
  EXPECT_EQ(curveTitled(plot, "T21 Original (V)"), nullptr);
  dock()->show_gated_checkbox->setChecked(false);
  EXPECT_EQ(curveTitled(plot, "T21 Gated (Ω)"), nullptr);
  // Nothing checked: an empty plot, also with gates.
  tool_->dockPanel()->matrixWidget()->onClearAllComponentsClicked();
  EXPECT_TRUE(titles(plot).isEmpty());
  // With no element checked there is nothing to gate for the plot, so the gated result is gone
  // too, not just its curves.
  EXPECT_FALSE(tool_->gatedTimePn());
}

TEST_F(GatingPlotsExportsTest, FrequencyPlotAndTouchstoneExport) {
  timeParametersOf("coupled_pair.s4p");
  addGate(0.0, 3.0);
  // The 1 and 0 are the zero-based row and column of S21, the same pair getDb(1, 0, 3) takes
  // below.
  tool_->dockPanel()->matrixWidget()->setButtonChecked(2, 1, 0, true);
  ASSERT_TRUE(calculateS());
  PlotWidget* plot = tool_->freqPlot();
  // Each title appears twice because S21 is drawn as dB on the left axis and as angle on the
  // right. curveTitled() would find only the dB curves, so the angle is reached by index.
  EXPECT_EQ(titles(plot), QStringList({"S21 Original", "S21 Gated", "S21 Original", "S21 Gated"}));
  const std::vector<PlotCurveEntry> curves = plot->getCurves();
  ASSERT_EQ(curves.size(), 4u);
  EXPECT_EQ(curves[1].first->yAxis(), QwtPlot::yLeft);
  EXPECT_EQ(curves[3].first->yAxis(), QwtPlot::yRight);
  const PelzoParameterMatrix& gated = tool_->gatedFreqPn()->getMatrix();
  EXPECT_EQ(curves[1].first->sample(3).y(), gated.getDb(1, 0, 3));
  EXPECT_EQ(curves[3].first->sample(3).y(), gated.getAngle(1, 0, 3));

  // The Touchstone export proposes "<name> gated" and writes what was plotted.
  const QString path = files_.filePath("out.s4p");
  AnsweredQuestions questions;
  // The answer must be queued before the click, because the file dialog is asked for and answered
  // while the click is being handled.
  questions.answer(Answer::saveFile(path));
  ui()->export_sparams_button->click();
  ASSERT_EQ(questions.asked().size(), 1u);
  EXPECT_EQ(QFileInfo(questions.asked()[0].start).fileName(), "coupled_pair gated");
  PortNetworkPtr back(new Core::PortNetwork());
  ASSERT_EQ(back->loadMatrixFromTouchstone(path), QString());
  const PelzoParameterMatrix& read = back->getMatrix();
  ASSERT_EQ(read.getNumFreqs(), gated.getNumFreqs());
  for (std::uint64_t p = 0; p < read.getNumFreqs(); ++p) {
    // The dB value is recomputed from the numbers in the file, so it is compared with a relative
    // tolerance instead of exactly.
    EXPECT_TRUE(closeRelative(read.getDb(1, 0, p), curves[1].first->sample(p).y(), 1e-12)) << p;
    // S11 is not plotted, so this shows that the export writes the whole gated matrix and not only
    // the checked element.
    EXPECT_TRUE(std::abs(read.getComplex(0, 0, p) - gated.getComplex(0, 0, p)) <=
                1e-12 * std::abs(gated.getComplex(0, 0, p)))
        << p;
  }
}

// The frequency plot draws the input and the gated result in the form the input is stored in,
// and its title names that form (a Z file's curves were titled "S-Parameters"); an empty page
// keeps "S-Parameters".
TEST_F(GatingPlotsExportsTest, TheFrequencyPlotNamesTheFormItDraws) {
  PlotWidget* plot = tool_->freqPlot();
  // Checked before any input is set, which is the empty page's case.
  EXPECT_EQ(plot->getSettings()->plot_title_text_, "S-Parameters");
  const PortNetworkPtr example = gating_test::loadExample("matched_line.s2p");
  const struct {
    orim_test::StoredForm form;
    const char* title;
    const char* curve;
  } cases[] = {
      {orim_test::StoredForm::S, "S-Parameters", "S21 Gated"},
      {orim_test::StoredForm::Z, "Z-Parameters", "Z21 Gated"},
      {orim_test::StoredForm::ABCD, "ABCD-Parameters", "A21 Gated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    PortNetworkPtr input(new Core::PortNetwork());
    // The same line is stored in each form in turn, so only the stored form can change the title
    // and the curve names.
    input->setMatrix(orim_test::storedAs(example->getMatrix(), c.form), true);
    input->setName("line.s2p");
    timeParametersOf(input);
    addGate(-1.0, 3.0);
    tool_->dockPanel()->matrixWidget()->setButtonChecked(1, 1, 0, true);
    ASSERT_TRUE(calculateS());
    EXPECT_EQ(plot->getSettings()->plot_title_text_, c.title);
    EXPECT_TRUE(titles(plot).contains(c.curve)) << titles(plot).join('|').toStdString();
  }
}

TEST_F(GatingPlotsExportsTest, TimeParametersAsCsv) {
  // A strong reflection 1 ns down the line: its impedance passes 300 Ω and is cut there.
  PortNetworkPtr dut(new Core::PortNetwork());
  // 200 points in steps of 50 MHz, from 50 MHz to 10 GHz.
  dut->setMatrix(orim_test::makeMatrix(2, orim_test::linearFreqs(5e7, 5e7, 200),
                                       [](int r, int c, double f) {
                                         const double delay = r == c ? 1e-9 : 0.5e-9;
                                         // A constant magnitude with phase -2πfτ is a pure delay:
                                         // at 500 MHz and 1 ns the phase is -π and the reflection
                                         // is -0.9. Against a 50 Ω reference a reflection of 0.9
                                         // means 50 * 1.9 / 0.1 = 950 Ω, well past the 300 Ω
                                         // limit.
                                         return std::polar(r == c ? 0.9 : 0.3,
                                                           -2 * M_PI * f * delay);
                                       }),
                 true);
  dut->setName("dut.s2p");
  timeParametersOf(dut);
  // The extension is dropped whatever its case, but only at the very end of the name;
  // "dut.s4p.txt" stays whole.
  EXPECT_EQ(gatingExportBaseName("dut.s4p"), "dut");
  EXPECT_EQ(gatingExportBaseName("dut.S4P"), "dut");
  EXPECT_EQ(gatingExportBaseName("dut"), "dut");
  EXPECT_EQ(gatingExportBaseName("dut.s4p.txt"), "dut.s4p.txt");

  const QString original_path = files_.filePath("original.csv");
  {
    AnsweredQuestions questions;
    questions.answer(Answer::saveFile(original_path));
    tool_->exportOriginalAction()->trigger();
    ASSERT_EQ(questions.asked().size(), 1u);
    EXPECT_EQ(QFileInfo(questions.asked()[0].start).fileName(), "dut original time");
  }
  const QByteArray csv = readFile(original_path);
  ASSERT_FALSE(csv.isEmpty());
  EXPECT_TRUE(
      csv.startsWith("\"Time (ns)\",\"T11 (V)\",\"T11 (Ohm)\",\"T12 (V)\",\"T12 (Ohm)\","
                     "\"T21 (V)\",\"T21 (Ohm)\",\"T22 (V)\",\"T22 (Ohm)\"\n"))
      << csv.left(200).toStdString();
  EXPECT_TRUE(csv.endsWith("\n"));
  EXPECT_FALSE(csv.contains('\r'));
  CsvTable table;
  ASSERT_EQ(parseCsv(csv, table), QString());
  // The table is indexed by column, then row, with the header in row 0. Time is column 0, then
  // each element has a volt and an ohm column, row by row: T11 is 1 and 2, T21 is 5 and 6, T22 is
  // 7 and 8.
  ASSERT_EQ(table.size(), 9);
  // The reflection's impedance column ends where it passes 300 Ω: empty cells below.
  int cut = 1;
  while (cut < table[2].size() && !table[2][cut].isNull()) ++cut;
  // More than 1 means at least one impedance was written; less than the column length means the
  // column really ends early. Both are needed, or the loop below could pass without checking a
  // cell.
  EXPECT_GT(cut, 1);
  EXPECT_LT(cut, table[0].size());
  for (int k = cut; k < table[2].size(); ++k) EXPECT_TRUE(table[2][k].isNull()) << k;
  // The voltage has no such limit, so its column must be filled down to the last time point.
  for (int k = 1; k < table[1].size(); ++k) ASSERT_FALSE(table[1][k].isNull()) << k;
  EXPECT_TRUE(csv.contains(",,")) << "empty cells where the impedance ended";
  // What was plotted, to the last digit.
  dock()->plot_time_units_combo->setCurrentIndex(
      dock()->plot_time_units_combo->findData(int(GatingPlotSettings::Voltage)));
  QwtPlotCurve* t21 = curveTitled(tool_->timePlot(), "T21 Original (V)");
  ASSERT_NE(t21, nullptr);
  // The header cell is not a sample, hence the minus one here and the i + 1 below.
  ASSERT_EQ(size_t(table[5].size() - 1), t21->dataSize());
  for (size_t i = 0; i < t21->dataSize(); ++i) {
    ASSERT_TRUE(closeRelative(table[0][int(i) + 1].toDouble(), t21->sample(i).x(), 1e-12)) << i;
    ASSERT_TRUE(closeRelative(table[5][int(i) + 1].toDouble(), t21->sample(i).y(), 1e-12)) << i;
  }

  // The gated export gates every element itself, also with nothing checked for the plot.
  tool_->dockPanel()->matrixWidget()->onClearAllComponentsClicked();
  ui()->gate_add_button->click();
  tool_->gateComponentsPicker()->onSelectAllComponentsClicked();
  // Confirms that there is no gated result yet, so the one found after the export must have come
  // from the export itself.
  EXPECT_FALSE(tool_->gatedTimePn());
  const QString gated_path = files_.filePath("gated.csv");
  {
    AnsweredQuestions questions;
    questions.answer(Answer::saveFile(gated_path));
    tool_->onExportGatedTimeParametersClicked();
    ASSERT_EQ(questions.asked().size(), 1u);
    EXPECT_EQ(QFileInfo(questions.asked()[0].start).fileName(), "dut gated time");
  }
  EXPECT_TRUE(tool_->gatedTimePn());
  EXPECT_TRUE(readFile(gated_path).startsWith("\"Time (ns)\",\"T11 (V)\""));

  // A folder that does not exist: the save's own words, and no file.
  const QString missing = files_.filePath("no/such/folder/x.csv");
  AnsweredQuestions questions;
  // Answers are used in order: first the path for the save dialog, then Ok for the error box that
  // follows.
  questions.answer(Answer::saveFile(missing)).answer(Answer::press(QMessageBox::Ok));
  tool_->onExportOriginalTimeParametersClicked();
  ASSERT_EQ(questions.asked().size(), 2u);
  EXPECT_EQ(questions.asked()[1].title, "Cannot Export to File");
  EXPECT_TRUE(questions.asked()[1].text.startsWith("Cannot save to file: "))
      << questions.asked()[1].text.toStdString();
  EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(GatingPlotsExportsTest, SettingsFileExportImportAndDefaults) {
  timeParametersOf("coupled_pair.s4p");
  addGate(1.0, 4.0);
  addGate(2.0, 8.0);
  ui()->gate_mode_notch_radio->click();
  // A copy by value, taken after the notch click, so later resets and imports in the tool do not
  // change what is compared.
  const Core::GatingSettings written = *tool_->settings();
  EXPECT_TRUE(tool_->supportsAction(ToolBase::ImportSettings));
  EXPECT_TRUE(tool_->supportsAction(ToolBase::RestoreDefaults));

  const QString path = files_.filePath("settings.xml");
  {
    AnsweredQuestions questions;
    questions.answer(Answer::saveFile(path));
    tool_->handleActionExportSettings();
    ASSERT_EQ(questions.asked().size(), 1u);
    EXPECT_EQ(QFileInfo(questions.asked()[0].start).fileName(), "gating_settings");
  }
  const QByteArray xml = readFile(path);
  EXPECT_TRUE(xml.contains("<!DOCTYPE PelzoGatingSettings>"));
  EXPECT_TRUE(xml.contains("<!--PELZO Gating settings file-->"));

  // Later checks compare this pointer, not the values behind it, so even a recalculation to
  // identical numbers would be noticed.
  const PortNetworkPtr time_before = tool_->originalTimePn();
  // A failing import opens an error box after the file dialog and needs a second answer for it.
  // The list of questions is returned by value, so it outlives the local questions object.
  auto importFile = [this](const QString& file, bool fails) {
    AnsweredQuestions questions;
    questions.answer(Answer::openFile(file));
    if (fails)
      questions.answer(Answer::press(QMessageBox::Close));
    tool_->handleActionImportSettings();
    return questions.asked();
  };
  // Restore defaults: No keeps everything; Yes empties the table.
  {
    AnsweredQuestions questions;
    questions.answer(Answer::press(QMessageBox::No));
    tool_->handleActionRestoreDefaults();
    EXPECT_EQ(questions.asked()[0].title, "Restore Defaults");
    EXPECT_EQ(tool_->settings()->gates_.size(), 2);
  }
  // Creates a gated frequency result while both gates still exist, so that the restore below has
  // one to drop.
  ASSERT_TRUE(calculateS());
  {
    AnsweredQuestions questions;
    questions.answer(Answer::press(QMessageBox::Yes));
    tool_->handleActionRestoreDefaults();
  }
  EXPECT_TRUE(tool_->settings()->gates_.isEmpty());
  EXPECT_EQ(tool_->gatesModel()->rowCount(), 0);
  EXPECT_FALSE(tool_->gatedFreqPn());
  EXPECT_EQ(tool_->originalTimePn(), time_before);  // the same pulse: time results stay

  // Re-import gives the same gates, differential mode and port order.
  importFile(path, false);
  EXPECT_EQ(tool_->settings()->gates_, written.gates_);
  EXPECT_EQ(tool_->settings()->diff_mode_, written.diff_mode_);
  EXPECT_EQ(tool_->settings()->port_order_, written.port_order_);
  EXPECT_EQ(tool_->gatesModel()->rowCount(), 2);
  // The mode click acted on the gate added last, so the notch is expected in the second row.
  EXPECT_EQ(tool_->gatesModel()->item(1, 2)->text(), "Notch");
  EXPECT_EQ(tool_->originalTimePn(), time_before);

  // Another kind of file, or a cut one, changes nothing.
  const QString other = files_.filePath("other.xml");
  const QString cut = files_.filePath("cut.xml");
  {
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Well-formed XML whose document type differs from the exported one.
    file.write("<?xml version=\"1.0\"?>\n<!DOCTYPE SomethingElse>\n<gatingSettings/>\n");
  }
  {
    QFile file(cut);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Half of the exported file begins correctly but lacks the closing root tag.
    file.write(xml.left(xml.size() / 2));
  }
  // Leaves exactly one gate. The exported file holds two and a reset would leave none, so a
  // partial load and a reset would both show in the counts below.
  tool_->onGateRemoveAllButtonClicked();
  ui()->gate_add_button->click();
  for (const QString& bad : {other, cut}) {
    SCOPED_TRACE(bad.toStdString());
    const auto asked = importFile(bad, true);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].title, "Error Loading File");
    EXPECT_EQ(tool_->settings()->gates_.size(), 1);
    EXPECT_EQ(tool_->gatesModel()->rowCount(), 1);
  }

  // A file with another delay shows it in the dock and asks for new time parameters.
  Core::GatingSettings delayed = written;
  // Only the delay differs from the exported settings, so the loss of the time results can only
  // come from it.
  delayed.delay_ = TimeValue{5.0, TimeNs};
  const QString delayed_path = files_.filePath("delayed.xml");
  // Written directly, without the tool, whose own settings therefore stay as they were until the
  // import. An empty string means success.
  ASSERT_EQ(Core::saveGatingSettingsFile(delayed_path, delayed), QString());
  importFile(delayed_path, false);
  EXPECT_EQ(dock()->delay_lineedit->text(), "5");
  EXPECT_EQ(dock()->delay_unit_combo->currentText(), "ns");
  EXPECT_FALSE(tool_->originalTimePn());
  EXPECT_EQ(ui()->gating_settings_stackedwidget->currentWidget(), ui()->gating_settings_empty_page);
  // Computed with 5 ns, the same file keeps them.
  ASSERT_TRUE(calculateTime());
  const PortNetworkPtr delayed_time = tool_->originalTimePn();
  ASSERT_TRUE(delayed_time);
  // The delay in the file now equals the one the results were computed with, so the import has no
  // reason to drop them.
  importFile(delayed_path, false);
  EXPECT_EQ(tool_->originalTimePn(), delayed_time);
}

}  // namespace
