/*
 * Drives the PCR check tool through its real page, form and model, and checks what a user would
 * see: rows, cell texts, tooltips, message boxes and saved settings. PcrCheckToolTest opens a page
 * for every test and reads the tool's form and matrix list through short helpers, while
 * PcrCheckPlugin tests the plugin and the tool without a page. Input matrices come from network(),
 * which makes them up in memory. Saved state goes through the shared AppSettings, so groups are
 * removed around the tests. Dialogs block their caller, so each answer has to be set up before the
 * call that opens one.
 */
#include "plugins/tool_pcr_check/pcr_check_tool.h"

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugin_tools/port_network_tools.h"
#include "plugins/tool_pcr_check/plugin_tool_pcr_check.h"
#include "plugins/tool_pcr_check/tests/pcr_check_test_page.h"
#include "ui_pcr_check_tool.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItem>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "testing/log_capture.h"
#include "testing/restart_counting_application.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Core::PortNetwork;
using M = PcrCheckMatrixModel;

// Every call makes a new object, so a test can tell a row's copy from the network it handed over.
// The port count also goes into the file suffix: network(3, "odd3") gets "/data/odd3.s3p".
PortNetworkPtr network(int ports, const QString& name) {
  PortNetworkPtr pn(new PortNetwork());
  pn->setMatrix(orim_test::decayingMatrix(ports, 3), true);
  pn->setName(name);
  pn->setMatrixFile(QString("/data/%1.s%2p").arg(name).arg(ports));
  return pn;
}

using orim_test::RestartCountingApplication;
using pcr_check_test::plugin;

class PcrCheckToolTest : public orim_test::WidgetTest {
 protected:
  // The groups are removed before the page opens, so values left by another test cannot pass for
  // the page's defaults.
  void SetUp() override {
    registerCoreMetaTypes();
    orim_test::initTestSettings();
    for (const char* group : {"pcr_check", "abc"}) AppSettings::remove(group);
    pcr_check_test::openPage(tool_, page_);
  }
  void TearDown() override {
    for (const char* group : {"pcr_check", "abc"}) AppSettings::remove(group);
  }

  Ui::PcrCheckWidget* ui() const { return tool_->ui(); }
  M* model() const { return tool_->model(); }
  QString cell(int row, int column) const { return model()->item(row, column)->text(); }

  // Sends a drag-enter and a drop of the data to the page; the answers of both.
  std::pair<bool, bool> dragAndDrop(QMimeData* data) {
    // Both answers need the event to be handled and accepted. sendEvent() stands first in each
    // condition because isAccepted() means nothing until the page has seen the event.
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    const bool entered = QCoreApplication::sendEvent(page_, &enter) && enter.isAccepted();
    // The count is read between the two events, so a row added by the drag-enter is not mistaken
    // for one added by the drop.
    const int rows_after_enter = model()->rowCount();
    EXPECT_EQ(rows_after_enter, rows_before_) << "a drag-enter must not add";
    // The drop is sent even if the drag-enter was refused, so the page has to refuse unsuitable
    // data at both steps.
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    const bool dropped = QCoreApplication::sendEvent(page_, &drop) && drop.isAccepted();
    return {entered, dropped};
  }

  QSharedPointer<PcrCheckTool> tool_;
  // A QPointer turns null when the page is destroyed, so the fixture never holds a dangling page.
  QPointer<QWidget> page_;
  // A test sets this to the current row count before it calls dragAndDrop(), which compares
  // against it.
  int rows_before_ = 0;
};

class PcrCheckPlugin : public orim_test::WidgetTest {};

TEST_F(PcrCheckPlugin, IdentityAndSecondWindowSetUp) {
  PluginToolPcrCheck& p = plugin();
  EXPECT_EQ(p.getName(), "PCR Check Tool");
  EXPECT_EQ(p.getKind(), "tool");
  EXPECT_EQ(p.getOrder(), 200);
  EXPECT_TRUE(p.setupWindow(nullptr));
  // Capturing starts after the first setupWindow(), so the logged condition belongs to the second
  // call, which still returns true.
  orim_test::LogCapture log;
  EXPECT_TRUE(p.setupWindow(nullptr));
  EXPECT_TRUE(log.contains("!widgets_")) << log.text();

  const ToolBasePtr tool = ToolBase::create("pcr_check");
  ASSERT_TRUE(tool);
  EXPECT_EQ(tool->getId(), "pcr_check");
  EXPECT_EQ(tool->getTitle(true, false), "Passivity / Causality / Reciprocity");
  EXPECT_EQ(tool->getTitle(false, true), "PCR");
  // The expected value is worked out per action: for 2 it is false, for 3 it is true, so action 3
  // is the only one of the six that the tool supports.
  for (int action = 0; action <= 5; ++action)
    EXPECT_EQ(tool->supportsAction(static_cast<ToolBase::ToolActionType>(action)), action == 3)
        << action;
  QWidget other;
  EXPECT_FALSE(tool->ownsWidget(&other));
}

