#pragma once
// Runs the TDR/TDT calculation of one settings record over one or more port
// networks in the solver and brings the results back.
//
// Data ids to the solver: 1 the settings, k + 2 port network k. The result of
// port network k comes back under k (stored in arrival order), the script's
// status under -1. Tools read results_ and script_status_ after jobFinished
// and use the results only when both all_ok and script_status_ are true.

#include "core/port_network/port_network.h"
#include "core/tdr_tdt/tdr_tdt_result.h"
#include "core/tdr_tdt/tdr_tdt_settings.h"
#include "ide/public/solver_job.h"

#include <QSharedPointer>
#include <QString>
#include <QVector>

class TdrTdtJob : public SolverJob {
  Q_OBJECT
 public:
  TdrTdtJob();
  ~TdrTdtJob() override;

  // False, with nothing sent and no jobFinished, for an empty list, a null
  // network or settings, an active session or no solver.
  bool createScript(const QVector<PortNetworkPtr>& port_networks,
                    const QSharedPointer<Core::TdrTdtSettings>& settings);
  bool runForPortNetwork(const PortNetworkPtr& port_network,
                         const QSharedPointer<Core::TdrTdtSettings>& settings);

  // The script of a run over `count` port networks.
  static QString script(int count);

  QVector<QSharedPointer<Core::TdrTdtResult>> results_;
  bool script_status_ = false;

 protected slots:
  void onMessageReceived(LocalMessagePtr msg) override;
};
