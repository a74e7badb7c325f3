#pragma once
// The "Gating" namespace: the two conversions around time-domain gating. The
// gates themselves are applied in the workbench between them. Inputs are
// never changed; each result is a new network in a new wrapper owned by the
// engine. A failure raises a script error "<function>: <messages>" that
// names the network.

#include <QObject>
#include <QScriptable>

class ScriptGatingSettings;
class ScriptPortNetwork;

class ScriptGatingNamespace : public QObject, public QScriptable {
  Q_OBJECT
 public:
  // The time-domain parameters of `pn` with the settings' rise time (NaN: the
  // default of the network) and delay; named like `pn`.
  Q_INVOKABLE ScriptPortNetwork* calculateTimeParameters(ScriptPortNetwork* pn,
                                                         ScriptGatingSettings* settings);
  // Network parameters from the (gated) time parameters of `time_matrix` on
  // the frequencies of `orig_smatrix`, the network that was converted, with
  // the settings' delay; named like `time_matrix`.
  Q_INVOKABLE ScriptPortNetwork* calculateSParameters(ScriptPortNetwork* orig_smatrix,
                                                      ScriptPortNetwork* time_matrix,
                                                      ScriptGatingSettings* settings);
};
