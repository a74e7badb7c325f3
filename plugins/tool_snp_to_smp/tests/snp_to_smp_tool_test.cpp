// The S4P to S16P page offscreen with .s4p files cut from a known 16-port K: rows, folder load,
// calculation, port orders, plots, export and drag.
#include "plugins/tool_snp_to_smp/snp_to_smp_tool.h"

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/progress_relay.h"
#include "libraries/support/units.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugin_tools/port_network_tools.h"
#include "plugins/tool_snp_to_smp/tests/snp_to_smp_test_page.h"
#include "testing/log_capture.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"
#include "ui_snp_to_smp_tool.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDrag>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <qwt_plot_curve.h>

#include <gtest/gtest.h>

namespace {

using namespace SnpToSmp;
using orim_test::Answer;
using orim_test::knownSixteenPort;
using orim_test::maxElementDifference;

QStringList curveTitles(const PlotWidget* plot) {
  QStringList titles;
  for (const PlotCurveEntry& entry : plot->getCurves()) titles << entry.first->title().text();
  return titles;
}

class SnpToSmpToolTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    registerCoreMetaTypes();
    orim_test::initTestSettings();
    AppSettings::remove("snp_to_smp");
    snp_to_smp_test::plugin();
    tool_ = openTool();
    ASSERT_TRUE(tool_);
    k_ = knownSixteenPort(Asymmetric, 21);
  }
  void TearDown() override {
    tool_.reset();
    AppSettings::remove("snp_to_smp");
  }

  static QSharedPointer<SnpToSmpTool> openTool() {
    auto tool = ToolBase::create("snp_to_smp").dynamicCast<SnpToSmpTool>();
    if (tool && tool->run())
      tool->restoreUiState("");
    return tool;
  }
  Ui::SnpToSmpWidget* ui() const { return tool_->ui(); }
  template <class W>
  W* row(const char* name, int label) const {
    return ui()->input_files_container->findChild<W*>(QString(name).arg(label));
  }
  // Loads every matching file of the folder through the page.
  std::vector<orim_test::Question> loadFolder(const QString& folder,
                                              const QList<Answer>& more = {}) {
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::directory(folder));
    for (const Answer& answer : more) questions.answer(answer);
    ui()->load_all_files_button->click();
    return questions.asked();
  }
  void setMethod(Method method) {
    ui()->method_combo->setCurrentIndex(ui()->method_combo->findData(int(method)));
  }
  QStringList messagesOf(const std::function<void()>& run) {
    return orim_test::collectMessages(run);
  }

  QSharedPointer<SnpToSmpTool> tool_;
  PelzoParameterMatrix k_;
  QTemporaryDir dir_;
};

