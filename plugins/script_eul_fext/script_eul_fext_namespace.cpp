/*
 * Turns script calls into calls of the core EUL FEXT functions. Each calculation runs inside a
 * guard: the body first checks its arguments and unwraps them to core networks and records, then
 * calls the core and wraps what comes back. A script normally starts with calculateDkDf(), passes
 * the result it returns to the model matrix calls, and hands the smooth matrix to
 * calculateRoughnessLevel(). The namespace object keeps no state between calls; what the steps
 * share travels in the settings and result records that the script holds.
 */
#include "plugins/script_eul_fext/script_eul_fext_namespace.h"

#include "core/material_characterization/eul_fext.h"
#include "core/material_characterization/eul_fext_algo.h"
#include "core/material_characterization/eul_fext_xsectional.h"
#include "core/material_characterization/material_characterization_common.h"
#include "libraries/support/errors.h"
#include "plugins/script_eul_fext/script_eul_fext_result.h"
#include "plugins/script_eul_fext/script_eul_fext_settings.h"
#include "solver/public/script_argument_checks.h"
#include "solver/public/script_call_guard.h"
#include "solver/public/script_port_network.h"
#include "solver/public/solver_interface.h"

#include <optional>

using ScriptCall::guardedCall;
using ScriptCall::guardedVoidCall;

namespace {

// The run description of one call: the script's folder as given, and the solver's own job
// object (read at each call: the solver may have none).
ImlcRunInfo runInfo(const QString& tmp_dir) {
  // Members that are not set here keep their defaults; without a solver instance that includes
  // job_handle.
  ImlcRunInfo info;
  info.tmp_dir = tmp_dir;
  if (solverApplicationInstance != nullptr)
    info.job_handle = solverApplicationInstance->getProcessJobObject();
  return info;
}

}  // namespace

// The checks run in the order settings, total, thru2x, so with several bad arguments the script
// hears about the settings first, although they come third.
ScriptPortNetwork* ScriptEulFextNamespace::deembed(ScriptPortNetwork* total_pn,
                                                   ScriptPortNetwork* thru2x_pn,
                                                   ScriptEulFextSettings* settings) {
  // context() comes from QScriptable and is set only while a script is calling, so these methods
  // are meant to be entered from a script. The message is passed as a function, so its text need
  // not be built for a call that succeeds.
  return guardedCall<ScriptPortNetwork*>(
      context(), "ScriptEulFextNamespace::deembed",
      [] { return tr("Error performing de-embedding."); },
      [&]() -> ScriptPortNetwork* {
        // Called for the check alone: the returned record is dropped, as the core function below
        // takes only the two networks.
        ScriptArguments::requireRecord(settings, "deembed", 3, tr("an EulFextSettings object"));
        const PortNetworkPtr total =
            ScriptArguments::requireNetworkWithData(total_pn, "deembed", 1);
        const PortNetworkPtr thru2x =
            ScriptArguments::requireNetworkWithData(thru2x_pn, "deembed", 2);
        return new ScriptPortNetwork(Core::eulFextDeembed(total, thru2x));
      },
      nullptr);
}

ScriptEulFextResult* ScriptEulFextNamespace::calculateDkDf(ScriptPortNetwork* thru_pn,
                                                           ScriptPortNetwork* eul_pn,
                                                           ScriptEulFextSettings* settings,
                                                           QString tmp_dir) {
  return guardedCall<ScriptEulFextResult*>(
      context(), "ScriptEulFextNamespace::calculateDkDf",
      [thru_pn] {
        // This may run for a thru_pn that the checks in the body have just refused, so the name is
        // fetched through nameForMessage() and not from an unwrapped network.
        return tr("Error calculating material characterization for \"%1\".")
            .arg(ScriptPortNetwork::nameForMessage(thru_pn));
      },
      [&]() -> ScriptEulFextResult* {
        const PortNetworkPtr thru =
            ScriptArguments::requireNetworkWithData(thru_pn, "calculateDkDf", 1);
        const PortNetworkPtr eul =
            ScriptArguments::requireNetworkWithData(eul_pn, "calculateDkDf", 2);
        const auto values = ScriptArguments::requireRecord(settings, "calculateDkDf", 3,
                                                           tr("an EulFextSettings object"));
        // The result is created empty and filled by reference. If the calculation throws, the
        // shared pointer frees it and the script never sees a half-filled result.
        QSharedPointer<Core::EulFextResult> result(new Core::EulFextResult());
        Core::eulFextCalculateDkDf(thru->getMatrix(), eul->getMatrix(), *values, *result,
                                   runInfo(tmp_dir));
        return new ScriptEulFextResult(result);
      },
      nullptr);
}

