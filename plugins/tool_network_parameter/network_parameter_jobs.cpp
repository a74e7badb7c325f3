/*
 * Runs one port-network operation on a connected solver by sending numbered data blocks and a
 * script that reads them back under the same ids. An execute method opens a session through
 * beginOperation, sends its settings from id 1 upwards, and leaves the inputs and the script to
 * sendInputsAndScript. The script text is assembled from fragments chosen by shapeOf, and the id
 * arithmetic for both the sender and the script goes through networkId, so the two sides agree as
 * long as settings, first input id and fragments are changed together. Results arrive later in
 * onMessageReceived, which files them into slots sized before the script went out.
 */
#include "plugins/tool_network_parameter/network_parameter_jobs.h"

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_message_comm.h"
#include "core/records/parameter_matrix_stream.h"
#include "libraries/sparameters/pelzo_sparameters_matrix.h"
#include "libraries/support/errors.h"

#include <QVariant>

#include <functional>

namespace {

// Each script reads its settings, then its inputs into input_pns (and, for the
// per-input operations, each input's progress message into input_msgs), then
// runs its step. A per-input step works on input_pns[i] inside a loop that
// reports a failing input's error in the output pane and goes on with the
// next input; an operation over the whole list runs its step once. Both then
// report the success message, send their results and set the status.

// ConvertParameterType
const char kConvertParameterTypeSettings[] = R"js(var parameter_type = getDataString(1);
var success_msg = getDataString(2);
)js";
// The raw text starts with two tabs because it is pasted inside the try block of the per-input
// loop. A throw here skips the success message and the send that body() places after the step, so
// the result slot of that input stays null.
const char kConvertParameterTypeStep[] =
    R"js(		// This will throw and will not send the result block on error
		input_pns[i].convertParameterType(parameter_type);
)js";

// ConvertPortDefinitions
const char kConvertPortDefinitionsSettings[] = R"js(var source_port_order = getDataInt32Array(1);
var mappings = getDataVariant(2);
var success_msg = getDataString(3);
)js";
// Ports are reduced first, so the mappings are applied to the network that is left after the
// selection, not to the input as sent. An empty port list skips the reduction, which is how the
// way back to single-ended ports uses the same script.
const char kConvertPortDefinitionsStep[] =
    R"js(		// This will throw and will not send the result block on error
		if (source_port_order.length != 0) {
			input_pns[i].reducePorts(source_port_order);
		}
		input_pns[i].convertPortDefinitionType(mappings);
)js";

// ReorderPorts
const char kReorderPortsSettings[] = R"js(var source_port_order = getDataInt32Array(1);
var success_msg = getDataString(2);
)js";
const char kReorderPortsStep[] = R"js(		input_pns[i].reorderPorts(source_port_order);
)js";

// Interpolate
const char kInterpolateSettings[] = R"js(var start_freq = getDataDouble(1);
var stop_freq = getDataDouble(2);
var num_freqs = getDataInt32(3);
var scale = getDataString(4);
var success_msg = getDataString(5);
)js";
const char kInterpolateStep[] =
    R"js(		input_pns[i].interpolateMatrix(start_freq, stop_freq, num_freqs, scale);
)js";

// Cascade
const char kCascadeSettings[] = R"js(var success_msg = getDataString(1);
)js";
// This step stands outside a loop and outside a try block. An exception ends the script here,
// before the success message, the send and the status line.
const char kCascadeStep[] = R"js(var cascaded_pn = Common.cascadePortNetworks(input_pns);
)js";
const char kCascadeSend[] = R"js(sendDataPortNetwork(cascaded_pn, 0);
)js";

// ExtractSubmatrices
const char kExtractSubmatricesSettings[] = R"js(var odd_even = getDataBool(1);
var success_msg = getDataString(2);
)js";
const char kExtractSubmatricesStep[] =
    R"js(		var extracted_pns = Common.extractSubmatrices(input_pns[i], odd_even);
)js";
// Two results per input share one id range: input 0 fills ids 0 and 1, input 1 fills ids 2 and 3.
// The receiving side must therefore have twice as many slots as there are inputs, which
// executeExtractSubmatrices asks for.
const char kExtractSubmatricesSend[] = R"js(		for (var j = 0; j < 2; ++j) {
			sendDataPortNetwork(extracted_pns[j], i*2+j);
		}
)js";

// Combine
const char kCombineSettings[] = R"js(var use_user_freqs = getDataBool(1);
var freq_sweeper = getDataVariant(2);
var success_msg = getDataString(3);
)js";
// The sweep is handed over whether or not use_user_freqs is true, so its settings block has to be
// sent in both cases.
const char kCombineStep[] =
    R"js(var combined_pn = Common.combineMatrices(input_pns, use_user_freqs, freq_sweeper);
)js";
const char kCombineSend[] = R"js(sendDataPortNetwork(combined_pn, 0);
)js";

