#pragma once
// The "MaterialCharacterization" namespace: the steps of one material characterization as a
// job script runs them. The smooth and rough model matrices come from IMLCRun, the outside
// field solver, or from the built-in cross-section calculation; the settings and result objects
// passed in are the records themselves, so the script sees what a step wrote into them (the
// effective truncation frequency, the roughness level, the smooth line's RLGC data). A failure
// raises a script error
// "<function>: <wrap message> <what failed>"; the function then returns null.

#include <QObject>
#include <QScriptable>
#include <QString>

class ScriptMaterialCharacterizationResult;
class ScriptMaterialCharacterizationSettings;
class ScriptPortNetwork;

class ScriptMaterialCharacterizationNamespace : public QObject, public QScriptable {
  Q_OBJECT
 public:
  // The DUT of total_pn, de-embedded with the 2x-thru thru_pn, single-ended, named "dut". Both
  // networks themselves are left cut to the suggested cut-off frequency.
  Q_INVOKABLE ScriptPortNetwork* deembed(ScriptPortNetwork* total_pn, ScriptPortNetwork* thru_pn,
                                         ScriptMaterialCharacterizationSettings* settings);
  // Dk and Df of a single-ended 2-port or a mixed-mode 4-port in a new result; writes the
  // effective truncation frequency into the settings.
  Q_INVOKABLE ScriptMaterialCharacterizationResult* calculateDkDf(
      ScriptPortNetwork* input_pn, ScriptMaterialCharacterizationSettings* settings);
  // The roughness level (and final Dk and Df) of input_pn against its smooth model smooth_pn,
  // written into result.
  Q_INVOKABLE void calculateRoughnessLevel(ScriptPortNetwork* input_pn,
                                           ScriptPortNetwork* smooth_pn,
                                           ScriptMaterialCharacterizationSettings* settings,
                                           ScriptMaterialCharacterizationResult* result);
  // The smooth model from IMLCRun: the deck "smooth.imp" (roughness level -14.5) written into
  // the private folder tmp_dir, IMLCRun run there, its "smooth_imlc.s4p" loaded.
  Q_INVOKABLE ScriptPortNetwork* runImlcBinarySmooth(
      QString tmp_dir, ScriptMaterialCharacterizationSettings* settings,
      ScriptMaterialCharacterizationResult* result);
  // The rough model from IMLCRun ("rough.imp" with the result's roughness level, 0 when it has
  // none; "rough_imlc.s4p").
  Q_INVOKABLE ScriptPortNetwork* runImlcBinaryRough(
      QString tmp_dir, ScriptMaterialCharacterizationSettings* settings,
      ScriptMaterialCharacterizationResult* result);
  // The smooth model of the line from the built-in 2-D solver; stores its RLGC data in the
  // result for calculateRoughnessLevel.
  Q_INVOKABLE ScriptPortNetwork* calculateSmoothMatrix(
      ScriptMaterialCharacterizationSettings* settings,
      ScriptMaterialCharacterizationResult* result);
  // The rough model, with the result's roughness level (0 when it has none).
  Q_INVOKABLE ScriptPortNetwork* calculateRoughMatrix(
      ScriptMaterialCharacterizationSettings* settings,
      ScriptMaterialCharacterizationResult* result);

  // Deletes the smooth and rough files of tmp_dir and then the folder when it is empty (or
  // only says so when the settings keep temporary folders). Raises no errors.
  Q_INVOKABLE void removeTemporaryDirectory(QString tmp_dir);

 private:
  ScriptPortNetwork* runImlc(const char* function, const QString& tmp_dir,
                             ScriptMaterialCharacterizationSettings* s,
                             ScriptMaterialCharacterizationResult* r, bool smooth);
  ScriptPortNetwork* crossSection(const char* function, ScriptMaterialCharacterizationSettings* s,
                                  ScriptMaterialCharacterizationResult* r, bool smooth);
};
