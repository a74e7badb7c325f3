/*
 * Builds the solver script by filling three names into a fixed template whose data ids must match
 * what CatSystemListJob::sendSystems() sends.
 */
#include "plugins/common_cat/cat_system_list_job.h"

QString catSystemListScript(const QString& settings_type, const QString& calculation,
                            const QString& result_type) {
  // The three-argument arg() replaces all markers in one pass, so a percent sign inside an
  // argument stays untouched.
  return QStringLiteral(R"js(
	var settings = getData%1(1);
	var num_pn_systems = getDataInt32(2);
	var pn_systems = [];

	for (var i = 0; i < num_pn_systems; ++i) {
		pn_systems[pn_systems.length] = getDataCatPortNetworkSystem(i + 3);
	}

	for (var i = 0; i < pn_systems.length; ++i) {
		try {
			setProgress(Progress.Value, i / pn_systems.length);

			var result = %2(pn_systems[i], settings);
			sendData%3(result, i);
		}
		catch(ex) {
			Out.error(ex);
		}
	}
	status = true;
	)js")
      .arg(settings_type, calculation, result_type);
}
