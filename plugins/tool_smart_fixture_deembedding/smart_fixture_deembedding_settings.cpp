// The one description of a de-embedding that every calculation of the wizard takes: the
// fixtures, the port infos of the structure page, the port order, the auto-correction flag
// and the error bound of the Results page.
#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_tool.h"
#include "ui_smart_fixture_deembedding_widget.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

void SmartFixtureDeembeddingTool::getSettings(Core::SmartFixtureDeembeddingSettings& settings,
                                              QSet<int>& used_fixtures) {
  settings = Core::SmartFixtureDeembeddingSettings();
  if (!total_block_info_.hasBlock())
    return;
  settings.sequential_port_order_ = ui_->total_block_port_definition_combo->currentIndex() != 0;
  settings.setFixtures(fixtures_1x_);
  used_fixtures.unite(collectStructurePortInfos());
  settings.port_infos_ = total_port_infos_;
  settings.error_bound_ = readErrorBound();
  settings.auto_correction_ = ui_->deembedding_fixture_autocorrection->isChecked();
  splitSharedFixture(settings.port_infos_, settings.fixtures_);
}

Core::SmartFixtureErrorBound SmartFixtureDeembeddingTool::readErrorBound() const {
  Core::SmartFixtureErrorBound bound;
  // Enabled by the tool: the Results page itself is disabled while another page is current.
  const QCheckBox* plot_bound = ui_->plot_error_bound_checkbox;
  if (!plot_bound->isEnabledTo(ui_->results_page) || !plot_bound->isChecked())
    return bound;
  bound.enabled_ = true;
  for (int i = 0; i < fixture_index_checkboxes_.size(); ++i)
    if (!fixture_index_checkboxes_[i]->isHidden() && fixture_index_checkboxes_[i]->isChecked())
      bound.error_source_fixtures_.append(i);
  const std::pair<const QPushButton*, PortIndexPair> two_port[] = {
      {ui_->error_component_s11_button, {0, 0}}, {ui_->error_component_s21_button, {1, 0}}};
  const std::pair<const QPushButton*, PortIndexPair> four_port[] = {
      {ui_->error_component_sdd11_button, {0, 0}},
      {ui_->error_component_sdd21_button, {1, 0}},
      {ui_->error_component_scc11_button, {2, 2}},
      {ui_->error_component_scc21_button, {3, 2}}};
  if (ui_->error_component_stackedwidget->currentWidget() == ui_->error_component_2port_page) {
    for (const auto& [button, element] : two_port)
      if (button->isChecked())
        bound.error_components_.append(element);
  } else {
    for (const auto& [button, element] : four_port)
      if (button->isChecked())
        bound.error_components_.append(element);
  }
  // Text that is no number reads as 0.
  bound.tier1_enabled_ = ui_->tier1_error_checkbox->isChecked();
  bound.tier1_constant_error_db_ =
      QLocale::c().toDouble(ui_->tier1_constant_error_lineedit->text());
  bound.tier1_frequency_error_db_per_ghz_ =
      QLocale::c().toDouble(ui_->tier1_freq_dependent_error_lineedit->text());
  bound.tier2_enabled_ = ui_->tier2_error_checkbox->isChecked();
  // -1 asks the core for the error it derives from the total structure and the 2x thru.
  bound.tier2_reflection_error_ = -1.0;
  bound.tier2_transmission_error_ = -1.0;
  if (bound.tier2_enabled_ && ui_->tier2_user_specified_radio->isChecked()) {
    const bool two_port_page = ui_->tier2_user_specified_error_stackedwidget->currentWidget() ==
                               ui_->tier2_user_specified_2port_error_page;
    bound.tier2_reflection_error_ = (two_port_page ? ui_->tier2_user_specified_s11_error_spinbox
                                                   : ui_->tier2_user_specified_sdd11_error_spinbox)
                                        ->value() *
                                    0.01;
    bound.tier2_transmission_error_ =
        (two_port_page ? ui_->tier2_user_specified_s21_error_spinbox
                       : ui_->tier2_user_specified_sdd21_error_spinbox)
            ->value() *
        0.01;
  }
  bound.frequency_drift_mhz_ = ui_->frequency_drift_spinbox->value();
  return bound;
}

bool SmartFixtureDeembeddingTool::splitSharedFixture(
    QVector<Core::SmartTotalStructurePortInfo>& port_infos, QVector<Core::SmartFixture>& fixtures) {
  // The core reverses a flipped fixture in place, once per fixture: one fixture on two ports
  // needs a copy of its own for the second port, which keeps its own orientation.
  for (int a = 0; a < port_infos.size(); ++a) {
    const int shared = port_infos[a].fixture_index_;
    if (shared < 0 || shared >= fixtures.size())
      continue;
    for (int b = a + 1; b < port_infos.size(); ++b) {
      if (port_infos[b].fixture_index_ != shared)
        continue;
      Core::SmartFixture copy = fixtures[shared];
      if (copy.block_)
        copy.block_ = copy.block_->clone();
      copy.time_block_.reset();
      fixtures.append(copy);
      port_infos[b].fixture_index_ = fixtures.size() - 1;
      return true;
    }
  }
  return false;
}
