// The end of the wizard: the de-embedding job on arrival at Results (and on Apply of the error
// bound), the result and its error bounds as they come back, and the export of the result.
#include "common/application/application_identity.h"
#include "core/sfd/sfd_algo.h"
#include "ide/public/solver_job_serializer.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "platform/error_report.h"
#include "plugin_tools/touchstone_file_dialogs.h"
#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_jobs.h"
#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_tool.h"
#include "ui_smart_fixture_deembedding_widget.h"

#include <QCoreApplication>

#include <exception>

namespace {

// The modal de-embedding works on the total without its mode conversion, back on the total's
// own ports. A total the removal cannot give back in the settings' port order is refused
// before the mixed-mode copy is made, in the removal's own words. The copy takes the default
// pairing of the total made sequential, from which the removal returns the ports in sequential
// (or, for a 4-port, odd/even) order; the plots' copy (makeTotalStructureDifferentialBlock)
// puts the near and far ends of a pair next to each other for 8 and 12 ports, and the removal
// would hand that renumbering on to the job. Null for a missing total or fewer than 4 ports.
PortNetworkPtr modalInput(const PortNetworkPtr& total, bool odd_even) {
  if (!total || total->getNumPorts() < 4)
    return PortNetworkPtr();
  Core::sfdCheckRemoveDCModes(total, odd_even);
  PortNetworkPtr mixed = total->clone();
  mixed->convertMatrixToDifferentialWithDefaultMapping(true);
  mixed->setName(total->getName(Core::PortNetwork::NameWithoutExt) + QStringLiteral("_diff"));
  return Core::sfdRemoveDCModes(mixed, odd_even);
}

// The DUT as it is written to a file: the de-embedding is this program's work, so the comment
// lines it took over from the total structure's file (often another program's "Created with
// ...") give way to this program's own header.
PortNetworkPtr withOwnHeader(const PortNetworkPtr& dut) {
  PortNetworkPtr copy = dut->clone();
  PelzoParameterMatrix matrix = copy->getMatrix();
  const QString header = QStringLiteral("! ") +
                         QCoreApplication::translate("SmartFixtureDeembeddingTool",
                                                     "Created with %1 %2 (smart fixture "
                                                     "de-embedding)")
                             .arg(QString::fromLatin1(ApplicationIdentity::kApplicationName),
                                  QString::fromLatin1(ApplicationIdentity::kApplicationVersion));
  matrix.setComment(header.toStdString());
  copy->setMatrix(std::move(matrix), true);
  return copy;
}

}  // namespace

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
    try {
      input = modalInput(input, settings.getPortOrder() == 0);
    } catch (const std::exception& e) {
      emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
      return false;
    }
  }
  return sfd_job_->executeCalculateFixtureDeembedding(input, settings);
}

void SmartFixtureDeembeddingTool::onCalculateSfdJobFinished(bool all_ok) {
  const SmartFixtureDeembeddingJob* job = sfd_job_.get();
  // A failed script sends nothing useful. A failed Apply keeps the result and bounds of the
  // same input; a run refused on arrival has no result, and the bounds of an earlier device,
  // left from before the user went back, must not be drawn as this input's.
  if (!all_ok || !job || !job->status) {
    if (!result_pn_info_.hasBlock() && (upper_bound_pn_ || lower_bound_pn_)) {
      upper_bound_pn_.reset();
      lower_bound_pn_.reset();
      updateComponents();
    }
    return;
  }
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
  if (showSaveTouchstoneDialog(withOwnHeader(result_pn_info_.block), QString(), getToolWidget(),
                               exportPrefix()) &&
      ui_)
    ui_->result_pn_label->setText(tr("DUT"));
}
