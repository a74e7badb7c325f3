/*
 * Lets scripts read the passivity and causality verdicts from their wrapped records and send a
 * list of causality records over the workbench channel. clear() drops a wrapper's record, after
 * which reading the verdict or sending that wrapper raises a script error.
 */
#include "solver/public/script_check_results.h"

#include "common/comm/data_chunk_core.h"
#include "common/comm/local_message_comm.h"
#include "libraries/support/errors.h"
#include "solver/public/script_call_guard.h"
#include "solver/public/script_data_type.h"

#include <QCoreApplication>
#include <QScriptContext>
#include <QScriptEngine>

using ScriptCall::guardedCall;

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("ScriptCheckResults", text);
}

}  // namespace

bool ScriptPassivityInfo::isPassive() {
  if (!data_) {
    throwScriptError(context(), tr("Condition failed."));
    return false;
  }
  return data_->passive_;
}

void ScriptPassivityInfo::clear() {
  data_.clear();
}

bool ScriptCausalityInfo::isCausal() {
  // The assertion sits inside the guarded body so that its failure reaches the script as an error.
  return guardedCall<bool>(context(), "ScriptCausalityInfo::isCausal", nullptr, [this] {
    PELZO_HARD_ASSERT(data_);
    return data_->causal_;
  });
}

void ScriptCausalityInfo::clear() {
  data_.clear();
}

QScriptValue scriptSendDataCausalityInfoQVector(QScriptContext* context, QScriptEngine* engine) {
  if (checkScriptArgumentCount(context, 2).isValid())
    return engine->nullValue();
  const QList<ScriptCausalityInfo*> infos =
      qscriptvalue_cast<QList<ScriptCausalityInfo*>>(context->argument(0));
  QVector<Core::CausalityInfo> records;
  records.reserve(infos.size());
  for (int i = 0; i < infos.size(); ++i) {
    // Checked while copying, before the channel is used, so one bad entry means nothing is sent.
    if (infos.at(i) == nullptr || !infos.at(i)->getData()) {
      throwScriptError(context, tr("No causality info at index %1.").arg(i));
      return engine->nullValue();
    }
    records.append(*infos.at(i)->getData());
  }
  // Script number rules apply: 2.9 becomes 2, and text that is no number becomes 0.
  const qint32 data_id = context->argument(1).toInt32();
  return ScriptData::sendThroughChannel(
      context, engine, data_id,
      [&records, data_id](LocalMessageComm& comm) { return comm.sendDataAuto(records, data_id); });
}
