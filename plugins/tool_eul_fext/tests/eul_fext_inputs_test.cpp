// The inputs of the EUL FEXT page offscreen: the port-count checks of the four input slots,
// the browse flows through the open dialog, the options and trace types that loaded networks
// set, the fields that gate Calculate, and drops of files and dragged networks.
#include "plugins/tool_eul_fext/eul_fext_widget.h"

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugin_tools/port_network_checker.h"
#include "plugin_tools/port_network_tools.h"
#include "plugins/tool_eul_fext/eul_fext_tool.h"
#include "plugins/tool_eul_fext/tests/eul_fext_test_page.h"
#include "plugins/tool_eul_fext/tests/eul_fext_test_results.h"
#include "ui_eul_fext_widget.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include "testing/synthetic_networks.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using orim_test::Answer;
using orim_test::QuestionKind;

PortNetworkPtr network(int ports, const QString& name, int port_order = 0) {
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(orim_test::decayingMatrix(ports, 3), true);
  pn->setName(name);
  pn->setPortOrder(port_order);
  return pn;
}

QList<int> sorted(const QSet<int>& counts) {
  QList<int> list = counts.values();
  std::sort(list.begin(), list.end());
  return list;
}

bool isRed(const QLineEdit* edit) {
  return edit->styleSheet().contains("color: red;");
}

class EulFextInputsTest : public eul_fext_test::PageTest {
 protected:
  // A Touchstone file of the network in the test folder.
  QString file(int ports, const QString& stem) {
    const QString path = dir_.filePath(QStringLiteral("%1.s%2p").arg(stem).arg(ports));
    EXPECT_EQ(network(ports, stem)->saveMatrixToTouchstone(path, false, 0), "");
    return path;
  }