// What every per-input operation sends: the input it changed in place.
const char kSendChangedInput[] = R"js(		sendDataPortNetwork(input_pns[i], i);
)js";

// Describes how one operation's script is put together and where its inputs start in the id range.
// The pointers refer to the string constants above, so copying a shape is cheap and needs no
// ownership.
struct ScriptShape {
  const char* settings;
  const char* step;
  const char* send;
  // Must be one more than the highest settings id of the operation. Interpolation reads settings 1
  // to 5, so its first network has id 6; a setting added to a script without raising this number
  // would share its id with the first input.
  int first_input_id;  // data id of the first input's network
  bool per_input;      // a loop over the inputs, each with its message after its network
};

// Maps an operation to its fragments. The switch has no default label, so a compiler can warn when
// an enumerator is added without a case; a value outside the enum falls through to a shape with
// empty fragments.
ScriptShape shapeOf(NetworkParameterJob::Operation operation) {
  switch (operation) {
    case NetworkParameterJob::ConvertParameterType:
      return {kConvertParameterTypeSettings, kConvertParameterTypeStep, kSendChangedInput, 4, true};
    case NetworkParameterJob::ConvertPortDefinitions:
      return {kConvertPortDefinitionsSettings, kConvertPortDefinitionsStep, kSendChangedInput, 4,
              true};
    case NetworkParameterJob::ReorderPorts:
      return {kReorderPortsSettings, kReorderPortsStep, kSendChangedInput, 3, true};
    case NetworkParameterJob::Interpolate:
      return {kInterpolateSettings, kInterpolateStep, kSendChangedInput, 6, true};
    case NetworkParameterJob::Cascade:
      return {kCascadeSettings, kCascadeStep, kCascadeSend, 2, false};
    case NetworkParameterJob::ExtractSubmatrices:
      return {kExtractSubmatricesSettings, kExtractSubmatricesStep, kExtractSubmatricesSend, 3,
              true};
    case NetworkParameterJob::Combine:
      return {kCombineSettings, kCombineStep, kCombineSend, 4, false};
  }
  return {"", "", "", 0, false};
}

// Declares the arrays that inputLines appends to, so this text has to come before those lines.
// input_msgs is declared just for the looped operations, the ones whose body reads it.
QString header(const ScriptShape& shape) {
  QString text = QLatin1String(shape.settings) + QLatin1String("var input_pns = [];\n");
  if (shape.per_input)
    text += QLatin1String("var input_msgs = [];\n");
  return text;
}

// The frame of a per-input step: a failing input reports its error and the
// loop goes on with the next.
const char kLoopHead[] = R"js(for (var i = 0; i < input_pns.length; ++i) {
	try {
		Out.info(input_msgs[i]);
)js";
// Placed after the step and before the send, still inside the try block, so an input whose step
// threw reports its error without a success message.
const char kLoopSuccess[] = R"js(		Out.info(success_msg);
)js";
const char kLoopTail[] = R"js(	}
	catch(ex) {
		Out.error(ex);
	}
}
)js";

// Joins step, success message and send in that order, wrapped in the loop where the shape asks for
// it. In the looped form the catch swallows a failing input's exception, so the script still
// reaches the status line; a true status there does not mean that the inputs succeeded.
QString body(const ScriptShape& shape) {
  QString text;
  if (shape.per_input)
    text = QLatin1String(kLoopHead) + QLatin1String(shape.step) + QLatin1String(kLoopSuccess) +
           QLatin1String(shape.send) + QLatin1String(kLoopTail);
  else
    text = QLatin1String(shape.step) + QLatin1String("Out.info(success_msg);\n") +
           QLatin1String(shape.send);
  return text + QLatin1String("status = true;\n");
}

// Gives the data id of an input's network. Looped operations use two ids per input: type
// conversion starts at 4, so input 2 has its network at 4 + 2 * 2 = 8 and its message at 9.
// Cascading starts at 2 with one id per input, so input 2 is at 4.
int networkId(const ScriptShape& shape, int input) {
  return shape.first_input_id + (shape.per_input ? 2 * input : input);
}

// Writes the script lines that fetch one input. They append to the arrays, so input_pns and
// input_msgs keep the same index for the same input only when these lines are added in input
// order. For port reordering, input 0 yields a network read from id 3 and a text read from id 4.
QString inputLines(const ScriptShape& shape, int input) {
  const int id = networkId(shape, input);
  QString lines = QStringLiteral("input_pns[input_pns.length] = getDataPortNetwork(%1)\n").arg(id);
  if (shape.per_input)
    lines += QStringLiteral("input_msgs[input_msgs.length] = getDataString(%1)\n").arg(id + 1);
  return lines;
}

