// The Gating tool's dock panel, offscreen: its stored state, the input check and the default
// rise time it shows.
#include "plugins/tool_gating/gating_dock_widget.h"

#include "libraries/support/app_settings.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "ui_gating_dock_widget.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "testing/synthetic_networks.h"
#include "testing/widgets/answered_questions.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using orim_test::Answer;
using orim_test::AnsweredQuestions;

// Each key the tests write is this prefix, a slash and a name, so removing the prefix clears them
// together.
const char kPrefix[] = "gating_dock_test";

// A network of `ports` ports with data up to `last_hz`.
PortNetworkPtr network(int ports, double last_hz, const QString& name = "net") {
  PortNetworkPtr pn(new Core::PortNetwork());
  // Start and step are both last_hz / 40, so the 40th point falls on last_hz: 20e9 gives 0.5 GHz
  // to 20 GHz. The rise time expected further down depends on that last point.
  pn->setMatrix(orim_test::makeMatrix(ports, orim_test::linearFreqs(last_hz / 40, last_hz / 40, 40),
                                      [](int r, int c, double) {
                                        return std::complex<double>(r == c ? 0.1 : 0.5, 0.0);
                                      }),
                true);
  pn->setName(name);
  return pn;
}

class GatingDockWidgetTest : public orim_test::WidgetTest {
 protected:
  // Members are initialised before this body runs, so panel_ already exists when the old keys are
  // removed. A test therefore calls restoreUiState() first, to bring the widgets in line with the
  // cleared settings.
  GatingDockWidgetTest() {
    orim_test::initTestSettings();
    AppSettings::remove(kPrefix);
  }
  ~GatingDockWidgetTest() override { AppSettings::remove(kPrefix); }

  GatingDockWidget panel_{kPrefix};
  Ui::GatingDockWidget* ui() { return panel_.form(); }
};

TEST_F(GatingDockWidgetTest, RestoredWithoutKeysShowsTheDefaults) {
  // The spies must be connected before the restore, because the signals counted below are emitted
  // during it.
  QSignalSpy inputs(&panel_, &GatingDockWidget::inputPnChanged);
  QSignalSpy signals_changed(&panel_, &GatingDockWidget::inputSignalChanged);
  panel_.restoreUiState("");
  EXPECT_EQ(ui()->delay_lineedit->text(), "0");
  EXPECT_EQ(ui()->delay_unit_combo->currentText(), "ns");
  EXPECT_EQ(ui()->input_diff_mode_port_order_combo->currentText(), "1→N+1, ... , N→2N");
  // The port order matters only in differential mode, so its combo stays disabled while that
  // checkbox is off.
  EXPECT_FALSE(ui()->input_diff_mode_port_order_combo->isEnabled());
  EXPECT_EQ(ui()->plot_time_units_combo->currentText(), "Impedance");
  EXPECT_TRUE(ui()->show_original_checkbox->isChecked());
  EXPECT_TRUE(ui()->show_gated_checkbox->isChecked());
  EXPECT_TRUE(ui()->show_all_intervals_checkbox->isChecked());
  EXPECT_FALSE(ui()->calculate_tparams_button->isEnabled());
  EXPECT_EQ(ui()->calculate_tparams_button->toolTip(), "Choose the input matrix first.");
  EXPECT_TRUE(ui()->input_pn_lineedit->text().isEmpty());
  EXPECT_TRUE(ui()->rise_time_container->isHidden());
  ExtendedTabWidget* tabs = panel_.matrixWidget()->tabWidget();
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_EQ(tabs->tabText(0), "Time");
  EXPECT_EQ(tabs->tabText(1), "Magn.");
  EXPECT_EQ(tabs->tabText(2), "Phase");
  EXPECT_TRUE(panel_.matrixWidget()->getCheckedComponents(-1).isEmpty());
  // At least one signal is required, not an exact count: listeners have to hear of the restored
  // state even though there is no input.
  EXPECT_GE(inputs.count(), 1);
  EXPECT_GE(signals_changed.count(), 1);

  // Without input the settings get the default rise time and the delay as typed.
  ui()->delay_lineedit->setText("2.5");
  QSharedPointer<Core::GatingSettings> settings(new Core::GatingSettings());
  panel_.getGatingSettings(settings);
  // NaN stands for the default rise time, so without a network the panel need not work out a
  // number.
  EXPECT_TRUE(std::isnan(settings->rise_time_.value));
  EXPECT_EQ(settings->rise_time_.unit, TimeS);
  EXPECT_EQ(settings->delay_.value, 2.5);
  EXPECT_EQ(settings->delay_.unit, TimeNs);
}