  // The drag data's answer at drag enter (through the page's event filter) and, when it is
  // accepted, the drop's.
  bool drop(const QMimeData& data) {
    QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page_, &enter);
    if (!enter.isAccepted())
      return false;
    QDropEvent dropped(QPointF(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QObject* filter = page_;
    return filter->eventFilter(page_, &dropped);
  }

  void showSomeResults() {
    const eul_fext_test::Results r = eul_fext_test::closedFormResults();
    page_->takeResults(r.result, r.thru_dut, r.eul_dut, r.smooth, r.rough);
    ASSERT_TRUE(page_->result());
  }

  QTemporaryDir dir_;
};

TEST_F(EulFextInputsTest, CheckersFollowTheTraceTypeAndInputOne) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    int slot;
    bool any_trace_type;
    QList<int> counts;
  };
  const Case cases[] = {
      {"THRU differential", [] {}, EulFextWidget::kThruInput1, false, {4}},
      {"THRU single-ended",
       [&] { ui_->thru_trace_type_se_radio->setChecked(true); },
       EulFextWidget::kThruInput1,
       false,
       {2}},
      {"THRU any trace type", [] {}, EulFextWidget::kThruInput1, true, {2, 4}},
      {"EUL single-ended",
       [&] { ui_->eul_trace_type_se_radio->setChecked(true); },
       EulFextWidget::kEulInput1,
       false,
       {2}},
      {"EUL any trace type", [] {}, EulFextWidget::kEulInput1, true, {2, 4}},
      {"THRU 2x THRU without input 1", [] {}, EulFextWidget::kThruInput2, false, {2, 4}},
      {"THRU 2x THRU after a 4-port",
       [&] { ASSERT_EQ(page_->setThruTotalStructurePn(network(4, "t"), true), ""); },
       EulFextWidget::kThruInput2,
       false,
       {4}},
      {"EUL 2x THRU after a 2-port",
       [&] {
         ui_->eul_trace_type_se_radio->setChecked(true);
         ASSERT_EQ(page_->setEulTotalStructurePn(network(2, "e"), true), "");
       },
       EulFextWidget::kEulInput2,
       false,
       {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reopen();
    c.arrange();
    const PortNetworkChecker checker = page_->createInputChecker(c.slot, c.any_trace_type);
    EXPECT_EQ(sorted(checker.allowedPortCounts()), c.counts);
  }
}

TEST_F(EulFextInputsTest, BrowseOffersThePatternsOfTheSlotAndLoadsTheFile) {
  // The 2x THRU before its total structure: both port counts; the file selects the 2-line
  // structure.
  const QString two_x = file(2, "thru_2x");
  {
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::openFile(two_x));
    page_->onBrowseThruInputPn2Clicked();
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_TRUE(answers.asked()[0].filter.startsWith("TouchStone Files (*.s2p *.s4p)"))
        << answers.asked()[0].filter.toStdString();
  }
  ASSERT_TRUE(page_->inputThruPn2());
  EXPECT_TRUE(ui_->thru_calc_from_dut_fixtures_radio->isChecked());
  EXPECT_EQ(ui_->thru_input_pn2_lineedit->text(), "thru_2x.s2p");
  EXPECT_EQ(ui_->thru_input_pn2_lineedit->toolTip(), QDir::toNativeSeparators(two_x));

  // A 4-port total structure replaces the mismatched 2x THRU, which is then offered *.s4p only.
  const QString total = file(4, "thru_total");
  {
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::openFile(total));
    page_->onBrowseThruInputPn1Clicked();
    EXPECT_TRUE(answers.asked()[0].filter.startsWith("TouchStone Files (*.s4p)"));
  }
  ASSERT_TRUE(page_->inputThruPn1());
  EXPECT_EQ(page_->inputThruPn1()->getNumPorts(), 4);
  EXPECT_EQ(page_->inputThruPn1()->getPortOrder(), int(Core::PortNetwork::PortOrderOddEven));
  EXPECT_FALSE(page_->inputThruPn2()) << "a 2-port 2x THRU does not fit a 4-port total";
  EXPECT_EQ(AppSettings::getValue("eul_fext/import_export/dialog_path").toString(), dir_.path());
  {
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::cancel(QuestionKind::OpenFile));
    page_->onBrowseThruInputPn2Clicked();
    EXPECT_TRUE(answers.asked()[0].filter.startsWith("TouchStone Files (*.s4p)"));
    EXPECT_EQ(answers.asked()[0].start, dir_.path()) << "one folder for all dialogs";
  }

  // A file the checker refuses is reported by the loader and changes nothing.
  {
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::openFile(file(2, "eul_dut")));
    answers.answer(Answer::press(QMessageBox::Close));
    page_->onBrowseEulInputPn1Clicked();
    ASSERT_EQ(answers.asked().size(), 2u);
    EXPECT_TRUE(answers.asked()[1].text.contains("Invalid number of ports."))
        << answers.asked()[1].text.toStdString();
  }
  EXPECT_FALSE(page_->inputEulPn1());

  // The EUL DUT and the EUL 2x THRU.
  {
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::openFile(file(4, "eul_dut4")));
    page_->onBrowseEulInputPn1Clicked();
  }
  EXPECT_TRUE(page_->inputEulPn1());
  EXPECT_TRUE(ui_->eul_calc_from_dut_radio->isChecked());
  {
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::openFile(file(4, "eul_2x")));
    page_->onBrowseEulInputPn2Clicked();
  }
  EXPECT_TRUE(page_->inputEulPn2());
}

TEST_F(EulFextInputsTest, OptionsAndMismatchesEmptyTheTwoXThru) {
  ASSERT_EQ(page_->setThru2xThruPn(network(4, "thru_2x"), true, true), "");
  ui_->thru_trace_type_se_radio->setChecked(true);
  ASSERT_EQ(page_->setThruTotalStructurePn(network(2, "thru_total"), true), "");
  EXPECT_FALSE(page_->inputThruPn2()) << "a 4-port 2x THRU does not fit a 2-port total";

  ui_->thru_trace_type_diff_radio->setChecked(true);
  ASSERT_EQ(page_->setThruTotalStructurePn(network(4, "thru_total"), true), "");
  ASSERT_EQ(page_->setThru2xThruPn(network(4, "thru_2x"), true, true), "");
  EXPECT_TRUE(ui_->thru_input_pn2_container->isVisibleTo(page_));
  showSomeResults();
  ui_->thru_calc_from_dut_radio->click();
  EXPECT_FALSE(page_->inputThruPn2());
  EXPECT_TRUE(page_->inputThruPn1()) << "input 1 becomes the DUT";
  EXPECT_FALSE(ui_->thru_input_pn2_container->isVisibleTo(page_));
  EXPECT_FALSE(ui_->thru_input_pn2_label->isVisibleTo(page_));
  EXPECT_EQ(ui_->thru_input_pn1_label->text(), "DUT");
  EXPECT_FALSE(page_->result());
  EXPECT_FALSE(ui_->main_tabwidget->isTabEnabled(1));

  ui_->eul_calc_from_dut_fixtures_radio->click();
  EXPECT_EQ(ui_->eul_input_pn1_label->text(), "Total structure:");
  EXPECT_TRUE(ui_->eul_input_pn2_container->isVisibleTo(page_));
}

