// The PCR check's runs: the check settings, checking the selected or all rows in the
// solver, and storing each result with its quality cells on its row.

#include "plugins/tool_pcr_check/pcr_check_tool.h"

#include "core/pcr/pcr_algo.h"
#include "ide/public/ide_application_interface.h"
#include "ide/public/tool_list_interface.h"
#include "libraries/support/app_settings.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/text_helpers.h"
#include "libraries/support_widgets/widget_helpers.h"
#include "platform/error_report.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugin_tools/port_network_checker.h"
#include "plugin_tools/port_network_drops.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugins/common_plot/public/component_plot_data.h"
#include "plugins/tool_pcr_check/pcr_check_jobs.h"
#include "plugins/tool_pcr_check/pcr_preferences_dialog.h"
#include "ui_pcr_check_tool.h"

#include <qwt_plot.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

void PcrCheckTool::handleActionConfigure() {
  PcrPreferencesDialog dialog(getTypeId(), getToolWidget());
  if (dialog.exec() != QDialog::Accepted)
    return;
  AppSettings::sync();
  if (IdeApplicationInterface* app = IdeApplicationInterface::instance())
    app->restartSolverSystem();
  for (int row = 0; row < pn_model_.rowCount(); ++row)
    updatePnListRowQualityCells(row, pn_model_.item(row, 0)
                                         ->data(PcrCheckMatrixModel::kCheckInfoRole)
                                         .value<Core::PcrCheckInfoPtr>());
  if (ui_)
    resizeTableToContents(ui_->pn_tableview, true);
  updateResultLabels();
  updateResultComponentMatrix();
  updateWidgetStates();
  renderSelectedPlot();
}

Core::PcrSettings PcrCheckTool::getCalculationSettings() const {
  Core::PcrSettings settings;
  if (!ui_)
    return settings;
  // The field shows percent of a unit interval; the record holds the fraction.
  settings.rise_time_ = ui_->rise_time_percent_lineedit->text().toDouble() / 100.0;
  settings.data_rate_ =
      DataRateValue{ui_->data_rate_lineedit->text().toDouble(),
                    static_cast<DataRateUnit>(ui_->data_rate_unit_combo->currentData().toInt())};
  settings.samples_per_ui_ = ui_->samples_per_ui_spinbox->value();
  settings.pulse_shape_ =
      static_cast<Core::PcrPulseShape>(ui_->pulse_shape_combo->currentData().toInt());
  settings.extrapolation_method_ = static_cast<Core::PcrExtrapolationMethod>(
      ui_->extrapolation_method_combo->currentData().toInt());
  return settings;
}

PortNetworkPtr PcrCheckTool::prepareRowForCheck(int row, PcrMatrixSettingsPtr& settings) {
  settings = PcrMatrixSettingsPtr::create();
  const PortNetworkPtr pn = pn_model_.networkAt(row);
  PortNetworkPtr to_send = pn;
  if (pn && getPnMixedModeChecked(row) && pn->getNumPorts() > 3) {
    settings->mixed_mode = true;
    settings->port_order = pn->getPortOrder();
    to_send = pn->clone();
    to_send->convertMatrixToDifferentialWithDefaultMapping(true);
    const QVariant submatrix = rowData<QVariant>(row, PcrCheckMatrixModel::kSubmatrixRole);
    const int s = submatrix.isValid() ? submatrix.toInt() : -1;
    if (s != -1) {
      to_send->setMatrix(to_send->getMatrix().getMixedModeSubmatrix(
                             static_cast<PelzoParameterMatrix::MixedModeSubmatrix>(s)),
                         true);
      settings->submatrix = s;
    }
  }
  return to_send;
}

bool PcrCheckTool::startCheck(const QList<PortNetworkPtr>& pns,
                              const QList<PcrMatrixSettingsPtr>& settings, bool selected_only) {
  const Core::PcrSettings calculation = getCalculationSettings();
  // Settings that the check refuses fail every network alike in the solver, and each row would
  // come back Undetermined. Refused here, before anything is sent, the rows keep their results.
  for (const PortNetworkPtr& pn : pns) {
    if (!pn)
      continue;
    try {
      Core::pcrRefuseUnusableSettings(*pn, calculation);
    } catch (const std::exception& e) {
      emitMessageOutput(MessageLevel::Error,
                        tr("Check not started for \"%1\": %2")
                            .arg(pn->getName(), QString::fromStdString(getExceptionMessages(e))));
      return false;
    }
  }
  check_job_ = std::make_unique<PcrCheckAllJob>();
  connect(check_job_.get(), &SolverJob::jobFinished, this, &PcrCheckTool::onCheckAllJobFinished);
  check_selected_only_ = selected_only;
  check_settings_ = settings;
  return check_job_->execute(pns, calculation);
}

