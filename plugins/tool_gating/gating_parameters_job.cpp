#include "plugins/tool_gating/gating_parameters_job.h"

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_message_comm.h"
#include "libraries/support/errors.h"

GatingParametersJob::GatingParametersJob() = default;

GatingParametersJob::~GatingParametersJob() = default;

QString GatingParametersJob::timeParametersScript() {
  return QStringLiteral(
      "var settings = getDataGatingSettings(1);\n"
      "var pn = getDataPortNetwork(2);\n"
      "var result_pn = Gating.calculateTimeParameters(pn, settings);  // This throws on error\n"
      "sendDataPortNetwork(result_pn, 1);\n"
      "status = true;\n");
}

QString GatingParametersJob::sParametersScript() {
  return QStringLiteral(
      "var settings = getDataGatingSettings(1);\n"
      "var orig_smatrix = getDataPortNetwork(2);\n"
      "var tmatrix = getDataPortNetwork(3);\n"
      "var result_pn = Gating.calculateSParameters(orig_smatrix, tmatrix, settings);  // This "
      "throws on error\n"
      "sendDataPortNetwork(result_pn, 1);\n"
      "status = true;\n");
}

bool GatingParametersJob::calculateTimeParameters(
    const PortNetworkPtr& network, const QSharedPointer<Core::GatingSettings>& settings) {
  if (!network || !settings)
    return false;
  const QSharedPointer<LocalMessageComm> comm = beginSession();
  if (!comm)
    return false;
  comm->sendDataAuto(*settings, kSettings);
  comm->sendDataAuto(network, kNetwork);
  return comm->sendScript(timeParametersScript());
}

bool GatingParametersJob::calculateSParameters(
    const PortNetworkPtr& original, const PortNetworkPtr& time_network,
    const QSharedPointer<Core::GatingSettings>& settings) {
  if (!original || !time_network || !settings)
    return false;
  const QSharedPointer<LocalMessageComm> comm = beginSession();
  if (!comm)
    return false;
  comm->sendDataAuto(*settings, kSettings);
  comm->sendDataAuto(original, kNetwork);
  comm->sendDataAuto(time_network, kTimeNetwork);
  return comm->sendScript(sParametersScript());
}

void GatingParametersJob::onMessageReceived(LocalMessagePtr msg) {
  if (msg->getType() != LocalMessage::DataChunk)
    return;
  const auto m = msg.staticCast<DataChunkMessage>();
  if (m->getDataId() == -1) {
    stopListening();
    return;
  }
  PELZO_SOFT_ASSERT(m->getDataId() == 1);
  // A chunk that does not decode throws; the job base ends the job with
  // failure and the earlier result stays.
  PortNetworkPtr network;
  DataChunkMessage::getData(*m, network);
  result_pn_ = network;
}
