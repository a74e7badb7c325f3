// The USB cable page's views and exports offscreen: the input plot over the loaded files, the
// result type choice, the report table and its CSV and PDF exports of a result computed here.
#include "core/startup/core_meta_types.h"
#include "core/usb_cable/usb_cable.h"
#include "core/usb_cable/usb_cable_algo.h"
#include "libraries/math/pelzo_error_mode.h"
#include "libraries/support/app_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugins/tool_usb_cable/tests/usb_cable_test_page.h"
#include "plugins/tool_usb_cable/usb_cable_input_plots.h"
#include "testing/log_capture.h"
#include "testing/pdf_pages.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/widget_test_env.h"

#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace {

using orim_test::Answer;
using usb_cable_test::curveTitles;
using usb_cable_test::rowWidget;

// Fixture that opens a fresh page for each test. The tool owns the form behind ui_, so ui_ is
// valid only while tool_ lives. dir_ is a temporary folder of the test's own, which one test also
// checks for being empty.
class UsbCableViewsTest : public orim_test::WidgetTest {
 protected:
  // The assertion leaves SetUp before tool_ is dereferenced, so a page that fails to open is
  // reported instead of crashing the test.
  void SetUp() override {
    orim_test::initTestSettings();
    registerCoreMetaTypes();
    tool_ = usb_cable_test::openPage(page_);
    ASSERT_TRUE(tool_);
    ui_ = tool_->ui();
  }
  // The page's file dialogs store their folder and save filter in the settings. The stored folder
  // is the test's temporary one, so the keys are removed before another test can start from it.
  void TearDown() override {
    for (const char* key : {"usb_cable/import_export/dialog_path",
                            "usb_cable/import_export/dialog_save_selected_filter"})
      AppSettings::remove(key);
  }

  // Computes the result once, on the first call, and hands the same object to every caller, so a
  // test must not change it. If the calculation throws, the static stays uninitialised and the
  // next caller runs it again.
  static QSharedPointer<Core::UsbCableResult> cableResult() {
    static const QSharedPointer<Core::UsbCableResult> result = [] {
      PelzoErrorModeScope throwing(true);
      auto r = QSharedPointer<Core::UsbCableResult>::create();
      Core::usbCableCalculate31TypeC(
          orim_test::makeUsbCable(orim_test::usbCableA(), orim_test::usbCableFrequencies(400),
                                  Core::PortNetwork::PortOrderOddEven),
          Core::UsbCableSettings(), *r);
      return r;
    }();
    return result;
  }
  // An absent value gives findData() -1, which leaves the combo without a current item. The slots
  // listen to currentIndexChanged, so choosing the item that is already current triggers nothing.
  void selectData(QComboBox* combo, int data) { combo->setCurrentIndex(combo->findData(data)); }

  QSharedPointer<UsbCableTool> tool_;
  QPointer<QWidget> page_;
  Ui_UsbCableWidget* ui_ = nullptr;
  QTemporaryDir dir_;
};

