/*
 * Puts the settings, the network count and the networks into a solver session, then sends a script
 * that loops over them. Each answer comes back tagged with the index of its network and is filed
 * in the slot of that index. The slots are made before the script goes out, so that an arriving
 * index can be checked against their number. The answer tagged -1 ends the listening.
 */
#include "plugins/tool_pcr_check/pcr_check_jobs.h"

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_message_comm.h"
#include "libraries/support/errors.h"
#include "plugins/common_pcr/pcr_quality_cells.h"

PcrCheckAllJob::PcrCheckAllJob() = default;

PcrCheckAllJob::~PcrCheckAllJob() = default;

QString PcrCheckAllJob::script() {
  // The catch stands inside the loop, so an error in one network is reported and the next one
  // still runs; status is set only once the loop is through.
  return QStringLiteral(
      "\n\tvar input_settings = getDataPcrSettings(1);\n\n\tvar num_pns = getDataInt32(2);\n\tvar "
      "input_pns = [];\n\tfor (var i = 0; i < num_pns; ++i) {\n\t\tinput_pns[input_pns.length] = "
      "getDataPortNetwork(i + 3);\n\t}\n\n\tfor (var i = 0; i < num_pns; ++i) {\n\t\ttry "
      "{\n\t\t\tvar output_info = new PcrCheckInfo();\n\t\t\tPcr.calculateAll(input_pns[i], "
      "input_settings, output_info);  // This throws on "
      "error\n\t\t\tsendDataPcrCheckInfo(output_info, i);\n\t\t}\n\t\tcatch(ex) "
      "{\n\t\t\tOut.error(ex);\n\t\t}\n\t}\n\tstatus = true;\n");
}

bool PcrCheckAllJob::execute(const QList<PortNetworkPtr>& port_networks,
                             const Core::PcrSettings& settings) {
  if (port_networks.isEmpty())
    return false;
  const QSharedPointer<LocalMessageComm> comm = beginSession();
  if (!comm)
    return false;
  script_succeeded_ = false;
  comm->sendDataAuto(settings, 1);
  comm->sendDataAuto(qint32(port_networks.size()), 2);
  // Ids 1 and 2 are taken, so network 0 goes out under 3, as the script reads it with i + 3.
  for (int i = 0; i < port_networks.size(); ++i) comm->sendDataAuto(port_networks[i], i + 3);
  // onMessageReceived() uses the slot count as its bound: with three networks it accepts ids 0 to
  // 2.
  results_.clear();
  names_.clear();
  for (int i = 0; i < port_networks.size(); ++i) {
    results_.append(Core::PcrCheckInfoPtr());
    names_.append(port_networks[i] ? port_networks[i]->getName() : QString());
  }
  return comm->sendScript(script());
}

void PcrCheckAllJob::onMessageReceived(LocalMessagePtr msg) {
  if (msg->getType() != LocalMessage::DataChunk)
    return;
  const auto chunk = msg.staticCast<DataChunkMessage>();
  const int id = chunk->getDataId();
  // Must come before the range check, which would reject the negative id and leave the job
  // listening.
  if (id == -1) {
    bool succeeded = false;
    DataChunkMessage::getData(*chunk, succeeded);
    script_succeeded_ = succeeded;
    stopListening();
    return;
  }
  if (id < 0 || id >= results_.size()) {
    PELZO_SOFT_ASSERT(0);
    return;
  }
  // A chunk that does not decode throws here: the slot stays as it was and
  // the job base ends the job with failure.
  const Core::PcrCheckInfoPtr info(new Core::PcrCheckInfo());
  DataChunkMessage::getData(*chunk, *info);
  results_[id] = info;
}

QString PcrCheckAllJob::unreadableResultReason(const LocalMessagePtr& msg) const {
  const auto chunk = msg.dynamicCast<DataChunkMessage>();
  // A message that is no data chunk gets -1 too and so falls into the general wording below.
  const int id = chunk ? chunk->getDataId() : -1;
  if (id < 0 || id >= names_.size())
    return tr("the solver's result could not be read");
  return pcrDamagedResultReason(names_[id]);
}