TEST_F(SnpToSmpToolTest, IdentityAndRowsAfterRun) {
  EXPECT_EQ(snp_to_smp_test::plugin().getName(), "S4P to S16P Tool");
  EXPECT_EQ(snp_to_smp_test::plugin().getOrder(), 250);
  EXPECT_EQ(tool_->getId(), "snp_to_smp");
  EXPECT_EQ(tool_->getTitle(true, true), "S4P to S16P");
  EXPECT_EQ(tool_->getToolGroup(), ToolBase::Analysis);
  {
    orim_test::LogCapture log;
    EXPECT_TRUE(snp_to_smp_test::plugin().setupWindow(nullptr));
    EXPECT_TRUE(snp_to_smp_test::plugin().setupWindow(nullptr));
    EXPECT_TRUE(log.contains("!widgets_"));
  }

  QGridLayout* grid = ui()->input_files_container_layout;
  ASSERT_EQ(grid->count(), 64);
  for (int i = 0; i < grid->count(); ++i) {
    QWidget* widget = grid->itemAt(i)->widget();
    ASSERT_TRUE(widget);
    int r = 0, c = 0, rs = 0, cs = 0;
    grid->getItemPosition(i, &r, &c, &rs, &cs);
    EXPECT_EQ(widget->property("file_index").toInt(), r);
  }
  const QList<int> asymmetric_only = {8, 9, 14, 15};
  for (int label = 0; label < 16; ++label) {
    EXPECT_EQ(row<QPushButton>("file_browse_button_%1", label)->isHidden(),
              asymmetric_only.contains(label))
        << label;
    EXPECT_EQ(row<QComboBox>("file_port_order_combo_%1", label)->currentData().toInt(),
              Core::PortNetwork::PortOrderSequential);
    EXPECT_EQ(row<QCheckBox>("file_plot_checkbox_%1", label)->text(), snpToSmpPortLabelName(label));
  }
  EXPECT_EQ(ui()->port_order_all_combo->currentData().toInt(),
            Core::PortNetwork::PortOrderSequential);
  EXPECT_EQ(ui()->result_pn_label->text(), "Result not calculated yet");
  EXPECT_FALSE(ui()->calculate_button->isEnabled());
  EXPECT_FALSE(ui()->result_pn_export_button->isEnabled());
  EXPECT_FALSE(ui()->result_pn_plot_button->isEnabled());
  EXPECT_EQ(tool_->inputPlot()->getSettings()->plot_title_text_, "Input");

  // Asymmetric shows the four rows in their grid rows; Symmetric hides them, files kept.
  snp_to_smp_test::writePieces(k_, Asymmetric, dir_.path());
  setMethod(Asymmetric);
  loadFolder(dir_.path());
  for (int label : asymmetric_only) {
    QLineEdit* edit = row<QLineEdit>("file_lineedit_%1", label);
    EXPECT_FALSE(edit->isHidden());
    int r = 0, c = 0, rs = 0, cs = 0;
    grid->getItemPosition(grid->indexOf(edit), &r, &c, &rs, &cs);
    EXPECT_EQ(r, label);
  }
  setMethod(Symmetric);
  for (int label : asymmetric_only) {
    EXPECT_TRUE(row<QLineEdit>("file_lineedit_%1", label)->isHidden());
    EXPECT_TRUE(tool_->loadedPns().value(label));
  }
}

