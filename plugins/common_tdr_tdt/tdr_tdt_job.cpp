/*
 * Hands the settings and networks to a solver session, starts the script that works through them
 * and collects what comes back. Results arrive one message at a time until the status message ends
 * the listening.
 */
#include "plugins/common_tdr_tdt/tdr_tdt_job.h"

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_message_comm.h"
#include "libraries/support/errors.h"

TdrTdtJob::TdrTdtJob() = default;

TdrTdtJob::~TdrTdtJob() = default;

QString TdrTdtJob::script(int count) {
  return perNetworkScript("getDataTdrTdtSettings", "TdrTdt.calculateTdrTdt", "sendDataTdrTdtResult",
                          count);
}

bool TdrTdtJob::createScript(const QVector<PortNetworkPtr>& port_networks,
                             const QSharedPointer<Core::TdrTdtSettings>& settings) {
  // All input is checked before the session is opened, so a refused call leaves none behind.
  if (port_networks.isEmpty() || !settings)
    return false;
  for (const PortNetworkPtr& network : port_networks)
    if (!network)
      return false;
  const QSharedPointer<LocalMessageComm> comm = beginSession();
  if (!comm)
    return false;
  comm->sendDataAuto(*settings, 1);
  // The ids must match those in the script: three networks go out as 2, 3 and 4.
  for (int k = 0; k < port_networks.size(); ++k) comm->sendDataAuto(port_networks[k], k + 2);
  return comm->sendScript(script(port_networks.size()));
}

bool TdrTdtJob::runForPortNetwork(const PortNetworkPtr& port_network,
                                  const QSharedPointer<Core::TdrTdtSettings>& settings) {
  if (!port_network)
    return false;
  return createScript({port_network}, settings);
}

void TdrTdtJob::onMessageReceived(LocalMessagePtr msg) {
  if (msg->getType() != LocalMessage::DataChunk)
    return;
  const auto m = msg.staticCast<DataChunkMessage>();
  // If the script stops early, script_status_ keeps its initial false.
  if (m->getDataId() == -1) {
    DataChunkMessage::getData(*m, script_status_);
    stopListening();
    return;
  }
  PELZO_SOFT_ASSERT(m->getDataId() >= 0);
  // A chunk that does not decode throws: nothing is appended and the job
  // base ends the job with failure.
  QSharedPointer<Core::TdrTdtResult> result(new Core::TdrTdtResult());
  DataChunkMessage::getData(*m, *result);
  // The id is not kept. If a network yields no result, later ones move up, so an index need not be
  // the network's number.
  results_.append(result);
}
