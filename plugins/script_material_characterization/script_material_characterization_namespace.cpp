/*
 * Offers the steps of material characterization to scripts: de-embedding, the Dk/Df calculation,
 * the roughness level, and smooth and rough models from either an IMLC run or a cross-section
 * calculation. Each step runs as a lambda inside a guarded call, which also gets a function name
 * and a builder for the error text; the lambda checks its arguments before it calls Core. A result
 * record links the steps: calculateDkDf() returns a new one and the later steps take one. The
 * smooth and rough variants share a worker and differ by a flag.
 */
#include "plugins/script_material_characterization/script_material_characterization_namespace.h"

#include "core/material_characterization/eul_fext.h"
#include "core/material_characterization/material_characterization_algo.h"
#include "core/material_characterization/material_characterization_common.h"
#include "core/material_characterization/material_characterization_cross_section.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "plugins/script_material_characterization/script_material_characterization_result.h"
#include "plugins/script_material_characterization/script_material_characterization_settings.h"
#include "solver/public/script_argument_checks.h"
#include "solver/public/script_call_guard.h"
#include "solver/public/script_port_network.h"
#include "solver/public/solver_interface.h"

using ScriptCall::guardedCall;

namespace {

// This and roughWrapMessage() are plain functions of one type, so runImlc() can choose between
// their addresses in a conditional expression. tr() is called through the class to keep the text
// in its translation context.
QString smoothWrapMessage() {
  return ScriptMaterialCharacterizationNamespace::tr("Error calculating smooth matrix.");
}

QString roughWrapMessage() {
  return ScriptMaterialCharacterizationNamespace::tr("Error calculating rough matrix.");
}

}  // namespace

ScriptPortNetwork* ScriptMaterialCharacterizationNamespace::deembed(
    ScriptPortNetwork* total_pn, ScriptPortNetwork* thru_pn,
    ScriptMaterialCharacterizationSettings* settings) {
  return guardedCall<ScriptPortNetwork*>(
      context(), "ScriptMaterialCharacterizationNamespace::deembed",
      [] { return tr("Error performing de-embedding."); },
      [&]() -> ScriptPortNetwork* {
        // The settings are checked before the networks, so a call with several bad arguments
        // reports the third one first.
        const auto values = ScriptArguments::requireRecord(
            settings, "deembed", 3, tr("a MaterialCharacterizationSettings object"));
        const PortNetworkPtr total =
            ScriptArguments::requireNetworkWithData(total_pn, "deembed", 1);
        const PortNetworkPtr thru = ScriptArguments::requireNetworkWithData(thru_pn, "deembed", 2);
        // The networks themselves: the script's objects show them cut afterwards.
        return new ScriptPortNetwork(Core::materialCharacterizationDeembed(total, thru, *values));
      },
      nullptr);
}

ScriptMaterialCharacterizationResult* ScriptMaterialCharacterizationNamespace::calculateDkDf(
    ScriptPortNetwork* input_pn, ScriptMaterialCharacterizationSettings* settings) {
  // The message builder must cope with a network that has failed its own check, so it passes the
  // raw pointer to nameForMessage() and does not read the name through getData().
  return guardedCall<ScriptMaterialCharacterizationResult*>(
      context(), "ScriptMaterialCharacterizationNamespace::calculateDkDf",
      [input_pn] {
        return tr("Error calculating material characterization for \"%1\".")
            .arg(ScriptPortNetwork::nameForMessage(input_pn));
      },
      [&]() -> ScriptMaterialCharacterizationResult* {
        const PortNetworkPtr input =
            ScriptArguments::requireNetworkWithData(input_pn, "calculateDkDf", 1);
        const auto values = ScriptArguments::requireRecord(
            settings, "calculateDkDf", 2, tr("a MaterialCharacterizationSettings object"));
        // Core fills this record in place. The script gets a wrapper only after the calculation
        // has returned; if it throws, the shared pointer frees the record.
        QSharedPointer<Core::MaterialCharacterizationResult> result(
            new Core::MaterialCharacterizationResult());
        Core::materialCharacterizationCalculateDkDf(input->getMatrix(), *values, *result);
        return new ScriptMaterialCharacterizationResult(result);
      },
      nullptr);
}

