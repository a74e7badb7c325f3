// The Analysis panel offscreen: the input list and its checks, the inputs prepared per mode,
// the stored controls, and the rules of the time and eye pages.
#include "plugins/tool_analysis/analysis_dock_widget.h"

#include "core/startup/core_meta_types.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/log.h"
#include "libraries/support_widgets/wheel_focus_guard.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugins/common_tdr_tdt/common_tdr_tdt.h"
#include "plugins/common_tdr_tdt/tdr_tdt_block_items.h"
#include "plugins/common_tdr_tdt/tdr_tdt_block_view.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/wheel_turns.h"
#include "testing/widgets/widget_test_env.h"
#include "ui_analysis_dock_widget.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItem>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using orim_test::Answer;

// The port count is also passed as the last argument of randomPassive, so networks of equal size
// are built by the same call and differ in name and file only.
PortNetworkPtr network(int ports, const QString& name) {
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(orim_test::randomPassive(ports, 4, static_cast<unsigned>(ports)), true);
  pn->setName(name);
  pn->setMatrixFile(QStringLiteral("/data/") + name);
  return pn;
}

const char kPrefix[] = "analysis_dock_test";

// The user messages emitted while it lives, with their levels.
struct Messages {
  // Listens from its construction on, so a test creates it after its preparations to leave their
  // messages out.
  Messages() {
    connection = QObject::connect(&MessageOutputRegisterer::instance(),
                                  &MessageOutputRegisterer::messageReceived,
                                  [this](MessageLevel::Type level, const QString& text) {
                                    levels.append(level);
                                    texts.append(text);
                                  });
  }
  // The connected lambda holds this object's address, so the connection must not outlive it.
  ~Messages() { QObject::disconnect(connection); }
  QList<MessageLevel::Type> levels;
  QStringList texts;
  QMetaObject::Connection connection;
};

class AnalysisDockWidgetTest : public orim_test::WidgetTest {
 protected:
  AnalysisDockWidgetTest() {
    // Types, resources and test settings are set up before the panel is built. Keys left by an
    // earlier run are removed first, so that each test starts from the defaults, and the
    // destructor clears what the test stored.
    registerCoreMetaTypes();
    initCommonTdrTdtResources();
    orim_test::initTestSettings();
    AppSettings::remove(kPrefix);
    dock_.reset(new AnalysisDockWidget(kPrefix));
  }
  ~AnalysisDockWidgetTest() override { AppSettings::remove(kPrefix); }

  Ui::AnalysisDockWidget* ui() const { return dock_->ui(); }
  // Returns the texts as shown, which can differ from the names of the networks behind them.
  QStringList listed() const {
    QStringList texts;
    for (int row = 0; row < dock_->inputModel()->rowCount(); ++row)
      texts << dock_->inputModel()->item(row)->text();
    return texts;
  }
  // Puts a network into the list without the checks, for mixes the checker refuses.
  void listDirectly(const PortNetworkPtr& pn) {
    auto* item = new QStandardItem(pn->getName());
    // Qt::UserRole is the role under which the tests find the networks that the panel itself has
    // listed, so an entry added here looks the same to it. The model takes ownership of the item.
    item->setData(QVariant::fromValue(pn), Qt::UserRole);
    dock_->inputModel()->appendRow(item);
  }
  // Goes through the radio buttons, as a user would, so that the panel's own reactions to a mode
  // change run too.
  void setMode(AnalysisDockWidget::Mode mode) {
    (mode == AnalysisDockWidget::FreqDomain   ? ui()->mode_freq_domain
     : mode == AnalysisDockWidget::TimeDomain ? ui()->mode_time_domain
                                              : ui()->mode_eye_diagram)
        ->setChecked(true);
  }
  bool isRed(QLineEdit* edit) const { return edit->styleSheet().contains("color: red"); }
  // Looks the entry up by its data and not by its row. The data has to be present: findData gives
  // -1 otherwise, and there is no item to ask.
  bool enabledItem(QComboBox* combo, int data) const {
    const auto* model = qobject_cast<QStandardItemModel*>(combo->model());
    return model->item(combo->findData(data))->isEnabled();
  }

  std::unique_ptr<AnalysisDockWidget> dock_;
};

