/*
 * Runs the TDR/TDT calculation on a network and settings passed by a script and hands the result
 * back in a script wrapper; it also creates report objects. C++ exceptions in the calculation are
 * turned into script errors by the surrounding guard.
 */
#include "plugins/script_tdr_tdt/script_tdr_tdt_namespace.h"

#include "core/records/wrapper_message_error.h"
#include "core/tdr_tdt/tdr_tdt.h"
#include "libraries/support/errors.h"
#include "plugins/script_tdr_tdt/script_tdr_tdt_result.h"
#include "plugins/script_tdr_tdt/script_tdr_tdt_settings.h"
#include "plugins/script_tdr_tdt/script_tdt_variation_report.h"
#include "solver/public/script_argument_checks.h"
#include "solver/public/script_call_guard.h"
#include "solver/public/script_port_network.h"

ScriptTdrTdtResult* ScriptTdrTdtNamespace::calculateTdrTdt(ScriptPortNetwork* input_pn,
                                                           ScriptTdrTdtSettings* settings) {
  return ScriptCall::guardedCall<ScriptTdrTdtResult*>(context(), [&]() -> ScriptTdrTdtResult* {
    // Held for the call: the script may clear its wrappers meanwhile.
    // A network without enough data is the conversion's to refuse, under the wrap message.
    const PortNetworkPtr network = ScriptArguments::requireNetwork(input_pn, "calculateTdrTdt", 1);
    // Both argument checks stand outside the inner try, so a wrong argument is reported without
    // the "Error calculating" text.
    const QSharedPointer<Core::TdrTdtSettings> record = ScriptArguments::requireRecord(
        settings, "calculateTdrTdt", 2, tr("a TdrTdtSettings object"));
    QSharedPointer<Core::TdrTdtResult> result(new Core::TdrTdtResult());
    try {
      Core::calculateTdrTdt(network->getMatrix(), *record, *result);
    } catch (...) {
      // Called inside the handler, so that the message goes around the exception being handled;
      // the guard then raises both in the script.
      throwWrapperMessageError(
          tr("Error calculating TDR / TDT for \"%1\".").arg(network->getName()),
          "ScriptTdrTdtNamespace::calculateTdrTdt", __FILE__, __LINE__);
    }
    // Reached only after a complete calculation, so a script does not receive a half-filled
    // result.
    return new ScriptTdrTdtResult(result);
  });
}

ScriptTdtVariationReport* ScriptTdrTdtNamespace::createTdtVariationReport() {
  return new ScriptTdtVariationReport();
}
