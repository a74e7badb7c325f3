/*
 * Runs the two solver scripts of the EUL FEXT page and files what comes back. In both jobs
 * execute() opens a session, sends the inputs under numbers and then sends the script, which reads
 * them by the same numbers; onMessageReceived() sorts the replies by data id. These numbers are
 * the contract between the methods, so a change to one must be matched in the others. Inputs and
 * replies are numbered separately: in the calculate job, 1 is a flag on the way out and a network
 * on the way back.
 */
#include "plugins/tool_eul_fext/eul_fext_jobs.h"

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_message_comm.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "plugins/common_material_characterization/material_characterization_job_messages.h"

EulFextCalculateJob::EulFextCalculateJob() = default;

EulFextCalculateJob::~EulFextCalculateJob() = default;

// A de-embedded DUT is sent before it is converted, because
// convertToDifferentialWithDefaultMapping() changes the network in place: the caller gets it
// single-ended, while calculateDkDf sees it differential from four ports up. A DUT handed in
// directly is not converted here. A throw in any step skips the final status = true, but networks
// sent before it have already gone out. Comments inside the literal are part of the text sent.
QString EulFextCalculateJob::script() {
  return QStringLiteral(R"js(
	var thru_uses_2line_structure = getDataBool(1);
	var thru_total_pn = null;
	var thru_2xthru_pn = null;
	var thru_dut_pn = null;
	if (thru_uses_2line_structure) {
		thru_total_pn = getDataPortNetwork(2);
		thru_2xthru_pn = getDataPortNetwork(3);
	} else {
		thru_dut_pn = getDataPortNetwork(4);
	}

	var eul_uses_2line_structure = getDataBool(5);
	var eul_total_pn = null;
	var eul_2xthru_pn = null;
	var eul_dut_pn = null;
	if (eul_uses_2line_structure) {
		eul_total_pn = getDataPortNetwork(6);
		eul_2xthru_pn = getDataPortNetwork(7);
	} else {
		eul_dut_pn = getDataPortNetwork(8);
	}

	var tmp_dir = getDataString(9);
	var settings = getDataEulFextSettings(10);

	if (thru_uses_2line_structure) {
		thru_dut_pn = EulFext.deembed(thru_total_pn, thru_2xthru_pn, settings);
		sendDataPortNetwork(thru_dut_pn, 1);  // send single-ended, it is better for exporting and plotting.

		if (thru_dut_pn.getNumPorts() >= 4) {
			thru_dut_pn.convertToDifferentialWithDefaultMapping();
		}
	}

	if (eul_uses_2line_structure) {
		eul_dut_pn = EulFext.deembed(eul_total_pn, eul_2xthru_pn, settings);
		sendDataPortNetwork(eul_dut_pn, 2);  // send single-ended, it is better for exporting and plotting.

		if (eul_dut_pn.getNumPorts() >= 4) {
			eul_dut_pn.convertToDifferentialWithDefaultMapping();
		}
	}

	var result = EulFext.calculateDkDf(thru_dut_pn, eul_dut_pn, settings, tmp_dir);  // This throws on error

	var smooth_pn = EulFext.calculateSmoothMatrix(settings, result, tmp_dir);  // This throws on error
	if (smooth_pn) {
		sendDataPortNetwork(smooth_pn, 3);
	}
	EulFext.calculateRoughnessLevel(thru_dut_pn, eul_dut_pn, smooth_pn, settings, result);  // This throws on error

	var rough_pn = EulFext.calculateRoughMatrix(settings, result, tmp_dir);  // This throws on error
	if (rough_pn) {
		sendDataPortNetwork(rough_pn, 4);
	}
	sendDataEulFextResult(result, 5);

	status = true;
)js");
}

