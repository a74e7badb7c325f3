/*
 * Lets job scripts fill and read one settings record, either from a settings file or value by
 * value. The methods run a lambda on the shared record through guarded, and the lengths take one
 * step more, through setLength and getLength, which pick the field by member pointer and attach or
 * convert the unit. The record keeps no trace of which way a value came in, so the last write
 * wins: load a file first and override single values afterwards.
 */
#include "plugins/script_material_characterization/script_material_characterization_settings.h"

#include "core/material_characterization/material_characterization_common.h"
#include "libraries/support/errors.h"
#include "solver/public/script_call_guard.h"

#include <QCoreApplication>
#include <QDir>

#include <utility>

using Settings = Core::MaterialCharacterizationSettings;

ScriptMaterialCharacterizationSettings::ScriptMaterialCharacterizationSettings(
    QSharedPointer<Settings> data)
    : data_(std::move(data)) {}

void ScriptMaterialCharacterizationSettings::clear() {
  data_.reset();
}

// The body may use its reference without a null check, since a cleared data_ is refused before the
// body runs. The template is defined here because its callers are all in this source file; a call
// from another one would not link.
template <class R, class Body>
R ScriptMaterialCharacterizationSettings::guarded(const char* function, Body&& body, R fallback) {
  return ScriptCall::guardedRecordCall<R>(context(), function, data_, std::forward<Body>(body),
                                          std::move(fallback));
}

// Stores the number together with its unit and converts nothing: setTraceWidthLong(5) leaves 5
// with the unit mil, replacing whatever unit a file had put there. The function name and the field
// must be passed as a matching pair, because the compiler cannot check them against each other and
// a wrong name would blame another method in the script error.
void ScriptMaterialCharacterizationSettings::setLength(const char* function,
                                                       LengthValue Settings::*field, double value,
                                                       LengthUnit unit) {
  guarded<bool>(function, [&](Settings& s) {
    s.*field = LengthValue{value, unit};
    return true;
  });
}

double ScriptMaterialCharacterizationSettings::getLength(const char* function,
                                                         LengthValue Settings::*field,
                                                         LengthUnit unit) {
  // The conversion happens on reading and leaves the stored value and unit alone: a width kept as
  // 0.005 in reads as 5 when asked for in mil.
  return guarded<double>(function, [&](Settings& s) { return (s.*field).valueIn(unit); });
}

void ScriptMaterialCharacterizationSettings::loadFromXmlFile(QString file) {
  guarded<bool>("ScriptMaterialCharacterizationSettings::loadFromXmlFile", [&](Settings& s) {
    // The loader reports failure through its return value, an empty string meaning success, so the
    // text has to be turned into an exception here to reach the guard.
    const QString error = Core::loadMaterialCharacterizationSettingsFile(s, file);
    if (!error.isEmpty()) {
      // Both texts go into one arg call, which fills the two places in a single pass; with two
      // chained calls a file name containing "%2" would be taken for the second place.
      const QString message = QCoreApplication::translate("ScriptMaterialCharacterizationSettings",
                                                          "Error loading file \"%1\": %2")
                                  .arg(QDir::toNativeSeparators(file), error);
      reportErrorQString(message, "ScriptMaterialCharacterizationSettings::loadFromXmlFile",
                         __FILE__, __LINE__);
      // Throwing leaves the lambda early, and the guard turns the exception into the script error
      // of this method.
      throw ELogicError(message, "ScriptMaterialCharacterizationSettings::loadFromXmlFile",
                        __FILE__, __LINE__);
    }
    return true;
  });
}

void ScriptMaterialCharacterizationSettings::setTraceIsDifferential(bool value) {
  // The assignment's own value is returned to satisfy the bool type. Setting false therefore
  // returns false, which does not signal a failure, as the result is ignored.
  guarded<bool>("ScriptMaterialCharacterizationSettings::setTraceIsDifferential",
                [&](Settings& s) { return s.traceIsDifferential_ = value; });
}