TEST_F(SnpToSmpToolTest, FolderLoad) {
  snp_to_smp_test::writePieces(k_, Asymmetric, dir_.path(), true);  // "il_rx0.S4P", ...
  QList<int> percents;
  const auto progress = QObject::connect(
      &ProgressValueRegisterer::instance(), &ProgressValueRegisterer::progressSet,
      [&](ProgressState::Type state, double value, bool, QString) {
        percents << (state == ProgressState::Stopped ? -1 : int(value * 100 + 0.5));
      });
  loadFolder(dir_.path());
  QObject::disconnect(progress);
  EXPECT_EQ(tool_->loadedPns().size(), 12);
  EXPECT_FALSE(tool_->loadedPns().contains(NEXT_TX0_TX1));
  ASSERT_FALSE(percents.isEmpty());
  EXPECT_EQ(percents.last(), -1);
  EXPECT_EQ(percents[percents.size() - 2], 100);
  EXPECT_TRUE(ui()->calculate_button->isEnabled());
  EXPECT_EQ(row<QLineEdit>("file_lineedit_%1", IL_RX0)->text(), "il_rx0.S4P");
  EXPECT_EQ(AppSettings::getValue("snp_to_smp/import_export/dialog_path").toString(), dir_.path());
  setMethod(Asymmetric);
  loadFolder(dir_.path());
  EXPECT_EQ(tool_->loadedPns().size(), 16);

  // Unrelated files: the box, and the folder is still remembered.
  QTemporaryDir other;
  QFile(other.filePath("notes.txt")).open(QIODevice::WriteOnly);
  const auto asked = loadFolder(other.path(), {Answer::press(QMessageBox::Ok)});
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].title, "Error Loading Files");
  EXPECT_EQ(asked[1].text, "The chosen directory does not contain any compatible files.");
  EXPECT_EQ(AppSettings::getValue("snp_to_smp/import_export/dialog_path").toString(), other.path());

  // An unreadable file: one warning, the others load.
  QTemporaryDir broken;
  snp_to_smp_test::writePieces(k_, Symmetric, broken.path());
  QFile bad(broken.filePath("IL_TX1.s4p"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
  bad.write("not a touchstone file\n");
  bad.close();
  setMethod(Symmetric);
  const QStringList messages = messagesOf([&] { loadFolder(broken.path()); });
  EXPECT_EQ(messages.filter("Error loading").size(), 1) << messages.join("\n").toStdString();
  EXPECT_TRUE(messages.join("\n").contains(
      QString("Error loading \"%1\"").arg(QDir::toNativeSeparators(bad.fileName()))));
  EXPECT_EQ(row<QLineEdit>("file_lineedit_%1", IL_RX0)->toolTip(),
            QDir::toNativeSeparators(broken.filePath("IL_RX0.s4p")));
  // The broken file's row does not keep the earlier folder's network.
  EXPECT_FALSE(tool_->loadedPns().value(IL_TX1));
  EXPECT_FALSE(ui()->calculate_button->isEnabled());

  // A loaded folder drops the result; the plot check boxes keep their states.
  loadFolder(dir_.path());
  row<QCheckBox>("file_plot_checkbox_%1", IL_RX0)->setChecked(true);
  ui()->calculate_button->click();
  ASSERT_TRUE(tool_->result() && tool_->result()->getOutput16());
  loadFolder(dir_.path());
  EXPECT_FALSE(tool_->result());
  EXPECT_EQ(ui()->result_pn_label->text(), "Result not calculated yet");
  EXPECT_FALSE(ui()->result_pn_export_button->isEnabled());
  EXPECT_TRUE(row<QCheckBox>("file_plot_checkbox_%1", IL_RX0)->isChecked());
}

TEST_F(SnpToSmpToolTest, CalculateGivesTheKnownMatrix) {
  const PelzoParameterMatrix k = knownSixteenPort(Symmetric, 21);
  snp_to_smp_test::writePieces(k, Symmetric, dir_.path());
  loadFolder(dir_.path());
  const QStringList messages = messagesOf([&] { ui()->calculate_button->click(); });
  EXPECT_TRUE(messages.join("\n").contains("Performing conversion: 12x S4P to S16P"));
  EXPECT_TRUE(messages.join("\n").contains("Conversion complete."));
  ASSERT_TRUE(tool_->result() && tool_->result()->getOutput16());
  EXPECT_LT(maxElementDifference(tool_->result()->getOutput16()->getMatrix(), k), 1e-12);
  EXPECT_EQ(ui()->result_pn_label->text(), "Result matrix calculated");
  EXPECT_EQ(ui()->pn_matrices_tabwidget->currentWidget(), ui()->plot_result_tab);
  const auto checked = tool_->resultMatrixWidget()->getCheckedComponents(-1);
  ASSERT_EQ(checked.size(), 1);
  EXPECT_EQ(checked[0], (PortNetworkMatrixWidget::Component{0, 1, 0}));
  EXPECT_EQ(tool_->resultPlot()->getCurves().size(), 1u);
  EXPECT_TRUE(ui()->result_pn_export_button->isEnabled());

  // A second run keeps the picker's selection; a port-order change keeps the result.
  tool_->resultMatrixWidget()->setButtonChecked(0, 8, 0, true);
  ui()->calculate_button->click();
  EXPECT_EQ(tool_->resultMatrixWidget()->getCheckedComponents(-1).size(), 2);
  const auto result = tool_->result();
  row<QComboBox>("file_port_order_combo_%1", IL_TX0)->setCurrentIndex(0);
  EXPECT_EQ(tool_->result(), result);

  // "Set" for all: every combo, hidden rows included, and one redraw of the input plot.
  ui()->port_order_all_combo->setCurrentIndex(0);
  const int renders = tool_->inputPlotRenderCount();
  ui()->port_order_all_set_button->click();
  EXPECT_EQ(tool_->inputPlotRenderCount(), renders + 1);
  for (int label = 0; label < 16; ++label)
    EXPECT_EQ(row<QComboBox>("file_port_order_combo_%1", label)->currentIndex(), 0) << label;

  // Files laid out odd/even, read with their rows set so, give K as well.
  QTemporaryDir odd_even;
  snp_to_smp_test::writePieces(k, Symmetric, odd_even.path(), false, true);
  loadFolder(odd_even.path());
  ui()->calculate_button->click();
  ASSERT_TRUE(tool_->result() && tool_->result()->getOutput16());
  EXPECT_LT(maxElementDifference(tool_->result()->getOutput16()->getMatrix(), k), 1e-12);
}

// Files at 75 ohm give a result that says 75 ohm, also once saved and read back; one file of
// another reference among them is refused by name, with no result.
TEST_F(SnpToSmpToolTest, ResultKeepsTheFilesReferenceAndRefusesMixedOnes) {
  const PelzoParameterMatrix k = knownSixteenPort(Symmetric, 21);
  const auto writeAt = [&](double ohms, PortLabel odd_one, double odd_ohms) {
    const InputMap pieces = orim_test::sixteenPortPieces(k, Symmetric);
    for (auto it = pieces.cbegin(); it != pieces.cend(); ++it) {
      PelzoParameterMatrix m = it.value()->getMatrix();
      m.setRefImpedance(ImpedanceValue(it.key() == odd_one ? odd_ohms : ohms, Ohm));
      it.value()->setMatrix(m, true);
      ASSERT_EQ(it.value()->saveMatrixToTouchstone(
                    dir_.filePath(snpToSmpPortLabelFileName(it.key())), false, 0),
                "");
    }
  };
  writeAt(75.0, IL_RX0, 75.0);
  loadFolder(dir_.path());
  ui()->calculate_button->click();
  ASSERT_TRUE(tool_->result() && tool_->result()->getOutput16());
  EXPECT_EQ(tool_->result()->getOutput16()->getMatrix().getRefImpedanceOhms(), 75.0);
  {
    orim_test::AnsweredQuestions questions;
    const QString path = dir_.filePath("result.s16p");
    questions.answer(Answer::saveFile(path));
    ui()->result_pn_export_button->click();
    Core::PortNetwork back;
    ASSERT_EQ(back.loadMatrixFromTouchstone(path), "");
    EXPECT_EQ(back.getMatrix().getRefImpedanceOhms(), 75.0);
    EXPECT_LT(maxElementDifference(back.getMatrix(), k), 1e-12);
  }

  writeAt(75.0, NEXT_TX1_RX0, 50.0);
  loadFolder(dir_.path());
  const QStringList messages = messagesOf([&] { ui()->calculate_button->click(); });
  EXPECT_TRUE(messages.join("\n").contains(
      "Converting reference impedance is not implemented: the networks do not share one "
      "reference impedance (75 ohm: IL_RX0, IL_RX1, IL_TX0, IL_TX1, NEXT_TX0_RX0, NEXT_TX0_RX1, "
      "NEXT_TX1_RX1, FEXT_TX0_RX1, FEXT_TX1_RX0, FEXT_RX0_TX1, FEXT_RX1_TX0; 50 ohm: "
      "NEXT_TX1_RX0)."))
      << messages.join("\n").toStdString();
  EXPECT_FALSE(tool_->result() && tool_->result()->getOutput16());
  EXPECT_EQ(ui()->result_pn_label->text(), "Result not calculated yet");
  EXPECT_FALSE(ui()->result_pn_export_button->isEnabled());
}

// A grey Calculate names the rows it waits for, those of the current method only.
TEST_F(SnpToSmpToolTest, DisabledCalculateNamesTheEmptyRows) {
  const auto reason = [&] { return ui()->calculate_button->toolTip(); };
  EXPECT_FALSE(ui()->calculate_button->isEnabled());
  EXPECT_TRUE(reason().startsWith("Calculate results\nMissing rows: IL_RX0, IL_RX1, IL_TX0, "))
      << reason().toStdString();
  EXPECT_TRUE(reason().endsWith(", FEXT_RX0_TX1, FEXT_RX1_TX0.")) << reason().toStdString();
  EXPECT_FALSE(reason().contains("NEXT_TX0_TX1"));

  snp_to_smp_test::writePieces(k_, Symmetric, dir_.path());
  loadFolder(dir_.path());
  EXPECT_TRUE(ui()->calculate_button->isEnabled());
  EXPECT_EQ(reason(), "Calculate results");

  // The asymmetric method at once asks for its own four rows.
  setMethod(Asymmetric);
  EXPECT_FALSE(ui()->calculate_button->isEnabled());
  EXPECT_EQ(reason(),
            "Calculate results\nMissing rows: NEXT_TX0_TX1, NEXT_RX0_RX1, FEXT_TX0_TX1, "
            "FEXT_RX0_RX1.");
  setMethod(Symmetric);
  EXPECT_TRUE(ui()->calculate_button->isEnabled());
}

// The 16 x 16 result picker scrolls in its tab: it neither widens nor lengthens the page, whose
// file list therefore keeps its room on a 1440 x 900 screen.
TEST_F(SnpToSmpToolTest, TheResultGridScrollsInsideThePage) {
  QWidget* page = tool_->getToolWidget();
  ASSERT_TRUE(page);
  snp_to_smp_test::writePieces(k_, Symmetric, dir_.path());
  loadFolder(dir_.path());
  page->resize(1000, 700);
  page->show();
  QCoreApplication::processEvents();
  // The left pane of the page: the form, the file rows and the element pickers.
  QWidget* controls = ui()->input_plots_splitter->widget(0);
  const QSize before = controls->minimumSizeHint();
  ui()->calculate_button->click();
  ASSERT_TRUE(tool_->result() && tool_->result()->getOutput16());
  QCoreApplication::processEvents();
  QWidget* grid = ui()->result_plot_components_container->findChild<QWidget*>("matrix_widget");
  ASSERT_TRUE(grid);
  EXPECT_GT(grid->minimumSizeHint().width(), 700) << "sixteen columns of buttons";
  EXPECT_EQ(controls->minimumSizeHint(), before);
  EXPECT_GE(ui()->file_set_scrollarea->minimumWidth(),
            ui()->input_files_container->minimumSizeHint().width())
      << "the rows never scroll sideways";
}

// A Touchstone 2.0 file of `ports` ports, all elements 0.1, on the frequencies of `k`.
QByteArray touchstoneOfPorts(const PelzoParameterMatrix& k, int ports) {
  QByteArray text =
      "[Version] 2.0\n# Hz S RI R 50\n[Number of Ports] " + QByteArray::number(ports) + "\n";
  if (ports == 2)
    text += "[Two-Port Data Order] 12_21\n";
  const std::vector<double> f = k.getFreqValues(FrequencyHz);
  text += "[Number of Frequencies] " + QByteArray::number(int(f.size())) + "\n[Network Data]\n";
  for (double freq : f) {
    text += QByteArray::number(freq, 'g', 17);
    for (int e = 0; e < ports * ports; ++e) text += " 0.1 0";
    text += "\n";
  }
  return text + "[End]\n";
}

// 2-, 3- or 8-port data under a 4-port file name is refused by name, as a row's own load
// refuses it, instead of being assembled into a 16-port.
TEST_F(SnpToSmpToolTest, AFileThatIsNotAFourPortIsRefusedByName) {
  snp_to_smp_test::writePieces(k_, Symmetric, dir_.path());
  for (int ports : {2, 3, 8}) {
    loadFolder(dir_.path());
    ASSERT_TRUE(tool_->loadedPns().value(IL_TX0));
    ASSERT_TRUE(ui()->calculate_button->isEnabled());
    QTemporaryDir other;
    snp_to_smp_test::writePieces(k_, Symmetric, other.path());
    QFile file(other.filePath("IL_TX0.s4p"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(touchstoneOfPorts(k_, ports));
    file.close();
    const QStringList messages = messagesOf([&] { loadFolder(other.path()); });
    EXPECT_TRUE(messages.contains(QString("Error loading \"%1\": Invalid number of ports. The row "
                                          "IL_TX0 is empty.")
                                      .arg(QDir::toNativeSeparators(file.fileName()))))
        << ports << " " << messages.join("\n").toStdString();
    EXPECT_FALSE(tool_->loadedPns().value(IL_TX0)) << ports;
    EXPECT_TRUE(row<QLineEdit>("file_lineedit_%1", IL_TX0)->text().isEmpty()) << ports;
    EXPECT_FALSE(ui()->calculate_button->isEnabled()) << ports;
  }
}

// Folder A and then folder B without one row's file: the row does not keep A's network, so
// no 16-port is assembled from two measurements; the missing file is named.
TEST_F(SnpToSmpToolTest, AFolderLoadEmptiesTheRowsItHasNoFileFor) {
  snp_to_smp_test::writePieces(k_, Symmetric, dir_.path());
  loadFolder(dir_.path());
  ui()->calculate_button->click();
  ASSERT_TRUE(tool_->result() && tool_->result()->getOutput16());
  QTemporaryDir b;
  snp_to_smp_test::writePieces(k_, Symmetric, b.path());
  ASSERT_TRUE(QFile::remove(b.filePath("IL_TX1.s4p")));
  const QStringList messages = messagesOf([&] { loadFolder(b.path()); });
  EXPECT_TRUE(messages.contains(
      "The chosen directory has no file \"IL_TX1.s4p\": the row IL_TX1 is empty."))
      << messages.join("\n").toStdString();
  EXPECT_EQ(messages.filter("has no file").size(), 1) << messages.join("\n").toStdString();
  EXPECT_FALSE(tool_->loadedPns().value(IL_TX1));
  EXPECT_TRUE(tool_->loadedPns().value(IL_RX0));
  EXPECT_EQ(row<QLineEdit>("file_lineedit_%1", IL_TX1)->text(), "");
  EXPECT_EQ(row<QLineEdit>("file_lineedit_%1", IL_TX1)->toolTip(), "");
  EXPECT_FALSE(tool_->result());
  EXPECT_FALSE(ui()->calculate_button->isEnabled());
  EXPECT_FALSE(ui()->result_pn_export_button->isEnabled());
}

TEST_F(SnpToSmpToolTest, BrowseAndInputPlot) {
  snp_to_smp_test::writePieces(k_, Symmetric, dir_.path());
  PortNetworkPtr two(new Core::PortNetwork());
  two->setMatrix(orim_test::makeMatrix(2, {1e9, 2e9, 3e9},
                                       [](int, int, double) { return std::complex<double>(0.2); }),
                 true);
  ASSERT_EQ(two->saveMatrixToTouchstone(dir_.filePath("line.s2p"), false, 0), "");
  {
    // The dialog refuses a 2-port file: nothing changes.
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::openFile(dir_.filePath("line.s2p")));
    questions.answer(Answer::cancel(orim_test::QuestionKind::MessageBox));
    row<QPushButton>("file_browse_button_%1", IL_RX0)->click();
    EXPECT_TRUE(tool_->loadedPns().isEmpty());
    EXPECT_EQ(row<QLineEdit>("file_lineedit_%1", IL_RX0)->text(), "");
  }
  loadFolder(dir_.path());
  ui()->calculate_button->click();
  ASSERT_EQ(ui()->result_pn_label->text(), "Result matrix calculated");
  {
    // A valid file after a calculation resets the label.
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::openFile(dir_.filePath("IL_RX1.s4p")));
    row<QPushButton>("file_browse_button_%1", IL_RX0)->click();
    EXPECT_EQ(row<QLineEdit>("file_lineedit_%1", IL_RX0)->text(), "IL_RX1.s4p");
    EXPECT_EQ(ui()->result_pn_label->text(), "Result not calculated yet");
    EXPECT_FALSE(tool_->result());
  }

  // One checked row and the default element SDD21.
  EXPECT_TRUE(tool_->inputPlot()->getCurves().empty());
  row<QCheckBox>("file_plot_checkbox_%1", IL_RX0)->setChecked(true);
  EXPECT_EQ(curveTitles(tool_->inputPlot()), QStringList({"IL_RX0 SDD21 (Magn.)"}));
  tool_->inputMatrixWidget()->setButtonChecked(0, 1, 0, false);
  EXPECT_TRUE(tool_->inputPlot()->getCurves().empty());
  EXPECT_EQ(tool_->inputPlot()->getSettings()->plot_title_text_, "Input");
}

TEST_F(SnpToSmpToolTest, ExportDragAndUiState) {
  const PelzoParameterMatrix k = knownSixteenPort(Symmetric, 21);
  snp_to_smp_test::writePieces(k, Symmetric, dir_.path());
  // Without a result a press on the label starts no drag and reaches the label.
  {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    EXPECT_FALSE(tool_->eventFilter(ui()->result_pn_label, &press));
    EXPECT_FALSE(tool_->currentDrag());
  }
  loadFolder(dir_.path());
  ui()->calculate_button->click();
  ASSERT_TRUE(tool_->result() && tool_->result()->getOutput16());

  {
    orim_test::AnsweredQuestions questions;
    const QString path = dir_.filePath("result.s16p");
    questions.answer(Answer::saveFile(path));
    ui()->result_pn_export_button->click();
    ASSERT_EQ(questions.asked().size(), 1u);
    EXPECT_EQ(QFileInfo(questions.asked()[0].start).fileName(), "result matrix");
    Core::PortNetwork back;
    ASSERT_EQ(back.loadMatrixFromTouchstone(path), "");
    EXPECT_EQ(back.getNumPorts(), 16);
    EXPECT_LT(maxElementDifference(back.getMatrix(), k), 1e-12);
  }

  QList<PortNetworkPtr> dragged;
  QTimer::singleShot(0, [&] {
    if (QDrag* drag = tool_->currentDrag()) {
      dragged = decodePortNetworkBlocksMimeData(drag->mimeData());
      QDrag::cancel();
    }
  });
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  EXPECT_TRUE(tool_->eventFilter(ui()->result_pn_label, &press));
  QCoreApplication::processEvents();
  ASSERT_EQ(dragged.size(), 1);
  EXPECT_EQ(dragged[0]->getNumPorts(), 16);
  EXPECT_EQ(dragged[0]->getMatrix(), tool_->result()->getOutput16()->getMatrix());

  // UI state: the two splitters; restoring without keys leaves them.
  tool_->saveUiState("");
  EXPECT_TRUE(AppSettings::valueExists("snp_to_smp/input_plots_splitter"));
  EXPECT_TRUE(AppSettings::valueExists("snp_to_smp/plots_splitter"));
  AppSettings::remove("snp_to_smp");
  const QByteArray before = ui()->plots_splitter->saveState();
  tool_->restoreUiState("");
  EXPECT_EQ(ui()->plots_splitter->saveState(), before);

  // A second instance has rows and a result of its own.
  const QSharedPointer<SnpToSmpTool> second = openTool();
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->loadedPns().isEmpty());
  EXPECT_FALSE(second->result());
  EXPECT_EQ(second->ui()->result_pn_label->text(), "Result not calculated yet");
  EXPECT_TRUE(tool_->result());
}

