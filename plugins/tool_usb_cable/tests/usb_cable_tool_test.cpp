// The USB cable tool page offscreen: identity, the compliance and VNA types, the enable rules,
// the file rows, the folder load, the port orders and the saved UI state.
#include "plugins/tool_usb_cable/usb_cable_tool.h"
#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/progress_relay.h"
#include "libraries/support_widgets/gui_scaling.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugins/tool_usb_cable/plugin_tool_usb_cable.h"
#include "plugins/tool_usb_cable/tests/usb_cable_test_page.h"
#include "plugins/tool_usb_cable/usb_cable_widget.h"
#include "testing/log_capture.h"
#include "testing/synthetic_networks.h"
#include "testing/usb_cable/usb_cable_cables.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using orim_test::Answer;

using usb_cable_test::plugin;

// Fixture that gives each test a fresh tool, made by its id string and run once so that its page
// exists, plus a temporary folder for the Touchstone files. The tests work through the real
// widgets: a helper queues the answers to the dialogs, clicks a button, and the test then reads
// the tool's networks and widget states. File types count from 0 while the names count from 1, so
// file type 3 is the row N4_Tx(L)_Rx(L).
class UsbCableToolTest : public orim_test::WidgetTest {
 protected:
  void SetUp() override {
    orim_test::initTestSettings();
    registerCoreMetaTypes();
    // Called for its effect, as the returned plugin is dropped here; it comes before create, which
    // asks for the tool by id alone.
    plugin();
    tool_ = ToolBase::create("usb_cable").dynamicCast<UsbCableTool>();
    ASSERT_TRUE(tool_);
    page_ = tool_->run();
    ASSERT_TRUE(page_);
    ui_ = tool_->ui();
  }
  // saveUiState and the dialogs work on shared application settings, so the keys are removed here.
  // Otherwise a stored radio or splitter position could reach the next test.
  void TearDown() override {
    for (const char* key : {"usb_cable/vna_ports_buttongroup", "usb_cable/input_files_tab_splitter",
                            "usb_cable/result_tab_splitter", "usb_cable/import_export/dialog_path"})
      AppSettings::remove(key);
  }

  // The fifteen files of cable A in a folder, in mixed letter case; returns the folder.
  QString writeCable(const QString& name = "cable") {
    const QString folder = dir_.filePath(name);
    QDir().mkpath(folder);
    // The rename touches just one file: "N1_Tx(L)_Tx(R).s4p" becomes "n1_tx(l)_tx(r).S4P". N10 to
    // N15 keep their names because the prefix includes the underscore.
    orim_test::writeUsbCableFiles(
        orim_test::makeUsbCable(orim_test::usbCableA(), orim_test::usbCableFrequencies(200),
                                Core::PortNetwork::PortOrderSequential),
        folder, [](const QString& file) {
          return file.startsWith("N1_") ? file.toLower().replace(".s4p", ".S4P") : file;
        });
    return folder;
  }
  // The answer has to be queued before the click, since click() runs the connected slots before it
  // returns and the folder dialog opens inside it.
  void loadFolder(const QString& folder) {
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::directory(folder));
    ui_->load_all_files_button->click();
  }
  // Finds a row's widget by object name, so "file_lineedit_" with 3 looks up "file_lineedit_3".
  // The result is null if the name is absent or the widget is not a W; most callers dereference it
  // directly, so the row must exist in the current compliance type.
  template <class W>
  W* rowWidget(const char* stem, int file_type) const {
    return ui_->input_files_container->findChild<W*>(QString::fromLatin1(stem) +
                                                     QString::number(file_type));
  }
  // A random 12-port "cable.s12p", loaded through the page's browse button.
  void loadTwelvePortFile() {
    auto twelve = Core::PortNetworkPtr::create();
    twelve->setMatrix(orim_test::randomNetwork(12, 5, 3, 0.9), true);
    const QString file = dir_.filePath("cable.s12p");
    // An empty string means the file was saved. A failed ASSERT leaves just this helper, which is
    // why the tests wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(twelve->saveMatrixToTouchstone(file, false, Core::PortNetwork::ExportAsStored), "");
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::openFile(file));
    ui_->input_s12p_browse_button->click();
  }
  // Selects by the item's data, not its position. An unknown type makes findData return -1, which
  // would clear the selection instead of failing.
  void selectCompliance(int type) {
    ui_->compliance_type_combo->setCurrentIndex(ui_->compliance_type_combo->findData(type));
  }

  QSharedPointer<UsbCableTool> tool_;
  QPointer<QWidget> page_;
  // Obtained from tool_, so it must be fetched again whenever tool_ is replaced, as the loop in
  // EnableRulesByLoadedFiles does.
  Ui_UsbCableWidget* ui_ = nullptr;
  QTemporaryDir dir_;
};

