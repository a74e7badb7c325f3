/*
 * Runs the Material Characterization calculations by sending a script and its inputs over a
 * message session and collecting what the script sends back. An execute() call checks its
 * pointers, opens the session, sends the inputs under numbered ids and sends the script last.
 * Replies reach onMessageReceived(), which files each one in a public field by its id. Inputs and
 * replies are numbered separately, and each job has its own numbering, so a changed id has to be
 * changed in the script and in the C++ code that sends or receives it.
 */
#include "plugins/tool_material_characterization/material_characterization_jobs.h"

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_message_comm.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "plugins/common_material_characterization/material_characterization_job_messages.h"

// The DUT is sent before the conversion to differential, so the receiver gets it single-ended
// while the extraction uses the converted network when there are at least four ports. The result
// goes out after the roughness steps, which also take it as an argument. Setting the status is the
// last statement: an error thrown earlier skips it, although blocks sent before the error may
// already have arrived.
QString MaterialCharacterizationScripts::calculate() {
  return QStringLiteral(
      "\n"
      "\tvar total_structure = getDataPortNetwork(1);\n"
      "\tvar use_block_2x_thru = getDataBool(2);\n"
      "\tvar block_2x_thru = null;\n"
      "\tif (use_block_2x_thru) {\n"
      "\t\tblock_2x_thru = getDataPortNetwork(3);\n"
      "\t}\n"
      "\tvar tmp_dir = getDataString(4);\n"
      "\tvar settings = getDataMaterialCharacterizationSettings(5);\n"
      "\tvar use_imlcrun = getDataBool(6);\n"
      "\n"
      "\tvar input_pn = null;\n"
      "\n"
      "\tif (use_block_2x_thru) {\n"
      "\t\tvar dut_block = MaterialCharacterization.deembed(total_structure, block_2x_thru, "
      "settings);\n"
      "\t\tsendDataPortNetwork(dut_block, 1);  // send single-ended, it is better for exporting "
      "and plotting.\n"
      "\n"
      "\t\tif (dut_block.getNumPorts() >= 4) {\n"
      "\t\t\tdut_block.convertToDifferentialWithDefaultMapping();\n"
      "\t\t}\n"
      "\t\tinput_pn = dut_block;\n"
      "\n"
      "\t} else {\n"
      "\t\tinput_pn = total_structure;\n"
      "\t}\n"
      "\n"
      "\tvar result = MaterialCharacterization.calculateDkDf(input_pn, settings);  // This throws "
      "on error\n"
      "\n"
      "\tif (settings.getInputStackUpEnabled()) {\n"
      "\t\tvar smooth_block = null;\n"
      "\t\tif (use_imlcrun) {\n"
      "\t\t\tsmooth_block = MaterialCharacterization.runImlcBinarySmooth(tmp_dir, settings, "
      "result);  // This throws on error\n"
      "\t\t} else {\n"
      "\t\t\tsmooth_block = MaterialCharacterization.calculateSmoothMatrix(settings, result);  "
      "// This throws on error\n"
      "\t\t}\n"
      "\t\tif (smooth_block) {\n"
      "\t\t\tsendDataPortNetwork(smooth_block, 3);\n"
      "\t\t}\n"
      "\t\tMaterialCharacterization.calculateRoughnessLevel(input_pn, smooth_block, settings, "
      "result);  // This throws on error\n"
      "\n"
      "\t\tvar rough_block = null;\n"
      "\t\tif (use_imlcrun) {\n"
      "\t\t\trough_block = MaterialCharacterization.runImlcBinaryRough(tmp_dir, settings, "
      "result);  // This throws on error\n"
      "\t\t} else {\n"
      "\t\t\trough_block = MaterialCharacterization.calculateRoughMatrix(settings, result);  // "
      "This throws on error\n"
      "\t\t}\n"
      "\t\tif (rough_block) {\n"
      "\t\t\tsendDataPortNetwork(rough_block, 4);\n"
      "\t\t}\n"
      "\t}\n"
      "\tsendDataMaterialCharacterizationResult(result, 2);\n"
      "\n"
      "\tstatus = true;\n");
}

// The ids differ from those of calculate(): the settings are input 2 here and 5 there, and the
// rough block comes back as 1 instead of 4. The result is an input only and is not sent back.
QString MaterialCharacterizationScripts::calculateRough() {
  return QStringLiteral(
      "\n"
      "\tvar tmp_dir = getDataString(1);\n"
      "\tvar settings = getDataMaterialCharacterizationSettings(2);\n"
      "\tvar result = getDataMaterialCharacterizationResult(3);\n"
      "\tvar use_imlcrun = getDataBool(4);\n"
      "\tvar rough_block = null;\n"
      "\tif (use_imlcrun) {\n"
      "\t\trough_block = MaterialCharacterization.runImlcBinaryRough(tmp_dir, settings, "
      "result);  // This throws on error\n"
      "\t} else {\n"
      "\t\trough_block = MaterialCharacterization.calculateRoughMatrix(settings, result);  // "
      "This throws on error\n"
      "\t}\n"
      "\tif (rough_block) {\n"
      "\t\tsendDataPortNetwork(rough_block, 1);\n"
      "\t}\n"
      "\tstatus = true;\n");
}