TEST_F(PcrCheckToolTest, PageOpensWithTheDefaults) {
  EXPECT_TRUE(tool_->ownsWidget(page_));
  EXPECT_EQ(ui()->rise_time_percent_lineedit->text(), "40");
  EXPECT_EQ(ui()->data_rate_lineedit->text(), "20");
  EXPECT_EQ(ui()->data_rate_unit_combo->currentText(), "Gbps");
  EXPECT_EQ(ui()->samples_per_ui_spinbox->value(), 32);
  EXPECT_EQ(ui()->pulse_shape_combo->currentText(), "Gaussian");
  EXPECT_EQ(ui()->extrapolation_method_combo->currentText(), "Constant extrapolation");
  // With no matrix in the list there is nothing to plot, so the stack shows its empty page.
  EXPECT_EQ(ui()->plot_containers_stacked->currentWidget(), ui()->plot_empty_page);
  EXPECT_EQ(ui()->pulse_shape_combo->count(), 3);
  EXPECT_EQ(ui()->result_result_type_combo->itemText(3), "Passivity report");
  EXPECT_EQ(ui()->result_check_type_combo->itemData(2).toInt(), 2);
  // Only the end of the tooltip is compared, so its wording can change as long as the shortcut
  // stays last.
  EXPECT_TRUE(ui()->add_entry_button->toolTip().endsWith(" (Alt+A)"))
      << ui()->add_entry_button->toolTip().toStdString();
  EXPECT_TRUE(ui()->remove_entry_button->toolTip().endsWith(" (Alt+R)"));
  EXPECT_EQ(model()->columnCount(), 7);
  EXPECT_EQ(model()->rowCount(), 0);
  // Four plot frames, one per plot page.
  EXPECT_EQ(ui()->plot_magnitude_container_layout->count(), 1);
  EXPECT_EQ(ui()->plot_total_passivity_container_layout->count(), 1);
  EXPECT_EQ(ui()->result_component_matrix_container_layout->count(), 1);

  // The tab order runs through the list buttons, the table, the settings and the result choice.
  const QStringList expected = {
      "add_entry_button",           "remove_entry_button",       "export_entry_button",
      "plot_entry_button",          "remove_all_entries_button", "pn_tableview",
      "rise_time_percent_lineedit", "data_rate_lineedit",        "data_rate_unit_combo",
      "samples_per_ui_spinbox",     "pulse_shape_combo",         "extrapolation_method_combo",
      "check_selected_button",      "check_all_button",          "result_check_type_combo",
      "result_result_type_combo"};
  QStringList order;
  QWidget* w = ui()->add_entry_button;
  // The focus chain is a ring, so the walk ends when it is back at the add button; the do-while
  // lets that button be recorded first. Widgets not in the expected list are passed over, and a
  // name is taken only at its first visit.
  do {
    if (expected.contains(w->objectName()) && !order.contains(w->objectName()))
      order << w->objectName();
    w = w->nextInFocusChain();
  } while (w != ui()->add_entry_button);
  EXPECT_EQ(order, expected);
}

