/*
 * Hands the settings and networks to the solver, starts the generated script and gathers the eyes
 * as they arrive. createScript checks its arguments before it opens a session, and sends the data
 * ahead of the script that uses it. onMessageReceived then fills results_ until the status chunk
 * ends the listening.
 */
#include "plugins/tool_analysis/eye_analysis_calculate_eye_job.h"

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_message_comm.h"
#include "libraries/support/errors.h"

#include <QVariant>

EyeAnalysisCalculateEyeJob::EyeAnalysisCalculateEyeJob() = default;

EyeAnalysisCalculateEyeJob::~EyeAnalysisCalculateEyeJob() = default;

QString EyeAnalysisCalculateEyeJob::script(int count) {
  return perNetworkScript("getDataVariant", "Analysis.calculateEye", "sendDataEyeAnalysisResult",
                          count);
}

bool EyeAnalysisCalculateEyeJob::createScript(const QVector<PortNetworkPtr>& port_networks,
                                              const Core::EyeAnalysisSettings& settings) {
  if (port_networks.isEmpty())
    return false;
  // One null network refuses the whole run; skipping it would shift the numbers by which eyes and
  // networks are matched.
  for (const PortNetworkPtr& network : port_networks)
    if (!network)
      return false;
  const QSharedPointer<LocalMessageComm> comm = beginSession();
  if (!comm)
    return false;
  comm->sendDataAuto(QVariant::fromValue(settings), 1);
  for (int k = 0; k < port_networks.size(); ++k) comm->sendDataAuto(port_networks[k], k + 2);
  return comm->sendScript(script(port_networks.size()));
}

void EyeAnalysisCalculateEyeJob::onMessageReceived(LocalMessagePtr msg) {
  if (msg->getType() != LocalMessage::DataChunk)
    return;
  const auto m = msg.staticCast<DataChunkMessage>();
  if (m->getDataId() == -1) {
    DataChunkMessage::getData(*m, script_status_);
    // Nothing is received after this, so the script has to send its status after the last eye.
    stopListening();
    return;
  }
  if (!PELZO_SOFT_ASSERT(m->getDataId() >= 0))
    return;
  // A chunk that does not decode throws: nothing is appended and the job
  // base ends the job with failure.
  QSharedPointer<Core::EyeAnalysisResult> result(new Core::EyeAnalysisResult());
  DataChunkMessage::getData(*m, *result);
  results_.append(result);
}
