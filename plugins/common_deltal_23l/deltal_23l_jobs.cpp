#include "plugins/common_deltal_23l/deltal_23l_jobs.h"

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_message_comm.h"
#include "core/port_network/scattering_reference.h"
#include "libraries/support/errors.h"

#include <exception>

QString DeltaL23LScripts::twoTrace() {
  return QStringLiteral(
      "\n\tvar trace1 = getDataPortNetwork(1);\n\tvar trace2 = getDataPortNetwork(2);\n\n\t// "
      "Delta-L calculation function expects single-ended matrices\n\tvar result_pn = "
      "DeltaL.calculateDeltaL2L(trace1, trace2);  // This throws on "
      "error\n\tsendDataPortNetwork(result_pn, 0);\n\n\tvar traces = [trace1, trace2];\n\tfor "
      "(var i = 0; i < traces.length; ++i) {\n\t\t// Time parameters should be differential "
      "(?)\n\t\ttraces[i].convertToDifferentialWithDefaultMapping();\n\t\ttraces[i]."
      "convertToTimeParameters();\n\t\tsendDataPortNetwork(traces[i], i+1);\n\t}\n\n\tstatus = "
      "true;\n");
}

QString DeltaL23LScripts::threeTrace() {
  return QStringLiteral(
      "\n\tvar trace1 = getDataPortNetwork(1);\n\tvar trace2 = getDataPortNetwork(2);\n\tvar "
      "trace3 = getDataPortNetwork(3);\n\n\t// Delta-L calculation function expects "
      "single-ended matrices\n\tvar result_pns = DeltaL.calculateDeltaL3L(trace1, trace2, "
      "trace3);  // This throws on error\n\tfor (var i = 0; i < result_pns.length; ++i) "
      "{\n\t\tsendDataPortNetwork(result_pns[i], i);\n\t}\n\n\tvar traces = [trace1, trace2, "
      "trace3];\n\tfor (var i = 0; i < traces.length; ++i) {\n\t\t// Time parameters should be "
      "differential (?)\n\t\ttraces[i].convertToDifferentialWithDefaultMapping();\n\t\ttraces[i]"
      ".convertToTimeParameters();\n\t\tsendDataPortNetwork(traces[i], i+3);\n\t}\n\n\tstatus = "
      "true;\n");
}

namespace {

// The status chunk ends listening whatever it carries; true when chunk was it.
bool takeStatus(const DataChunkMessage& chunk, bool& status) {
  if (chunk.getDataId() != -1)
    return false;
  DataChunkMessage::getData(chunk, status);
  return true;
}

// A chunk that does not decode throws here: nothing is stored for it and the
// job base ends the job with failure.
PortNetworkPtr readNetwork(const DataChunkMessage& chunk) {
  PortNetworkPtr pn;
  DataChunkMessage::getData(chunk, pn);
  return pn;
}

// What the solver gets of a trace: its S form (a clone, when it is stored as
// other parameters). The losses are formed from S-parameters anyway, and the
// time form the script makes of each trace becomes its impedance profile only
// as the step response of S: Z and Y of a line have poles that the resampling
// onto the time grid would bend.
PortNetworkPtr scatteringTrace(const PortNetworkPtr& trace) {
  try {
    return networkScatteringForm(trace);
  } catch (const std::exception&) {
    // Types without an S form (H, G): the solver's Delta-L call refuses the
    // trace as it is, in words, and the job ends with that error.
    return trace;
  }
}

}  // namespace

CalculateDeltaL2LJob::CalculateDeltaL2LJob() = default;

CalculateDeltaL2LJob::~CalculateDeltaL2LJob() = default;

bool CalculateDeltaL2LJob::execute(const PortNetworkPtr& trace1, const PortNetworkPtr& trace2) {
  if (!trace1 || !trace2)
    return false;
  const QSharedPointer<LocalMessageComm> comm = beginSession();
  if (!comm)
    return false;
  comm->sendDataAuto(scatteringTrace(trace1), 1);
  comm->sendDataAuto(scatteringTrace(trace2), 2);
  return comm->sendScript(DeltaL23LScripts::twoTrace());
}

void CalculateDeltaL2LJob::onMessageReceived(LocalMessagePtr msg) {
  if (msg->getType() != LocalMessage::DataChunk)
    return;
  const auto chunk = msg.staticCast<DataChunkMessage>();
  if (takeStatus(*chunk, status_)) {
    stopListening();
    return;
  }
  const int id = chunk->getDataId();
  if (id == 0) {
    result_ = readNetwork(*chunk);
  } else if (id == 1 || id == 2) {
    time_domain_traces_.append(readNetwork(*chunk));
  } else {
    PELZO_SOFT_ASSERT(id >= 0 && id <= 2);
  }
}

CalculateDeltaL3LJob::CalculateDeltaL3LJob() = default;

CalculateDeltaL3LJob::~CalculateDeltaL3LJob() = default;

bool CalculateDeltaL3LJob::execute(const PortNetworkPtr& trace1, const PortNetworkPtr& trace2,
                                   const PortNetworkPtr& trace3) {
  if (!trace1 || !trace2 || !trace3)
    return false;
  const QSharedPointer<LocalMessageComm> comm = beginSession();
  if (!comm)
    return false;
  comm->sendDataAuto(scatteringTrace(trace1), 1);
  comm->sendDataAuto(scatteringTrace(trace2), 2);
  comm->sendDataAuto(scatteringTrace(trace3), 3);
  return comm->sendScript(DeltaL23LScripts::threeTrace());
}

void CalculateDeltaL3LJob::onMessageReceived(LocalMessagePtr msg) {
  if (msg->getType() != LocalMessage::DataChunk)
    return;
  const auto chunk = msg.staticCast<DataChunkMessage>();
  if (takeStatus(*chunk, status_)) {
    stopListening();
    return;
  }
  const int id = chunk->getDataId();
  if (id >= 0 && id <= 2) {
    results_.append(readNetwork(*chunk));
  } else if (id >= 3 && id <= 5) {
    time_domain_traces_.append(readNetwork(*chunk));
  } else {
    PELZO_SOFT_ASSERT(id >= 0 && id <= 5);
  }
}
