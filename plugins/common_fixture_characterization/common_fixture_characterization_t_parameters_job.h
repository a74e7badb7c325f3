#pragma once
// Asks the solver for the time-parameter form of a list of networks
// (Common.calculateTimeParameters): block i goes out under data id i + 1 and
// its time parameters come back under i, in block order; the end marker is
// -1. Results accumulate in arrival order for the life of the job.

#include "core/port_network/port_network.h"
#include "ide/public/solver_job.h"

#include <QList>
#include <QString>

class CommonFixtureCharacterizationTParametersJob : public SolverJob {
  Q_OBJECT
 public:
  CommonFixtureCharacterizationTParametersJob();
  ~CommonFixtureCharacterizationTParametersJob() override;

  // False, with nothing sent, for an empty list, a null first block or no
  // solver; otherwise whether the script was sent.
  bool executeCalculateTimeParameters(const QList<PortNetworkPtr>& blocks);

  // The script for `count` blocks.
  static QString script(int count);

  QList<PortNetworkPtr> results_;

 protected slots:
  void onMessageReceived(LocalMessagePtr msg) override;
};
