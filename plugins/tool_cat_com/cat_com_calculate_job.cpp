/*
 * Fits the shared system-list job to the COM calculation: script() names the settings type, the
 * solver function and the result type, and executeCalculateCom() passes that script on with the
 * systems and settings.
 */
#include "plugins/tool_cat_com/cat_com_calculate_job.h"

CatComCalculateJob::CatComCalculateJob()
    : CatSystemListJob(QStringLiteral("COM job"), tr("Calculation complete.")) {}

CatComCalculateJob::~CatComCalculateJob() = default;

QString CatComCalculateJob::script() {
  return catSystemListScript(QStringLiteral("CatComSettings"),
                             QStringLiteral("Cat.calculateComResult"),
                             QStringLiteral("CatComResult"));
}

bool CatComCalculateJob::executeCalculateCom(const QList<Core::CatPortNetworkSystemPtr>& systems,
                                             const Core::CatComSettings& settings) {
  return sendSystems(systems, settings, script());
}
