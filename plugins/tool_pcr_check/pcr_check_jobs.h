#pragma once
// Runs the passivity, causality and reciprocity check over a list of port
// networks in the solver, in one session.
//
// Data ids to the solver: 1 the settings, 2 the number of networks N, i + 3
// network i. The result of network i comes back under i (a network whose
// check failed leaves its slot null), the script's status under -1.

#include "core/pcr/pcr.h"
#include "core/port_network/port_network.h"
#include "ide/public/solver_job.h"

#include <QList>
#include <QString>
#include <QStringList>

class PcrCheckAllJob : public SolverJob {
  Q_OBJECT
 public:
  PcrCheckAllJob();
  ~PcrCheckAllJob() override;

  // False, with nothing sent and no jobFinished, for an empty list, an
  // active session or no solver; otherwise whether the script went out.
  bool execute(const QList<PortNetworkPtr>& port_networks, const Core::PcrSettings& settings);

  // The end marker's value: false when the script failed outside its loop
  // over the networks (then every slot is null), or before the marker came.
  bool scriptSucceeded() const { return script_succeeded_; }

  // The script sent by execute(), byte for byte.
  static QString script();

  // One slot per network given to execute(), in its order.
  QList<Core::PcrCheckInfoPtr> results_;

 protected slots:
  void onMessageReceived(LocalMessagePtr msg) override;

 protected:
  // Names the network whose result did not read, as the input list names it.
  QString unreadableResultReason(const LocalMessagePtr& msg) const override;

 private:
  bool script_succeeded_ = false;
  // The names of the networks sent, for the words of a result that does not read.
  QStringList names_;
};
