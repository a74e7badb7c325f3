/*
 * Runs the PCR check for scripts: the arguments are checked in order, the core calculation fills a
 * new record, and only then does the caller's result object take it. An exception from any of
 * these steps passes two handlers, the first adding the PCR message and the second turning it into
 * a script error.
 */
#include "plugins/script_pcr/script_pcr_namespace.h"

#include "core/pcr/pcr_algo.h"
#include "core/records/wrapper_message_error.h"
#include "libraries/support/errors.h"
#include "platform/error_report.h"
#include "plugins/script_pcr/script_pcr_records.h"
#include "solver/public/script_argument_checks.h"
#include "solver/public/script_call_guard.h"
#include "solver/public/script_functions.h"
#include "solver/public/script_port_network.h"

#include <QScriptEngine>

#include <exception>
#include <new>

void ScriptPcrNamespace::calculateAll(ScriptPortNetwork* input_pn,
                                      ScriptPcrSettings* input_settings,
                                      ScriptPcrCheckInfo* output_info) {
  static const char kFunction[] = "ScriptPcrNamespace::calculateAll";
  try {
    try {
      const PortNetworkPtr network =
          ScriptArguments::requireNetworkWithData(input_pn, "calculateAll", 1);
      const auto settings = ScriptArguments::requireRecord(input_settings, "calculateAll", 2,
                                                           tr("a PcrSettings object"));
      // Only filled: a new, still empty PcrCheckInfo is what it takes.
      if (output_info == nullptr)
        ScriptArguments::refuse("calculateAll", 3, tr("a PcrCheckInfo object"));
      // The calculation fills this local record, so if the next line throws, setData is not
      // reached and the record is dropped.
      const Core::PcrCheckInfoPtr info(new Core::PcrCheckInfo());
      Core::pcrCalculateAll(network, *settings, *info);
      output_info->setData(info);
      // The engine sees only the small wrapper; telling it the record's size
      // lets it collect finished results of a long job in time.
      if (engine() != nullptr)
        engine()->reportAdditionalMemoryCost(int(std::min<qint64>(info->encodedSize(), INT_MAX)));
    } catch (...) {
      throwWrapperMessageError(tr("Error calculating passivity / causality / reciprocity."),
                               kFunction, __FILE__, __LINE__);
    }
  } catch (...) {
    // A C++ exception must not travel through the script engine that called this method, so it
    // ends here as an error in the calling script's context.
    ScriptCall::raiseScriptErrorFromCurrentException(context());
  }
}