// The frequency factor of a unit index of the interpolation page; 0 for an
// index outside the four units.
double unitFactor(int unit_index) {
  switch (unit_index) {
    case 0:
      return 1.0;
    case 1:
      return 1e3;
    case 2:
      return 1e6;
    case 3:
      return 1e9;
    default:
      return 0.0;
  }
}

// Produces the 32-bit integer list that the scripts fetch with getDataInt32Array, with the order
// kept, since the position in the list carries meaning for the port operations.
QList<qint32> toInt32List(const QList<int>& values) {
  QList<qint32> list;
  list.reserve(values.size());
  for (int value : values) list.append(qint32(value));
  return list;
}

}  // namespace

NetworkParameterJob::NetworkParameterJob() = default;

NetworkParameterJob::~NetworkParameterJob() = default;

// Depends on nothing but the operation and the number of inputs, so names, settings and messages
// never appear in the text; they travel as data blocks. The order is fixed: settings and array
// declarations, the input reads, then the body that uses them.
QString NetworkParameterJob::script(Operation operation, int input_count) {
  const ScriptShape shape = shapeOf(operation);
  QString text = header(shape);
  for (int i = 0; i < input_count; ++i) text += inputLines(shape, i);
  return text + body(shape);
}

namespace {

// The steps every operation shares once its settings are out: the inputs
// with their messages, then the script.
bool sendInputsAndScript(LocalMessageComm& comm, NetworkParameterJob::Operation operation,
                         const QVector<PortNetworkPtr>& inputs,
                         const std::function<QString(const PortNetworkPtr&)>& message) {
  // The same shape drives the ids used here and the ids written into the script, which keeps both
  // in step.
  const ScriptShape shape = shapeOf(operation);
  for (int i = 0; i < inputs.size(); ++i) {
    const int id = networkId(shape, i);
    comm.sendDataAuto(inputs[i], id);
    // The test also protects the call: cascading and combining pass an empty function, and calling
    // an empty std::function throws std::bad_function_call.
    if (shape.per_input)
      comm.sendDataAuto(message(inputs[i]), id + 1);
  }
  // The script goes last, after the blocks it reads. The returned value is that of this send
  // alone.
  return comm.sendScript(NetworkParameterJob::script(operation, inputs.size()));
}

QString inputName(const PortNetworkPtr& pn) {
  return pn ? pn->getName(Core::PortNetwork::NameAsStored) : QString();
}

}  // namespace

QSharedPointer<LocalMessageComm> NetworkParameterJob::beginOperation(
    const QVector<PortNetworkPtr>& inputs, int result_count) {
  // Checked before a session is opened, so an empty list leaves both the solver and the old result
  // slots untouched.
  if (inputs.isEmpty())
    return QSharedPointer<LocalMessageComm>();
  const QSharedPointer<LocalMessageComm> comm = beginSession();
  // The slots are replaced by null pointers before the script is sent, because onMessageReceived
  // checks incoming ids against this size. For three inputs, conversion asks for three slots,
  // extraction for six and cascading for one.
  if (comm)
    result_pns = QVector<PortNetworkPtr>(result_count);
  return comm;
}

bool NetworkParameterJob::executeConvertParameterType(QVector<PortNetworkPtr> inputs,
                                                      int parameter_type) {
  const QSharedPointer<LocalMessageComm> comm = beginOperation(inputs, inputs.size());
  if (!comm)
    return false;
  comm->sendDataAuto(getParameterTypeLetter(parameter_type), 1);
  comm->sendDataAuto(tr("Conversion succeeded."), 2);
  return sendInputsAndScript(*comm, ConvertParameterType, inputs, [](const PortNetworkPtr& pn) {
    return tr("Converting parameter type for \"%1\"...").arg(inputName(pn));
  });
}

bool NetworkParameterJob::executeConvertPortDefinitions(
    QVector<PortNetworkPtr> inputs, QVector<int> source_port_order,
    PelzoParameterMatrix::PortDefinitionMappings mappings) {
  const QSharedPointer<LocalMessageComm> comm = beginOperation(inputs, inputs.size());
  if (!comm)
    return false;
  comm->sendDataAuto(toInt32List(source_port_order.toList()), 1);
  // The mappings travel as a variant, matching the getDataVariant(2) call in the script.
  comm->sendDataAuto(QVariant::fromValue(mappings), 2);
  comm->sendDataAuto(tr("Conversion succeeded."), 3);
  return sendInputsAndScript(*comm, ConvertPortDefinitions, inputs, [](const PortNetworkPtr& pn) {
    return tr("Converting \"%1\" to hybrid mode...").arg(inputName(pn));
  });
}