bool ScriptMaterialCharacterizationSettings::getTraceIsDifferential() {
  return guarded<bool>("ScriptMaterialCharacterizationSettings::getTraceIsDifferential",
                       [](Settings& s) { return s.traceIsDifferential_; });
}

void ScriptMaterialCharacterizationSettings::setSingleMode(bool single_mode) {
  guarded<bool>("ScriptMaterialCharacterizationSettings::setSingleMode", [&](Settings& s) {
    // The script's flag maps onto a two-way choice: true stores Single, false stores Dual.
    s.mode_ = single_mode ? Core::MaterialCharacterizationMode::Single
                          : Core::MaterialCharacterizationMode::Dual;
    return true;
  });
}

bool ScriptMaterialCharacterizationSettings::isSingleMode() {
  return guarded<bool>("ScriptMaterialCharacterizationSettings::isSingleMode", [](Settings& s) {
    return s.mode_ == Core::MaterialCharacterizationMode::Single;
  });
}

void ScriptMaterialCharacterizationSettings::setFixtureAutocorrection(bool enabled) {
  guarded<bool>("ScriptMaterialCharacterizationSettings::setFixtureAutocorrection",
                [&](Settings& s) { return s.fixtureAutocorrection_ = enabled; });
}

bool ScriptMaterialCharacterizationSettings::getFixtureAutocorrection() {
  return guarded<bool>("ScriptMaterialCharacterizationSettings::getFixtureAutocorrection",
                       [](Settings& s) { return s.fixtureAutocorrection_; });
}

// Reads true for the odd/even order and false for any other. Scripts pass the answer on to the
// network they load, so that its ports are numbered as the settings expect.
bool ScriptMaterialCharacterizationSettings::getPortOrderOddEven() {
  return guarded<bool>(
      "ScriptMaterialCharacterizationSettings::getPortOrderOddEven",
      [](Settings& s) { return s.portOrder_ == Core::PortNetwork::PortOrderOddEven; });
}

// Takes plain hertz, so a script that holds gigahertz must multiply first: 20 GHz is passed as
// 20e9.
void ScriptMaterialCharacterizationSettings::setTruncationFrequency(double value_hz) {
  guarded<bool>("ScriptMaterialCharacterizationSettings::setTruncationFrequency", [&](Settings& s) {
    s.truncationFreq_ = FrequencyValue{value_hz, FrequencyHz};
    return true;
  });
}

// After calculateDkDf this may differ from the number the script set, because that step writes the
// effective truncation frequency into the same settings.
double ScriptMaterialCharacterizationSettings::getTruncationFrequency() {
  return guarded<double>("ScriptMaterialCharacterizationSettings::getTruncationFrequency",
                         [](Settings& s) { return s.truncationFreq_.valueIn(FrequencyHz); });
}

// In inches, unlike the cross-section lengths below, which are in mil. The extracted Dk goes with
// the inverse square of this length, so a slip shows up strongly: a 10 in line of Dk 3.9 declared
// as 1 in long comes out near 3.9 * 100 = 390.
void ScriptMaterialCharacterizationSettings::setDutLength(double value_in) {
  setLength("ScriptMaterialCharacterizationSettings::setDutLength", &Settings::dutLength_, value_in,
            LengthIn);
}

double ScriptMaterialCharacterizationSettings::getDutLength() {
  return getLength("ScriptMaterialCharacterizationSettings::getDutLength", &Settings::dutLength_,
                   LengthIn);
}

// Changes the flag alone; the widths, thickness, spacing and heights in the record keep their
// values whether it is on or off.
void ScriptMaterialCharacterizationSettings::setInputStackUpEnabled(bool value) {
  guarded<bool>("ScriptMaterialCharacterizationSettings::setInputStackUpEnabled",
                [&](Settings& s) { return s.inputStackUpEnabled_ = value; });
}