// An empty list takes its port count from the first accepted network; an odd count is refused even
// there.
TEST_F(AnalysisDockWidgetTest, AListRefusesOddAndMixedPortCountsAndSaysWhy) {
  QSignalSpy changed(dock_.get(), &AnalysisDockWidget::inputChanged);
  {
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::press(QMessageBox::Close));
    dock_->addPortNetworks({network(3, "x")});
    ASSERT_EQ(questions.asked().size(), 1u);
    EXPECT_EQ(questions.asked()[0].title, "Couldn't Add Some Matrices");
    EXPECT_EQ(questions.asked()[0].text,
              "The following matrices could not be loaded:\nx: The number of ports must be even.");
  }
  EXPECT_TRUE(listed().isEmpty());
  // A call that starts with an empty list emits twice, even when nothing is accepted. The mixed
  // call below does the same, which makes the total of 4.
  EXPECT_EQ(changed.size(), 2);
  EXPECT_EQ(dock_->matrixWidget()->tab_port_counts_.value(0, 0), 0);

  {
    orim_test::AnsweredQuestions questions;
    questions.answer(Answer::press(QMessageBox::Close));
    // The two-port comes first and sets the count, so the four-port after it is refused.
    dock_->addPortNetworks({network(2, "two"), network(4, "four")});
  }
  EXPECT_EQ(listed(), QStringList{"two"});

  dock_->addPortNetworks({});
  EXPECT_EQ(changed.size(), 4) << "an empty call emits nothing";
}

TEST_F(AnalysisDockWidgetTest, AFilledListRefusesOtherPortCountsAndListedNames) {
  dock_->addPortNetworks({network(4, "four")});
  QSignalSpy changed(dock_.get(), &AnalysisDockWidget::inputChanged);
  orim_test::AnsweredQuestions questions;
  questions.answer(Answer::press(QMessageBox::Close));
  PortNetworkPtr same_name = network(4, "four");
  // Same name but another file, which shows that duplicates are recognised by name and not by
  // path.
  same_name->setMatrixFile("/other/four");
  dock_->addPortNetworks({network(2, "two"), same_name, network(4, "new")});
  ASSERT_EQ(questions.asked().size(), 1u);
  // The refusals of one call are gathered into a single question in the order of the arguments,
  // and the valid third network is still added.
  EXPECT_EQ(questions.asked()[0].text,
            "The following matrices could not be loaded:\n"
            "two: Invalid number of ports. A network of 4 ports is needed; this one has 2.\n"
            "four: Data with the same name is already loaded.");
  EXPECT_EQ(listed(), (QStringList{"four", "new"}));
  // Adding to a list that already has entries emits once, unlike the first filling.
  EXPECT_EQ(changed.size(), 1);
  EXPECT_EQ(ui()->input_treeview->currentIndex().row(), 1) << "the first new row is current";
}

TEST_F(AnalysisDockWidgetTest, TouchstoneSuffixesAreLeftOutOfTheListedNames) {
  // The suffix is removed whatever its case and number of digits, but only at the very end:
  // "line.b.s2p" keeps its inner dot and ".bak" protects the suffix before it. All five have four
  // ports, so the digits are not compared with the real port count.
  dock_->addPortNetworks({network(4, "thru.s4p"), network(4, "THRU.S12P"), network(4, "line.b.s2p"),
                          network(4, "thru.s4p.bak"), network(4, "measured")});
  EXPECT_EQ(listed(), (QStringList{"thru", "THRU", "line.b", "thru.s4p.bak", "measured"}));
  // The list holds the networks themselves.
  EXPECT_EQ(dock_->inputModel()->item(0)->data(Qt::UserRole).value<PortNetworkPtr>()->getName(),
            "thru.s4p");
}

