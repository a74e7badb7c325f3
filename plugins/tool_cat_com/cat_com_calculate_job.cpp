#include "plugins/tool_cat_com/cat_com_calculate_job.h"

CatComCalculateJob::CatComCalculateJob()
    : CatSystemListJob(QStringLiteral("COM job"), tr("Calculation complete.")) {}

CatComCalculateJob::~CatComCalculateJob() = default;

QString CatComCalculateJob::script() {
  return QStringLiteral(R"js(
	var settings = getDataCatComSettings(1);
	var num_pn_systems = getDataInt32(2);
	var pn_systems = [];

	for (var i = 0; i < num_pn_systems; ++i) {
		pn_systems[pn_systems.length] = getDataCatPortNetworkSystem(i + 3);
	}

	for (var i = 0; i < pn_systems.length; ++i) {
		try {
			setProgress(Progress.Value, i / pn_systems.length);

			var result = Cat.calculateComResult(pn_systems[i], settings);
			sendDataCatComResult(result, i);
		}
		catch(ex) {
			Out.error(ex);
		}
	}
	status = true;
	)js");
}

bool CatComCalculateJob::executeCalculateCom(const QList<Core::CatPortNetworkSystemPtr>& systems,
                                             const Core::CatComSettings& settings) {
  return sendSystems(systems, settings, script());
}
