#pragma once
// The "MaterialCharacterization" namespace: the steps of one material characterization as a
// job script runs them. The smooth and rough model matrices come from the built-in cross-section
// calculation here; the settings and result objects passed in are the records themselves, so
// the script sees what a step wrote into them (the effective truncation frequency, the
// roughness level, the smooth line's RLGC data). A failure raises a script error
// "<function>: <wrap message> <what failed>"; the function then returns null.

#include <QObject>
#include <QScriptable>

class ScriptMaterialCharacterizationResult;
class ScriptMaterialCharacterizationSettings;
class ScriptPortNetwork;

class ScriptMaterialCharacterizationNamespace : public QObject, public QScriptable {
  Q_OBJECT
 public:
  // The smooth model of the line from the built-in 2-D solver; stores its RLGC data in the
  // result for calculateRoughnessLevel.
  Q_INVOKABLE ScriptPortNetwork* calculateSmoothMatrix(
      ScriptMaterialCharacterizationSettings* settings,
      ScriptMaterialCharacterizationResult* result);
  // The rough model, with the result's roughness level (0 when it has none).
  Q_INVOKABLE ScriptPortNetwork* calculateRoughMatrix(
      ScriptMaterialCharacterizationSettings* settings,
      ScriptMaterialCharacterizationResult* result);

 private:
  ScriptPortNetwork* crossSection(const char* function, ScriptMaterialCharacterizationSettings* s,
                                  ScriptMaterialCharacterizationResult* r, bool smooth);
};