// With differential mode on, only the four-port is converted; the two-port and the five-port pass
// through as single-ended copies.
TEST_F(AnalysisDockWidgetTest, FrequencyInputsArePreparedPerPortCount) {
  for (int ports : {2, 5, 4}) listDirectly(network(ports, QString("n%1").arg(ports)));
  ui()->freq_diff_mode_checkbox->setChecked(true);
  ui()->freq_diff_mode_port_order_combo->setCurrentIndex(1);  // sequential
  Messages messages;
  const QList<PortNetworkPtr> inputs = dock_->getInputPortNetworks();
  ASSERT_EQ(inputs.size(), 3);
  // Inputs that cannot be converted to differential mode are passed on without a message.
  EXPECT_EQ(messages.texts, QStringList());
  const auto listed_pn = [&](int row) {
    return dock_->inputModel()->item(row)->data(Qt::UserRole).value<PortNetworkPtr>();
  };
  EXPECT_NE(inputs[0], listed_pn(0)) << "copies, not the listed networks";
  EXPECT_EQ(inputs[0]->getMatrix(), listed_pn(0)->getMatrix());
  EXPECT_EQ(inputs[1]->getMatrix().getPortDefinitionType(), PortDefinitionSingleEnded);
  EXPECT_EQ(inputs[1]->getMatrix(), listed_pn(1)->getMatrix());
  // The expected matrix is built by hand from a clone: the sequential port order is set first and
  // the conversion follows, because the order determines which ports form a pair.
  PortNetworkPtr expected = listed_pn(2)->clone();
  expected->setPortOrder(1);
  expected->convertMatrixToDifferentialWithDefaultMapping(true);
  EXPECT_EQ(inputs[2]->getMatrix().getPortDefinitionType(), PortDefinitionHybrid);
  EXPECT_EQ(inputs[2]->getMatrix(), expected->getMatrix());
  // The conversion worked on a copy, so the listed network has to be single-ended still.
  EXPECT_EQ(listed_pn(2)->getMatrix().getPortDefinitionType(), PortDefinitionSingleEnded);
  // With the argument 2, two of the three listed networks come back.
  EXPECT_EQ(dock_->getInputPortNetworks(2).size(), 2);

  ui()->freq_parameter_type_combo->setCurrentIndex(ui()->freq_parameter_type_combo->findText("Z"));
  // The parameter type applies to each input, including the five-port and the one converted to
  // hybrid mode.
  for (const PortNetworkPtr& pn : dock_->getInputPortNetworks())
    EXPECT_EQ(pn->getMatrix().getParameterType(), ParameterZ);
}

// This variant saves the copy where the settings change nothing, so the first checks compare
// pointers and not contents. Callers must therefore not modify what they get, as it may be the
// listed network itself.
TEST_F(AnalysisDockWidgetTest, InputsToReadAreSharedOnlyWhereNothingChanges) {
  for (int ports : {2, 4}) listDirectly(network(ports, QString("n%1").arg(ports)));
  const auto listed_pn = [&](int row) {
    return dock_->inputModel()->item(row)->data(Qt::UserRole).value<PortNetworkPtr>();
  };
  QList<PortNetworkPtr> read = dock_->getInputPortNetworksToRead();
  EXPECT_EQ(read[0], listed_pn(0));
  EXPECT_EQ(read[1], listed_pn(1));
  ui()->freq_diff_mode_checkbox->setChecked(true);
  read = dock_->getInputPortNetworksToRead();
  EXPECT_EQ(read[0], listed_pn(0)) << "a 2-port stays as it is";
  // Only the input that really needs converting is replaced by a copy; its listed original stays
  // single-ended.
  EXPECT_NE(read[1], listed_pn(1));
  EXPECT_EQ(read[1]->getMatrix().getPortDefinitionType(), PortDefinitionHybrid);
  EXPECT_EQ(listed_pn(1)->getMatrix().getPortDefinitionType(), PortDefinitionSingleEnded);
}