// Loads three files but checks two rows, so the third must add no curve. Two picked elements times
// two checked files make the four expected curves.
TEST_F(UsbCableViewsTest, InputPlotDrawsCheckedElementsOfCheckedFiles) {
  const orim_test::UsbCableValues values = orim_test::usbCableA();
  const std::vector<double> freqs = orim_test::usbCableFrequencies(200);
  const QVector<PortNetworkPtr> cable =
      orim_test::makeUsbCable(values, freqs, Core::PortNetwork::PortOrderOddEven);
  tool_->setFileInput(cable[0], 0);
  tool_->setFileInput(cable[1], 1);
  tool_->setFileInput(cable[2], 2);
  // setFileInput() does not touch the picker, so it is built here. Building it checks row 1,
  // column 0 of tab 0, which gives the two magnitude curves without a further click.
  tool_->reloadMatrixWidget();
  rowWidget<QCheckBox>(*tool_, "file_plot_checkbox_", 0)->setChecked(true);
  rowWidget<QCheckBox>(*tool_, "file_plot_checkbox_", 1)->setChecked(true);
  // Tab 1 is the phase tab, and the indices count from zero, so row 1, column 0 is SDD21.
  tool_->matrixWidget()->setButtonChecked(1, 1, 0, true);

  const PlotWidget& plot = *tool_->inputPlot();
  EXPECT_EQ(plot.getSettings()->plot_title_text_, "Input");
  ASSERT_EQ(curveTitles(plot),
            (QStringList{"N1_Tx(L)_Tx(R) SDD21 (Magn.)", "N2_Rx(L)_Rx(R) SDD21 (Magn.)",
                         "N1_Tx(L)_Tx(R) SDD21 (Phase)", "N2_Rx(L)_Rx(R) SDD21 (Phase)"}));
  EXPECT_EQ(plot.getSettings()->getAxisTitleText(QwtPlot::xBottom), "Frequency (GHz)");
  EXPECT_EQ(plot.getSettings()->getAxisTitleText(QwtPlot::yLeft), "Magnitude (dB)");
  EXPECT_EQ(plot.getSettings()->getAxisTitleText(QwtPlot::yRight), "Phase");
  // The mixed-mode through of each file, against the value the cable was built from.
  for (int c = 0; c < 4; ++c) {
    // Elements form the outer loop of the drawing code: curves 0 and 1 are the magnitudes of files
    // 0 and 1, curves 2 and 3 their phases. Hence c < 2 picks the axis and c % 2 the file.
    QwtPlotCurve* curve = plot.getCurves()[c].first;
    EXPECT_EQ(curve->yAxis(), c < 2 ? QwtPlot::yLeft : QwtPlot::yRight) << c;
    ASSERT_EQ(curve->dataSize(), freqs.size());
    // A stride of 37 keeps the check short: of 200 points it reads 0, 37, 74, 111, 148 and 185.
    for (size_t k = 0; k < freqs.size(); k += 37) {
      const double ghz = freqs[k] * 1e-9;
      const std::complex<double> through = values[c % 2].through(ghz);
      const QPointF p = curve->sample(k);
      EXPECT_NEAR(p.x(), ghz, 1e-12);
      // A through of magnitude 0.5 would be drawn at about -6.02 dB. Phases are compared modulo
      // 360 degrees: 350 and -10 differ by 360, whose remainder is 0, so the branch the plot
      // chooses does not matter.
      if (c < 2)
        EXPECT_NEAR(p.y(), 20 * std::log10(std::abs(through)), 1e-9) << c << " " << k;
      else
        EXPECT_NEAR(std::remainder(p.y() - std::arg(through) * 180 / M_PI, 360.0), 0.0, 1e-7)
            << c << " " << k;
    }
  }

  // Nothing checked in the picker: the empty plot with its title.
  tool_->matrixWidget()->setButtonChecked(0, 1, 0, false);
  // Unchecking emits buttonsToggled, which redraws the plot at once. After this second click no
  // element is left, so the drawing code returns before it adds curves.
  tool_->matrixWidget()->setButtonChecked(1, 1, 0, false);
  EXPECT_TRUE(plot.getCurves().empty());
  EXPECT_EQ(plot.getSettings()->plot_title_text_, "Input");
}

