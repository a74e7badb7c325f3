#pragma once
// Checks every listed THRU/NEXT/FEXT system against the NEXT/FEXT envelopes of one mode in the
// solver, in one session.
//
// Data ids to the solver: 1 the mode settings, 2 the number of systems n, i + 3 system i. The
// result of system i comes back under i (a system whose check failed leaves its slot null and
// prints its error), the script's status under -1.

#include "core/cat/cat_common.h"
#include "core/cat/cat_next_fext.h"
#include "ide/public/solver_job.h"

#include <QList>
#include <QString>

class CatNextFextEnvelopeJob : public SolverJob {
  Q_OBJECT
 public:
  CatNextFextEnvelopeJob();
  ~CatNextFextEnvelopeJob() override;

  // False, with nothing sent and no jobFinished, for an empty list, an active session or no
  // solver; otherwise whether the script went out.
  bool execute(const QList<Core::CatPortNetworkSystemPtr>& systems,
               const Core::CatNextFextModeSettings& settings);

  // The script sent by execute(), byte for byte.
  static QString script();

  // One slot per system sent, in list order; null until its result arrived.
  QList<Core::CatNextFextResultPtr> results_;

 protected slots:
  void onMessageReceived(LocalMessagePtr msg) override;
};