bool NetworkParameterJob::executeReorderPorts(QVector<PortNetworkPtr> inputs,
                                              QList<int> new_order) {
  const QSharedPointer<LocalMessageComm> comm = beginOperation(inputs, inputs.size());
  if (!comm)
    return false;
  comm->sendDataAuto(toInt32List(new_order), 1);
  comm->sendDataAuto(tr("Port reordering succeeded."), 2);
  return sendInputsAndScript(*comm, ReorderPorts, inputs, [](const PortNetworkPtr& pn) {
    return tr("Converting \"%1\" port order...").arg(inputName(pn));
  });
}

bool NetworkParameterJob::executeInterpolate(QVector<PortNetworkPtr> inputs, double start,
                                             double stop, int num_points, int unit_index,
                                             int scale_index) {
  const QSharedPointer<LocalMessageComm> comm = beginOperation(inputs, inputs.size());
  if (!comm)
    return false;
  QString scale;
  if (scale_index == 0)
    scale = QStringLiteral("linear");
  else if (scale_index == 1)
    scale = QStringLiteral("log");
  else
    PELZO_SOFT_ASSERT(0);
  // Frequencies go out in hertz, since the script receives no unit: a start of 100 with unit index
  // 2 is sent as 100 * 1e6 = 1e8. The point count is a plain number and is not scaled.
  const double factor = unitFactor(unit_index);
  comm->sendDataAuto(start * factor, 1);
  comm->sendDataAuto(stop * factor, 2);
  comm->sendDataAuto(qint32(num_points), 3);
  comm->sendDataAuto(scale, 4);
  comm->sendDataAuto(tr("Interpolation succeeded."), 5);
  return sendInputsAndScript(*comm, Interpolate, inputs, [](const PortNetworkPtr& pn) {
    return tr("Interpolating \"%1\" data...").arg(inputName(pn));
  });
}

bool NetworkParameterJob::executeCascade(QVector<PortNetworkPtr> inputs) {
  const QSharedPointer<LocalMessageComm> comm = beginOperation(inputs, 1);
  if (!comm)
    return false;
  comm->sendDataAuto(tr("Cascading succeeded."), 1);
  return sendInputsAndScript(*comm, Cascade, inputs, {});
}

bool NetworkParameterJob::executeExtractSubmatrices(QVector<PortNetworkPtr> inputs,
                                                    int port_order) {
  const QSharedPointer<LocalMessageComm> comm = beginOperation(inputs, 2 * inputs.size());
  if (!comm)
    return false;
  // The script wants a flag, not the code: ExtractOddEven, which is 0, becomes true, and another
  // code becomes false.
  comm->sendDataAuto(port_order == ExtractOddEven, 1);
  comm->sendDataAuto(tr("Extraction succeeded."), 2);
  return sendInputsAndScript(*comm, ExtractSubmatrices, inputs, [](const PortNetworkPtr& pn) {
    return tr("Extracting matrices from \"%1\"...").arg(inputName(pn));
  });
}

bool NetworkParameterJob::executeCombine(QVector<PortNetworkPtr> inputs,
                                         std::optional<FrequencySweeper> sweeper) {
  const QSharedPointer<LocalMessageComm> comm = beginOperation(inputs, 1);
  if (!comm)
    return false;
  comm->sendDataAuto(sweeper.has_value(), 1);
  // All zero stands for "no sweep"; the script still reads one.
  comm->sendDataAuto(QVariant::fromValue(sweeper.value_or(FrequencySweeper())), 2);
  comm->sendDataAuto(tr("Combining succeeded."), 3);
  return sendInputsAndScript(*comm, Combine, inputs, {});
}

void NetworkParameterJob::onMessageReceived(LocalMessagePtr msg) {
  if (msg->getType() != LocalMessage::DataChunk)
    return;
  const auto m = msg.staticCast<DataChunkMessage>();
  // The status block carries no network, so it has to be handled before the slot check and the
  // decoding below.
  if (m->getDataId() == -1) {
    stopListening();
    return;
  }
  const bool in_range =
      PELZO_SOFT_ASSERT(m->getDataId() >= 0 && m->getDataId() < result_pns.size());
  // A chunk that does not decode throws here: the job base ends the job
  // with failure and the slots stay as they were.
  PortNetworkPtr pn;
  // Decoding goes into a local pointer first. The slot is written only after it succeeded and the
  // id was found in range, so a bad block cannot leave a half-filled slot; a block with an
  // unexpected id is decoded and then dropped.
  DataChunkMessage::getData(*m, pn);
  if (in_range)
    result_pns[m->getDataId()] = pn;
}
