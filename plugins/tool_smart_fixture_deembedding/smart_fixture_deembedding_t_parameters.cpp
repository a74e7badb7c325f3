// The time-parameter forms the wizard's pages plot instead of the S-parameters: one solver job
// per refresh button, and the fixture-quality chain that computes the extracted fixtures, the
// total structure and the auto-corrected fixtures one after the other.
#include "ide/public/solver_job_serializer.h"
#include "plugins/common_fixture_characterization/common_fixture_characterization_t_parameters_job.h"
#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_tool.h"
#include "ui_smart_fixture_deembedding_widget.h"

namespace {

// The fixtures' blocks in list order. A fixture without a block (a half the extraction did not
// give) is left out: sent as a null network it would fail the whole calculation in the solver,
// and the results are paired with the sent blocks, not with positions.
QList<PortNetworkPtr> fixtureBlocks(const QVector<Core::SmartFixture>& fixtures) {
  QList<PortNetworkPtr> blocks;
  for (const Core::SmartFixture& fixture : fixtures)
    if (fixture.getBlock())
      blocks.append(fixture.getBlock());
  return blocks;
}

QList<PortNetworkPtr> singleBlock(const PortNetworkPtr& block) {
  return block ? QList<PortNetworkPtr>{block} : QList<PortNetworkPtr>();
}

}  // namespace

void SmartFixtureDeembeddingTool::onRefreshTParametersClicked() {
  if (!ui_)
    return;
  const QObject* button = sender();
  if (button == ui_->tparameters_total_refresh_button)
    calculateTotalTParameters();
  else if (button == ui_->tparameters_2x_refresh_button)
    calculate2xTParameters();
  else if (button == ui_->tparameters_1x_refresh_button)
    calculate1xExtractedTParameters();
  else if (button == ui_->tparameters_result_refresh_button)
    calculateResultTParameters();
  else if (button == ui_->tparameters_fixture_quality_refresh_button)
    startFixtureQualityTParameters();
}

bool SmartFixtureDeembeddingTool::startFixtureQualityTParameters() {
  job_serializer_ = std::make_unique<SolverJobSerializer>();
  job_serializer_->funcs.append([this] { return calculate1xExtractedTParameters(); });
  job_serializer_->funcs.append([this] { return calculateTotalTParameters(); });
  job_serializer_->funcs.append([this] { return calculateAutoCorrectedTParameters(); });
  job_serializer_->index = -1;
  return job_serializer_->executeNextFunc(0, true);
}

bool SmartFixtureDeembeddingTool::startTParametersJob(
    const QList<PortNetworkPtr>& blocks, void (SmartFixtureDeembeddingTool::*handler)(bool)) {
  t_parameters_job_ = std::make_unique<CommonFixtureCharacterizationTParametersJob>();
  connect(t_parameters_job_.get(), &SolverJob::jobFinished, this, handler);
  t_parameters_sent_ = blocks;
  return t_parameters_job_->executeCalculateTimeParameters(blocks);
}

bool SmartFixtureDeembeddingTool::calculateTotalTParameters() {
  return startTParametersJob(singleBlock(total_block_info_.block),
                             &SmartFixtureDeembeddingTool::onCalculateJobTotalTParametersFinished);
}

bool SmartFixtureDeembeddingTool::calculate2xTParameters() {
  return startTParametersJob(fixtureBlocks(fixtures_2x_),
                             &SmartFixtureDeembeddingTool::onCalculateJob2xTParametersFinished);
}

bool SmartFixtureDeembeddingTool::calculate1xExtractedTParameters() {
  return startTParametersJob(
      fixtureBlocks(fixtures_1x_),
      &SmartFixtureDeembeddingTool::onCalculateJob1xExtractedTParametersFinished);
}

bool SmartFixtureDeembeddingTool::calculateResultTParameters() {
  return startTParametersJob(singleBlock(result_pn_info_.block),
                             &SmartFixtureDeembeddingTool::onCalculateJobResultTParametersFinished);
}

bool SmartFixtureDeembeddingTool::calculateAutoCorrectedTParameters() {
  if (startTParametersJob(
          fixtureBlocks(settings_.fixtures_),
          &SmartFixtureDeembeddingTool::onCalculateAutoCorrectedFixtureTParametersFinished))
    return true;
  // Nothing to compute: the quality view shows what there is now.
  updateWidgetStates();
  plotFixtureQualityComponents();
  return false;
}

void SmartFixtureDeembeddingTool::storeTParameters(QVector<Core::SmartFixture>& fixtures) const {
  const QList<PortNetworkPtr> results =
      t_parameters_job_ ? t_parameters_job_->results_ : QList<PortNetworkPtr>();
  // Result i belongs to the i-th block sent; entries removed or given another block since the
  // start are skipped.
  const int count = std::min(results.size(), t_parameters_sent_.size());
  for (int i = 0; i < count; ++i)
    for (Core::SmartFixture& fixture : fixtures)
      if (fixture.getBlock() == t_parameters_sent_[i])
        fixture.time_block_ = results[i];
}

void SmartFixtureDeembeddingTool::storeTParameters(SfdPlotBlock& block) const {
  if (!t_parameters_job_ || t_parameters_job_->results_.isEmpty() || t_parameters_sent_.isEmpty())
    return;
  if (block.block == t_parameters_sent_.first())
    block.t_parameters_block = t_parameters_job_->results_.first();
}

void SmartFixtureDeembeddingTool::onCalculateJobTotalTParametersFinished(bool all_ok) {
  if (!all_ok)
    return;
  storeTParameters(total_block_info_);
  plotSTParameters();
  updateWidgetStates();
}

void SmartFixtureDeembeddingTool::onCalculateJob2xTParametersFinished(bool all_ok) {
  if (!all_ok)
    return;
  storeTParameters(fixtures_2x_);
  updateWidgetStates();
  plotSTParameters();
}

void SmartFixtureDeembeddingTool::onCalculateJob1xExtractedTParametersFinished(bool all_ok) {
  if (!all_ok)
    return;
  storeTParameters(fixtures_1x_);
  plotSTParameters();
}

void SmartFixtureDeembeddingTool::onCalculateJobResultTParametersFinished(bool all_ok) {
  if (!all_ok)
    return;
  storeTParameters(result_pn_info_);
  plotSTParameters();
  updateWidgetStates();
}

void SmartFixtureDeembeddingTool::onCalculateAutoCorrectedFixtureTParametersFinished(bool all_ok) {
  if (!all_ok)
    return;
  QVector<Core::SmartFixture> fixtures = settings_.fixtures_;
  storeTParameters(fixtures);
  settings_.setFixtures(fixtures);
  updateWidgetStates();
  plotFixtureQualityComponents();
}