TEST_F(EulFextInputsTest, LoadedNetworksSetTraceTypeAndPortOrder) {
  ui_->thru_trace_type_se_radio->setChecked(true);
  ASSERT_EQ(page_->setThruDutPn(network(4, "thru", Core::PortNetwork::PortOrderSequential), false),
            "");
  EXPECT_TRUE(ui_->thru_trace_type_diff_radio->isChecked());
  EXPECT_EQ(ui_->thru_input_pn_port_order_combo->currentData().toInt(),
            int(Core::PortNetwork::PortOrderSequential));
  EXPECT_TRUE(ui_->thru_input_pn_port_order_combo->isEnabled());
  EXPECT_TRUE(ui_->thru_trace_spacing_container->isEnabled());
  EXPECT_TRUE(ui_->thru_input_pn1_plot_button->isEnabled());

  ASSERT_EQ(page_->setEulDutPn(network(2, "eul"), false), "");
  EXPECT_TRUE(ui_->eul_trace_type_se_radio->isChecked());
  EXPECT_FALSE(ui_->eul_input_pn_port_order_combo->isEnabled());
  EXPECT_FALSE(ui_->eul_pp_spacing_container->isEnabled());
  EXPECT_TRUE(ui_->eul_trace_spacing_container->isEnabled()) << "the EUL pair keeps its spacing";
  EXPECT_TRUE(ui_->calculate_button->isEnabled());

  // The check of a set-as action refuses a network of the other trace type; the option has
  // switched already, the input stays.
  EXPECT_EQ(page_->setEulTotalStructurePn(network(4, "eul4"), true), "Invalid number of ports.");
  EXPECT_TRUE(ui_->eul_calc_from_dut_fixtures_radio->isChecked());
  EXPECT_EQ(page_->inputEulPn1()->getName(), "eul");
}

TEST_F(EulFextInputsTest, FieldsGateCalculate) {
  ASSERT_EQ(page_->setThruDutPn(network(4, "thru"), false), "");
  ASSERT_EQ(page_->setEulDutPn(network(4, "eul"), false), "");
  ASSERT_TRUE(ui_->calculate_button->isEnabled());

  // A copper conductivity of 0 is accepted.
  ui_->thru_copper_conductivity_combo->setEditText("0");
  EXPECT_TRUE(ui_->calculate_button->isEnabled());
  EXPECT_FALSE(isRed(ui_->thru_copper_conductivity_combo->lineEdit()));

  // A width of 0 is not: it turns red and Calculate goes off; a later failing field keeps its
  // look until the first one is mended.
  ui_->thru_trace_long_width_lineedit->setText("0");
  ui_->eul_pp_spacing_lineedit->setText("0");
  EXPECT_FALSE(ui_->calculate_button->isEnabled());
  EXPECT_TRUE(isRed(ui_->thru_trace_long_width_lineedit));
  EXPECT_FALSE(isRed(ui_->eul_pp_spacing_lineedit));
  ui_->thru_trace_long_width_lineedit->setText("10");
  EXPECT_FALSE(isRed(ui_->thru_trace_long_width_lineedit));
  EXPECT_TRUE(isRed(ui_->eul_pp_spacing_lineedit));
  EXPECT_FALSE(ui_->calculate_button->isEnabled());
  ui_->eul_pp_spacing_lineedit->setText("20");
  EXPECT_TRUE(ui_->calculate_button->isEnabled());

  // A unit change reinterprets the numbers; the EUL stack-up follows the THRU's.
  ui_->thru_trace_short_width_lineedit->setText("10");
  ui_->thru_stackup_length_unit_combo->setCurrentIndex(
      ui_->thru_stackup_length_unit_combo->findText("mm"));
  EXPECT_EQ(ui_->thru_trace_short_width_lineedit->text(), "10");
  EXPECT_EQ(ui_->thru_trace_short_width_unit_label->text(), "mm");
  EXPECT_EQ(ui_->eul_core_height_unit_label->text(), "mm");
  ui_->thru_core_height_lineedit->setText("4.5");
  EXPECT_EQ(ui_->eul_core_height_lineedit->text(), "4.5");
  page_->uiToSettings();
  EXPECT_EQ(page_->settings()->thruTraceShortWidth_.value, 10.0);
  EXPECT_EQ(page_->settings()->thruTraceShortWidth_.unit, LengthMm);

  // Without an EUL input nothing can be calculated.
  ASSERT_EQ(page_->setEulDutPn(PortNetworkPtr(), false), "");
  EXPECT_FALSE(ui_->calculate_button->isEnabled());
}