// A failed conversion does not drop the input: it is returned in S form, and one error is reported
// for each.
TEST_F(AnalysisDockWidgetTest, AnUnsupportedTypeIsReportedPerInputAndLeavesS) {
  listDirectly(network(2, "a"));
  listDirectly(network(2, "b"));
  ui()->freq_parameter_type_combo->setCurrentIndex(ui()->freq_parameter_type_combo->findText("H"));
  Messages messages;
  const QList<PortNetworkPtr> inputs = dock_->getInputPortNetworks();
  ASSERT_EQ(inputs.size(), 2);
  // Required before the loop, which indexes the texts and levels by input.
  ASSERT_EQ(messages.texts.size(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(messages.levels[i], MessageLevel::Error);
    EXPECT_TRUE(messages.texts[i].contains("Conversion from S to H or G matrix is not supported."))
        << messages.texts[i].toStdString();
    EXPECT_EQ(inputs[i]->getMatrix().getParameterType(), ParameterS);
  }
}

TEST_F(AnalysisDockWidgetTest, RestoringWithoutKeysGivesTheDefaults) {
  // The fixture has removed the stored keys, so each control falls back to its default. The runs
  // in the time page's solver test build on these values: a period of 10 ns in steps of 2 ps makes
  // 5000 samples.
  dock_->restoreUiState(QString());
  EXPECT_EQ(dock_->getMode(), AnalysisDockWidget::FreqDomain);
  EXPECT_TRUE(ui()->x_axis_scale_linear_radio->isChecked());
  EXPECT_TRUE(ui()->y_axis_scale_linear_radio->isChecked());
  EXPECT_TRUE(ui()->freq_type_magnphase_radio->isChecked());
  // The tab name follows from the magnitude/phase radio button checked above it.
  EXPECT_EQ(dock_->matrixWidget()->tabWidget()->tabText(0), "Magn.");
  EXPECT_EQ(ui()->freq_parameter_type_combo->currentText(), "S");
  EXPECT_EQ(ui()->freq_diff_mode_port_order_combo->currentData().toInt(), 0);
  const auto s = dock_->getTdrTdtSettings();
  EXPECT_EQ(s->rise_time_.value, 35.0);
  EXPECT_EQ(s->rise_time_.unit, TimePs);
  EXPECT_EQ(s->period_.value, 10.0);
  EXPECT_EQ(s->period_.unit, TimeNs);
  EXPECT_EQ(s->time_step_.value, 2.0);
  EXPECT_EQ(s->time_step_.unit, TimePs);
  EXPECT_EQ(s->amplitude_.value, 1.0);
  EXPECT_EQ(s->amplitude_.unit, 2);
  EXPECT_EQ(s->source1_delay_.value, 0.0);
  EXPECT_EQ(s->source1_delay_.unit, TimeNs);
  EXPECT_EQ(s->ideal_tx_line_length_.value, 0.0);
  EXPECT_EQ(s->ideal_tx_line_length_.unit, TimeS);
  EXPECT_EQ(ui()->eye_rise_fall_time_lineedit->text(), "30");
  EXPECT_EQ(ui()->eye_rise_fall_time_unit_combo->currentText(), "ps");
  EXPECT_EQ(ui()->eye_data_rate_lineedit->text(), "10");
  EXPECT_EQ(ui()->eye_data_rate_unit_combo->currentText(), "Gbps");
  EXPECT_EQ(ui()->eye_bits_spinbox->value(), 9);
}

// Moves the controls off their defaults, saves them, checks the stored values one by one, and then
// compares a second panel restored from the same keys. A control left at its default would prove
// nothing, since it would come back without being stored.
TEST_F(AnalysisDockWidgetTest, EveryStoredControlComesBack) {
  // The key is also the widget's object name, which lets the last loop find the control in both
  // panels.
  struct Case {
    const char* key;
    QVariant stored;  // the value written after the change below
  };
  // Every control off its default; the time radio ends in time mode.
  ui()->mode_time_domain->setChecked(true);
  ui()->freq_parameter_type_combo->setCurrentIndex(ui()->freq_parameter_type_combo->findText("T"));
  ui()->freq_diff_mode_checkbox->setChecked(true);
  ui()->freq_diff_mode_port_order_combo->setCurrentIndex(1);
  ui()->x_axis_scale_log_radio->setChecked(true);
  ui()->y_axis_scale_log_radio->setChecked(true);
  ui()->freq_type_reim_radio->setChecked(true);
  // The text is decoded as UTF-8 because of the "µs" entry. It must match an entry exactly, since
  // a failed search would leave the combo box without a selection.
  const auto unit = [](QComboBox* combo, const char* text) {
    combo->setCurrentIndex(combo->findText(QString::fromUtf8(text)));
  };
  ui()->time_delay1_lineedit->setText("-5");
  unit(ui()->time_delay1_unit_combo, "fs");
  ui()->time_delay2_lineedit->setText("7");
  unit(ui()->time_delay2_unit_combo, "ms");
  ui()->time_add_ideal_line_spinbox->setValue(12.5);
  unit(ui()->time_add_ideal_line_unit_combobox, "ns");
  ui()->time_rise_time_lineedit->setText("20");
  unit(ui()->time_rise_time_unit_combo, "ns");
  ui()->time_period_lineedit->setText("3");
  // Shown as "µs" but expected as "us" in the table below: what is stored is not the displayed
  // text.
  unit(ui()->time_period_unit_combo, "µs");
  ui()->time_step_lineedit->setText("1.5");
  unit(ui()->time_step_unit_combo, "s");
  ui()->time_amplitude_lineedit->setText("400");
  unit(ui()->time_amplitude_unit_combo, "mV");
  ui()->eye_diff_mode_checkbox->setChecked(true);
  ui()->eye_diff_mode_port_order_combo->setCurrentIndex(1);
  ui()->eye_rise_fall_time_lineedit->setText("25");
  unit(ui()->eye_rise_fall_time_unit_combo, "fs");
  ui()->eye_data_rate_lineedit->setText("28");
  unit(ui()->eye_data_rate_unit_combo, "Mbps");
  ui()->eye_bits_spinbox->setValue(7);

  const QVector<Case> cases = {
      {"mode_freq_domain", false},
      {"mode_time_domain", true},
      {"mode_eye_diagram", false},
      {"freq_parameter_type_combo", "T"},
      {"freq_diff_mode_checkbox", true},
      {"freq_diff_mode_port_order_combo", "sequential"},
      {"x_axis_scale_linear_radio", false},
      {"x_axis_scale_log_radio", true},
      {"y_axis_scale_linear_radio", false},
      {"y_axis_scale_log_radio", true},
      {"freq_type_reim_radio", true},
      {"freq_type_magnphase_radio", false},
      {"time_delay1_lineedit", "-5"},
      {"time_delay1_unit_combo", "fs"},
      {"time_delay2_lineedit", "7"},
      {"time_delay2_unit_combo", "ms"},
      {"time_add_ideal_line_spinbox", 12.5},
      {"time_add_ideal_line_unit_combobox", "ns"},
      {"time_rise_time_lineedit", "20"},
      {"time_rise_time_unit_combo", "ns"},
      {"time_period_lineedit", "3"},
      {"time_period_unit_combo", "us"},
      {"time_step_lineedit", "1.5"},
      {"time_step_unit_combo", "s"},
      {"time_amplitude_lineedit", "400"},
      {"time_amplitude_unit_combo", "mV"},
      {"eye_diff_mode_checkbox", true},
      {"eye_diff_mode_port_order_combo", "sequential"},
      {"eye_rise_fall_time_lineedit", "25"},
      {"eye_rise_fall_time_unit_combo", "fs"},
      {"eye_data_rate_lineedit", "28"},
      {"eye_data_rate_unit_combo", "Mbps"},
      {"eye_bits_spinbox", 7},
  };
  ASSERT_EQ(cases.size(), 33);
  dock_->saveUiState(QString());
  const QString prefix = QString::fromLatin1(kPrefix) + "/";
  // The number of stored keys has to equal the table's, so a newly stored control fails the test
  // until it gets a row here.
  EXPECT_EQ(AppSettings::getKeys(kPrefix).size(), 33);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(AppSettings::valueExists(prefix + c.key));
    // Both sides are compared as text, so the type in which the settings hand a value back does
    // not matter.
    EXPECT_EQ(AppSettings::getValue(prefix + c.key).toString(), c.stored.toString());
  }

  // A separate panel with the same prefix, so that the values can only come from the settings and
  // not from the first panel's widgets.
  AnalysisDockWidget restored(kPrefix);
  restored.restoreUiState(QString());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    QWidget* before = dock_->findChild<QWidget*>(c.key);
    QWidget* after = restored.findChild<QWidget*>(c.key);
    ASSERT_NE(after, nullptr);
    // QAbstractButton covers radio buttons and check boxes alike. QDoubleSpinBox and QSpinBox are
    // unrelated by inheritance, so each needs its own branch, and what is left over must be a
    // QSpinBox.
    if (auto* b = qobject_cast<QAbstractButton*>(before))
      EXPECT_EQ(qobject_cast<QAbstractButton*>(after)->isChecked(), b->isChecked());
    else if (auto* cb = qobject_cast<QComboBox*>(before))
      EXPECT_EQ(qobject_cast<QComboBox*>(after)->currentData(), cb->currentData());
    else if (auto* e = qobject_cast<QLineEdit*>(before))
      EXPECT_EQ(qobject_cast<QLineEdit*>(after)->text(), e->text());
    else if (auto* d = qobject_cast<QDoubleSpinBox*>(before))
      EXPECT_EQ(qobject_cast<QDoubleSpinBox*>(after)->value(), d->value());
    else
      EXPECT_EQ(qobject_cast<QSpinBox*>(after)->value(), qobject_cast<QSpinBox*>(before)->value());
  }
  EXPECT_EQ(restored.getMode(), AnalysisDockWidget::TimeDomain);
}

