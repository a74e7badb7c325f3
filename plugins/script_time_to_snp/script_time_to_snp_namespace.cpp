#include "plugins/script_time_to_snp/script_time_to_snp_namespace.h"

#include "core/records/wrapper_message_error.h"
#include "core/time_to_snp/time_to_snp.h"
#include "libraries/support/errors.h"
#include "plugins/script_time_to_snp/script_time_to_snp_records.h"
#include "solver/public/script_argument_checks.h"
#include "solver/public/script_call_guard.h"

ScriptTimeToSnpResult* ScriptTimeToSnpNamespace::calculate(ScriptTimeToSnpSettings* settings) {
  static const char kFunction[] = "ScriptTimeToSnpNamespace::calculate";
  try {
    // The script reads the cause behind the function's message: a wrong argument, or input
    // the conversion refuses (too few samples, NaN samples, time running backwards).
    try {
      const QSharedPointer<Core::TimeToSnpSettings> record = ScriptArguments::requireRecord(
          settings, "calculate", 1, tr("a TimeToSnpSettings object"));
      QSharedPointer<Core::TimeToSnpResult> result(new Core::TimeToSnpResult());
      Core::timeToSnpCalculate(*record, result.data());
      return new ScriptTimeToSnpResult(result);
    } catch (...) {
      throwWrapperMessageError(tr("Error converting time step to S-parameters."), kFunction,
                               __FILE__, __LINE__);
    }
  } catch (...) {
    ScriptCall::raiseScriptErrorFromCurrentException(context());
  }
  return nullptr;
}