TEST_F(UsbCableToolTest, IdentityAndFirstState) {
  EXPECT_EQ(plugin().getName(), "USB Cable Tool");
  EXPECT_EQ(plugin().getOrder(), 250);
  EXPECT_EQ(tool_->getId(), "usb_cable");
  EXPECT_EQ(tool_->getTitle(true, false), "USB 3.1 Type C");
  EXPECT_EQ(tool_->getToolGroup(), 1);
  EXPECT_EQ(tool_->getCategories(), QStringList{"Cable Characterization"});
  EXPECT_EQ(QDir::searchPaths("tool_usb_cable_icons").size(), 1);
  EXPECT_TRUE(tool_->ownsWidget(page_));
  {
    orim_test::LogCapture log;
    UsbCableTool::setupWindow();  // the first call may have come from elsewhere
    // By now the windows are certainly set up, so this call must refuse and log the failed
    // condition, while the plugin's own setupWindow still reports success.
    EXPECT_FALSE(UsbCableTool::setupWindow());
    EXPECT_TRUE(log.contains("!widgets_"));
    EXPECT_TRUE(plugin().setupWindow(nullptr));
  }

  ASSERT_EQ(ui_->compliance_type_combo->count(), 4);
  // The item data equals the index for the four compliance types; selectCompliance(3) therefore
  // picks the low-speed entry checked next.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ui_->compliance_type_combo->itemData(i).toInt(), i);
  EXPECT_EQ(ui_->compliance_type_combo->itemText(3), "Type-C to Type-C (Low Speed, Full Featured)");
  EXPECT_TRUE(ui_->vna_4ports_radio->isChecked());
  for (int file_type = 0; file_type < 15; ++file_type) {
    for (const char* stem : {"file_plot_checkbox_", "file_lineedit_", "file_browse_button_",
                             "file_port_order_combo_"}) {
      QWidget* widget = rowWidget<QWidget>(stem, file_type);
      ASSERT_NE(widget, nullptr) << stem << file_type;
      EXPECT_EQ(widget->property("file_type").toInt(), file_type);
    }
  }
  EXPECT_EQ(rowWidget<QCheckBox>("file_plot_checkbox_", 3)->text(), "N4_Tx(L)_Rx(L)");
  EXPECT_EQ(ui_->result_type_combo->count(), 10);
  EXPECT_FALSE(ui_->calculate_button->isEnabled());
  EXPECT_FALSE(ui_->calculate_tdr_button->isEnabled());
}

