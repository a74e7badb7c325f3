#pragma once
// The solver jobs of the two-trace and three-trace Delta-L tools. Each sends
// the single-ended trace networks (with their port order set) under data ids
// 1 to 3 and a fixed script that runs the DeltaL namespace, and collects what
// comes back in arrival order (the script sends in ascending ids):
//
//   2L: 0 the Delta-L result, 1 and 2 the time-domain traces.
//   3L: 0, 1, 2 the results of the pairs 1-2, 2-3, 1-3; 3, 4, 5 the
//       time-domain traces (mixed-mode for 4-port traces).
//
// -1 carries the script's status; the tool uses the results only when the job
// finished and the status is true. A job runs once; its owner connects
// jobFinished before execute().

#include "core/port_network/port_network.h"
#include "ide/public/solver_job.h"

#include <QString>
#include <QVector>

// The two script texts the jobs send, byte for byte.
struct DeltaL23LScripts {
  static QString twoTrace();
  static QString threeTrace();
};

class CalculateDeltaL2LJob : public SolverJob {
  Q_OBJECT
 public:
  CalculateDeltaL2LJob();
  ~CalculateDeltaL2LJob() override;

  // False, with nothing sent and no jobFinished, for a null trace, an active
  // session or no solver; otherwise whether the script went out.
  bool execute(const PortNetworkPtr& trace1, const PortNetworkPtr& trace2);

  PortNetworkPtr result_;
  QVector<PortNetworkPtr> time_domain_traces_;
  bool status_ = false;

 protected slots:
  void onMessageReceived(LocalMessagePtr msg) override;
};

class CalculateDeltaL3LJob : public SolverJob {
  Q_OBJECT
 public:
  CalculateDeltaL3LJob();
  ~CalculateDeltaL3LJob() override;

  bool execute(const PortNetworkPtr& trace1, const PortNetworkPtr& trace2,
               const PortNetworkPtr& trace3);

  QVector<PortNetworkPtr> results_;
  QVector<PortNetworkPtr> time_domain_traces_;
  bool status_ = false;

 protected slots:
  void onMessageReceived(LocalMessagePtr msg) override;
};