// The shipped two-lane set with the page's default settings: each pair the lossy coupled pair of
// the examples (even mode 56 ohm 210 ps, odd mode 44 ohm 208 ps, loss factors 2.5e-6 and
// 3e-6), coupled to the others through their facing lines by NEXT x (1 - P^2) and FEXT
// -x s t P, x = 0.01, t = 50 ps.
TEST_F(SnpToSmpToolTest, TheExampleSetWithTheDefaultSettings) {
  loadFolder(QStringLiteral(ORIM_SOURCE_DIR "/examples/snp_to_smp"));
  ASSERT_TRUE(ui()->calculate_button->isEnabled());
  ui()->calculate_button->click();
  ASSERT_TRUE(tool_->result() && tool_->result()->getOutput16());
  const PelzoParameterMatrix& m = tool_->result()->getOutput16()->getMatrix();
  ASSERT_EQ(m.getNumPorts(), 16u);
  ASSERT_EQ(m.getNumFreqs(), 200u);
  using Complex = std::complex<double>;
  auto line = [](double hz, double z, double tau, double k, Complex* reflection) {
    const Complex s(0.0, 2 * M_PI * hz);
    const Complex p = std::exp(-s * tau - k * std::sqrt(s));
    const double g = (z - 50.0) / (z + 50.0);
    *reflection = g * (1.0 - p * p) / (1.0 - g * g * p * p);
    return p * (1.0 - g * g) / (1.0 - g * g * p * p);
  };
  double worst = 0.0;
  for (size_t p = 0; p < m.getNumFreqs(); ++p) {
    const double hz = m.getFreq()[p];
    Complex even_r, odd_r;
    const Complex even_t = line(hz, 56.0, 210e-12, 2.5e-6, &even_r);
    const Complex odd_t = line(hz, 44.0, 208e-12, 3e-6, &odd_r);
    const Complex through = (even_t + odd_t) / 2.0;
    const Complex next = 0.01 * (1.0 - through * through);
    const Complex fext = -0.01 * Complex(0.0, 2 * M_PI * hz) * 50e-12 * through;
    // TX0 runs 1, 2 -> 9, 10, RX0 3, 4 -> 11, 12 and TX1 5, 6 -> 13, 14; TX0's second line faces
    // RX0's first, RX0's second TX1's first.
    const struct {
      int row, col;
      Complex value;
    } elements[] = {{9, 1, through},  {10, 1, (even_t - odd_t) / 2.0},
                    {11, 3, through}, {1, 1, (even_r + odd_r) / 2.0},
                    {2, 3, next},     {3, 1, 0.0},
                    {4, 13, fext},    {3, 13, 0.0}};
    for (const auto& e : elements)
      worst = std::max(worst, std::abs(m.getComplex(e.row - 1, e.col - 1, p) - e.value));
  }
  EXPECT_LT(worst, 1e-5);
}

