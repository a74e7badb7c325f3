/*
 * Feeds the wizard's calculations to the solver as numbered data chunks followed by a script, and
 * decodes the chunks that come back. Each execute method opens a session, sends its inputs and
 * then the script text, whose getData calls must name the same ids. Replies reach
 * onMessageReceived one at a time; it passes them through resultChunk, which deals with the end
 * marker itself and hands result chunks on for the job to store. The ids in a script and in the
 * C++ beside it form one protocol and have to change together.
 */
#include "plugins/tool_smart_fixture_deembedding/smart_fixture_deembedding_jobs.h"

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_message_comm.h"
#include "libraries/support/errors.h"

#include <QVariant>

// --- SmartFixtureJobBase ----------------------------------------------------

bool SmartFixtureJobBase::sendTotalAndSettings(
    const PortNetworkPtr& total, const Core::SmartFixtureDeembeddingSettings& settings,
    const QString& script) {
  if (!total)
    return false;
  const QSharedPointer<LocalMessageComm> comm = beginSession();
  if (!comm)
    return false;
  // The scripts read the total with getDataPortNetwork(1) and the settings with getDataVariant(2),
  // so both ids are tied to the script text.
  comm->sendDataAuto(total, 1);
  comm->sendDataAuto(QVariant::fromValue(settings), 2);
  return comm->sendScript(script);
}

QSharedPointer<DataChunkMessage> SmartFixtureJobBase::resultChunk(const LocalMessagePtr& msg) {
  if (msg->getType() != LocalMessage::DataChunk)
    return {};
  const auto m = msg.staticCast<DataChunkMessage>();
  if (m->getDataId() != -1)
    return m;
  // Id -1 carries the script's flag instead of a result. The null returned afterwards tells the
  // calling job that there is nothing to store.
  DataChunkMessage::getData(*m, status);
  stopListening();
  return {};
}

// --- SmartFixtureDeembeddingJob ---------------------------------------------

SmartFixtureDeembeddingJob::SmartFixtureDeembeddingJob() = default;

SmartFixtureDeembeddingJob::~SmartFixtureDeembeddingJob() = default;

// Results go out under their array index, which cannot collide with the end marker's -1. The
// status line stands last: a throw in the calculation skips it.
QString SmartFixtureDeembeddingJob::script() {
  return QStringLiteral(
      R"js(var input_pn = getDataPortNetwork(1);
var params = getDataVariant(2);
var result_pns = SmartFixtureDeembedding.calculateFixtureDeembedding(input_pn, params);  // This throws on error
for (var i = 0; i < result_pns.length; ++i) {
	sendDataPortNetwork(result_pns[i], i);
}
status = true;
)js");
}

bool SmartFixtureDeembeddingJob::executeCalculateFixtureDeembedding(
    const PortNetworkPtr& input, const Core::SmartFixtureDeembeddingSettings& settings) {
  // Stored before the start is attempted, so input_pn is set even when the call returns false.
  input_pn = input;
  return sendTotalAndSettings(input, settings, script());
}

void SmartFixtureDeembeddingJob::onMessageReceived(LocalMessagePtr msg) {
  const QSharedPointer<DataChunkMessage> m = resultChunk(msg);
  if (!m)
    return;
  PELZO_SOFT_ASSERT(m->getDataId() >= 0);
  // A chunk that does not decode throws: the job base ends the job with failure.
  PortNetworkPtr network;
  DataChunkMessage::getData(*m, network);
  // The id is checked but not used as a position, so the list relies on the chunks arriving in the
  // order the script's loop sent them.
  result_pns.append(network);
}

// --- SmartFixtureCharacterizationJob ----------------------------------------

SmartFixtureCharacterizationJob::SmartFixtureCharacterizationJob() = default;

SmartFixtureCharacterizationJob::~SmartFixtureCharacterizationJob() = default;

