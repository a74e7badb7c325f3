/*
 * Lets job scripts read and change one characterization record, which the wrapper shares with
 * whoever else holds the pointer. The methods hand a small lambda to guarded, which runs it on the
 * record and passes its value back, or the fallback after a failure. Changes land in the record
 * itself, so a roughness level set here is the one a later rough model is calculated with.
 */
#include "plugins/script_material_characterization/script_material_characterization_result.h"

#include "libraries/support/errors.h"
#include "solver/public/script_call_guard.h"

#include <utility>

using Result = Core::MaterialCharacterizationResult;

ScriptMaterialCharacterizationResult::ScriptMaterialCharacterizationResult(
    QSharedPointer<Result> data)
    : data_(std::move(data)) {}

void ScriptMaterialCharacterizationResult::clear() {
  // Drops this wrapper's reference only; the record lives on while another shared pointer holds
  // it.
  data_.reset();
}

template <class R, class Body>
R ScriptMaterialCharacterizationResult::guarded(const char* function, Body&& body, R fallback) {
  return ScriptCall::guardedRecordCall<R>(context(), function, data_, std::forward<Body>(body),
                                          std::move(fallback));
}

double ScriptMaterialCharacterizationResult::getDk() {
  return guarded<double>("ScriptMaterialCharacterizationResult::getDk",
                         [](Result& r) { return r.dk_; });
}

void ScriptMaterialCharacterizationResult::setDk(double value) {
  // The type is bool, not void, because guarded takes a fallback parameter of that type; the
  // returned true is dropped.
  guarded<bool>("ScriptMaterialCharacterizationResult::setDk", [&](Result& r) {
    r.dk_ = value;
    return true;
  });
}

double ScriptMaterialCharacterizationResult::getDf() {
  return guarded<double>("ScriptMaterialCharacterizationResult::getDf",
                         [](Result& r) { return r.df_; });
}

void ScriptMaterialCharacterizationResult::setDf(double value) {
  guarded<bool>("ScriptMaterialCharacterizationResult::setDf", [&](Result& r) {
    r.df_ = value;
    return true;
  });
}

QList<double> ScriptMaterialCharacterizationResult::getDkVector() {
  return guarded<QList<double>>("ScriptMaterialCharacterizationResult::getDkVector",
                                [](Result& r) { return r.dkVector_.toList(); });
}

QList<double> ScriptMaterialCharacterizationResult::getDfVector() {
  return guarded<QList<double>>("ScriptMaterialCharacterizationResult::getDfVector",
                                [](Result& r) { return r.dfVector_.toList(); });
}

double ScriptMaterialCharacterizationResult::getSuggestedCutFreqHz() {
  return guarded<double>("ScriptMaterialCharacterizationResult::getSuggestedCutFreqHz",
                         [](Result& r) { return r.suggestedCutFreq_.valueIn(FrequencyHz); });
}

double ScriptMaterialCharacterizationResult::getSuggestedCutFreq() {
  // Same record field as the hertz getter, scaled: 40e9 Hz reads as 40.
  return guarded<double>("ScriptMaterialCharacterizationResult::getSuggestedCutFreq",
                         [](Result& r) { return r.suggestedCutFreq_.valueIn(FrequencyHz) / 1e9; });
}

double ScriptMaterialCharacterizationResult::getRoughnessLevel() {
  return guarded<double>("ScriptMaterialCharacterizationResult::getRoughnessLevel",
                         [](Result& r) { return r.roughnessLevelOrZero(); });
}

void ScriptMaterialCharacterizationResult::setRoughnessLevel(double value) {
  guarded<bool>("ScriptMaterialCharacterizationResult::setRoughnessLevel", [&](Result& r) {
    // Setting 0 still gives the result a level, although getRoughnessLevel returns 0 both then and
    // when there is none.
    r.roughnessLevel_ = value;
    return true;
  });
}
