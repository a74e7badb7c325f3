/*
 * Lets scripts read four numbers of a shared result record. Each getter passes through guarded(),
 * which hands the record to a small function and returns its value.
 */
#include "plugins/script_eul_fext/script_eul_fext_result.h"

#include "solver/public/script_call_guard.h"

#include <utility>

using Result = Core::EulFextResult;

ScriptEulFextResult::ScriptEulFextResult(QSharedPointer<Result> data) : data_(std::move(data)) {}

void ScriptEulFextResult::clear() {
  // Drops only this wrapper's share; the record lives on while another holder has it.
  data_.reset();
}

// Defined here and not in the header because only this file instantiates it.
template <class R, class Body>
R ScriptEulFextResult::guarded(const char* function, Body&& body, R fallback) {
  return ScriptCall::guardedRecordCall<R>(context(), function, data_, std::forward<Body>(body),
                                          std::move(fallback));
}

double ScriptEulFextResult::getDkPrepregAt1GHz() {
  return guarded<double>("ScriptEulFextResult::getDkPrepregAt1GHz",
                         [](Result& r) { return r.dkPrepregAt1GHz_; });
}

double ScriptEulFextResult::getDkCoreAt1GHz() {
  return guarded<double>("ScriptEulFextResult::getDkCoreAt1GHz",
                         [](Result& r) { return r.dkCoreAt1GHz_; });
}

double ScriptEulFextResult::getDfAt1GHz() {
  return guarded<double>("ScriptEulFextResult::getDfAt1GHz", [](Result& r) { return r.dfAt1GHz_; });
}

// Goes through a core method instead of a field, since the level may not be set.
double ScriptEulFextResult::getRoughnessLevel() {
  return guarded<double>("ScriptEulFextResult::getRoughnessLevel",
                         [](Result& r) { return r.roughnessLevelOrZero(); });
}