TEST_F(UsbCableToolTest, FolderLoadAndEnableRules) {
  const QString folder = writeCable();
  // Two decoys beside the real files: one has a further suffix after .s4p, the other has extra
  // text after the row's name. If either were taken as an input, the count of fifteen progress
  // steps below would be wrong.
  QFile::copy(folder + "/n1_tx(l)_tx(r).S4P", folder + "/N1_Tx(L)_Tx(R).s4p.bak");
  QFile::copy(folder + "/n1_tx(l)_tx(r).S4P", folder + "/N1_Tx(L)_Tx(R)_copy.s4p");
  QList<int> states;
  const auto connection = QObject::connect(
      &ProgressValueRegisterer::instance(), &ProgressValueRegisterer::progressSet,
      [&](ProgressState::Type state, int, bool, const QString&) { states << state; });
  loadFolder(folder);
  // The lambda holds a reference to the local list and the sender is a singleton that outlives the
  // test, so the connection must be cut before later loads or the end of the test.
  QObject::disconnect(connection);
  ASSERT_FALSE(states.isEmpty());
  EXPECT_EQ(states.back(), ProgressState::Stopped);
  EXPECT_EQ(states.count(ProgressState::Value), 15);
  EXPECT_EQ(tool_->inputPns().size(), 15);
  // The row shows the name as it is on disk, which proves that the lower-case N1 file was matched
  // without regard to letter case.
  EXPECT_EQ(rowWidget<QLineEdit>("file_lineedit_", 0)->text(), "n1_tx(l)_tx(r).S4P");
  EXPECT_TRUE(ui_->calculate_button->isEnabled());
  EXPECT_TRUE(ui_->calculate_tdr_button->isEnabled());
  for (const auto& network : tool_->mixedModeInputPns())
    EXPECT_EQ(network->getMatrix().getPortDefinitionType(), PortDefinitionHybrid);
  // The picker shows the first file with SDD21 checked.
  const auto checked = tool_->matrixWidget()->getCheckedComponents(0);
  ASSERT_EQ(checked.size(), 1);

  // A folder with three of the files keeps the other rows.
  const QString three = dir_.filePath("three");
  QDir().mkpath(three);
  for (const char* name : {"N2_Rx(L)_Rx(R).s4p", "N3_DD(L)_DD(R).s4p", "N4_Tx(L)_Rx(L).s4p"})
    QFile::copy(folder + "/" + name, three + "/" + name);
  // Rows are compared by pointer, as a reloaded file has equal contents but is a new object.
  // Holding both old networks also keeps their addresses from being reused, so EXPECT_NE cannot
  // fail by chance.
  const Core::PortNetworkPtr first = tool_->inputPns().value(0);
  const Core::PortNetworkPtr second = tool_->inputPns().value(1);
  loadFolder(three);
  EXPECT_EQ(tool_->inputPns().value(0), first);
  EXPECT_NE(tool_->inputPns().value(1), second);

  // A broken file warns and the rest loads.
  QFile broken(three + "/N3_DD(L)_DD(R).s4p");
  // WriteOnly truncates the copied file, so the text written next is its whole content and no
  // network can be read from it.
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("nothing\n");
  broken.close();
  orim_test::MessageLog messages;
  // File type 2 is N3_DD(L)_DD(R), still loaded from the previous pass. A failed read must leave
  // this very object in its row.
  const Core::PortNetworkPtr dd = tool_->inputPns().value(2);
  loadFolder(three);
  EXPECT_EQ(messages.lines,
            QStringList{"Error loading \"" + QDir::toNativeSeparators(broken.fileName()) + "\""});
  EXPECT_EQ(tool_->inputPns().value(2), dd);
  // A FIFO under the name is said to be one, and never opened.
  ASSERT_TRUE(QFile::remove(broken.fileName()));
  // Opening a FIFO for reading blocks until a writer appears, and there is none here, so a loader
  // that opened it would hang the test.
  ASSERT_EQ(::mkfifo(QFile::encodeName(broken.fileName()).constData(), 0600), 0);
  messages.lines.clear();
  loadFolder(three);
  EXPECT_EQ(messages.lines, QStringList{"\"" + QDir::toNativeSeparators(broken.fileName()) +
                                        "\" is a FIFO (named pipe), not a Touchstone file."});
  EXPECT_EQ(tool_->inputPns().value(2), dd);

  // Low-speed names only under type 3: the high-speed folder has none of them.
  selectCompliance(3);
  EXPECT_EQ(rowWidget<QCheckBox>("file_plot_checkbox_", 15)->text(), "N1_Dp_Dn");
  EXPECT_EQ(rowWidget<QCheckBox>("file_plot_checkbox_", 29)->text(), "N15_SBUA_SBUB");
  EXPECT_EQ(ui_->result_type_combo->itemData(0).toInt(), 10);
  EXPECT_TRUE(tool_->inputPns().isEmpty());
  EXPECT_FALSE(ui_->calculate_button->isEnabled());
  {
    orim_test::AnsweredQuestions answers;
    // Two dialogs are expected in this order: the folder picker, then the error box closed with
    // Ok. Entry 1 of the asked list is therefore the error box.
    answers.answer(Answer::directory(folder)).answer(Answer::press(QMessageBox::Ok));
    ui_->load_all_files_button->click();
    ASSERT_EQ(answers.asked().size(), 2u);
    EXPECT_EQ(answers.asked()[1].title, "Error Loading Files");
    EXPECT_EQ(answers.asked()[1].text,
              "The chosen directory does not contain any compatible files.");
  }
  selectCompliance(0);
  // Going back to the first type does not bring the earlier files back; the row starts empty.
  EXPECT_EQ(rowWidget<QLineEdit>("file_lineedit_", 0)->text(), "");
}

