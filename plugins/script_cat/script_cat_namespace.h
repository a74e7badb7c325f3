#pragma once
// The "Cat" namespace: the IL/RL and NEXT/FEXT envelope checks and the COM calculation. A
// failure raises a script error "<function>: <what failed>: <why>" and returns no object.

#include <QObject>
#include <QScriptable>

class ScriptCatComResult;
class ScriptCatComSettings;
class ScriptCatILRLCriterionSettings;
class ScriptCatILRLResult;
class ScriptCatNextFextModeSettings;
class ScriptCatNextFextResult;
class ScriptCatPortNetworkSystem;
class ScriptPortNetwork;

class ScriptCatNamespace : public QObject, public QScriptable {
  Q_OBJECT
 public:
  Q_INVOKABLE ScriptCatILRLResult* checkILRL(ScriptPortNetwork* pn,
                                             ScriptCatILRLCriterionSettings* settings);
  Q_INVOKABLE ScriptCatNextFextResult* checkNextFext(ScriptCatPortNetworkSystem* pn_system,
                                                     ScriptCatNextFextModeSettings* settings);
  Q_INVOKABLE ScriptCatComResult* calculateComResult(ScriptCatPortNetworkSystem* pn_system,
                                                     ScriptCatComSettings* settings);
};
