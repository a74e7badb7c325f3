// The wizard's solver jobs as the tool starts them and takes their results: the fixture
// extraction on arrival at Fixture Verification, the fixture auto-correction of the fixture
// quality view, and the "Error Bounds" dialog of the results page.
#include "plugins/tool_smart_fixture_deembedding/sfd_plot_error_dialog.h"
#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_jobs.h"
#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_tool.h"
#include "ui_smart_fixture_deembedding_widget.h"

#include <QTableView>

bool SmartFixtureDeembeddingTool::startFixtureExtraction() {
  extract_fixture_job_ = std::make_unique<SmartFixtureCharacterizationJob>();
  connect(extract_fixture_job_.get(), &SolverJob::jobFinished, this,
          &SmartFixtureDeembeddingTool::onExtractFixtureJobFinished);
  return extract_fixture_job_->executeExtractFixtures(fixtures_2x_);
}

void SmartFixtureDeembeddingTool::onExtractFixtureJobFinished(bool all_ok) {
  const SmartFixtureCharacterizationJob* job = extract_fixture_job_.get();
  if (!all_ok || !job || !job->status)
    return;
  // Named and sourced from the fixtures the job sent: the thru list may have changed since.
  for (int i = 0; i < job->result_pns.size(); ++i) {
    const Core::SmartFixture& source = job->fixtures[i / 2];
    Core::SmartFixture fixture;
    fixture.name_ = (i % 2 == 0 ? tr("*extracted left ") : tr("*extracted right ")) + source.name_;
    fixture.source_2x_block_ = source.getBlock();
    fixture.setBlock(job->result_pns[i]);
    fixture.extracted_ = true;
    fixture.fixture_type_ = source.fixture_type_;
    fixture.tdr_method_ = true;
    fixtures_1x_.append(fixture);
  }
  fillFixtureTable(&fixture_1x_model_, fixtures_1x_, false);
  if (fixture_1x_model_.rowCount() > 0)
    ui_->table1xView->setCurrentIndex(fixture_1x_model_.index(0, 0));
}

void SmartFixtureDeembeddingTool::onFixtureQualityCalculateCorrectedFixtureButtonClicked() {
  auto_correction_job_ = std::make_unique<FixtureAutoCorrectionJob>();
  connect(auto_correction_job_.get(), &SolverJob::jobFinished, this,
          &SmartFixtureDeembeddingTool::onFixtureQualityAutoCorrectionJobFinished);
  Core::SmartFixtureDeembeddingSettings settings;
  QSet<int> used_fixtures;
  getSettings(settings, used_fixtures);
  // Without a total structure or a solver nothing starts and nothing changes.
  auto_correction_job_->executeAutoCorrectFixture(total_block_info_.block, settings);
}

void SmartFixtureDeembeddingTool::onFixtureQualityAutoCorrectionJobFinished(bool all_ok) {
  // A failed script leaves a default record in the job: only a successful one is taken.
  if (!all_ok || !auto_correction_job_ || !auto_correction_job_->status)
    return;
  settings_ = auto_correction_job_->result_settings;
  // The fixtures went out with the time forms of their uncorrected blocks, which the
  // correction carries along: those no longer fit until the fixture-quality chain runs.
  QVector<Core::SmartFixture> corrected = settings_.fixtures_;
  for (Core::SmartFixture& fixture : corrected) fixture.time_block_.reset();
  settings_.setFixtures(corrected);
  plotFixtureQualityComponents();
}

void SmartFixtureDeembeddingTool::onPlotErrorClicked() {
  Core::SmartFixtureDeembeddingSettings settings;
  QSet<int> used_fixtures;
  getSettings(settings, used_fixtures);
  SfdPlotErrorDialog dialog(settings, typeId(), getToolWidget());
  dialog.exec();
}
