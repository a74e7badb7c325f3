#pragma once
// The "EulFext" namespace: the steps of one EUL FEXT calculation as a job script runs them. The
// model matrices come from IMLCRun, the outside field solver, run in the temporary folder the
// script names (the built-in solver has no EUL FEXT models). The settings and result objects
// passed in are the records themselves: the result that calculateDkDf returns collects the
// later steps' model data. A failure raises a script error
// "<function>: <wrap message>: <what failed>"; the function then returns null.

#include <QObject>
#include <QScriptable>
#include <QString>

class ScriptEulFextResult;
class ScriptEulFextSettings;
class ScriptPortNetwork;

class ScriptEulFextNamespace : public QObject, public QScriptable {
  Q_OBJECT
 public:
  // The DUT of total_pn, de-embedded with the 2x-thru thru2x_pn, single-ended, named "dut".
  // The settings must be given although the de-embedding needs none of them.
  Q_INVOKABLE ScriptPortNetwork* deembed(ScriptPortNetwork* total_pn, ScriptPortNetwork* thru2x_pn,
                                         ScriptEulFextSettings* settings);
  // Dk of core and prepreg and Df of the THRU and EUL DUTs in a new result, searched with the
  // outside solver's models in tmp_dir.
  Q_INVOKABLE ScriptEulFextResult* calculateDkDf(ScriptPortNetwork* thru_pn,
                                                 ScriptPortNetwork* eul_pn,
                                                 ScriptEulFextSettings* settings, QString tmp_dir);
  // Checks the smooth model against the DUTs; the level itself comes from calculateDkDf.
  Q_INVOKABLE void calculateRoughnessLevel(ScriptPortNetwork* thru_pn, ScriptPortNetwork* eul_pn,
                                           ScriptPortNetwork* smooth_block,
                                           ScriptEulFextSettings* settings,
                                           ScriptEulFextResult* result);
  // The THRU's smooth and rough models (null, with a warning, when the settings choose the
  // built-in solver); each stores its W-element table in the result.
  Q_INVOKABLE ScriptPortNetwork* calculateSmoothMatrix(ScriptEulFextSettings* settings,
                                                       ScriptEulFextResult* result,
                                                       QString tmp_dir);
  Q_INVOKABLE ScriptPortNetwork* calculateRoughMatrix(ScriptEulFextSettings* settings,
                                                      ScriptEulFextResult* result, QString tmp_dir);

  // Deletes the smooth and rough files of tmp_dir and then the folder when it is empty (or
  // only says so, once per kind, when the settings keep temporary folders). Raises no errors.
  Q_INVOKABLE void removeTemporaryDirectory(QString tmp_dir);

 private:
  ScriptPortNetwork* modelMatrix(const char* function, ScriptEulFextSettings* settings,
                                 ScriptEulFextResult* result, const QString& tmp_dir,
                                 bool is_smooth);
};