TEST_F(UsbCableToolTest, EnableRulesByLoadedFiles) {
  const QVector<Core::PortNetworkPtr> cable =
      orim_test::makeUsbCable(orim_test::usbCableA(), orim_test::usbCableFrequencies(50),
                              Core::PortNetwork::PortOrderSequential);
  // One set of loaded rows with the button states and the tool tip text it must produce.
  struct Case {
    const char* name;
    QVector<int> file_types;
    bool calculate, tdr;
    QString missing;  // what the grey Calculate's tool tip names
  };
  const QString all_rows =
      "N1_Tx(L)_Tx(R), N2_Rx(L)_Rx(R), N3_DD(L)_DD(R), N4_Tx(L)_Rx(L), N5_Tx(R)_Rx(R), "
      "N6_Tx(L)_DD(L), N7_Rx(L)_DD(L), N8_Tx(R)_DD(R), N9_Rx(R)_DD(R), N10_Tx(L)_Rx(R), "
      "N11_Tx(R)_Rx(L), N12_Tx(R)_DD(L), N13_Rx(R)_DD(L), N14_Tx(L)_DD(R), N15_Rx(L)_DD(R)";
  // Calculate needs all fifteen files, while the TDR button is already enabled by file type 5
  // alone and stays grey with just 1 to 4. Each missing list is cut from the full one: loading 1
  // to 4 removes N2 to N5, so the text is N1 followed by everything from "N6_" on.
  const Case cases[] = {
      {"none", {}, false, false, all_rows},
      {"one", {3}, false, false, QString(all_rows).remove("N4_Tx(L)_Rx(L), ")},
      {"only file 5", {5}, false, true, QString(all_rows).remove("N6_Tx(L)_DD(L), ")},
      {"fourteen", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, false, true, "N15_Rx(L)_DD(R)"},
      {"fifteen", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, true, true, QString()},
      {"no TDR file",
       {1, 2, 3, 4},
       false,
       false,
       "N1_Tx(L)_Tx(R), " + all_rows.mid(all_rows.indexOf("N6_"))},
  };
  for (const Case& c : cases) {
    // A new tool for each case, so that no network is left from the one before.
    tool_ = ToolBase::create("usb_cable").dynamicCast<UsbCableTool>();
    tool_->run();
    ui_ = tool_->ui();
    for (int file_type : c.file_types) tool_->setFileInput(cable[file_type], file_type);
    // The networks are handed over directly, without a button click, so the states are refreshed
    // explicitly before they are checked.
    tool_->updateWidgetStates();
    EXPECT_EQ(ui_->calculate_button->isEnabled(), c.calculate) << c.name;
    EXPECT_EQ(ui_->calculate_tdr_button->isEnabled(), c.tdr) << c.name;
    EXPECT_EQ(ui_->calculate_button->toolTip(),
              c.missing.isEmpty() ? "Calculate results"
                                  : "Calculate results\nMissing rows: " + c.missing + ".")
        << c.name;
  }
}