bool PcrCheckTool::onCheckSelectedClicked() {
  const PortNetworkPtr pn = getCurrentPn();
  if (!PELZO_SOFT_ASSERT(pn))
    return false;
  PortNetworkPtr to_send;
  PcrMatrixSettingsPtr settings;
  try {
    to_send = prepareRowForCheck(currentRow(), settings);
  } catch (const std::exception& e) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
    return false;
  }
  return startCheck({to_send}, {settings}, true);
}

bool PcrCheckTool::onCheckAllClicked() {
  QList<PortNetworkPtr> pns;
  QList<PcrMatrixSettingsPtr> settings;
  try {
    for (int row = 0; row < pn_model_.rowCount(); ++row) {
      PcrMatrixSettingsPtr row_settings;
      pns.append(prepareRowForCheck(row, row_settings));
      settings.append(row_settings);
    }
  } catch (const std::exception& e) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
    return false;
  }
  if (!PELZO_SOFT_ASSERT(!pns.empty()))
    return false;
  return startCheck(pns, settings, false);
}

void PcrCheckTool::onCheckAllJobFinished(bool all_ok) {
  const QList<PcrMatrixSettingsPtr> settings = std::move(check_settings_);
  check_settings_.clear();
  if (!check_job_)
    return;
  // Results that did not arrive whole (a solver gone before its end marker, a record that does
  // not read) change no row; without a word the rows would seem checked as Undetermined.
  if (!all_ok) {
    SolverJob::reportFailure(check_job_.get(), pcrCheckFailedText(check_job_->failureReason()));
    return;
  }
  // A script that failed outside its loop over the networks sent no result at all; the output
  // pane shows why ("Solver error: ..."), and the rows keep what they had.
  if (!check_job_->scriptSucceeded())
    return;
  // How each network was sent goes into its row with the results, not before: a check that
  // fails as a whole leaves the rows' records matching the results they keep.
  const auto adopt = [this, &settings](int row, int index) {
    if (index < settings.size() && settings[index])
      pn_model_.item(row, PcrCheckMatrixModel::kFileColumn)
          ->setData(QVariant::fromValue(settings[index]), PcrCheckMatrixModel::kMatrixSettingsRole);
  };
  if (check_selected_only_) {
    if (currentRow() >= 0)
      adopt(currentRow(), 0);
  } else {
    for (int row = 0; row < pn_model_.rowCount(); ++row) adopt(row, row);
  }
  storeCheckResults(check_job_->results_, check_selected_only_);
}

void PcrCheckTool::storeCheckResults(const QList<Core::PcrCheckInfoPtr>& results,
                                     bool selected_only) {
  if (selected_only) {
    const int row = currentRow();
    if (row >= 0) {
      const Core::PcrCheckInfoPtr info = results.value(0);
      if (info)
        updateCheckInfoForRowWithSubmatrix(info, row);
      updatePnListRowForResult(row, info);
    }
  } else {
    for (int row = 0; row < pn_model_.rowCount(); ++row) {
      const Core::PcrCheckInfoPtr info = results.value(row);
      if (info)
        updateCheckInfoForRowWithSubmatrix(info, row);
      updatePnListRowForResult(row, info);
    }
  }
  updateResultLabels();
  updateResultComponentMatrix();
  updateWidgetStates();
  renderSelectedPlot();
}