// Nothing is returned, so the outcome reaches the script through the record that `result` already
// holds. runImlc() takes the level of a rough run from such a record, which is why this step
// belongs before it.
void ScriptMaterialCharacterizationNamespace::calculateRoughnessLevel(
    ScriptPortNetwork* input_pn, ScriptPortNetwork* smooth_pn,
    ScriptMaterialCharacterizationSettings* settings,
    ScriptMaterialCharacterizationResult* result) {
  ScriptCall::guardedVoidCall(
      context(), "ScriptMaterialCharacterizationNamespace::calculateRoughnessLevel",
      [input_pn] {
        return tr("Error calculating roughness level for \"%1\".")
            .arg(ScriptPortNetwork::nameForMessage(input_pn));
      },
      [&] {
        // The short name is the one scripts call, and the four argument checks put it in their
        // messages; the guard above gets the qualified name.
        const char* function = "calculateRoughnessLevel";
        const PortNetworkPtr input = ScriptArguments::requireNetworkWithData(input_pn, function, 1);
        const PortNetworkPtr smooth =
            ScriptArguments::requireNetworkWithData(smooth_pn, function, 2);
        const auto values = ScriptArguments::requireRecord(
            settings, function, 3, tr("a MaterialCharacterizationSettings object"));
        const auto record = ScriptArguments::requireRecord(
            result, function, 4, tr("a MaterialCharacterizationResult object"));
        // Compares two networks: the input and a smooth one, which a script can get from
        // runImlcBinarySmooth() or calculateSmoothMatrix().
        Core::materialCharacterizationCalculateRoughnessLevel(
            input->getMatrix(), smooth->getMatrix(), *values, *record);
      });
}

ScriptPortNetwork* ScriptMaterialCharacterizationNamespace::runImlcBinarySmooth(
    QString tmp_dir, ScriptMaterialCharacterizationSettings* settings,
    ScriptMaterialCharacterizationResult* result) {
  return runImlc("ScriptMaterialCharacterizationNamespace::runImlcBinarySmooth", tmp_dir, settings,
                 result, true);
}

ScriptPortNetwork* ScriptMaterialCharacterizationNamespace::runImlcBinaryRough(
    QString tmp_dir, ScriptMaterialCharacterizationSettings* settings,
    ScriptMaterialCharacterizationResult* result) {
  return runImlc("ScriptMaterialCharacterizationNamespace::runImlcBinaryRough", tmp_dir, settings,
                 result, false);
}

// Worker of both runImlcBinary calls: it fills the deck text, writes it into tmp_dir, runs IMLC on
// the written file and wraps the model. `smooth` selects the messages, the roughness level and the
// file names. As the names differ, smooth.imp and smooth_imlc.s4p against rough.imp and
// rough_imlc.s4p, both runs can use the same folder.
ScriptPortNetwork* ScriptMaterialCharacterizationNamespace::runImlc(
    const char* function, const QString& tmp_dir, ScriptMaterialCharacterizationSettings* settings,
    ScriptMaterialCharacterizationResult* result, bool smooth) {
  return guardedCall<ScriptPortNetwork*>(
      context(), function, smooth ? &smoothWrapMessage : &roughWrapMessage,
      [&]() -> ScriptPortNetwork* {
        const char* name = smooth ? "runImlcBinarySmooth" : "runImlcBinaryRough";
        const auto settings_record = ScriptArguments::requireRecord(
            settings, name, 2, tr("a MaterialCharacterizationSettings object"));
        const auto record = ScriptArguments::requireRecord(
            result, name, 3, tr("a MaterialCharacterizationResult object"));
        // An empty folder would put the deck at the root of the file system.
        ScriptArguments::requireText(tmp_dir, name, 1, tr("a working folder"));
        const Core::MaterialCharacterizationSettings& values = *settings_record;
        // A smooth run uses the fixed level whatever `result` holds; only a rough run depends on
        // the level in the record.
        const double level = smooth ? Core::kSmoothRoughnessLevel : record->roughnessLevelOrZero();
        const QString deck = Core::fillMaterialCharacterizationImlcDeck(values, *record, level);
        // The writer returns the path of the deck, and the run below reads the file from there, so
        // writing has to come first.
        const QString deck_path = Core::writeMaterialCharacterizationImlcDeck(
            tmp_dir, smooth ? QStringLiteral("smooth.imp") : QStringLiteral("rough.imp"), deck);
        // Without a solver application instance the run gets a default-constructed handle, as
        // there is no job object to ask for.
        const ProcessJobHandle job = solverApplicationInstance != nullptr
                                         ? solverApplicationInstance->getProcessJobObject()
                                         : ProcessJobHandle();
        // The model file has a four-port name in both cases; whether the trace is differential is
        // passed separately.
        PortNetworkPtr model = Core::materialCharacterizationRunImlcOnFile(
            deck_path, values.traceIsDifferential_,
            smooth ? QStringLiteral("smooth_imlc.s4p") : QStringLiteral("rough_imlc.s4p"), job);
        // The wrapper is made before the message goes out, so success is reported only when there
        // is a result to return.
        auto* wrapper = new ScriptPortNetwork(model);
        emitMessageOutput(MessageLevel::Info, smooth ? tr("Smooth matrix calculated.")
                                                     : tr("Rough matrix calculated."));
        return wrapper;
      },
      nullptr);
}

