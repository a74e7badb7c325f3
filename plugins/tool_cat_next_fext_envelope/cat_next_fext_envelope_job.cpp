#include "plugins/tool_cat_next_fext_envelope/cat_next_fext_envelope_job.h"

CatNextFextEnvelopeJob::CatNextFextEnvelopeJob()
    // The run's own last word: an earlier run's error (a port order since fixed) must not seem
    // to stand.
    : CatSystemListJob(QStringLiteral("NEXT/FEXT envelope job"), tr("Calculation complete.")) {}

CatNextFextEnvelopeJob::~CatNextFextEnvelopeJob() = default;

QString CatNextFextEnvelopeJob::script() {
  return catSystemListScript(QStringLiteral("CatNextFextCriterionSettings"),
                             QStringLiteral("Cat.checkNextFext"),
                             QStringLiteral("CatNextFextResult"));
}

bool CatNextFextEnvelopeJob::execute(const QList<Core::CatPortNetworkSystemPtr>& systems,
                                     const Core::CatNextFextModeSettings& settings) {
  return sendSystems(systems, settings, script());
}