bool EulFextCalculateJob::execute(const PortNetworkPtr& thru_input_pn1,
                                  const PortNetworkPtr& thru_input_pn2,
                                  const PortNetworkPtr& eul_input_pn1,
                                  const PortNetworkPtr& eul_input_pn2, const QString& tmp_dir,
                                  const QSharedPointer<Core::EulFextSettings>& settings) {
  // Tested before beginSession(), so a refused call opens no session. The second inputs are left
  // out of the test because null has a meaning there.
  if (!thru_input_pn1 || !eul_input_pn1 || !settings)
    return false;
  const QSharedPointer<LocalMessageComm> comm = beginSession();
  if (!comm)
    return false;
  // The flag tells the script which ids to read. With a THRU total plus 2x THRU and only an EUL
  // DUT, ids 1, 2, 3, 5, 8, 9 and 10 go out; 4, 6 and 7 do not, and the script skips them because
  // it branches on 1 and 5.
  const bool thru_two_line = !thru_input_pn2.isNull();
  comm->sendDataAuto(thru_two_line, 1);
  if (thru_two_line) {
    comm->sendDataAuto(thru_input_pn1, 2);
    comm->sendDataAuto(thru_input_pn2, 3);
  } else {
    comm->sendDataAuto(thru_input_pn1, 4);
  }
  const bool eul_two_line = !eul_input_pn2.isNull();
  comm->sendDataAuto(eul_two_line, 5);
  if (eul_two_line) {
    comm->sendDataAuto(eul_input_pn1, 6);
    comm->sendDataAuto(eul_input_pn2, 7);
  } else {
    comm->sendDataAuto(eul_input_pn1, 8);
  }
  comm->sendDataAuto(tmp_dir, 9);
  comm->sendDataAuto(*settings, 10);
  return comm->sendScript(script());
}

void EulFextCalculateJob::onMessageReceived(LocalMessagePtr msg) {
  // The helper is given status and the warnings list to fill, which is why the switch below has no
  // case for the end flag. A null chunk means there is no data to file.
  const QSharedPointer<DataChunkMessage> chunk = materialResultChunk(
      msg, status, [this] { stopListening(); }, &warnings);
  if (!chunk)
    return;
  switch (const int id = chunk->getDataId()) {
    case 1:
      thru_dut_pn = materialResultNetwork(*chunk);
      break;
    case 2:
      eul_dut_pn = materialResultNetwork(*chunk);
      break;
    case 3:
      smooth_pn = materialResultNetwork(*chunk);
      break;
    case 4:
      rough_pn = materialResultNetwork(*chunk);
      break;
    case 5: {
      // A new object is filled first and stored afterwards, so whoever still holds an earlier
      // result does not see it change.
      QSharedPointer<Core::EulFextResult> received(new Core::EulFextResult());
      DataChunkMessage::getData(*chunk, *received);
      result = received;
      break;
    }
    // An id the script sends without a case here ends up in this branch and its data is dropped.
    default:
      logError(QString::fromLatin1(PELZO_FUNCTION_PREFIX) +
               QStringLiteral("Unknown message data ID: %1").arg(id));
      PELZO_SOFT_ASSERT(0);
  }
}

EulFextCalculateRoughJob::EulFextCalculateRoughJob() = default;

EulFextCalculateRoughJob::~EulFextCalculateRoughJob() = default;

// Repeats only the rough step on the result it is given, with no de-embedding or smooth model.
// When no matrix comes out, nothing is sent but status still becomes true, so success with a null
// rough_pn is possible.
QString EulFextCalculateRoughJob::script() {
  return QStringLiteral(R"js(
	var tmp_dir = getDataString(1);
	var settings = getDataEulFextSettings(2);
	var result = getDataEulFextResult(3);
	var rough_block = EulFext.calculateRoughMatrix(settings, result, tmp_dir);  // This throws on error
	if (rough_block) {
		sendDataPortNetwork(rough_block, 1);
	}
	status = true;
)js");
}

bool EulFextCalculateRoughJob::execute(const QString& tmp_dir,
                                       const QSharedPointer<Core::EulFextSettings>& settings,
                                       const QSharedPointer<Core::EulFextResult>& result) {
  if (!settings || !result)
    return false;
  const QSharedPointer<LocalMessageComm> comm = beginSession();
  if (!comm)
    return false;
  // These ids belong to this script alone: the folder is 1 here but 9 in the calculate job, and
  // the settings are 2 instead of 10.
  comm->sendDataAuto(tmp_dir, 1);
  comm->sendDataAuto(*settings, 2);
  comm->sendDataAuto(*result, 3);
  return comm->sendScript(script());
}

void EulFextCalculateRoughJob::onMessageReceived(LocalMessagePtr msg) {
  // No list is passed for warnings, since this job has no member to keep them.
  const QSharedPointer<DataChunkMessage> chunk =
      materialResultChunk(msg, status, [this] { stopListening(); });
  if (!chunk)
    return;
  if (chunk->getDataId() == 1) {
    rough_pn = materialResultNetwork(*chunk);
    return;
  }
  PELZO_SOFT_ASSERT(0);
}