// Returns nothing to the script: the core function gets the caller's own result record by
// reference, so whatever it stores there shows up in the object the script already holds.
void ScriptEulFextNamespace::calculateRoughnessLevel(ScriptPortNetwork* thru_pn,
                                                     ScriptPortNetwork* eul_pn,
                                                     ScriptPortNetwork* smooth_block,
                                                     ScriptEulFextSettings* settings,
                                                     ScriptEulFextResult* result) {
  guardedVoidCall(
      context(), "ScriptEulFextNamespace::calculateRoughnessLevel",
      [thru_pn] {
        return tr("Error calculating roughness level for \"%1\".")
            .arg(ScriptPortNetwork::nameForMessage(thru_pn));
      },
      [&] {
        // One constant for all five checks, so each message names the same function. The number
        // beside it must match the argument's position in the script call, not the order of the
        // checks.
        const char* function = "calculateRoughnessLevel";
        const PortNetworkPtr thru = ScriptArguments::requireNetworkWithData(thru_pn, function, 1);
        const PortNetworkPtr eul = ScriptArguments::requireNetworkWithData(eul_pn, function, 2);
        const auto values =
            ScriptArguments::requireRecord(settings, function, 4, tr("an EulFextSettings object"));
        const auto record =
            ScriptArguments::requireRecord(result, function, 5, tr("an EulFextResult object"));
        // Checked last although it is the third argument, so a bad settings or result object is
        // reported before a bad smooth block. A null that calculateSmoothMatrix() returned also
        // arrives at this check.
        const PortNetworkPtr smooth =
            ScriptArguments::requireNetworkWithData(smooth_block, function, 3);
        Core::eulFextCalculateRoughnessLevel(thru->getMatrix(), eul->getMatrix(),
                                             smooth->getMatrix(), *values, *record);
      });
}

// Differs from calculateRoughMatrix() only in the guard's function name and the final flag; a
// change to the shared steps belongs in modelMatrix().
ScriptPortNetwork* ScriptEulFextNamespace::calculateSmoothMatrix(ScriptEulFextSettings* settings,
                                                                 ScriptEulFextResult* result,
                                                                 QString tmp_dir) {
  return modelMatrix("ScriptEulFextNamespace::calculateSmoothMatrix", settings, result, tmp_dir,
                     true);
}

ScriptPortNetwork* ScriptEulFextNamespace::calculateRoughMatrix(ScriptEulFextSettings* settings,
                                                                ScriptEulFextResult* result,
                                                                QString tmp_dir) {
  return modelMatrix("ScriptEulFextNamespace::calculateRoughMatrix", settings, result, tmp_dir,
                     false);
}

// Shared body of the smooth and rough calls. The qualified name passed in serves the guard, while
// the short name chosen inside serves the argument messages; both must stand for the same call as
// is_smooth.
ScriptPortNetwork* ScriptEulFextNamespace::modelMatrix(const char* function,
                                                       ScriptEulFextSettings* settings,
                                                       ScriptEulFextResult* result,
                                                       const QString& tmp_dir, bool is_smooth) {
  return guardedCall<ScriptPortNetwork*>(
      context(), function,
      [is_smooth] {
        return is_smooth ? tr("Error calculating smooth matrix.")
                         : tr("Error calculating rough matrix.");
      },
      [&]() -> ScriptPortNetwork* {
        const char* name = is_smooth ? "calculateSmoothMatrix" : "calculateRoughMatrix";
        const auto values =
            ScriptArguments::requireRecord(settings, name, 1, tr("an EulFextSettings object"));
        const auto record =
            ScriptArguments::requireRecord(result, name, 2, tr("an EulFextResult object"));
        // Without IMLCRun there is no model: the script gets null, as it expects.
        const PortNetworkPtr model = Core::eulFextCalculateMatrixForSmoothRough(
            *values, *record, std::nullopt, runInfo(tmp_dir), is_smooth);
        // An empty model becomes a plain null, not a wrapper around nothing, so the script can
        // test for it. This null comes without a script error, unlike the nullptr fallback given
        // to the guard below.
        return model ? new ScriptPortNetwork(model) : nullptr;
      },
      nullptr);
}

// One call per kind of file. Each pattern asks for at least one character after the word:
// "smooth1" matches, a file called just "smooth" does not. With both kinds present the folder can
// only be found empty in the second call.
void ScriptEulFextNamespace::removeTemporaryDirectory(QString tmp_dir) {
  removeMaterialCharacterizationTempDir(tmp_dir, QStringLiteral("^smooth.+"));
  removeMaterialCharacterizationTempDir(tmp_dir, QStringLiteral("^rough.+"));
}
