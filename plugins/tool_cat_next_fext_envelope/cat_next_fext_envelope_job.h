#pragma once
// Checks every listed THRU/NEXT/FEXT system against the NEXT/FEXT envelopes of one mode in the
// solver, in one session; the settings sent under data id 1 are the mode's (see
// CatSystemListJob).

#include "core/cat/cat_next_fext.h"
#include "plugins/common_cat/cat_system_list_job.h"

#include <QList>
#include <QString>

class CatNextFextEnvelopeJob
    : public CatSystemListJob<Core::CatNextFextModeSettings, Core::CatNextFextResult> {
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
};
