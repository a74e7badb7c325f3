/*
 * Runs one solver session from its inputs to its result. start() opens the session, sends the data
 * and then the script that reads it; onMessageReceived() turns the data chunks that come back into
 * output lines until the status chunk ends the job. The script refers to the data by bare numbers,
 * so these must agree with DataId and ResultId.
 */
#include "ide/solver_test_job.h"

#include "common/comm/data_chunk_core.h"
#include "core/port_network/port_network.h"
#include "libraries/support/common_types.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <QDir>

SolverTestJob::SolverTestJob() = default;

SolverTestJob::~SolverTestJob() = default;

QString SolverTestJob::networkFilePath() {
  return QDir(QDir::tempPath()).filePath(QStringLiteral("causal.s4p"));
}

QString SolverTestJob::script() {
  // With the inputs of start() the result is 3 + 2 = 5. The loop reports progress 0.2, 0.4 and so
  // on up to 1.0, a second apart.
  return QStringLiteral(
      "var data1 = getDataInt32(1);\n"
      "var data2 = getDataUInt8(2);\n"
      "var data3 = getDataBoxedInt64(3);\n"
      "var block1 = null;\n"
      "try {\n"
      "  block1 = getDataPortNetwork(5);\n"
      "} catch (ex) {\n"
      "  Out.error(ex);\n"
      "}\n"
      "Out.info(data3);\n"
      "var ports = block1 ? block1.getNumPorts() : 0;\n"
      "Out.info(ports);\n"
      "var result = data1 + data2;\n"
      "setProgress(Progress.Unknown);\n"
      "System.msleep(1000);\n"
      "for (var i = 0; i < 5; i++) {\n"
      "  setProgress(Progress.Value, (i + 1) * 0.20, true, (i + 1) + ' of 5');\n"
      "  System.msleep(1000);\n"
      "}\n"
      "Out.info(result);\n"
      "sendDataInt32(ports, 1);\n"
      "status = true;\n");
}

bool SolverTestJob::start() {
  const QSharedPointer<LocalMessageComm> comm = beginSession();
  if (!comm)
    return false;
  comm->sendDataAuto(qint32(3), kInt32);
  comm->sendDataAuto(quint8(2), kUInt8);
  // The value does not fit in 32 bits, so a truncation on the way would show in the script's
  // output.
  comm->sendDataAuto(BoxedInt64{5000111000LL}, kInt64);

  // Missing or unreadable: the script notices the absent id and reports 0.
  PortNetworkPtr network(new Core::PortNetwork());
  const QString error = network->loadMatrixFromTouchstone(networkFilePath());
  // A file that loads but has no port, or fewer than two first values, is left out like an
  // unreadable one.
  if (error.isEmpty() && network->getNumPorts() >= 1 &&
      network->getMatrix().getFirstValues().size() > 1)
    comm->sendDataAuto(network, kNetwork);

  return comm->sendScript(script());
}

void SolverTestJob::onMessageReceived(LocalMessagePtr msg) {
  if (msg->getType() != LocalMessage::DataChunk)
    return;
  const auto m = msg.staticCast<DataChunkMessage>();
  // The id -1 carries the final status as a bool. It must be handled before the code below, which
  // reads a chunk as a 32-bit port count.
  if (m->getDataId() == -1) {
    bool status = false;
    DataChunkMessage::getData(*m, status);
    emitMessageOutput(MessageLevel::Info,
                      status ? tr("Data test succeeded.") : tr("Data test failed."));
    stopListening();
    return;
  }
  PELZO_SOFT_ASSERT(m->getDataId() == 1);
  qint32 value = 0;
  DataChunkMessage::getData(*m, value);
  emitMessageOutput(MessageLevel::Warning,
                    tr("Received data: %1 (Data ID: %2)").arg(value).arg(m->getDataId()));
}
