#include "plugins/script_time_to_snp/script_time_to_snp_namespace.h"

#include "core/time_to_snp/time_to_snp.h"
#include "libraries/support/errors.h"
#include "plugins/script_time_to_snp/script_time_to_snp_records.h"
#include "solver/public/script_call_guard.h"

ScriptTimeToSnpResult* ScriptTimeToSnpNamespace::calculate(ScriptTimeToSnpSettings* settings) {
  static const char kFunction[] = "ScriptTimeToSnpNamespace::calculate";
  try {
    try {
      PELZO_HARD_ASSERT(settings && settings->getData());
      QSharedPointer<Core::TimeToSnpResult> result(new Core::TimeToSnpResult());
      Core::timeToSnpCalculate(*settings->getData(), result.data());
      return new ScriptTimeToSnpResult(result);
    } catch (...) {
      // The script sees only what failed; the cause was reported where it arose.
      throw EWrapperMessageError(tr("Error converting time step to S-parameters."), kFunction,
                                 __FILE__, __LINE__);
    }
  } catch (...) {
    ScriptCall::raiseScriptErrorFromCurrentException(context());
  }
  return nullptr;
}