bool ScriptMaterialCharacterizationSettings::getInputStackUpEnabled() {
  return guarded<bool>("ScriptMaterialCharacterizationSettings::getInputStackUpEnabled",
                       [](Settings& s) { return s.inputStackUpEnabled_; });
}

void ScriptMaterialCharacterizationSettings::setTraceWidthLong(double value_mil) {
  setLength("ScriptMaterialCharacterizationSettings::setTraceWidthLong", &Settings::traceLongWidth_,
            value_mil, LengthMil);
}

double ScriptMaterialCharacterizationSettings::getTraceWidthLong() {
  return getLength("ScriptMaterialCharacterizationSettings::getTraceWidthLong",
                   &Settings::traceLongWidth_, LengthMil);
}

// Independent of the long width: the two are separate fields and are not compared here, so a
// script may set them in either order.
void ScriptMaterialCharacterizationSettings::setTraceWidthShort(double value_mil) {
  setLength("ScriptMaterialCharacterizationSettings::setTraceWidthShort",
            &Settings::traceShortWidth_, value_mil, LengthMil);
}

double ScriptMaterialCharacterizationSettings::getTraceWidthShort() {
  return getLength("ScriptMaterialCharacterizationSettings::getTraceWidthShort",
                   &Settings::traceShortWidth_, LengthMil);
}

void ScriptMaterialCharacterizationSettings::setTraceThickness(double value_mil) {
  setLength("ScriptMaterialCharacterizationSettings::setTraceThickness", &Settings::traceThickness_,
            value_mil, LengthMil);
}

double ScriptMaterialCharacterizationSettings::getTraceThickness() {
  return getLength("ScriptMaterialCharacterizationSettings::getTraceThickness",
                   &Settings::traceThickness_, LengthMil);
}

// Stored whatever setTraceIsDifferential says, so the order of the two calls does not matter.
void ScriptMaterialCharacterizationSettings::setTraceSpacing(double value_mil) {
  setLength("ScriptMaterialCharacterizationSettings::setTraceSpacing", &Settings::traceSpacing_,
            value_mil, LengthMil);
}

double ScriptMaterialCharacterizationSettings::getTraceSpacing() {
  return getLength("ScriptMaterialCharacterizationSettings::getTraceSpacing",
                   &Settings::traceSpacing_, LengthMil);
}

void ScriptMaterialCharacterizationSettings::setAboveHeight(double value_mil) {
  setLength("ScriptMaterialCharacterizationSettings::setAboveHeight", &Settings::aboveHeight_,
            value_mil, LengthMil);
}

double ScriptMaterialCharacterizationSettings::getAboveHeight() {
  return getLength("ScriptMaterialCharacterizationSettings::getAboveHeight",
                   &Settings::aboveHeight_, LengthMil);
}

void ScriptMaterialCharacterizationSettings::setBelowHeight(double value_mil) {
  setLength("ScriptMaterialCharacterizationSettings::setBelowHeight", &Settings::belowHeight_,
            value_mil, LengthMil);
}

double ScriptMaterialCharacterizationSettings::getBelowHeight() {
  return getLength("ScriptMaterialCharacterizationSettings::getBelowHeight",
                   &Settings::belowHeight_, LengthMil);
}

// A bare number in S/m with no unit kept beside it, which is why it bypasses setLength. Annealed
// copper, at 58 MS/m, is passed as 5.8e7.
void ScriptMaterialCharacterizationSettings::setCopperConductivity(double value_sm) {
  guarded<bool>("ScriptMaterialCharacterizationSettings::setCopperConductivity", [&](Settings& s) {
    s.copperConductivity_ = value_sm;
    return true;
  });
}

double ScriptMaterialCharacterizationSettings::getCopperConductivity() {
  return guarded<double>("ScriptMaterialCharacterizationSettings::getCopperConductivity",
                         [](Settings& s) { return s.copperConductivity_; });
}
