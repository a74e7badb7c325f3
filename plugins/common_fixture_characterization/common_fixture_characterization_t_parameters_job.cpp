#include "plugins/common_fixture_characterization/common_fixture_characterization_t_parameters_job.h"

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_message_comm.h"
#include "core/port_network/scattering_reference.h"
#include "libraries/support/errors.h"

#include <exception>

namespace {

// What the solver gets of a block: its S form (a clone, for a block stored as
// other parameters). The time form becomes a profile only as the step
// response of S, and Z and Y of a line have poles that the resampling onto the
// time grid would bend.
PortNetworkPtr scatteringBlock(const PortNetworkPtr& block) {
  try {
    return networkScatteringForm(block);
  } catch (const std::exception&) {
    // Types without an S form (H, G) go as they are: the solver's conversion
    // refuses them in words.
    return block;
  }
}

}  // namespace

CommonFixtureCharacterizationTParametersJob::CommonFixtureCharacterizationTParametersJob() =
    default;

CommonFixtureCharacterizationTParametersJob::~CommonFixtureCharacterizationTParametersJob() =
    default;

QString CommonFixtureCharacterizationTParametersJob::script(int count) {
  QString lines;
  for (int i = 1; i <= count; ++i)
    lines += QStringLiteral("blocks[blocks.length] = getDataPortNetwork(%1);\n").arg(i);
  return QStringLiteral("var blocks = [];\n") + lines +
         QStringLiteral(
             R"js(var result_pns = Common.calculateTimeParameters(blocks);  // This throws on error
for (var i = 0; i < result_pns.length; ++i) {
	sendDataPortNetwork(result_pns[i], i);
}
status = true;
)js");
}

bool CommonFixtureCharacterizationTParametersJob::executeCalculateTimeParameters(
    const QList<PortNetworkPtr>& blocks) {
  if (blocks.isEmpty() || !blocks.first())
    return false;
  const QSharedPointer<LocalMessageComm> comm = beginSession();
  if (!comm)
    return false;
  for (int i = 0; i < blocks.size(); ++i) comm->sendDataAuto(scatteringBlock(blocks[i]), i + 1);
  return comm->sendScript(script(blocks.size()));
}

void CommonFixtureCharacterizationTParametersJob::onMessageReceived(LocalMessagePtr msg) {
  if (msg->getType() != LocalMessage::DataChunk)
    return;
  const auto m = msg.staticCast<DataChunkMessage>();
  if (m->getDataId() == -1) {
    stopListening();
    return;
  }
  PELZO_SOFT_ASSERT(m->getDataId() >= 0);
  // A chunk that does not decode throws: the job base ends the job with failure.
  PortNetworkPtr network;
  DataChunkMessage::getData(*m, network);
  results_.append(network);
}
