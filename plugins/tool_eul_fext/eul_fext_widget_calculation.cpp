// The page's calculation: Calculate runs an EulFextCalculateJob in the solver and its end keeps
// what came back; the rough recalculation runs an EulFextCalculateRoughJob on the result with
// the values of the result fields. Each job works in a fresh working folder of its own, removed
// when it ends.
#include "plugins/tool_eul_fext/eul_fext_widget.h"

#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugins/common_material_characterization/material_characterization_page_controls.h"
#include "plugins/common_material_characterization/material_characterization_working_folder.h"
#include "ui_eul_fext_widget.h"

#include <algorithm>

bool EulFextWidget::prepareWorkingFolder() {
  QString error;
  imlc_tmp_dir_ = createMaterialCharacterizationWorkingFolder(error);
  if (error.isEmpty())
    return true;
  emitMessageOutput(MessageLevel::Error, error);
  return false;
}

void EulFextWidget::updateResultFromUi(Core::EulFextResult& result) const {
  result.dkPrepregAt1GHz_ = ui_->result_dk_prepreg_lineedit->text().toDouble();
  result.dkCoreAt1GHz_ = ui_->result_dk_core_lineedit->text().toDouble();
  result.dfAt1GHz_ = ui_->result_df_lineedit->text().toDouble();
  result.roughnessLevel_ = ui_->result_roughness_level_lineedit->text().toDouble();
}

void EulFextWidget::onCalculateClicked() {
  clearResults();
  calculate_job_ = std::make_unique<EulFextCalculateJob>();
  connect(calculate_job_.get(), &SolverJob::jobFinished, this,
          &EulFextWidget::onCalculateJobFinished);
  uiToSettings();
  if (!prepareWorkingFolder()) {
    emitMessageOutput(MessageLevel::Error, tr("Calculation failed."));
    return;
  }
  const PortNetworkPtr eul_input_pn2 = cloneEulInputPn2();
  const PortNetworkPtr eul_input_pn1 = cloneEulInputPn1();
  const PortNetworkPtr thru_input_pn2 = cloneThruInputPn2();
  const PortNetworkPtr thru_input_pn1 = cloneThruInputPn1();
  calculate_job_->execute(thru_input_pn1, thru_input_pn2, eul_input_pn1, eul_input_pn2,
                          imlc_tmp_dir_, settings_);
}

void EulFextWidget::onCalculateJobFinished(bool all_ok) {
  removeMaterialCharacterizationWorkingFolder(imlc_tmp_dir_);
  const EulFextCalculateJob* job = calculate_job_.get();
  if (!all_ok || job == nullptr || !job->status || !job->result) {
    SolverJob::reportFailure(job, tr("Calculation failed."));
    return;
  }
  result_warnings_ = job->warnings;
  // A side given as its DUT comes back as nothing: the DUT is the page's own input.
  takeResults(job->result, job->thru_dut_pn ? job->thru_dut_pn : cloneThruInputPn1(),
              job->eul_dut_pn ? job->eul_dut_pn : cloneEulInputPn1(), job->smooth_pn,
              job->rough_pn);
  // The page leaves the inputs for what the calculation found.
  ui_->main_tabwidget->setCurrentWidget(ui_->main_results_tab);
  // The model runs that follow the Dk/Df step print far more than it does: what the run said
  // about the values on the page is said again where the run ends.
  repeatMaterialResultWarnings(
      {dkFieldWarning(std::max(result_->dkCoreAt1GHz_, result_->dkPrepregAt1GHz_)),
       dfFieldWarning()});
}

void EulFextWidget::onRecalculateRoughBlockButtonClicked() {
  if (!PELZO_SOFT_ASSERT(result_))
    return;
  uiToSettings();
  updateResultFromUi(*result_);
  if (!prepareWorkingFolder()) {
    emitMessageOutput(MessageLevel::Error, tr("Rough S-parameter matrix calculation failed."));
    return;
  }
  rough_job_ = std::make_unique<EulFextCalculateRoughJob>();
  connect(rough_job_.get(), &SolverJob::jobFinished, this, &EulFextWidget::onRoughJobFinished);
  rough_job_->execute(imlc_tmp_dir_, settings_, result_);
}

void EulFextWidget::onRoughJobFinished(bool all_ok) {
  removeMaterialCharacterizationWorkingFolder(imlc_tmp_dir_);
  const EulFextCalculateRoughJob* job = rough_job_.get();
  if (!all_ok || job == nullptr || !job->status) {
    SolverJob::reportFailure(job, tr("Rough S-parameter matrix calculation failed."));
    return;
  }
  emitMessageOutput(MessageLevel::Info, tr("Rough S-parameter matrix calculation finished."));
  result_rough_pn_ = job->rough_pn;
  ui_->result_rough_pn_label->setText(result_rough_pn_ ? tr("Rough matrix recalculated")
                                                       : tr("Not calculated yet"));
  renderComparisonPlot(false);
  updateWidgetStates();
}
