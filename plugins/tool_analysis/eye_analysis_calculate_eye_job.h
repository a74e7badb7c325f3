#pragma once
// Runs the eye calculation of one settings record over one or more port
// networks in the solver and brings the eyes back.
//
// Data ids to the solver: 1 the settings (inside a variant), k + 2 port
// network k. The eye of port network k comes back under k (stored in arrival
// order), the script's status under -1; other negative ids are skipped. The
// tool uses results_ only when jobFinished(true) came with script_status_.

#include "core/eye_analysis/eye_analysis_records.h"
#include "core/port_network/port_network.h"
#include "ide/public/solver_job.h"

#include <QSharedPointer>
#include <QString>
#include <QVector>

class EyeAnalysisCalculateEyeJob : public SolverJob {
  Q_OBJECT
 public:
  EyeAnalysisCalculateEyeJob();
  ~EyeAnalysisCalculateEyeJob() override;

  // False, with nothing sent and no jobFinished, for an empty list or a null
  // network, an active session or no solver.
  bool createScript(const QVector<PortNetworkPtr>& port_networks,
                    const Core::EyeAnalysisSettings& settings);

  // The script of a run over `count` port networks.
  static QString script(int count);

  QVector<QSharedPointer<Core::EyeAnalysisResult>> results_;
  bool script_status_ = false;

 protected slots:
  void onMessageReceived(LocalMessagePtr msg) override;
};
