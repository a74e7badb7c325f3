/*
 * Runs the time-parameter script on the solver. execute() sends the networks under ids counted
 * from 1, then a script that fetches them in that order; onMessageReceived() gathers what comes
 * back into results_ until an end marker arrives.
 */
#include "plugins/tool_deltal_1l/deltal_1l_time_parameters_job.h"

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_message_comm.h"
#include "libraries/support/errors.h"

DeltaL1LTimeParametersJob::DeltaL1LTimeParametersJob() = default;

DeltaL1LTimeParametersJob::~DeltaL1LTimeParametersJob() = default;

QString DeltaL1LTimeParametersJob::script(int count) {
  QString text = QStringLiteral("var blocks = [];\n");
  // The ids must match those execute() sends: a count of 2 fetches blocks 1 and 2, while the
  // results return as 0 and 1.
  for (int i = 0; i < count; ++i)
    text += QStringLiteral("blocks[blocks.length] = getDataPortNetwork(%1);\n").arg(i + 1);
  text += QStringLiteral(
      "var result_pns = Common.calculateTimeParameters(blocks);  // This throws on error\n"
      "for (var i = 0; i < result_pns.length; ++i) {\n\tsendDataPortNetwork(result_pns[i], "
      "i);\n}\nstatus = true;\n");
  return text;
}

bool DeltaL1LTimeParametersJob::execute(const QVector<PortNetworkPtr>& networks) {
  if (networks.isEmpty() || !networks.first())
    return false;
  const QSharedPointer<LocalMessageComm> comm = beginSession();
  if (!comm)
    return false;
  for (int i = 0; i < networks.size(); ++i) comm->sendDataAuto(networks[i], i + 1);
  return comm->sendScript(script(networks.size()));
}

void DeltaL1LTimeParametersJob::onMessageReceived(LocalMessagePtr msg) {
  if (msg->getType() != LocalMessage::DataChunk)
    return;
  const auto m = msg.staticCast<DataChunkMessage>();
  // The id -1 ends the run and adds no entry to results_.
  if (m->getDataId() == -1) {
    stopListening();
    return;
  }
  PELZO_SOFT_ASSERT(m->getDataId() >= 0);
  PortNetworkPtr pn;
  DataChunkMessage::getData(*m, pn);
  results_.append(pn);
}
