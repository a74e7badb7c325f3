// The end of the wizard: the de-embedding job on arrival at Results (and on Apply of the error
// bound), the result and its error bounds as they come back, and the export of the result.
#include "core/sfd/sfd_algo.h"
#include "ide/public/solver_job_serializer.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "platform/error_report.h"
#include "plugin_tools/touchstone_file_dialogs.h"
#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_jobs.h"
#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_tool.h"
#include "ui_smart_fixture_deembedding_widget.h"

#include <exception>

bool SmartFixtureDeembeddingTool::calculateSfdResult() {
  job_serializer_ = std::make_unique<SolverJobSerializer>();
  job_serializer_->funcs.append([this] { return runSfdSolver(); });
  job_serializer_->index = -1;
  return job_serializer_->executeNextFunc(0, true);
}

bool SmartFixtureDeembeddingTool::runSfdSolver() {
  tables_ready_ = true;
  sfd_job_ = std::make_unique<SmartFixtureDeembeddingJob>();
  connect(sfd_job_.get(), &SolverJob::jobFinished, this,
          &SmartFixtureDeembeddingTool::onCalculateSfdJobFinished);
  Core::SmartFixtureDeembeddingSettings settings;
  QSet<int> used_fixtures;
  getSettings(settings, used_fixtures);
  prepareSensitivityFixtureGroups(used_fixtures);
  PortNetworkPtr input = total_block_info_.block;
  if (ui_ && ui_->modal_deembedding_checkbox->isChecked()) {
    // The modal de-embedding works on the mixed-mode total without its mode conversion.
    try {
      const PortNetworkPtr differential = makeTotalStructureDifferentialBlock(input);
      input = differential ? Core::sfdRemoveDCModes(differential, settings.getPortOrder() == 0)
                           : PortNetworkPtr();
    } catch (const std::exception& e) {
      emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
      return false;
    }
  }
  return sfd_job_->executeCalculateFixtureDeembedding(input, settings);
}

void SmartFixtureDeembeddingTool::onCalculateSfdJobFinished(bool all_ok) {
  const SmartFixtureDeembeddingJob* job = sfd_job_.get();
  // A failed script sends nothing useful: the earlier result and bounds stay.
  if (!all_ok || !job || !job->status)
    return;
  const QVector<PortNetworkPtr>& results = job->result_pns;
  if (!results.isEmpty())
    result_pn_info_.setBlock(results[0]);
  // Without the error bound only the result comes back and the earlier bounds stay.
  if (results.size() >= 2)
    upper_bound_pn_ = results[1];
  if (results.size() >= 3)
    lower_bound_pn_ = results[2];
  if (total_block_info_.block && result_pn_info_.block)
    result_pn_info_.block->setName(
        total_block_info_.block->getName(Core::PortNetwork::NameWithoutExt) +
        QStringLiteral("_result"));
  updateWidgetStates();
  updateComponents();
}

void SmartFixtureDeembeddingTool::onExportCalculatedBlockClicked() {
  if (!PELZO_SOFT_ASSERT(result_pn_info_.getBlock()))
    return;
  if (showSaveTouchstoneDialog(result_pn_info_.block, QString(), getToolWidget(), exportPrefix()) &&
      ui_)
    ui_->result_pn_label->setText(tr("DUT"));
}
