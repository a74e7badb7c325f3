#pragma once
// The two solver runs of time-domain gating: a network to time parameters,
// and gated time parameters back to network parameters. The tool makes a
// new job for each run, applies the gates itself between the two, and takes
// the network that came back once jobFinished arrived.
//
// Data ids to the solver: 1 the settings, 2 the network (the original one in
// the run back), 3 the gated time parameters (run back only). The result
// network comes back under 1; the end marker under -1 is not read, so a
// script error finishes the job with true and no result.

#include "core/gating/gating_settings.h"
#include "core/port_network/port_network.h"
#include "ide/public/solver_job.h"

#include <QSharedPointer>
#include <QString>

class GatingParametersJob : public SolverJob {
  Q_OBJECT
 public:
  enum DataId { kSettings = 1, kNetwork = 2, kTimeNetwork = 3 };
  enum ResultId { kResult = 1 };

  GatingParametersJob();
  ~GatingParametersJob() override;

  // False, with nothing sent, when the network is missing, a session is
  // active or no solver is connected ("Not connected to a solver.").
  bool calculateTimeParameters(const PortNetworkPtr& network,
                               const QSharedPointer<Core::GatingSettings>& settings);
  // The same for the way back; both networks are needed.
  bool calculateSParameters(const PortNetworkPtr& original, const PortNetworkPtr& time_network,
                            const QSharedPointer<Core::GatingSettings>& settings);

  // The network the solver sent back; null when none arrived.
  const PortNetworkPtr& resultPortNetwork() const { return result_pn_; }

  static QString timeParametersScript();
  static QString sParametersScript();

 protected slots:
  void onMessageReceived(LocalMessagePtr msg) override;

 private:
  PortNetworkPtr result_pn_;
};