// Checks the name rule alone first, then through a loaded 12-port file. The suffix must end the
// name and contain digits: "cable.sp" and a name ending in ".s4p.bak" stay whole, and "dir/plain"
// even keeps its folder.
TEST_F(UsbCableViewsTest, TwelvePortCurvesCarryTheBareFileName) {
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {{"dir/cable.S12P", "cable"}, {"dir/cable.s4p", "cable"},
               {"a.b.s12p", "a.b"},         {"N1_Tx(L)_Tx(R).s4p.bak", "N1_Tx(L)_Tx(R).s4p.bak"},
               {"dir/plain", "dir/plain"},  {"cable.sp", "cable.sp"}};
  for (const auto& c : cases) EXPECT_EQ(usbCableCurveNetworkName(c.name), c.shown) << c.name;

  auto twelve = PortNetworkPtr::create();
  twelve->setMatrix(orim_test::randomNetwork(12, 5, 3, 0.9), true);
  const QString file = dir_.filePath("cable.S12P");
  ASSERT_EQ(twelve->saveMatrixToTouchstone(file, false, Core::PortNetwork::ExportAsStored), "");
  // The page listens to buttonClicked, which a real click emits and setChecked() does not. Without
  // the click the picker and the visible inputs would stay those of the file set.
  ui_->vna_12ports_radio->click();
  {
    orim_test::AnsweredQuestions answers;
    // The answer is queued before the click, because the dialog opens and is answered inside
    // click().
    answers.answer(Answer::openFile(file));
    ui_->input_s12p_browse_button->click();
  }
  ASSERT_TRUE(tool_->inputS12pPn());
  // Renames the loaded network alone. The plotted mixed-mode copy is a separate object and takes
  // the new name when the port order change below clones the network again.
  tool_->inputS12pPn()->setName("dir/cable.S12P");
  ui_->port_order_s12p_combo->setCurrentIndex(1);  // a new mixed-mode copy, and a redraw
  ASSERT_EQ(curveTitles(*tool_->inputPlot()), QStringList{"cable SDD21 (Magn.)"});
}

// Goes through result types that accept different files and expects the second combo to list
// exactly those. Consecutive cases differ, so each selection moves the index and fires the slot
// that refills and redraws.
TEST_F(UsbCableViewsTest, ResultTypeRefillsItsInputsAndTheTableFollowsTheResult) {
  tool_->setResult(cableResult());
  const struct {
    int data_type;
    QVector<int> file_types;
    const char* title;
  } cases[] = {{9, {11}, "SuperSpeed to D+/D- FEXT<br/>N12_Tx(R)_DD(L)"},
               {0, {0, 1}, "Insertion loss fit<br/>N1_Tx(L)_Tx(R)"},
               {6, {3}, "SuperSpeed NEXT<br/>N4_Tx(L)_Rx(L)"}};
  for (const auto& c : cases) {
    selectData(ui_->result_type_combo, c.data_type);
    QVector<int> shown;
    for (int i = 0; i < ui_->result_input_type_combo->count(); ++i) {
      shown << ui_->result_input_type_combo->itemData(i).toInt();
      EXPECT_EQ(ui_->result_input_type_combo->itemText(i),
                Core::UsbCable::getFileTypeName(shown.back()));
    }
    EXPECT_EQ(shown, c.file_types) << c.data_type;
    EXPECT_EQ(tool_->resultPlot()->getSettings()->plot_title_text_, c.title);
    EXPECT_FALSE(tool_->resultPlot()->getCurves().empty()) << c.data_type;
  }

  // setResult() updates the buttons but not the table, so the table is filled by hand. The model
  // leaves out the header row of the report, so 12 model rows stand for 13 report rows.
  tool_->fillResultTable();
  EXPECT_EQ(tool_->reportTableModel()->rowCount(), 12);
  // An empty result takes the early return after the model was cleared, so no rows of the earlier
  // result remain.
  tool_->setResult({});
  tool_->fillResultTable();
  EXPECT_EQ(tool_->reportTableModel()->rowCount(), 0);
}

