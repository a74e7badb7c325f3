/*
 * Runs the IL/RL check, and on request the PCR check, on a list of networks in a script session
 * and gathers the results per network. execute() sends the settings under data ids 1 to 4 and
 * network i under i + 5, then the script. The script answers for network i under 2i with the IL/RL
 * result and under 2i + 1 with the PCR record, and onMessageReceived() files both by id / 2. The
 * sender, the script and the receiver share this numbering, so they must change together.
 */
#include "plugins/tool_cat_ilrl_envelope/cat_ilrl_envelope_job.h"

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_message_comm.h"
#include "libraries/support/log.h"
#include "plugins/common_pcr/pcr_quality_cells.h"

CatILRLEnvelopeJob::CatILRLEnvelopeJob() = default;

CatILRLEnvelopeJob::~CatILRLEnvelopeJob() = default;

// An error in one network is reported and the loop goes on with the next. The IL/RL result is sent
// before the PCR calculation, so it still arrives when that one throws.
QString CatILRLEnvelopeJob::script() {
  return QStringLiteral(R"js(
	var settings = getDataCatILRLCriterionSettings(1);
	var check_pcr = getDataBool(2);
	var num_pns = getDataInt32(3);
	var pcr_settings = getDataPcrSettings(4);

	var input_pns = [];
	for (var i = 0; i < num_pns; ++i) {
		input_pns[input_pns.length] = getDataPortNetwork(i + 5);
	}

	for (var i = 0; i < input_pns.length; ++i) {
		try {
			setProgress(Progress.Value, i / input_pns.length);

			var result = Cat.checkILRL(input_pns[i], settings);
			sendDataCatILRLResult(result, i * 2);

			if (check_pcr) {
				var output_info = new PcrCheckInfo();
				Pcr.calculateAll(input_pns[i], pcr_settings, output_info);  // This throws on error
				sendDataPcrCheckInfo(output_info, i * 2 + 1);
			}
		}
		catch(ex) {
			Out.error(ex);
		}
	}
	status = true;
	)js");
}

bool CatILRLEnvelopeJob::execute(QList<PortNetworkPtr> port_networks,
                                 const Core::CatILRLCriterionSettings& settings, bool check_pcr,
                                 const Core::PcrSettings& pcr_settings) {
  if (port_networks.isEmpty())
    return false;
  const QSharedPointer<LocalMessageComm> comm = beginSession();
  if (!comm)
    return false;
  const int count = port_networks.size();
  // Old results are dropped only once a session has begun; a refused start leaves them untouched.
  results_.clear();
  pcr_results_.clear();
  names_.clear();
  check_pcr_ = check_pcr;
  pcr_record_failed_ = false;
  // Null entries reserve a slot per network, so one that gets no answer stays null.
  for (int i = 0; i < count; ++i) {
    results_.append(Core::CatILRLResultPtr());
    pcr_results_.append(Core::PcrCheckInfoPtr());
    names_.append(port_networks[i] ? port_networks[i]->getName() : QString());
  }
  comm->sendDataAuto(settings, 1);
  comm->sendDataAuto(check_pcr, 2);
  comm->sendDataAuto(qint32(count), 3);
  comm->sendDataAuto(pcr_settings, 4);
  for (int i = 0; i < count; ++i) comm->sendDataAuto(port_networks[i], i + 5);
  return comm->sendScript(script());
}

void CatILRLEnvelopeJob::onMessageReceived(LocalMessagePtr msg) {
  if (msg->getType() != LocalMessage::DataChunk)
    return;
  const auto chunk = msg.staticCast<DataChunkMessage>();
  const int id = chunk->getDataId();
  if (id == -1) {
    stopListening();
    return;
  }
  // The script sends nothing else; whatever else arrives must not grow the result lists.
  if (id < 0 || id / 2 >= results_.size()) {
    logError(
        QStringLiteral("IL/RL envelope job: result under unexpected data id %1 dropped.").arg(id));
    return;
  }
  // A chunk that does not decode throws here: the slot stays as it was and the job base ends
  // the job with failure.
  if (id % 2 == 0) {
    const Core::CatILRLResultPtr result(new Core::CatILRLResult());
    DataChunkMessage::getData(*chunk, *result);
    results_[id / 2] = result;
  } else {
    const Core::PcrCheckInfoPtr info(new Core::PcrCheckInfo());
    try {
      DataChunkMessage::getData(*chunk, *info);
    } catch (...) {
      // Remembered for failureText(), which then uses the PCR wording.
      pcr_record_failed_ = true;
      throw;
    }
    pcr_results_[id / 2] = info;
  }
}

QString CatILRLEnvelopeJob::unreadableResultReason(const LocalMessagePtr& msg) const {
  // A message that is no data chunk casts to null, gets id -1 and is left to the base class.
  const auto chunk = msg.dynamicCast<DataChunkMessage>();
  const int id = chunk ? chunk->getDataId() : -1;
  if (id < 0 || id / 2 >= names_.size())
    return SolverJob::unreadableResultReason(msg);
  // The PCR record is worded as the PCR check tool words it.
  if (id % 2 == 1)
    return pcrDamagedResultReason(names_[id / 2]);
  return tr("the IL/RL result of \"%1\" came back damaged and could not be read")
      .arg(names_[id / 2]);
}

QString CatILRLEnvelopeJob::failureText() const {
  return pcr_record_failed_ ? pcrCheckFailedText(failureReason())
                            : tr("IL/RL check failed: %1.").arg(failureReason());
}