void PcrCheckTool::updateCheckInfoForRowWithSubmatrix(Core::PcrCheckInfoPtr info, int row) {
  const PortNetworkPtr orig_pn = pn_model_.networkAt(row);
  if (!info || !orig_pn)
    return;
  try {
    for (int t = Core::PcrCheckPassivity; t <= Core::PcrCheckReciprocity; ++t) {
      Core::PcrCommonInfo* result = info->checkInfo(t);
      const PortNetworkPtr enforced = result ? result->model_pn_ : PortNetworkPtr();
      if (!enforced || enforced->getNumPorts() == orig_pn->getNumPorts())
        continue;
      const QVariant submatrix = rowData<QVariant>(row, PcrCheckMatrixModel::kSubmatrixRole);
      std::optional<int> sm_type;
      if (submatrix.isValid() && submatrix.toInt() != -1)
        sm_type = submatrix.toInt();
      PELZO_HARD_ASSERT(sm_type.has_value());
      PELZO_HARD_ASSERT(getPnMixedModeChecked(row) == true);
      PELZO_HARD_ASSERT(orig_pn->getNumPorts() == enforced->getNumPorts() * 2);
      PELZO_HARD_ASSERT(orig_pn->getNumPorts() >= 4);

      // The port order the network was sent with, should the row's have changed since. The
      // mixed-mode form is made once for the three checks (and kept for the views).
      const PcrMatrixSettingsPtr ms =
          rowData<PcrMatrixSettingsPtr>(row, PcrCheckMatrixModel::kMatrixSettingsRole);
      PelzoParameterMatrix full =
          mixedModeForm(orig_pn, ms ? ms->port_order : orig_pn->getPortOrder())->getMatrix();
      const std::vector<double> f = full.getFreqValues(FrequencyHz);
      PelzoParameterMatrix block = enforced->getMatrix();
      if (block.getFreqValues(FrequencyHz) != f)
        block.interpolate(f);
      full.replaceMixedModeSubmatrix(
          block, static_cast<PelzoParameterMatrix::MixedModeSubmatrix>(*sm_type));
      const int num_ports = full.getNumPorts();
      enforced->setMatrix(std::move(full), true);
      info->shiftToSubmatrix(t, *sm_type, num_ports);
    }
  } catch (const std::exception& e) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
  }
}

void PcrCheckTool::updatePnListRowForResult(int row, Core::PcrCheckInfoPtr info) {
  if (!PELZO_SOFT_ASSERT(row >= 0 && row < pn_model_.rowCount()))
    return;
  QStandardItem* item = pn_model_.item(row, PcrCheckMatrixModel::kFileColumn);
  item->setData(QVariant::fromValue(info), PcrCheckMatrixModel::kCheckInfoRole);
  auto enforced = PcrInterpolatedEnforcedPnInfoPtr::create();
  const PortNetworkPtr pn = pn_model_.networkAt(row);
  if (pn && info) {
    const std::vector<double> f = pn->getMatrix().getFreqValues(FrequencyHz);
    auto resampled = [&f](const PortNetworkPtr& model) -> PortNetworkPtr {
      if (!model)
        return PortNetworkPtr();
      // A model on the input's points is already what the views need.
      if (model->getMatrix().getFreqValues(FrequencyHz) == f)
        return model;
      // Resampling needs more than two points; such a row keeps no enforced network.
      if (f.size() <= 2)
        return PortNetworkPtr();
      try {
        PortNetworkPtr copy = model->clone();
        PelzoParameterMatrix matrix = copy->getMatrix();
        matrix.interpolate(f);
        copy->setMatrix(std::move(matrix), true);
        return copy;
      } catch (const std::exception& e) {
        emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
        return PortNetworkPtr();
      }
    };
    enforced->passive = resampled(info->passivity_info_.model_pn_);
    enforced->causal = resampled(info->causality_info_.model_pn_);
    enforced->reciprocal = resampled(info->reciprocity_info_.model_pn_);
  }
  item->setData(QVariant::fromValue(enforced), PcrCheckMatrixModel::kEnforcedInfoRole);
  updatePnListRowQualityCells(row, info);
  if (ui_)
    resizeTableToContents(ui_->pn_tableview, true);
}

void PcrCheckTool::updatePnListRowQualityCells(int row, Core::PcrCheckInfoPtr info) {
  const Core::PcrQualityRanges ranges =
      info ? Core::pcrLoadQualityRanges() : Core::PcrQualityRanges();
  for (int i = 0; i < 3; ++i)
    setCheckQualityCellStyles(pn_model_.item(row, PcrCheckMatrixModel::kPassivityColumn + i),
                              pn_model_.networkAt(row), info ? info->checkInfo(i) : nullptr,
                              ranges);
}