// Walks one page through its states and checks buttons and plot menu in each. The two can
// disagree: the buttons follow the stored result, the menu entries the curves drawn.
TEST_F(UsbCableViewsTest, ResultsTabActionsWaitForAResult) {
  const struct {
    QPushButton* button;
    const char* text;
    const char* proposed;
  } buttons[] = {{ui_->export_report_table_button, "Export Report Table...", "report_table"},
                 {ui_->export_full_report_button, "Export Full Report...", "USB Cable Report"}};
  // The entries of the result plot's menu that hand out what is drawn.
  const QStringList plot_entries = {"Export Data to CSV...", "Copy Image to Clipboard",
                                    "Save Image As", "Print Image..."};
  // Disabled, a click asks nothing and says nothing; enabled, it asks for the file (cancelled
  // here, which writes nothing and says nothing). The plot's entries follow what it draws.
  const auto expectActions = [&](const char* state, bool enabled, bool drawn) {
    for (const auto& b : buttons) {
      EXPECT_EQ(b.button->text(), b.text);
      EXPECT_EQ(b.button->isEnabled(), enabled) << state << ": " << b.text;
      orim_test::AnsweredQuestions answers;
      // An answer is scripted only where a dialog is expected; with a disabled button the count of
      // questions below must be 0.
      if (enabled)
        answers.answer(Answer::cancel(orim_test::QuestionKind::SaveFile));
      orim_test::LogCapture log;
      orim_test::MessageLog messages;
      // Sends real mouse events, which a disabled button ignores, so the disabled case is tested
      // the way a user meets it.
      QTest::mouseClick(b.button, Qt::LeftButton);
      // A failed ASSERT returns from the lambda alone: the rest of this state is skipped and the
      // test goes on with the next one. It also guards the read of asked()[0] below.
      ASSERT_EQ(answers.asked().size(), enabled ? 1u : 0u) << state << ": " << b.text;
      if (enabled) {
        EXPECT_TRUE(answers.asked()[0].start.endsWith(b.proposed)) << state << ": " << b.text;
      }
      EXPECT_EQ(log.text(), "") << state << ": " << b.text;
      EXPECT_TRUE(messages.lines.isEmpty()) << state << ": " << b.text;
    }
    // The menu is requested anew for each state, so the entries are compared with what the plot
    // draws at that moment.
    const QSharedPointer<QMenu> menu = tool_->resultPlot()->createContextMenu();
    for (const QString& text : plot_entries) {
      QAction* action = nullptr;
      for (QAction* candidate : menu->actions())
        if (candidate->text() == text)
          action = candidate;
      ASSERT_NE(action, nullptr) << text.toStdString();
      EXPECT_EQ(action->isEnabled(), drawn) << state << ": " << text.toStdString();
    }
    // A cancelled dialog must leave no file behind. This also means that a state which writes into
    // dir_ has to clean up before the next call.
    EXPECT_TRUE(QDir(dir_.path()).isEmpty()) << state;
  };

  expectActions("before any calculation", false, false);
  tool_->setResult(cableResult());
  // setResult() alone enables the buttons; this call draws the curves that the menu entries depend
  // on.
  tool_->renderResultPlot(false);
  expectActions("with a result", true, true);
  // A calculation whose script sent no result: the plot keeps the earlier curves.
  tool_->setResult({});
  expectActions("after a calculation without result", false, true);
  // Puts a result back, so that its loss through the new input below can be seen.
  tool_->setResult(cableResult());
  {
    // New inputs drop the result.
    QDir().mkpath(dir_.filePath("inputs"));
    // Only the first network of the cable is written, enough for the single row that is loaded.
    orim_test::writeUsbCableFiles(
        {orim_test::makeUsbCable(orim_test::usbCableA(), orim_test::usbCableFrequencies(20),
                                 Core::PortNetwork::PortOrderOddEven)
             .first()},
        dir_.filePath("inputs"));
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::openFile(dir_.filePath("inputs/N1_Tx(L)_Tx(R).s4p")));
    // The slot finds its row through sender(), so it has to be reached by the button's signal and
    // not by a direct call.
    rowWidget<QPushButton>(*tool_, "file_browse_button_", 0)->click();
    ASSERT_TRUE(tool_->inputPns().contains(0));
    // The input folder goes again, because the check that follows expects dir_ to be empty.
    QDir(dir_.filePath("inputs")).removeRecursively();
  }
  expectActions("after new inputs", false, false);
}

