#pragma once
// Checks mixed-mode 4-ports against one IL/RL criterion in the solver and, when asked, runs the
// passivity, causality and reciprocity check on each, in one session.
//
// Data ids to the solver: 1 the criterion settings, 2 whether to run the PCR check, 3 the
// number of networks n, 4 the PCR settings (sent also without the PCR check), i + 5 network i.
// The IL/RL result of network i comes back under 2i, its PCR result under 2i + 1, the
// script's status under -1. A network whose check throws leaves its slots null; the error
// reaches the output pane and the next network is checked.

#include "core/cat/cat_ilrl.h"
#include "core/pcr/pcr.h"
#include "core/port_network/port_network.h"
#include "ide/public/solver_job.h"

#include <QList>
#include <QString>
#include <QStringList>

class CatILRLEnvelopeJob : public SolverJob {
  Q_OBJECT
 public:
  CatILRLEnvelopeJob();
  ~CatILRLEnvelopeJob() override;

  // False, with nothing sent and no jobFinished, for an empty list, an active session or no
  // solver; otherwise whether the script went out.
  bool execute(QList<PortNetworkPtr> port_networks, const Core::CatILRLCriterionSettings& settings,
               bool check_pcr, const Core::PcrSettings& pcr_settings);

  // The script sent by execute(), byte for byte.
  static QString script();

  // One slot per network given to execute(), in its order; null until its result arrived.
  QList<Core::CatILRLResultPtr> results_;
  QList<Core::PcrCheckInfoPtr> pcr_results_;

  // Whether execute() asked for the PCR check.
  bool checksPcr() const { return check_pcr_; }
  // After jobFinished(false): the output pane's sentence for it, naming what failed ("PCR
  // check failed: ..." for a PCR record that did not read, else "IL/RL check failed: ...").
  QString failureText() const;

 protected slots:
  void onMessageReceived(LocalMessagePtr msg) override;

 protected:
  // Names the network whose IL/RL or PCR result did not read, as the input list names it.
  QString unreadableResultReason(const LocalMessagePtr& msg) const override;

 private:
  // The names of the networks sent, for the words of a result that does not read.
  QStringList names_;
  bool check_pcr_ = false;
  // Whether the result that could not be taken was a PCR record.
  bool pcr_record_failed_ = false;
};
