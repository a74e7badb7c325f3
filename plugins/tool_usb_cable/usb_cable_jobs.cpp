/*
 * Runs the compliance calculation in the solver: the inputs are sent as numbered data chunks, then
 * a script that reads them by the same numbers. Each execute method checks its arguments, opens a
 * session, sends the data and finally the script. The answers arrive later in onMessageReceived(),
 * first the result if there is one, then the status that ends the listening. The numbers in the
 * scripts and in the send calls must be changed together.
 */
#include "plugins/tool_usb_cable/usb_cable_jobs.h"

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_message_comm.h"
#include "core/usb_cable/usb_cable.h"
#include "libraries/support/errors.h"

UsbCableCalculateJob::UsbCableCalculateJob() = default;

UsbCableCalculateJob::~UsbCableCalculateJob() = default;

// The networks start at id 3, after the settings and the count, so loop index i reads id i + 3. If
// the calculation throws, the line that sets the status is not reached.
QString UsbCableCalculateJob::fileSetScript() {
  return QStringLiteral(
      "\n"
      "\tvar settings = getDataUsbCableSettings(1);\n"
      "\tvar num_pns = getDataInt32(2);\n"
      "\tvar input_pns = [];\n"
      "\n"
      "\tfor (var i = 0; i < num_pns; ++i) {\n"
      "\t\tinput_pns[input_pns.length] = getDataPortNetwork(i + 3);\n"
      "\t}\n"
      "\n"
      "\tvar result = UsbCable.calculateUsb31TypeC(input_pns, settings);  // This throws on error\n"
      "\tif (result) {\n"
      "\t\tsendDataUsbCableResult(result, 1);\n"
      "\t}\n"
      "\tstatus = true;\n");
}

QString UsbCableCalculateJob::twelvePortScript() {
  return QStringLiteral(
      "\n"
      "\tvar settings = getDataUsbCableSettings(1);\n"
      "\tvar input_pn = getDataPortNetwork(2);\n"
      "\n"
      "\tvar result = UsbCable.calculateUsb31TypeC([input_pn], settings);  // This throws on "
      "error\n"
      "\tif (result) {\n"
      "\t\tsendDataUsbCableResult(result, 1);\n"
      "\t}\n"
      "\tstatus = true;\n");
}

bool UsbCableCalculateJob::executeCalculateUsb31TypeC(
    const QMap<int, PortNetworkPtr>& input_pns,
    const QSharedPointer<Core::UsbCableSettings>& settings) {
  if (!PELZO_SOFT_ASSERT(settings))
    return false;
  // The count is checked before a session opens, so a refused call has sent nothing.
  if (!PELZO_SOFT_ASSERT(Core::UsbCable::numFilesValidForComplianceType(
          settings->getComplianceType(), input_pns.size())))
    return false;
  const QSharedPointer<LocalMessageComm> comm = beginSession();
  if (!comm)
    return false;
  comm->sendDataAuto(*settings, 1);
  comm->sendDataAuto(qint32(input_pns.size()), 2);
  qint32 id = 3;
  // QMap iterates by ascending key, which fixes the order the script sees: 15 networks take the
  // ids 3 to 17.
  for (const PortNetworkPtr& network : input_pns) comm->sendDataAuto(network, id++);
  return comm->sendScript(fileSetScript());
}

bool UsbCableCalculateJob::executeCalculateUsb31TypeC(
    const PortNetworkPtr& input_s12p, const QSharedPointer<Core::UsbCableSettings>& settings) {
  if (!PELZO_SOFT_ASSERT(input_s12p) || !PELZO_SOFT_ASSERT(settings))
    return false;
  const QSharedPointer<LocalMessageComm> comm = beginSession();
  if (!comm)
    return false;
  comm->sendDataAuto(*settings, 1);
  comm->sendDataAuto(input_s12p, 2);
  return comm->sendScript(twelvePortScript());
}

void UsbCableCalculateJob::onMessageReceived(LocalMessagePtr msg) {
  if (msg->getType() != LocalMessage::DataChunk)
    return;
  const auto m = msg.staticCast<DataChunkMessage>();
  // The status is the last message of a run, so listening stops here and not after the result.
  if (m->getDataId() == -1) {
    DataChunkMessage::getData(*m, script_status_);
    stopListening();
    return;
  }
  if (!PELZO_SOFT_ASSERT(m->getDataId() == 1))
    return;
  // A chunk that does not decode throws here; the job base ends the job with failure.
  received_result_ = QSharedPointer<Core::UsbCableResult>::create();
  // Decodes into a newly created object, so a result already handed to the tool is not
  // overwritten.
  DataChunkMessage::getData(*m, *received_result_);
}
