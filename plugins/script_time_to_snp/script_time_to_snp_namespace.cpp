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
    // The conversion's causes were reported where they arose; what the script passed wrong
    // is its to read.
    QSharedPointer<Core::TimeToSnpSettings> record;
    try {
      record = ScriptArguments::requireRecord(settings, "calculate", 1,
                                              tr("a TimeToSnpSettings object"));
    } catch (...) {
      throwWrapperMessageError(tr("Error converting time step to S-parameters."), kFunction,
                               __FILE__, __LINE__);
    }
    try {
      QSharedPointer<Core::TimeToSnpResult> result(new Core::TimeToSnpResult());
      Core::timeToSnpCalculate(*record, result.data());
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