TEST_F(GatingDockWidgetTest, StoredStateComesBack) {
  struct Case {
    const char* name;
    QString delay, unit;
    QString want_delay, want_unit;
  };
  // An unknown unit falls back to ns, and a stored "us" selects the entry shown as "µs". The delay
  // text is not checked on restore: "abc" comes back unchanged.
  const Case cases[] = {
      {"picoseconds", "5", "ps", "5", "ps"},
      {"unknown unit", "5", "xyz", "5", "ns"},
      {"text kept as typed", "abc", "us", "abc", "µs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AppSettings::setValue(QString(kPrefix) + "/delay_lineedit", c.delay);
    AppSettings::setValue(QString(kPrefix) + "/delay_unit_combo", c.unit);
    AppSettings::setValue(QString(kPrefix) + "/input_diff_mode_checkbox", true);
    AppSettings::setValue(QString(kPrefix) + "/input_diff_mode_port_order", "oddEven");
    AppSettings::setValue(QString(kPrefix) + "/plot_time_units_combo", 2);
    AppSettings::setValue(QString(kPrefix) + "/show_gated_checkbox", false);
    // A new panel for each case keeps widget state left by the previous case from hiding a value
    // that was not restored.
    GatingDockWidget panel(kPrefix);
    panel.restoreUiState("");
    EXPECT_EQ(panel.form()->delay_lineedit->text(), c.want_delay);
    EXPECT_EQ(panel.form()->delay_unit_combo->currentText(), c.want_unit);
    EXPECT_TRUE(panel.form()->input_diff_mode_checkbox->isChecked());
    EXPECT_TRUE(panel.form()->input_diff_mode_port_order_combo->isEnabled());
    // The order is stored as a word but held in the combo as a number: "oddEven" selects the entry
    // whose data is 0.
    EXPECT_EQ(panel.form()->input_diff_mode_port_order_combo->currentData().toInt(), 0);
    EXPECT_EQ(panel.getPlotSettings().units, GatingPlotSettings::VoltageAndImpedance);
    EXPECT_FALSE(panel.getPlotSettings().show_gated);
  }
  // What is saved reads back the same.
  GatingDockWidget panel(kPrefix);
  panel.restoreUiState("");
  panel.form()->delay_lineedit->setText("7.25");
  panel.form()->delay_unit_combo->setCurrentText("ms");
  panel.saveUiState("");
  EXPECT_EQ(AppSettings::getValue(QString(kPrefix) + "/delay_lineedit").toString(), "7.25");
  EXPECT_EQ(AppSettings::getValue(QString(kPrefix) + "/delay_unit_combo").toString(), "ms");
  EXPECT_EQ(AppSettings::getValue(QString(kPrefix) + "/input_diff_mode_port_order").toString(),
            "oddEven");
}

TEST_F(GatingDockWidgetTest, InputCheckAndDefaultRiseTime) {
  panel_.restoreUiState("");
  QSignalSpy inputs(&panel_, &GatingDockWidget::inputPnChanged);
  {
    // The answer is queued before the call because the message box comes up inside
    // setInputPortNetwork().
    AnsweredQuestions questions;
    questions.answer(Answer::press(QMessageBox::Close));
    panel_.setInputPortNetwork(network(3, 20e9, "three"));
    ASSERT_EQ(questions.asked().size(), 1u);
    EXPECT_EQ(questions.asked()[0].title, "Could not Load Matrix");
    EXPECT_EQ(
        questions.asked()[0].text,
        "The following matrix could not be loaded:\nthree: The number of ports must be even.");
    // A refused network is not kept and no change is signalled. The spy was created after the
    // restore, so the count of 0 covers this attempt alone.
    EXPECT_FALSE(panel_.inputNetwork());
    EXPECT_EQ(inputs.count(), 0);
  }

  // 3·√(−2·ln 0.2)/(2π·20 GHz) = 42.8315 ps.
  PortNetworkPtr four = network(4, 20e9, "");
  // With an empty name the field falls back to the file name of this path, while the tooltip gives
  // the whole path.
  four->setMatrixFile(QDir::tempPath() + "/folder/line.s4p");
  panel_.setInputPortNetwork(four);
  EXPECT_EQ(inputs.count(), 1);
  EXPECT_EQ(ui()->rise_time_lineedit->text(), "42.8315");
  EXPECT_EQ(ui()->rise_time_unit_combo->currentText(), "ps");
  EXPECT_EQ(ui()->input_pn_lineedit->text(), "line.s4p");
  EXPECT_EQ(ui()->input_pn_lineedit->toolTip(),
            QDir::toNativeSeparators(QDir::tempPath() + "/folder/line.s4p"));
  EXPECT_TRUE(ui()->calculate_tparams_button->isEnabled());
  // The picker shows the element grid with T21 and S21 checked.
  const auto checked = panel_.matrixWidget()->getCheckedComponents(-1);
  ASSERT_EQ(checked.size(), 2);
  EXPECT_EQ(checked[0], (PortNetworkMatrixWidget::Component{0, 1, 0}));
  EXPECT_EQ(checked[1], (PortNetworkMatrixWidget::Component{1, 1, 0}));

  // A delay that is not a number keeps the calculation off.
  ui()->delay_lineedit->setText("x");
  // QLineEdit::setText() emits neither textEdited nor editingFinished, so the test asks for the
  // refresh itself.
  panel_.updateWidgetStates();
  EXPECT_FALSE(ui()->calculate_tparams_button->isEnabled());
  EXPECT_EQ(ui()->calculate_tparams_button->toolTip(), "Enter a valid delay.");
  // A negative delay is a valid number, so the button is enabled again and its tooltip, which gave
  // the reason, is emptied.
  ui()->delay_lineedit->setText("-1.5");
  panel_.updateWidgetStates();
  EXPECT_TRUE(ui()->calculate_tparams_button->isEnabled());
  EXPECT_EQ(ui()->calculate_tparams_button->toolTip(), "");
}

TEST_F(GatingDockWidgetTest, DifferentialModeGivesMixedModeCopies) {
  panel_.restoreUiState("");
  panel_.setInputPortNetwork(network(4, 10e9));
  // Created after the input is set, so it counts only what the checkbox and the port order combo
  // cause.
  QSignalSpy inputs(&panel_, &GatingDockWidget::inputPnChanged);
  ui()->input_diff_mode_checkbox->setChecked(true);
  EXPECT_EQ(inputs.count(), 1);
  const PortNetworkPtr mixed = panel_.getInputPortNetwork(true);
  ASSERT_TRUE(mixed);
  EXPECT_EQ(mixed->getMatrix().getPortDefinitionType(), PortDefinitionHybrid);
  // Passing false gives the single-ended form even in differential mode, but with the chosen port
  // order on it. It is a different object from the panel's own input network.
  const PortNetworkPtr single = panel_.getInputPortNetwork(false);
  EXPECT_EQ(single->getMatrix().getPortDefinitionType(), PortDefinitionSingleEnded);
  EXPECT_EQ(single->getPortOrder(), int(Core::PortNetwork::PortOrderSequential));
  EXPECT_NE(single.data(), panel_.inputNetwork().data());
  // Index 0 is the odd-even order. Changing it signals a new input, since the same matrix now
  // pairs its ports differently.
  ui()->input_diff_mode_port_order_combo->setCurrentIndex(0);
  EXPECT_EQ(inputs.count(), 2);
  EXPECT_EQ(panel_.getInputPortNetwork(false)->getPortOrder(),
            int(Core::PortNetwork::PortOrderOddEven));

  // A 2-port stays single-ended.
  panel_.setInputPortNetwork(network(2, 10e9));
  EXPECT_EQ(panel_.getInputPortNetwork(true)->getMatrix().getPortDefinitionType(),
            PortDefinitionSingleEnded);
}

}  // namespace