// The example set with IL_RX0 (the grid of the result) swapped for the 40 GHz coupled pair,
// while the other eleven stop at 20 GHz and start at 0.1 GHz: no result made of held edge values,
// but the refusal naming the rows and their bands.
TEST_F(SnpToSmpToolTest, InputsShorterThanIlRx0AreRefusedByRow) {
  loadFolder(QStringLiteral(ORIM_SOURCE_DIR "/examples/snp_to_smp"));
  {
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::openFile(ORIM_SOURCE_DIR "/examples/coupled_pair.s4p"));
    row<QPushButton>("file_browse_button_%1", IL_RX0)->click();
  }
  ASSERT_EQ(row<QLineEdit>("file_lineedit_%1", IL_RX0)->text(), "coupled_pair.s4p");
  ASSERT_TRUE(ui()->calculate_button->isEnabled());
  const QString said = messagesOf([&] { ui()->calculate_button->click(); }).join("\n");
  EXPECT_TRUE(
      said.contains("The inputs do not cover the frequencies of IL_RX0 (0.05 to 40 GHz), "
                    "which the result takes: IL_RX1 (0.1 to 20 GHz), IL_TX0 (0.1 to 20 "
                    "GHz), "))
      << said.toStdString();
  EXPECT_TRUE(said.contains("FEXT_RX1_TX0 (0.1 to 20 GHz).")) << said.toStdString();
  EXPECT_FALSE(said.contains("Conversion complete.")) << said.toStdString();
  EXPECT_FALSE(tool_->result() && tool_->result()->getOutput16());
  EXPECT_EQ(ui()->result_pn_label->text(), "Result not calculated yet");
  EXPECT_FALSE(ui()->result_pn_export_button->isEnabled());
}

}  // namespace