TEST_F(PcrCheckToolTest, UiStateKeysAndFallbacks) {
  ui()->rise_time_percent_lineedit->setText("35.5");
  ui()->pulse_shape_combo->setCurrentIndex(2);
  tool_->saveUiState("abc");
  const QStringList suffixes = {"plot_controls_splitter_state", "rise_time_percent_lineedit",
                                "data_rate_lineedit",           "data_rate_unit_combo",
                                "samples_per_ui_spinbox",       "pulse_shape_combo",
                                "extrapolation_method_combo"};
  for (const QString& suffix : suffixes)
    EXPECT_TRUE(AppSettings::valueExists("abc/" + suffix)) << suffix.toStdString();
  // A combo box is saved by a key and not by its shown text: "Rectangular with Gaussian" is stored
  // as "rectangularWithGaussian". The stored keys must stay stable even if the texts are reworded.
  EXPECT_EQ(AppSettings::getValue("abc/pulse_shape_combo").toString(), "rectangularWithGaussian");
  EXPECT_EQ(AppSettings::getValue("abc/data_rate_unit_combo").toString(), "Gbps");
  tool_->saveUiState("");
  for (const QString& suffix : suffixes)
    EXPECT_TRUE(AppSettings::valueExists("pcr_check/" + suffix)) << suffix.toStdString();

  // The fields are changed first; otherwise the checks would also pass if restoring did nothing.
  ui()->rise_time_percent_lineedit->setText("1");
  ui()->pulse_shape_combo->setCurrentIndex(0);
  tool_->restoreUiState("abc");
  EXPECT_EQ(ui()->rise_time_percent_lineedit->text(), "35.5");
  EXPECT_EQ(ui()->pulse_shape_combo->currentText(), "Rectangular with Gaussian");

  // Unknown combo keys end at "Gaussian" and "Gbps". The pulse shape stood at its third entry
  // before, so the fallback is really set and not just left alone. A sample count that is not a
  // number ends at 1, not at the default of 32, and the valid "zeroPadding" is still taken beside
  // the bad values.
  AppSettings::setValue("abc/pulse_shape_combo", "square");
  AppSettings::setValue("abc/data_rate_unit_combo", "Tbps");
  AppSettings::setValue("abc/samples_per_ui_spinbox", "x");
  AppSettings::setValue("abc/extrapolation_method_combo", "zeroPadding");
  tool_->restoreUiState("abc");
  EXPECT_EQ(ui()->pulse_shape_combo->currentText(), "Gaussian");
  EXPECT_EQ(ui()->data_rate_unit_combo->currentText(), "Gbps");
  EXPECT_EQ(ui()->samples_per_ui_spinbox->value(), 1);
  EXPECT_EQ(ui()->extrapolation_method_combo->currentText(), "Zero padding");
}

TEST_F(PcrCheckToolTest, RowsHoldTheirOwnCopies) {
  const PortNetworkPtr two = network(2, "two");
  const PortNetworkPtr four = network(4, "four");
  // The order is set explicitly because the row's port order text and the later check that this
  // network stays unchanged both depend on it.
  four->setPortOrder(PortNetwork::PortOrderSequential);
  PortNetworkPtr unnamed = network(4, "x");
  // Without a name the row falls back to the file name, so "/data/thru.s4p" shows as "thru.s4p".
  unnamed->setName(QString());
  unnamed->setMatrixFile("/data/thru.s4p");

  EXPECT_EQ(tool_->addToInputPnList(two, true), "");
  EXPECT_EQ(tool_->addToInputPnList(four, true), "");
  EXPECT_EQ(tool_->addToInputPnList(unnamed, true), "");
  ASSERT_EQ(model()->rowCount(), 3);
  EXPECT_EQ(cell(0, 1), "Single-ended");
  EXPECT_EQ(cell(0, 2), "");
  EXPECT_EQ(cell(0, 3), "Total");
  // A two-port matrix has no mode to choose, so its mode cell is disabled and its port order cell
  // stays empty.
  EXPECT_FALSE(model()->flags(model()->index(0, 1)) & Qt::ItemIsEnabled);
  EXPECT_EQ(cell(1, 1), "Mixed-mode");
  EXPECT_EQ(cell(1, 2), "1->N+1, ... , N->2N");
  EXPECT_EQ(cell(2, 0), "thru.s4p");
  EXPECT_TRUE(unnamed->getName().isEmpty()) << "the handed-over network keeps its name";
  EXPECT_NE(model()->networkAt(1).data(), four.data());
  EXPECT_EQ(cell(1, 4), "Undetermined");
  EXPECT_EQ(model()->item(1, 4)->background().color(), QColor("#D0D0D0"));
  EXPECT_EQ(model()->item(1, 4)->foreground().color(), QColor(Qt::black));

  // Editing the row's port order changes its copy only.
  model()->networkAt(1)->setPortOrder(PortNetwork::PortOrderOddEven);
  EXPECT_EQ(four->getPortOrder(), PortNetwork::PortOrderSequential);

  // Checking refuses the whole batch; without checking everything is added.
  const QString refusal =
      tool_->addMatricesToInputPnList({network(4, "ok4"), network(3, "odd3")}, true);
  EXPECT_EQ(refusal, "odd3: The number of ports must be even.");
  EXPECT_EQ(model()->rowCount(), 3);
  EXPECT_EQ(tool_->addMatricesToInputPnList({network(4, "ok4"), network(3, "odd3")}, false), "");
  EXPECT_EQ(model()->rowCount(), 5);
  // After a batch the first new row becomes current: three rows were there, so the new ones are 3
  // and 4 and row 3 is selected.
  EXPECT_EQ(ui()->pn_tableview->currentIndex().row(), 3);
  // The row count is one past the last row, so this selection is ignored and row 3 stays current.
  tool_->selectInputRow(model()->rowCount());
  EXPECT_EQ(ui()->pn_tableview->currentIndex().row(), 3);

  // Dragging a row hands over one network.
  std::unique_ptr<QMimeData> data(model()->mimeData({model()->index(1, 0)}));
  ASSERT_TRUE(data);
  EXPECT_EQ(decodePortNetworkBlocksMimeData(data.get()).size(), 1);

  // Row 3 is still current, so one row goes and four of the five remain.
  ui()->remove_entry_button->click();
  EXPECT_EQ(model()->rowCount(), 4);
  ui()->remove_all_entries_button->click();
  EXPECT_EQ(model()->rowCount(), 0);
}