TEST_F(UsbCableViewsTest, ReportTableExport) {
  // A plain file that serves below as if it were a folder: no file can be created beneath it,
  // whatever the rights of the user running the test.
  const QString blocker = dir_.filePath("blocker");
  {
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  {
    // Called without a result (the button is disabled then): the soft assertion, no dialog.
    orim_test::AnsweredQuestions answers;
    orim_test::LogCapture log;
    // The soft assertion logs the failed expression, so the member's name is what the log is
    // searched for.
    tool_->onExportReportTableClicked();
    EXPECT_TRUE(log.contains("result_")) << log.text();
  }
  tool_->setResult(cableResult());
  const QString path = dir_.filePath("table.csv");
  {
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::saveFile(path));
    ui_->export_report_table_button->click();
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.asked()[0].title, "Export to File");
    EXPECT_TRUE(answers.asked()[0].start.endsWith("report_table"))
        << answers.asked()[0].start.toStdString();
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Compares bytes with the text the export itself is made from, so this checks the writing and
  // the encoding, not the content of the table.
  EXPECT_EQ(file.readAll(), cableResult()->getReportTableCsv(*tool_->settings()).toUtf8());
  {
    orim_test::AnsweredQuestions answers;
    // Answers are used in order: the save dialog takes the first, the error box that follows the
    // failed write takes the second.
    answers.answer(Answer::saveFile(blocker + "/table.csv"))
        .answer(Answer::press(QMessageBox::Close));
    ui_->export_report_table_button->click();
    ASSERT_EQ(answers.asked().size(), 2u);
    EXPECT_EQ(answers.asked()[1].title, "Error Saving File");
    EXPECT_TRUE(answers.asked()[1].text.startsWith("Cannot save to file: "))
        << answers.asked()[1].text.toStdString();
  }
}

// Exports the PDF while a chosen type and file are on show, and expects the page to display them
// again afterwards, since the report is drawn with the same plot widget.
TEST_F(UsbCableViewsTest, FullReportExport) {
  tool_->setResult(cableResult());
  selectData(ui_->result_type_combo, 2);
  // Index 1 is the second file this result type accepts, file type 1, which makes the title name
  // N2.
  ui_->result_input_type_combo->setCurrentIndex(1);
  const QString title = tool_->resultPlot()->getSettings()->plot_title_text_;
  ASSERT_EQ(title, "Integrated return loss<br/>N2_Rx(L)_Rx(R)");

  const QString pdf = dir_.filePath("report.pdf");
  {
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::saveFile(pdf));
    ui_->export_full_report_button->click();
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_TRUE(answers.asked()[0].start.endsWith("USB Cable Report"));
  }
  // At 72 points per inch, 612 x 792 points are 8.5 x 11 inches. The spaces are matched loosely
  // because the report of the page size is padded.
  EXPECT_TRUE(orim_test::pdfInfo(pdf).contains(
      QRegularExpression("Page size:\\s+612 x 792 pts \\(letter\\)")))
      << orim_test::pdfInfo(pdf).toStdString();
  const QString text = orim_test::pdfText(pdf);
  EXPECT_TRUE(text.contains("USB Cable Report"));
  EXPECT_TRUE(text.contains("IRL, dB"));
  QTemporaryDir pages_dir;
  const QList<QImage> pages = orim_test::pdfPages(pdf, pages_dir.path());
  ASSERT_GE(pages.size(), 2);
  // A page without dark pixels would be blank, which the text search above cannot detect.
  for (int p = 0; p < pages.size(); ++p) EXPECT_GT(orim_test::darkPixels(pages[p]), 0) << p;
  // The plot shows the chosen type and file again.
  EXPECT_EQ(ui_->result_type_combo->currentData().toInt(), 2);
  EXPECT_EQ(ui_->result_input_type_combo->currentData().toInt(), 1);
  // The combos did not change during the export, so only this title shows that the plot itself was
  // drawn again.
  EXPECT_EQ(tool_->resultPlot()->getSettings()->plot_title_text_, title);

  const QString blocker = dir_.filePath("blocker");
  {
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  orim_test::AnsweredQuestions answers;
  // The same unusable parent as in the table export; the second answer closes the error box.
  answers.answer(Answer::saveFile(blocker + "/report.pdf"))
      .answer(Answer::press(QMessageBox::Close));
  ui_->export_full_report_button->click();
  ASSERT_EQ(answers.asked().size(), 2u);
  EXPECT_EQ(answers.asked()[1].title, "Error Saving File");
  EXPECT_TRUE(answers.asked()[1].text.startsWith("Cannot save to file: "));
}

}  // namespace
