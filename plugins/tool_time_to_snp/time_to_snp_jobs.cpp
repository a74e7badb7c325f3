/*
 * Sends the settings and a script through a solver session and collects what the script sends
 * back. The settings go first because the script reads them in its opening statement. The result
 * is sent before the status is set, so a calculation that throws delivers no result.
 */
#include "plugins/tool_time_to_snp/time_to_snp_jobs.h"

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_message_comm.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"

TimeToSnpCalculateJob::TimeToSnpCalculateJob() = default;

TimeToSnpCalculateJob::~TimeToSnpCalculateJob() = default;

QString TimeToSnpCalculateJob::script() {
  return QStringLiteral(R"js(
	var settings = getDataTimeToSnpSettings(1);
	var result = TimeToSnp.calculate(settings);  // This throws on error
	sendDataTimeToSnpResult(result, 1);
	status = true;
)js");
}

bool TimeToSnpCalculateJob::execute(const QSharedPointer<Core::TimeToSnpSettings>& settings) {
  const QSharedPointer<LocalMessageComm> comm = beginSession();
  if (!comm)
    return false;
  comm->sendDataAuto(*settings, 1);
  return comm->sendScript(script());
}

void TimeToSnpCalculateJob::onMessageReceived(LocalMessagePtr msg) {
  if (msg->getType() != LocalMessage::DataChunk)
    return;
  const auto chunk = msg.staticCast<DataChunkMessage>();
  const int id = chunk->getDataId();
  if (id == -1) {
    // Decoded into a local first, so a marker that fails to decode leaves script_status_
    // unchanged.
    bool status = false;
    DataChunkMessage::getData(*chunk, status);
    script_status_ = status;
    // The marker is the last message of interest, so listening ends here and not at the result.
    stopListening();
    return;
  }
  if (id == 1) {
    // A chunk that does not decode throws here; the job base ends the job with failure.
    result_.reset(new Core::TimeToSnpResult());
    DataChunkMessage::getData(*chunk, *result_);
    return;
  }
  logError(QString::fromLatin1(PELZO_FUNCTION_PREFIX) +
           QStringLiteral("Unknown message data ID: %1").arg(id));
  PELZO_SOFT_ASSERT(0);
}
