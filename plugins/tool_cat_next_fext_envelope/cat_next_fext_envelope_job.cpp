#include "plugins/tool_cat_next_fext_envelope/cat_next_fext_envelope_job.h"

CatNextFextEnvelopeJob::CatNextFextEnvelopeJob()
    : CatSystemListJob(QStringLiteral("NEXT/FEXT envelope job"), QString()) {}

CatNextFextEnvelopeJob::~CatNextFextEnvelopeJob() = default;

QString CatNextFextEnvelopeJob::script() {
  return QStringLiteral(R"js(
	var settings = getDataCatNextFextCriterionSettings(1);
	var num_pn_systems = getDataInt32(2);
	var pn_systems = [];

	for (var i = 0; i < num_pn_systems; ++i) {
		pn_systems[pn_systems.length] = getDataCatPortNetworkSystem(i + 3);
	}

	for (var i = 0; i < pn_systems.length; ++i) {
		try {
			setProgress(Progress.Value, i / pn_systems.length);

			var result = Cat.checkNextFext(pn_systems[i], settings);
			sendDataCatNextFextResult(result, i);
		}
		catch(ex) {
			Out.error(ex);
		}
	}
	status = true;
	)js");
}

bool CatNextFextEnvelopeJob::execute(const QList<Core::CatPortNetworkSystemPtr>& systems,
                                     const Core::CatNextFextModeSettings& settings) {
  return sendSystems(systems, settings, script());
}