// A grey check button says why: a red setting first, then the empty list or no selection.
TEST_F(PcrCheckToolTest, DisabledCheckButtonsSayWhy) {
  // Folds the state and the tooltip into one string, so a single comparison covers both.
  const auto reason = [](QPushButton* button) {
    return button->isEnabled() ? QString("enabled") : button->toolTip();
  };
  EXPECT_EQ(reason(ui()->check_all_button), "Add a matrix first.");
  EXPECT_EQ(reason(ui()->check_selected_button), "Select a matrix in the list first.");
  // The list needs a selected matrix from here on; otherwise the two reasons above would hide
  // those about the settings.
  ASSERT_EQ(tool_->addToInputPnList(network(4, "four"), true), "");
  tool_->selectInputRow(0);
  const struct {
    const char* name;
    const char* rise_time;
    const char* data_rate;
    const char* why;
  } cases[] = {
      {"valid", "40", "20", "enabled"},
      {"data rate 0", "40", "0", "The data rate must be a positive number."},
      {"empty data rate", "40", "", "The data rate must be a positive number."},
      {"negative rise time", "-1", "0", "The rise time must be a positive number."},
  };
  // Each case sets both fields, so none inherits a value from the one before. In the last case
  // both are wrong, -1 and 0, and the rise time is the one reported.
  for (const auto& c : cases) {
    ui()->rise_time_percent_lineedit->setText(c.rise_time);
    ui()->data_rate_lineedit->setText(c.data_rate);
    EXPECT_EQ(reason(ui()->check_all_button), c.why) << c.name;
    EXPECT_EQ(reason(ui()->check_selected_button), c.why) << c.name;
  }
}

TEST_F(PcrCheckToolTest, PublicActionAndDrops) {
  orim_test::AnsweredQuestions answers;
  // Two boxes are expected, each closed with Close: one for the refused matrix and one for the
  // mixed drop further down.
  answers.answer(orim_test::Answer::press(QMessageBox::Close))
      .answer(orim_test::Answer::press(QMessageBox::Close));
  tool_->handlePublicAction(0, network(3, "odd3"));
  EXPECT_EQ(model()->rowCount(), 0);
  ASSERT_EQ(answers.asked().size(), 1u);
  EXPECT_EQ(answers.asked()[0].title, "Error Adding Matrix");
  EXPECT_EQ(answers.asked()[0].icon, QMessageBox::Critical);
  {
    orim_test::LogCapture log;
    // Action 1 adds nothing: the list was empty before, and it holds one row after the next call
    // adds its own.
    tool_->handlePublicAction(1, network(4, "four"));
    EXPECT_TRUE(log.contains("0")) << log.text();
  }
  tool_->handlePublicAction(0, network(4, "four"));
  EXPECT_EQ(model()->rowCount(), 1);

  // Stays valid for both drops below, because the first one is refused and leaves the count at 1.
  rows_before_ = model()->rowCount();
  QMimeData text_only;
  text_only.setUrls({QUrl::fromLocalFile("/data/notes.txt")});
  EXPECT_EQ(dragAndDrop(&text_only), std::make_pair(false, false));
  EXPECT_EQ(model()->rowCount(), 1);

  // A drop takes what it can, unlike the checked batch call, which refuses everything: "valid4" is
  // added and "odd3" is listed in the message.
  std::unique_ptr<QMimeData> blocks(
      encodePortNetworkBlocksMimeData({network(4, "valid4"), network(3, "odd3")}));
  EXPECT_EQ(dragAndDrop(blocks.get()), std::make_pair(true, true));
  EXPECT_EQ(model()->rowCount(), 2);
  EXPECT_EQ(cell(1, 0), "valid4");
  ASSERT_EQ(answers.asked().size(), 2u);
  EXPECT_EQ(answers.asked()[1].title, "Couldn't Add Some Matrices");
  EXPECT_EQ(answers.asked()[1].text,
            "The following matrices could not be loaded:\nodd3: The number of ports must be even.");
}

