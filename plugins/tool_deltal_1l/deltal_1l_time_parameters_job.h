#pragma once
// The solver job of the Delta-L+ (1L) tool: sends every measurement (data ids
// 1 to n in the tool's flat order) with a script that converts them to time
// with Common.calculateTimeParameters and sends each back (ids 0 to n - 1).
// Results are kept in order of arrival.

#include "core/port_network/port_network.h"
#include "ide/public/solver_job.h"

#include <QString>
#include <QVector>

class DeltaL1LTimeParametersJob : public SolverJob {
  Q_OBJECT
 public:
  DeltaL1LTimeParametersJob();
  ~DeltaL1LTimeParametersJob() override;

  // The script for n networks, byte for byte.
  static QString script(int count);
  // False, with nothing sent, for an empty list, a null first network or no
  // solver; otherwise whether the script went out.
  bool execute(const QVector<PortNetworkPtr>& networks);

  QVector<PortNetworkPtr> results_;

 protected slots:
  void onMessageReceived(LocalMessagePtr msg) override;
};