// Sends the six inputs in the order of the ids calculate() reads. The return value tells whether
// the script was sent; how the calculation ended shows later in status and the result fields.
bool MaterialCharacterizationCalculateJob::execute(
    const PortNetworkPtr& total_structure, const PortNetworkPtr& block_2x_thru,
    const QString& tmp_dir, const QSharedPointer<Core::MaterialCharacterizationSettings>& settings,
    bool use_imlcrun) {
  // Missing settings are refused like a missing total structure, before a session is opened. The
  // settings are dereferenced below, so this check has to stay ahead of that.
  if (!total_structure || !settings)
    return false;
  const QSharedPointer<LocalMessageComm> comm = beginSession();
  if (!comm)
    return false;
  comm->sendDataAuto(total_structure, 1);
  // Tells the script whether input 3 exists. With a null 2x THRU this sends false and the ids sent
  // are 1, 2, 4, 5 and 6; the script then never asks for 3.
  comm->sendDataAuto(bool(block_2x_thru), 2);
  if (block_2x_thru)
    comm->sendDataAuto(block_2x_thru, 3);
  comm->sendDataAuto(tmp_dir, 4);
  comm->sendDataAuto(*settings, 5);
  comm->sendDataAuto(use_imlcrun, 6);
  return comm->sendScript(MaterialCharacterizationScripts::calculate());
}

// The null network makes the other overload send false as input 2, so the script skips
// de-embedding and works on the total structure directly.
bool MaterialCharacterizationCalculateJob::execute(
    const PortNetworkPtr& total_structure, const QString& tmp_dir,
    const QSharedPointer<Core::MaterialCharacterizationSettings>& settings, bool use_imlcrun) {
  return execute(total_structure, PortNetworkPtr(), tmp_dir, settings, use_imlcrun);
}

// Called for each incoming message. The helper is given the status, the warnings and a way to stop
// listening; a null return means there is no data to file here.
void MaterialCharacterizationCalculateJob::onMessageReceived(LocalMessagePtr msg) {
  const QSharedPointer<DataChunkMessage> chunk = materialResultChunk(
      msg, status, [this] { stopListening(); }, &warnings);
  if (!chunk)
    return;
  // The ids are the second arguments of the script's send calls. Not all of them need to arrive: 1
  // depends on the 2x THRU, 3 and 4 on the input stack-up.
  switch (chunk->getDataId()) {
    case 1:
      dut_block = materialResultNetwork(*chunk);
      break;
    case 2:
      // A new object is created for each reply, so a holder of an earlier result pointer keeps its
      // values unchanged.
      result = QSharedPointer<Core::MaterialCharacterizationResult>::create();
      DataChunkMessage::getData(*chunk, *result);
      break;
    case 3:
      smooth_block = materialResultNetwork(*chunk);
      break;
    case 4:
      rough_block = materialResultNetwork(*chunk);
      break;
    default:
      logError(QString::fromLatin1(PELZO_FUNCTION_PREFIX) +
               QStringLiteral("Unknown message data ID: %1").arg(chunk->getDataId()));
      PELZO_SOFT_ASSERT(0);
      break;
  }
}

// Takes an existing result in place of networks, so the matrix can be rebuilt without repeating
// the extraction. Both pointers are dereferenced below and are therefore checked first.
bool MaterialCharacterizationCalculateRoughJob::execute(
    const QString& tmp_dir, const QSharedPointer<Core::MaterialCharacterizationSettings>& settings,
    const QSharedPointer<Core::MaterialCharacterizationResult>& result, bool use_imlcrun) {
  if (!settings || !result)
    return false;
  const QSharedPointer<LocalMessageComm> comm = beginSession();
  if (!comm)
    return false;
  comm->sendDataAuto(tmp_dir, 1);
  comm->sendDataAuto(*settings, 2);
  comm->sendDataAuto(*result, 3);
  comm->sendDataAuto(use_imlcrun, 4);
  return comm->sendScript(MaterialCharacterizationScripts::calculateRough());
}

// No warnings list is handed to the helper, unlike in the calculation job.
void MaterialCharacterizationCalculateRoughJob::onMessageReceived(LocalMessagePtr msg) {
  const QSharedPointer<DataChunkMessage> chunk =
      materialResultChunk(msg, status, [this] { stopListening(); });
  if (!chunk)
    return;
  switch (chunk->getDataId()) {
    // Id 1 is the rough block in this job, while in the calculation job it is the DUT.
    case 1:
      rough_block = materialResultNetwork(*chunk);
      break;
    default:
      PELZO_SOFT_ASSERT(0);
      break;
  }
}