// Writes one input record per fixture, then a loop that is the same for every count. With two
// fixtures the records read ids 2 to 6 and 7 to 11, which are the ids executeExtractFixtures sends
// under.
QString SmartFixtureCharacterizationJob::script(int fixture_count) {
  QString text = QStringLiteral("var input_datas = [];\n");
  for (int k = 0; k < fixture_count; ++k) {
    const int id = 5 * k + 2;
    text += QStringLiteral(
                "input_datas[input_datas.length] = {\n"
                "\tblock: getDataPortNetwork(%1),\n"
                "\ttype: getDataInt32(%2),\n"
                "\ttdr_method: getDataBool(%3),\n"
                "\tstart_msg: getDataString(%4),\n"
                "\tstop_msg: getDataString(%5)\n"
                "}\n")
                .arg(id)
                .arg(id + 1)
                .arg(id + 2)
                .arg(id + 3)
                .arg(id + 4);
  }
  // A throw for one fixture ends the loop: halves of earlier fixtures have already gone out by
  // then, but status is not set.
  text += QStringLiteral(
      R"js(for (var i = 0; i < input_datas.length; ++i) {
	Out.info(input_datas[i].start_msg);
	var result = SmartFixtureDeembedding.extractSmartFixture(input_datas[i].block, input_datas[i].type, input_datas[i].tdr_method);  // This throws on error
	if (result[0]) {
		sendDataPortNetwork(result[0], 2*i);
	}
	if (result[1]) {
		sendDataPortNetwork(result[1], 2*i+1);
	}
	Out.info(input_datas[i].stop_msg);
}
status = true;
)js");
  return text;
}

bool SmartFixtureCharacterizationJob::executeExtractFixtures(
    const QVector<Core::SmartFixture>& to_extract) {
  if (to_extract.isEmpty())
    return false;
  const QSharedPointer<LocalMessageComm> comm = beginSession();
  if (!comm)
    return false;
  // The slots must exist before the script goes out, because onMessageReceived checks ids against
  // their number: three fixtures give six slots and accept ids 0 to 5.
  fixtures = to_extract;
  result_pns = QVector<PortNetworkPtr>(2 * fixtures.size());
  for (int k = 0; k < fixtures.size(); ++k) {
    const Core::SmartFixture& fixture = fixtures[k];
    // A null block only leaves the name in the two progress messages empty; the block is still
    // sent.
    const QString name = fixture.getBlock() ? fixture.getBlock()->getName() : QString();
    const qint32 id = 5 * k + 2;
    comm->sendDataAuto(fixture.getBlock(), id);
    // Sent as qint32 because the script reads it with getDataInt32.
    comm->sendDataAuto(qint32(fixture.fixture_type_), id + 1);
    comm->sendDataAuto(fixture.tdr_method_, id + 2);
    comm->sendDataAuto(tr("Starting matrix calculation for \"%1\"...").arg(name), id + 3);
    comm->sendDataAuto(tr("Matrix calculation finished for \"%1\".").arg(name), id + 4);
  }
  return comm->sendScript(script(fixtures.size()));
}

void SmartFixtureCharacterizationJob::onMessageReceived(LocalMessagePtr msg) {
  const QSharedPointer<DataChunkMessage> m = resultChunk(msg);
  if (!m)
    return;
  // The id serves as an index below, so a chunk that fits no slot is dropped.
  if (!PELZO_SOFT_ASSERT(m->getDataId() >= 0 && m->getDataId() < result_pns.size()))
    return;
  PortNetworkPtr network;
  DataChunkMessage::getData(*m, network);
  result_pns[m->getDataId()] = network;
}

// --- FixtureAutoCorrectionJob -----------------------------------------------

FixtureAutoCorrectionJob::FixtureAutoCorrectionJob() = default;

FixtureAutoCorrectionJob::~FixtureAutoCorrectionJob() = default;

QString FixtureAutoCorrectionJob::script() {
  return QStringLiteral(
      R"js(var total_matrix = getDataPortNetwork(1);
var settings = getDataVariant(2);
var result_settings = SmartFixtureDeembedding.autoCorrectFixture(total_matrix, settings);  // This throws on error
sendDataVariant(result_settings, 1);
status = true;
)js");
}

bool FixtureAutoCorrectionJob::executeAutoCorrectFixture(
    const PortNetworkPtr& total_matrix, const Core::SmartFixtureDeembeddingSettings& settings) {
  return sendTotalAndSettings(total_matrix, settings, script());
}

// The script sends a single result, so the id is not used to tell chunks apart; a further chunk
// would replace the record.
void FixtureAutoCorrectionJob::onMessageReceived(LocalMessagePtr msg) {
  const QSharedPointer<DataChunkMessage> m = resultChunk(msg);
  if (!m)
    return;
  PELZO_SOFT_ASSERT(m->getDataId() >= 0);
  QVariant value;
  DataChunkMessage::getData(*m, value);
  result_settings = Core::SmartFixtureDeembeddingSettings(value);
}