TEST_F(UsbCableToolTest, BrowseIntoARowAndPortOrders) {
  const QString folder = writeCable();
  orim_test::writeUsbCableFiles(
      {orim_test::makeUsbCable(orim_test::usbCableA(), orim_test::usbCableFrequencies(20),
                               Core::PortNetwork::PortOrderSequential)
           .first()},
      dir_.path());
  {
    // A 2-port file is refused by the dialog's check.
    QFile two(dir_.filePath("line.s2p"));
    ASSERT_TRUE(two.open(QIODevice::WriteOnly));
    // A valid two-port file: a frequency followed by four real and imaginary pairs per line, here
    // S11 = 0, S21 = 1, S12 = 1 and S22 = 0. The refusal is thus due to the port count and not to
    // a parse error.
    two.write("# GHz S RI R 50\n1 0 0 1 0 1 0 0 0\n2 0 0 1 0 1 0 0 0\n");
    two.close();
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::openFile(two.fileName())).answer(Answer::press(QMessageBox::Close));
    rowWidget<QPushButton>("file_browse_button_", 3)->click();
    EXPECT_FALSE(tool_->inputPns().contains(3));
  }
  {
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::openFile(folder + "/N4_Tx(L)_Rx(L).s4p"));
    // An empty result is enough to show that loading a new input discards the results calculated
    // before.
    tool_->setResult(QSharedPointer<Core::UsbCableResult>::create());
    const int renders = tool_->inputPlotRenders();
    rowWidget<QPushButton>("file_browse_button_", 3)->click();
    EXPECT_EQ(rowWidget<QLineEdit>("file_lineedit_", 3)->text(), "N4_Tx(L)_Rx(L).s4p");
    EXPECT_EQ(rowWidget<QLineEdit>("file_lineedit_", 3)->toolTip(),
              QDir::toNativeSeparators(folder + "/N4_Tx(L)_Rx(L).s4p"));
    EXPECT_EQ(tool_->inputPns().value(3)->getPortOrder(), 0);  // the row's first item
    EXPECT_FALSE(tool_->result());
    EXPECT_EQ(tool_->inputPlotRenders(), renders);  // the row is not checked
  }
  {
    // Not called from a row's button: the file is read, then refused.
    orim_test::AnsweredQuestions answers;
    answers.answer(Answer::openFile(folder + "/N5_Tx(R)_Rx(R).s4p"));
    orim_test::LogCapture log;
    tool_->onFileBrowseClicked();
    EXPECT_TRUE(log.contains("file_browse_button"));
    EXPECT_FALSE(tool_->inputPns().contains(4));
  }

  // "Set" for all rows: every combo and loaded network, one redraw of each plot.
  loadFolder(folder);
  rowWidget<QCheckBox>("file_plot_checkbox_", 0)->setChecked(true);
  // Counted after the load and the checkbox, whose redraws do not matter here, but before the
  // combo changes. The single redraw expected below thus covers both the selection and the Set
  // click, although fifteen networks change.
  const int input = tool_->inputPlotRenders(), tdr = tool_->tdrPlotRenders();
  ui_->port_order_all_combo->setCurrentIndex(1);
  ui_->port_order_all_set_button->click();
  EXPECT_EQ(tool_->inputPlotRenders(), input + 1);
  EXPECT_EQ(tool_->tdrPlotRenders(), tdr + 1);
  for (int file_type = 0; file_type < 15; ++file_type) {
    EXPECT_EQ(rowWidget<QComboBox>("file_port_order_combo_", file_type)->currentIndex(), 1);
    EXPECT_EQ(tool_->inputPns().value(file_type)->getPortOrder(), 1);
  }
  // An unchecked row updates its copy without a redraw.
  const Core::PortNetworkPtr before = tool_->mixedModeInputPns().value(4);
  rowWidget<QComboBox>("file_port_order_combo_", 4)->setCurrentIndex(0);
  EXPECT_NE(tool_->mixedModeInputPns().value(4), before);
  EXPECT_EQ(tool_->inputPlotRenders(), input + 1);
}

