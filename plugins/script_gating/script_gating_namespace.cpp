/*
 * Converts networks to time parameters and back for scripts. Each call checks its arguments, lets
 * Core fill a fresh matrix and puts that matrix into a clone of one input network. A failure
 * climbs through nested handlers: the innermost adds the name of the network, the middle one says
 * which gating step failed, and the outermost turns the exception into a script error.
 */
#include "plugins/script_gating/script_gating_namespace.h"

#include "core/matrix_operations/parameter_matrix_operations.h"
#include "core/records/wrapper_message_error.h"
#include "libraries/support/errors.h"
#include "platform/error_report.h"
#include "plugins/script_gating/script_gating_settings.h"
#include "solver/public/script_argument_checks.h"
#include "solver/public/script_call_guard.h"
#include "solver/public/script_functions.h"
#include "solver/public/script_port_network.h"

#include <exception>
#include <new>
#include <utility>

namespace {

// A clone of `original`'s network that holds `matrix` (port count following it).
ScriptPortNetwork* resultNetwork(const ScriptPortNetwork& original, PelzoParameterMatrix&& matrix) {
  // Replacing the matrix in a clone leaves the network behind `original` as it was, while the
  // result keeps its name.
  PortNetworkPtr network = original.getData()->clone();
  network->setMatrix(std::move(matrix), true);
  return new ScriptPortNetwork(network);
}

}  // namespace

ScriptPortNetwork* ScriptGatingNamespace::calculateTimeParameters(ScriptPortNetwork* pn,
                                                                  ScriptGatingSettings* settings) {
  static const char kFunction[] = "ScriptGatingNamespace::calculateTimeParameters";
  try {
    // The argument checks stand outside the innermost try. Its handler reads the name through
    // pn->getData(), which must not happen before the checks have passed; a failed check therefore
    // gets only the general gating message.
    try {
      ScriptArguments::requireNetworkWithData(pn, "calculateTimeParameters", 1);
      ScriptArguments::requireRecord(settings, "calculateTimeParameters", 2,
                                     tr("a GatingSettings object"));
      PelzoParameterMatrix time;
      try {
        // Copies: the conversion replaces a NaN rise time, the settings keep it.
        const Core::GatingSettings& values = *settings->getData();
        Core::ParameterMatrixOperations::convertFreqParametersToTime(
            pn->getData()->getMatrix(), time, values.rise_time_, values.delay_);
      } catch (...) {
        throwWrapperMessageError(
            tr("Error calculating T-Parameters for \"%1\".").arg(pn->getData()->getName()),
            kFunction, __FILE__, __LINE__);
      }
      return resultNetwork(*pn, std::move(time));
    } catch (...) {
      throwWrapperMessageError(tr("Error calculating time parameters for gating."), kFunction,
                               __FILE__, __LINE__);
    }
  } catch (...) {
    // The exception ends here as an error on the calling script's context, and control goes on to
    // the null return below.
    ScriptCall::raiseScriptErrorFromCurrentException(context());
  }
  return nullptr;
}

ScriptPortNetwork* ScriptGatingNamespace::calculateSParameters(ScriptPortNetwork* orig_smatrix,
                                                               ScriptPortNetwork* time_matrix,
                                                               ScriptGatingSettings* settings) {
  static const char kFunction[] = "ScriptGatingNamespace::calculateSParameters";
  try {
    try {
      ScriptArguments::requireNetworkWithData(orig_smatrix, "calculateSParameters", 1);
      ScriptArguments::requireNetworkWithData(time_matrix, "calculateSParameters", 2);
      ScriptArguments::requireRecord(settings, "calculateSParameters", 3,
                                     tr("a GatingSettings object"));
      // Filled by the conversion from both networks: the original supplies the frequencies to
      // restore, the time network the values.
      PelzoParameterMatrix result;
      try {
        // The pulse of the conversion to time is divided out: the same settings give its rise
        // time.
        const Core::GatingSettings& values = *settings->getData();
        Core::ParameterMatrixOperations::convertTimeParametersToFreq(
            orig_smatrix->getData()->getMatrix(), time_matrix->getData()->getMatrix(), result,
            values.rise_time_, values.delay_);
      } catch (...) {
        throwWrapperMessageError(
            tr("Error calculating S-Parameters for \"%1\".").arg(time_matrix->getData()->getName()),
            kFunction, __FILE__, __LINE__);
      }
      // The clone is taken from the time network, so a time network renamed to 'timed' gives a
      // result named 'timed', whatever the original is called.
      return resultNetwork(*time_matrix, std::move(result));
    } catch (...) {
      throwWrapperMessageError(tr("Error calculating S-parameters for gating."), kFunction,
                               __FILE__, __LINE__);
    }
  } catch (...) {
    ScriptCall::raiseScriptErrorFromCurrentException(context());
  }
  return nullptr;
}
