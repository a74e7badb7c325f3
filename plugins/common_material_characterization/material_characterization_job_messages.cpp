/*
 * Sorts the messages of a material run into warnings to keep, results for the job to route and the
 * end marker, and unpacks the network from a routed result.
 */
#include "plugins/common_material_characterization/material_characterization_job_messages.h"

QSharedPointer<DataChunkMessage> materialResultChunk(const LocalMessagePtr& msg, bool& status,
                                                     const std::function<void()>& stop_listening,
                                                     QStringList* warnings) {
  if (warnings && msg->getType() == LocalMessage::Output) {
    const auto output = msg.staticCast<OutputMessage>();
    if (output->getLevel() == MessageLevel::Warning)
      *warnings << output->getText();
  }
  if (msg->getType() != LocalMessage::DataChunk)
    return {};
  auto chunk = msg.staticCast<DataChunkMessage>();
  if (chunk->getDataId() != -1)
    return chunk;
  // Decoded into a local first, so that a throw in getData leaves `status` untouched and listening
  // still on.
  bool value = false;
  DataChunkMessage::getData(*chunk, value);
  status = value;
  stop_listening();
  return {};
}

PortNetworkPtr materialResultNetwork(const DataChunkMessage& chunk) {
  PortNetworkPtr pn;
  DataChunkMessage::getData(chunk, pn);
  return pn;
}
