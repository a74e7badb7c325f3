#pragma once
// Runs one time-to-S conversion in the solver: the settings go out under data id 1, the result
// comes back under 1 and the script's status under -1.

#include "core/time_to_snp/time_to_snp_result.h"
#include "core/time_to_snp/time_to_snp_settings.h"
#include "ide/public/solver_job.h"

#include <QSharedPointer>
#include <QString>

class TimeToSnpCalculateJob : public SolverJob {
  Q_OBJECT
 public:
  TimeToSnpCalculateJob();
  ~TimeToSnpCalculateJob() override;

  // False, with nothing sent and no jobFinished, when no session could be begun; otherwise
  // whether the script went out.
  bool execute(const QSharedPointer<Core::TimeToSnpSettings>& settings);

  // The last result received (null before, or when the script failed).
  QSharedPointer<Core::TimeToSnpResult> result() const { return result_; }
  // The end marker's value: false when the script failed or before the marker came.
  bool scriptStatus() const { return script_status_; }

  // The script sent by execute(), byte for byte.
  static QString script();

 protected slots:
  void onMessageReceived(LocalMessagePtr msg) override;

 private:
  QSharedPointer<Core::TimeToSnpResult> result_;
  bool script_status_ = false;
};
