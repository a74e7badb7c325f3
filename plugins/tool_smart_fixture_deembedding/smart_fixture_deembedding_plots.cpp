// The wizard's plots as far as they are built: the component grids of the page relabelled
// for its single-ended or mixed-mode representation before the page's plot is redrawn, and
// the sensitivity choice that empties the sweep cache.
#include "plugins/tool_smart_fixture_deembedding/sfd_component_grids.h"
#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_tool.h"
#include "ui_smart_fixture_deembedding_widget.h"

#include <QRadioButton>

bool SmartFixtureDeembeddingTool::updateComponents() {
  if (!ui_)
    return false;
  const QWidget* page = ui_->tabWidget->currentWidget();
  if (page == ui_->load_total_matrix_page) {
    arrangeComponentGrid(dut_port_count_, total_component_row_labels_,
                         total_component_column_labels_, total_component_checkboxes_,
                         ui_->single_ended_total_radiobutton->isChecked());
  } else if (page == ui_->load_thru_page) {
    arrangeComponentGrid(fixture_port_count_, fixture_2x_component_row_labels_,
                         fixture_2x_component_column_labels_, fixture_2x_component_checkboxes_,
                         ui_->single_ended_2x_radiobutton->isChecked());
  } else if (page == ui_->define_1x_fixture_page) {
    arrangeComponentGrid(fixture_port_count_, fixture_1x_component_row_labels_,
                         fixture_1x_component_column_labels_, fixture_1x_component_checkboxes_,
                         ui_->single_ended_1x_radiobutton->isChecked());
  } else if (page == ui_->results_page) {
    arrangeComponentGrid(dut_port_count_, result_component_row_labels_,
                         result_component_column_labels_, result_component_checkboxes_,
                         ui_->single_ended_result_radiobutton->isChecked());
    arrangeComponentGrid(dut_port_count_, dut_sensitivity_component_row_labels_,
                         dut_sensitivity_component_column_labels_,
                         dut_sensitivity_component_checkboxes_,
                         ui_->dut_single_ended_radiobutton->isChecked());
    arrangeComponentGrid(fixture_port_count_, fixture1_sensitivity_component_row_labels_,
                         fixture1_sensitivity_component_column_labels_,
                         fixture1_sensitivity_component_checkboxes_,
                         ui_->fixture1_single_ended_radiobutton->isChecked());
    arrangeComponentGrid(fixture_port_count_, fixture2_sensitivity_component_row_labels_,
                         fixture2_sensitivity_component_column_labels_,
                         fixture2_sensitivity_component_checkboxes_,
                         ui_->fixture2_single_ended_radiobutton->isChecked());
    arrangeComponentGrid(fixture_port_count_, fixture3_sensitivity_component_row_labels_,
                         fixture3_sensitivity_component_column_labels_,
                         fixture3_sensitivity_component_checkboxes_,
                         ui_->fixture3_single_ended_radiobutton->isChecked());
    arrangeComponentGrid(fixture_port_count_, fixture4_sensitivity_component_row_labels_,
                         fixture4_sensitivity_component_column_labels_,
                         fixture4_sensitivity_component_checkboxes_,
                         ui_->fixture4_single_ended_radiobutton->isChecked());
  } else {
    return false;
  }
  plotSTParameters();
  return true;
}

bool SmartFixtureDeembeddingTool::updateSensitivityComponents() {
  // Sweeps of the other representation no longer fit; the nesting keeps its shape.
  for (auto& group : sensitivity_values_)
    for (auto& column : group)
      for (QVector<double>& values : column) values.clear();
  updateComponents();
  return true;
}
