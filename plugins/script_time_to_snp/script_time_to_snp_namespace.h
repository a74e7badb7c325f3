#pragma once
// The "TimeToSnp" namespace: the conversion of a settings record's TDR and TDT waveforms into
// a two-port network. A failure raises "<function>: Error converting time step to
// S-parameters."; the cause goes to the error reports. A result the record holds only up to
// some frequency comes with a warning in the script's output naming the band above it.

#include <QObject>
#include <QScriptable>

class ScriptTimeToSnpResult;
class ScriptTimeToSnpSettings;

class ScriptTimeToSnpNamespace : public QObject, public QScriptable {
  Q_OBJECT
 public:
  // A new result object with a new network each call; the settings are not changed.
  Q_INVOKABLE ScriptTimeToSnpResult* calculate(ScriptTimeToSnpSettings* settings);
};