// Without a network the buttons are off, and Calculate tells the user in its tool tip what is
// missing.
TEST_F(AnalysisDockWidgetTest, TimePageWithoutInputOffersNothing) {
  dock_->restoreUiState(QString());
  setMode(AnalysisDockWidget::TimeDomain);
  EXPECT_FALSE(ui()->time_calculate_button->isEnabled());
  EXPECT_EQ(ui()->time_calculate_button->toolTip(), "Add a network to the input list first.");
  EXPECT_FALSE(ui()->time_auto_assign_channels_button->isEnabled());
  EXPECT_FALSE(ui()->time_unassign_channels_button->isEnabled());
  EXPECT_EQ(dock_->channelDiagram()->blockItem(), nullptr);
}

TEST_F(AnalysisDockWidgetTest, AutoAssignAttachesTheFirstPortsAndFreesTheSources) {
  dock_->restoreUiState(QString());
  setMode(AnalysisDockWidget::TimeDomain);
  dock_->addPortNetworks({network(2, "line")});
  // Differential needs two channels with ports, so its entry is off until the assignment below.
  EXPECT_FALSE(enabledItem(ui()->time_simulation_type_combo, 1));
  ui()->time_auto_assign_channels_button->click();
  // The map goes from channel to port, with 0 for a channel that has no port; a two-port leaves
  // channels 3 and 4 free.
  EXPECT_EQ(dock_->workingTdrTdtSettings()->channel_ports_,
            (QMap<qint32, qint32>{{1, 1}, {2, 2}, {3, 0}, {4, 0}}));
  EXPECT_TRUE(enabledItem(ui()->time_simulation_type_combo, 1));
  for (int k = 1; k <= 4; ++k)
    EXPECT_EQ(enabledItem(ui()->time_source1_channel_combo, k), k <= 2) << k;
  EXPECT_EQ(ui()->time_source1_channel_combo->currentData().toInt(), 1);
  EXPECT_EQ(ui()->time_source2_channel_combo->currentData().toInt(), 2);
  EXPECT_TRUE(ui()->time_calculate_button->isEnabled());
  // The port endings are counted from zero and the channels from one, so index 1 is port 2.
  EXPECT_EQ(dock_->channelDiagram()->blockItem()->portEndings()[1]->channel(), 2);

  // Picking source 1's channel for source 2 swaps the two.
  ui()->time_simulation_type_combo->setCurrentIndex(1);
  // Entry 0 is channel 1, which source 1 holds at this moment. The swap keeps the two sources from
  // sharing a channel.
  ui()->time_source2_channel_combo->setCurrentIndex(0);
  EXPECT_EQ(ui()->time_source1_channel_combo->currentData().toInt(), 2);
  EXPECT_EQ(ui()->time_source2_channel_combo->currentData().toInt(), 1);

  // Unassigning everything falls back to single-ended with nothing to calculate.
  ui()->time_unassign_channels_button->click();
  // With no ports assigned the differential entry cannot stay selected, so the type goes back to
  // 0.
  EXPECT_EQ(ui()->time_simulation_type_combo->currentData().toInt(), 0);
  EXPECT_FALSE(ui()->time_calculate_button->isEnabled());
  EXPECT_EQ(ui()->time_calculate_button->toolTip(),
            "The source channel has no port: assign the channels first.");
  EXPECT_FALSE(ui()->time_unassign_channels_button->isEnabled());
}

