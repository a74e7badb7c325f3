#include "plugins/tool_cat_next_fext_envelope/cat_next_fext_envelope_job.h"

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_message_comm.h"
#include "libraries/support/log.h"

CatNextFextEnvelopeJob::CatNextFextEnvelopeJob() = default;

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
  if (systems.isEmpty())
    return false;
  const QSharedPointer<LocalMessageComm> comm = beginSession();
  if (!comm)
    return false;
  results_.clear();
  for (int i = 0; i < systems.size(); ++i) results_.append(Core::CatNextFextResultPtr());
  comm->sendDataAuto(settings, 1);
  comm->sendDataAuto(qint32(systems.size()), 2);
  for (int i = 0; i < systems.size(); ++i) comm->sendDataAuto(*systems[i], i + 3);
  return comm->sendScript(script());
}

void CatNextFextEnvelopeJob::onMessageReceived(LocalMessagePtr msg) {
  if (msg->getType() != LocalMessage::DataChunk)
    return;
  const auto chunk = msg.staticCast<DataChunkMessage>();
  const int id = chunk->getDataId();
  if (id == -1) {
    stopListening();
    return;
  }
  if (id < 0 || id >= results_.size()) {
    logError(QStringLiteral("NEXT/FEXT envelope job: result under unexpected data id %1 dropped.")
                 .arg(id));
    return;
  }
  // A chunk that does not decode throws here and leaves the slot empty; the job base ends the
  // job with failure.
  const Core::CatNextFextResultPtr result(new Core::CatNextFextResult());
  DataChunkMessage::getData(*chunk, *result);
  results_[id] = result;
}
