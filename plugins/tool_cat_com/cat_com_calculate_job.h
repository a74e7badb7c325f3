#pragma once
// Computes the COM result of every listed THRU/NEXT/FEXT system in the solver, in one session;
// the settings sent under data id 1 are the COM parameter table (see CatSystemListJob).

#include "core/cat/cat_com_result.h"
#include "core/cat/cat_com_settings.h"
#include "plugins/common_cat/cat_system_list_job.h"

#include <QList>
#include <QString>

class CatComCalculateJob : public CatSystemListJob<Core::CatComSettings, Core::CatComResult> {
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
};