// There are four channels, so ports 5 and 6 of a six-port remain unassigned.
TEST_F(AnalysisDockWidgetTest, AutoAssignOnASixPortTakesFourChannels) {
  setMode(AnalysisDockWidget::TimeDomain);
  dock_->addPortNetworks({network(6, "six")});
  ui()->time_auto_assign_channels_button->click();
  EXPECT_EQ(dock_->workingTdrTdtSettings()->channel_ports_,
            (QMap<qint32, qint32>{{1, 1}, {2, 2}, {3, 3}, {4, 4}}));
}

TEST_F(AnalysisDockWidgetTest, DiagramChoicesMoveAndDetachPorts) {
  setMode(AnalysisDockWidget::TimeDomain);
  dock_->addPortNetworks({network(2, "line")});
  ui()->time_auto_assign_channels_button->click();
  // Channel 2 onto port 1 takes it from channel 1.
  dock_->onTimePortChannelChange(1, 2);
  EXPECT_EQ(dock_->workingTdrTdtSettings()->channel_ports_,
            (QMap<qint32, qint32>{{1, 0}, {2, 1}, {3, 0}, {4, 0}}));
  // "None" on port 1 parks it under channel 0; Unassign All stays offered.
  emit dock_->channelDiagram()->portChannelChanged(1, 0);
  EXPECT_EQ(dock_->workingTdrTdtSettings()->channel_ports_,
            (QMap<qint32, qint32>{{0, 1}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
  // The port parked under channel 0 still counts as something to unassign, although channels 1 to
  // 4 are all empty.
  EXPECT_TRUE(ui()->time_unassign_channels_button->isEnabled());
  ui()->time_unassign_channels_button->click();
  EXPECT_EQ(dock_->workingTdrTdtSettings()->channel_ports_.value(0), 0);
  EXPECT_FALSE(ui()->time_unassign_channels_button->isEnabled());

  // Sent through the diagram's signal, so the panel's connection is tested too. The order has to
  // reach both the working settings and the copy that the block is drawn from.
  emit dock_->channelDiagram()->blockPortOrderChanged(Core::PortNetwork::PortOrderOddEven);
  EXPECT_EQ(dock_->workingTdrTdtSettings()->port_order_, 0);
  EXPECT_EQ(dock_->channelDiagram()->blockItem()->settings()->port_order_, 0);
}

TEST_F(AnalysisDockWidgetTest, NonPositiveSignalFieldsTurnRedAndBlockCalculate) {
  dock_->restoreUiState(QString());
  setMode(AnalysisDockWidget::TimeDomain);
  dock_->addPortNetworks({network(2, "line")});
  ui()->time_auto_assign_channels_button->click();
  // Confirms that the page is ready to calculate, so that the failures below can come only from
  // the rise time.
  ASSERT_TRUE(ui()->time_calculate_button->isEnabled());
  // Zero, a negative value and an empty field are each refused.
  for (const char* text : {"0", "-5", ""}) {
    SCOPED_TRACE(text);
    ui()->time_rise_time_lineedit->setText(text);
    dock_->updateWidgetStates();
    EXPECT_TRUE(isRed(ui()->time_rise_time_lineedit));
    EXPECT_FALSE(ui()->time_calculate_button->isEnabled());
    EXPECT_EQ(ui()->time_calculate_button->toolTip(), "Enter a valid rise time.");
  }
  ui()->time_rise_time_lineedit->setText("35");
  // A delay may be negative, unlike the rise time: it stays in its normal colour and does not
  // block Calculate.
  ui()->time_delay1_lineedit->setText("-5");
  dock_->updateWidgetStates();
  EXPECT_FALSE(isRed(ui()->time_rise_time_lineedit));
  EXPECT_FALSE(isRed(ui()->time_delay1_lineedit));
  EXPECT_TRUE(ui()->time_calculate_button->isEnabled());
}

// In single-ended mode the second source plays no part, yet its channel and polarization are still
// handed over from the working settings. Only its delay is replaced.
TEST_F(AnalysisDockWidgetTest, SingleEndedSettingsKeepTheWorkingSourceTwo) {
  dock_->restoreUiState(QString());
  setMode(AnalysisDockWidget::TimeDomain);
  dock_->addPortNetworks({network(4, "pair")});
  ui()->time_auto_assign_channels_button->click();
  // The field is hidden in this mode, so the 9 entered here must not show up; the settings return
  // a delay of 0 ns.
  ui()->time_delay2_lineedit->setText("9");
  ui()->time_polarization2_combo->setCurrentIndex(0);
  const auto s = dock_->getTdrTdtSettings();
  EXPECT_EQ(s->simulation_type_, 0);
  EXPECT_EQ(s->source1_channel_, 1);
  EXPECT_TRUE(s->source1_polarization_);
  // On a four-port, auto-assign puts source 2 on channel 3, whereas the two-port in the earlier
  // test gets channel 2.
  EXPECT_EQ(s->source2_channel_, 3);
  EXPECT_FALSE(s->source2_polarization_);
  EXPECT_EQ(s->source2_delay_.value, 0.0);
  EXPECT_EQ(s->source2_delay_.unit, TimeNs);
  EXPECT_EQ(s->tdt_enabled_channels_, (QVector<qint32>{1, 2, 3, 4}));
  EXPECT_EQ(s->channel_ports_, (QMap<qint32, qint32>{{1, 1}, {2, 2}, {3, 3}, {4, 4}}));
  // isVisibleTo asks whether the field would show if the panel did. The panel is never opened
  // here, so isVisible would be false for any field.
  EXPECT_FALSE(ui()->time_delay2_lineedit->isVisibleTo(dock_.get()));
}

TEST_F(AnalysisDockWidgetTest, EyePageIsAlwaysDifferentialAndReadsItsFields) {
  dock_->restoreUiState(QString());
  setMode(AnalysisDockWidget::EyeDiagram);
  // The box is checked and locked, so the user cannot leave differential mode, but the port order
  // can still be chosen.
  EXPECT_TRUE(ui()->eye_diff_mode_checkbox->isChecked());
  EXPECT_FALSE(ui()->eye_diff_mode_checkbox->isEnabled());
  EXPECT_TRUE(ui()->eye_diff_mode_port_order_combo->isEnabled());
  // Without a network Calculate would start nothing: it is grey and says why.
  EXPECT_FALSE(ui()->eye_calculate_button->isEnabled());
  EXPECT_EQ(ui()->eye_calculate_button->toolTip(), "Add a network to the input list first.");
  dock_->addPortNetworks({network(4, "pair")});
  EXPECT_TRUE(ui()->eye_calculate_button->isEnabled());
  EXPECT_EQ(ui()->eye_calculate_button->toolTip(), "");

  ui()->eye_rise_fall_time_lineedit->setText("25");
  ui()->eye_data_rate_lineedit->setText("28");
  ui()->eye_bits_spinbox->setValue(7);
  const auto s = dock_->getEyeAnalysisSettings();
  // Only the numbers were changed, so the units are still the defaults, ps and Gbps.
  EXPECT_EQ(s->rise_fall_time_.value, 25.0);
  EXPECT_EQ(s->rise_fall_time_.unit, TimePs);
  EXPECT_EQ(s->data_rate_.value, 28.0);
  EXPECT_EQ(s->data_rate_.unit, DataRateGbps);
  EXPECT_EQ(s->bits_, 7);
}

// The panel is taller than the window: the wheel that scrolls it changes no unit it passes
// over, unless the user has clicked that control.
TEST_F(AnalysisDockWidgetTest, TheWheelScrollsThePanelPastItsControls) {
  // Installed as the workbench installs it, before the panel's widgets are polished.
  WheelFocusGuard::install();
  // The fixture built its panel before the guard existed, so a new one is needed whose widgets are
  // polished with the guard in place.
  dock_.reset(new AnalysisDockWidget(kPrefix));
  setMode(AnalysisDockWidget::TimeDomain);
  QComboBox* unit = ui()->time_delay1_unit_combo;
  unit->setCurrentIndex(unit->findText("ns"));
  dock_->resize(420, 300);
  dock_->show();
  // The panel must really be on screen, as scrolling and keyboard focus depend on it.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dock_.get()));
  QScrollBar* bar = ui()->scrollArea->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0) << "the panel must scroll for this test";
  ui()->scrollArea->ensureWidgetVisible(unit);
  const int scrolled = bar->value();
  // One notch is 120. It turns down while there is room below and up otherwise, so the bar can
  // move even if the control sits at the very end.
  orim_test::turnWheel(unit, unit->rect().center(), scrolled < bar->maximum() ? -120 : 120);
  EXPECT_EQ(unit->currentText(), "ns");
  EXPECT_NE(bar->value(), scrolled);

  // The first turn may have moved the control out of view, so it is brought back before it gets
  // the focus.
  ui()->scrollArea->ensureWidgetVisible(unit);
  unit->setFocus();
  orim_test::turnWheel(unit, unit->rect().center(), -120);
  EXPECT_NE(unit->currentText(), "ns") << "a focused combo box takes the wheel";
}

}  // namespace
