#pragma once
// Computes the COM result of every listed THRU/NEXT/FEXT system in the solver, in one session.
//
// Data ids to the solver: 1 the COM parameter table, 2 the number of systems n, i + 3 system i.
// The result of system i comes back under i (a system whose calculation failed leaves its slot
// null and prints its error), the script's status under -1.

#include "core/cat/cat_com_result.h"
#include "core/cat/cat_com_settings.h"
#include "core/cat/cat_common.h"
#include "ide/public/solver_job.h"

#include <QList>
#include <QString>

class CatComCalculateJob : public SolverJob {
  Q_OBJECT
 public:
  CatComCalculateJob();
  ~CatComCalculateJob() override;

  // False, with nothing sent and no jobFinished, for an empty list, an active session or no
  // solver; otherwise whether the script went out.
  bool executeCalculateCom(const QList<Core::CatPortNetworkSystemPtr>& systems,
                           const Core::CatComSettings& settings);

  // The script sent by executeCalculateCom(), byte for byte.
  static QString script();

  // One slot per system sent, in list order; null until its result arrived.
  QList<Core::CatComResultPtr> results_;

 protected slots:
  void onMessageReceived(LocalMessagePtr msg) override;
};