TEST_F(EulFextInputsTest, DroppedFilesAndNetworksBecomeTheThruDut) {
  // One .s4p file while the THRU uses the 2-line structure: it becomes the THRU DUT.
  ASSERT_EQ(page_->setThruTotalStructurePn(network(4, "total"), false), "");
  ASSERT_EQ(page_->setThru2xThruPn(network(4, "two_x"), false, true), "");
  const QString s4p = file(4, "dropped");
  QMimeData one_file;
  one_file.setUrls({QUrl::fromLocalFile(s4p), QUrl("https://example.com/x.s4p")});
  EXPECT_TRUE(drop(one_file));
  ASSERT_TRUE(page_->inputThruPn1());
  EXPECT_EQ(page_->inputThruPn1()->getName(), "dropped.s4p");
  EXPECT_TRUE(ui_->thru_calc_from_dut_radio->isChecked());
  EXPECT_FALSE(page_->inputThruPn2());
  EXPECT_EQ(ui_->thru_input_pn1_label->text(), "DUT");

  // Two files, or none with a Touchstone name, are refused at drag enter.
  QMimeData two_files;
  two_files.setUrls({QUrl::fromLocalFile(s4p), QUrl::fromLocalFile(file(2, "second"))});
  QMimeData no_touchstone;
  no_touchstone.setUrls({QUrl::fromLocalFile(dir_.filePath("notes.txt"))});
  QMimeData text;
  text.setText("S21");
  for (const QMimeData* data : {&two_files, &no_touchstone, &text}) EXPECT_FALSE(drop(*data));
  EXPECT_EQ(page_->inputThruPn1()->getName(), "dropped.s4p");

  // A 2-port file is taken whatever the trace type, which follows it.
  EXPECT_TRUE(ui_->thru_trace_type_diff_radio->isChecked());
  QMimeData two_port;
  two_port.setUrls({QUrl::fromLocalFile(file(2, "se"))});
  EXPECT_TRUE(drop(two_port));
  EXPECT_EQ(page_->inputThruPn1()->getNumPorts(), 2);
  EXPECT_TRUE(ui_->thru_trace_type_se_radio->isChecked());

  // One dragged network of 2 or 4 ports becomes the THRU DUT as well.
  const std::unique_ptr<QMimeData> block(encodePortNetworkBlocksMimeData({network(4, "block")}));
  EXPECT_TRUE(drop(*block));
  EXPECT_EQ(page_->inputThruPn1()->getName(), "block");

  // One refused network is shown; two networks are refused at drag enter.
  const std::unique_ptr<QMimeData> six(encodePortNetworkBlocksMimeData({network(6, "six")}));
  {
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::press(QMessageBox::Ok));
    EXPECT_TRUE(drop(*six));
    ASSERT_EQ(answers.asked().size(), 1u);
    EXPECT_EQ(answers.asked()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(answers.asked()[0].title, "Couldn't Load Some Matrices");
    EXPECT_EQ(answers.asked()[0].text,
              "The following matrices could not be loaded:\nsix: Invalid number of ports.");
  }
  EXPECT_EQ(page_->inputThruPn1()->getName(), "block");
  const std::unique_ptr<QMimeData> pair(
      encodePortNetworkBlocksMimeData({network(4, "a"), network(4, "b")}));
  EXPECT_FALSE(drop(*pair));

  // The tool's drop acceptance asks the page.
  QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, block.get(), Qt::LeftButton, Qt::NoModifier);
  EXPECT_TRUE(tool_->acceptDrop(&enter, false));
}

}  // namespace