// Answers the preferences dialog once it shows: user ranges with the good limit at 8 mV, then
// OK, or Cancel.
void answerPreferences(bool accept) {
  // The zero timer only queues the lambda; it runs once the dialog's own event loop is spinning.
  // This function must therefore be called before the action that opens the dialog, since that
  // action does not return until the dialog closes.
  QTimer::singleShot(0, [accept] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Configure PCR");
    if (!accept) {
      dialog->reject();
      return;
    }
    dialog->findChild<QRadioButton*>("ranges_user_radio")->click();
    auto* good = dialog->findChild<QLineEdit*>("good_stop_lineedit");
    good->clear();
    // Key clicks reach the field as a user's typing does and emit textEdited, which setText()
    // would not.
    QTest::keyClicks(good, "8");
    dialog->findChild<QDialogButtonBox*>("dialog_button_box")
        ->button(QDialogButtonBox::Ok)
        ->click();
  });
}

TEST_F(PcrCheckToolTest, ConfigureReclassifiesStoredResults) {
  // Clears any user limits, so the default limits of 5, 10 and 15 mV apply at the start.
  AppSettings::remove("solver/pcr");
  RestartCountingApplication app;
  ASSERT_EQ(tool_->addToInputPnList(network(4, "four"), false), "");
  auto info = Core::PcrCheckInfoPtr::create();
  Core::PcrComponentInfo element;
  element.time_ = {0.0, 1e-12};
  // 7 mV lies between the default limits of 5 and 10, so the stored level is "acceptable"; with
  // the good limit raised to 8 it becomes "good".
  element.quality_estimation_ = {7.0, 1};
  info->passivity_info_.setComponentInfo(0, 0, element);
  // The results are put straight into the roles of the row's first item, so no check has to run.
  // This happens before the row is selected, so the selection already finds them.
  model()->item(0, 0)->setData(QVariant::fromValue(info), M::kCheckInfoRole);
  model()->item(0, 0)->setData(QVariant::fromValue(PcrMatrixSettingsPtr::create()),
                               M::kMatrixSettingsRole);
  tool_->selectInputRow(0);
  // Looks the button up anew on each call, so no pointer is kept while the configuration may
  // rebuild the matrix. A missing button gives "none" instead of a crash.
  auto picker_level = [this] {
    auto* button =
        tool_->matrixWidget()->tabWidget()->findChild<QPushButton*>("matrix_button_0_0_0");
    return button ? button->property("quality_estimation").toString() : QString("none");
  };
  EXPECT_EQ(picker_level(), "acceptable");

  answerPreferences(false);
  tool_->handleActionConfigure();
  EXPECT_EQ(app.restarts, 0);
  // Cancelling must not classify anything: the cell still reads "Undetermined" although the row
  // holds a 7 mV result.
  EXPECT_EQ(cell(0, 4), "Undetermined");
  EXPECT_FALSE(AppSettings::valueExists("solver/pcr/user_defined_ranges"));

  answerPreferences(true);
  tool_->handleActionConfigure();
  EXPECT_EQ(app.restarts, 1);
  EXPECT_TRUE(AppSettings::getValue("solver/pcr/user_defined_ranges").toBool());
  EXPECT_EQ(cell(0, 4), "Good") << "7 mV is good below the new 8 mV limit";
  EXPECT_EQ(picker_level(), "good");
  EXPECT_EQ(cell(0, 5), "Undetermined") << "no causality result";
  // TearDown() removes only the "pcr_check" and "abc" groups, so the limits stored here are
  // removed by the test itself.
  AppSettings::remove("solver/pcr");
}

}  // namespace