TEST_F(UsbCableToolTest, TwelvePortModeAndUiState) {
  ui_->vna_12ports_radio->click();
  // The page is not shown in this test, so isVisible() would be false for everything.
  // isVisibleTo(page_) tells whether the widget would appear if the page did.
  EXPECT_FALSE(ui_->file_set_scrollarea->isVisibleTo(page_));
  EXPECT_FALSE(ui_->load_fileset_container->isVisibleTo(page_));
  EXPECT_FALSE(ui_->port_order_all_label->isVisibleTo(page_));
  EXPECT_FALSE(ui_->tdr_plot_container->isVisibleTo(page_));
  EXPECT_FALSE(ui_->calculate_tdr_container->isVisibleTo(page_));
  EXPECT_TRUE(ui_->input_s12p_container->isVisibleTo(page_));
  EXPECT_FALSE(ui_->calculate_button->isEnabled());
  EXPECT_EQ(ui_->calculate_button->toolTip(), "Calculate results\nLoad the 12-port file first.");

  ASSERT_NO_FATAL_FAILURE(loadTwelvePortFile());
  EXPECT_EQ(ui_->input_s12p_lineedit->text(), "cable.s12p");
  EXPECT_TRUE(ui_->calculate_button->isEnabled());
  EXPECT_EQ(tool_->matrixWidget()->tab_port_counts_.value(0), 12);
  const auto checked = tool_->matrixWidget()->getCheckedComponents(0);
  ASSERT_EQ(checked.size(), 1);

  tool_->saveUiState("");
  // QButtonGroup gives buttons without an explicit id negative ones from -2 downwards, so -3 is
  // the second radio, the 12-port one. Reordering the radios would change what the stored value
  // means.
  EXPECT_EQ(AppSettings::getValue("usb_cable/vna_ports_buttongroup").toInt(), -3);
  EXPECT_TRUE(AppSettings::valueExists("usb_cable/input_files_tab_splitter"));
  EXPECT_TRUE(AppSettings::valueExists("usb_cable/result_tab_splitter"));

  ui_->vna_4ports_radio->click();
  EXPECT_TRUE(ui_->file_set_scrollarea->isVisibleTo(page_));
  // The default of 0 lets this pass whether the tab's entry was removed or set to zero.
  EXPECT_EQ(tool_->matrixWidget()->tab_port_counts_.value(0, 0), 0);

  // The first tool is back in 4-port mode, so the 12-port mode seen here can come only from the
  // settings saved above.
  auto other = ToolBase::create("usb_cable").dynamicCast<UsbCableTool>();
  QPointer<QWidget> other_page = other->run();
  other->restoreUiState("");
  EXPECT_TRUE(other->ui()->vna_12ports_radio->isChecked());
  EXPECT_TRUE(other->ui()->input_s12p_container->isVisibleTo(other_page));
  // A stored 0 keeps the checked radio.
  AppSettings::setValue("usb_cable/vna_ports_buttongroup", 0);
  auto third = ToolBase::create("usb_cable").dynamicCast<UsbCableTool>();
  third->run();
  third->restoreUiState("");
  EXPECT_TRUE(third->ui()->vna_4ports_radio->isChecked());
}

// The 12 x 12 picker of a 12-port file scrolls in its tab: it widens neither the controls
// beside the input plot nor the page, so the plots keep their room on a 1440 x 900 screen.
TEST_F(UsbCableToolTest, TheTwelvePortPickerScrollsInsideThePage) {
  ui_->vna_12ports_radio->click();
  page_->resize(1000, 700);
  page_->show();
  // Each nested layout takes its new size on a turn of the event loop of its own.
  const auto settle = [] {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  };
  settle();
  QWidget* controls = ui_->input_files_tab_splitter->widget(0);
  // Measured in 12-port mode before the file is loaded, so any difference afterwards comes from
  // the file and its picker, not from the mode switch.
  const QSize before = controls->minimumSizeHint();
  const int page_before = page_->minimumSizeHint().width();
  ASSERT_NO_FATAL_FAILURE(loadTwelvePortFile());
  settle();
  QWidget* grid = ui_->input_plot_components_container->findChild<QWidget*>("matrix_widget");
  ASSERT_TRUE(grid);
  // Shows that the grid really is wide; without this the unchanged widths below would also hold
  // for a picker that never grew.
  EXPECT_GT(grid->minimumSizeHint().width(), 700) << "twelve columns of buttons";
  EXPECT_EQ(controls->minimumSizeHint().width(), before.width());
  EXPECT_EQ(page_->minimumSizeHint().width(), page_before);
}

// Beside the input and TDR plots the file rows keep their width: the plots ask for 500 px but
// give way, and the list never scrolls sideways.
TEST_F(UsbCableToolTest, TheFileRowsKeepTheirWidthBesideThePlots) {
  loadFolder(writeCable());
  page_->resize(900, 640);
  page_->show();
  QCoreApplication::processEvents();
  // The list's minimum width covers what its rows need, so the splitter cannot squeeze it until a
  // sideways scroll bar appears.
  EXPECT_GE(ui_->file_set_scrollarea->minimumWidth(),
            ui_->input_files_container->minimumSizeHint().width());
  EXPECT_FALSE(ui_->file_set_scrollarea->horizontalScrollBar()->isVisible());
  const int asked = dpiScaledSize(QSize(500, 250), page_).width();
  for (QWidget* plot : {ui_->input_plot_container, ui_->tdr_plot_container}) {
    // The size hint carries the wish for 500 px, scaled for the screen, while the smaller minimum
    // lets the layout shrink the plot when the page is only 900 px wide.
    EXPECT_GE(plot->sizeHint().width(), asked) << plot->objectName().toStdString();
    EXPECT_LT(plot->minimumSizeHint().width(), asked) << plot->objectName().toStdString();
  }
}

}  // namespace