// Needs no working folder, unlike runImlcBinarySmooth(): neither a deck nor a model file is named
// here.
ScriptPortNetwork* ScriptMaterialCharacterizationNamespace::calculateSmoothMatrix(
    ScriptMaterialCharacterizationSettings* settings,
    ScriptMaterialCharacterizationResult* result) {
  return crossSection("ScriptMaterialCharacterizationNamespace::calculateSmoothMatrix", settings,
                      result, true);
}

ScriptPortNetwork* ScriptMaterialCharacterizationNamespace::calculateRoughMatrix(
    ScriptMaterialCharacterizationSettings* settings,
    ScriptMaterialCharacterizationResult* result) {
  return crossSection("ScriptMaterialCharacterizationNamespace::calculateRoughMatrix", settings,
                      result, false);
}

// Worker of calculateSmoothMatrix() and calculateRoughMatrix(). It hands the flag on to Core and,
// unlike runImlc(), chooses no roughness level itself.
ScriptPortNetwork* ScriptMaterialCharacterizationNamespace::crossSection(
    const char* function, ScriptMaterialCharacterizationSettings* settings,
    ScriptMaterialCharacterizationResult* result, bool smooth) {
  return guardedCall<ScriptPortNetwork*>(
      context(), function,
      [smooth] {
        return smooth ? tr("Error calculating smooth matrix.")
                      : tr("Error calculating rough matrix.");
      },
      [&]() -> ScriptPortNetwork* {
        const char* name = smooth ? "calculateSmoothMatrix" : "calculateRoughMatrix";
        const auto values = ScriptArguments::requireRecord(
            settings, name, 1, tr("a MaterialCharacterizationSettings object"));
        const auto record = ScriptArguments::requireRecord(
            result, name, 2, tr("a MaterialCharacterizationResult object"));
        // Sent after the argument checks, so a call with a bad argument does not announce a
        // calculation that never starts.
        emitMessageOutput(MessageLevel::Info, smooth ? tr("Calculating smooth matrix...")
                                                     : tr("Calculating rough matrix..."));
        PortNetworkPtr model =
            Core::calculateMaterialCharacterizationCrossSection(*values, *record, smooth);
        // An exception from the calculation skips this line and leaves through the guard, so a
        // script sees either this message or the error.
        emitMessageOutput(MessageLevel::Info, smooth ? tr("Smooth matrix calculated.")
                                                     : tr("Rough matrix calculated."));
        return new ScriptPortNetwork(model);
      },
      nullptr);
}

void ScriptMaterialCharacterizationNamespace::removeTemporaryDirectory(QString tmp_dir) {
  removeMaterialCharacterizationTempDir(tmp_dir, QStringLiteral("^smooth.+"));
  removeMaterialCharacterizationTempDir(tmp_dir, QStringLiteral("^rough.+"));
}
