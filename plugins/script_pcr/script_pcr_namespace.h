#pragma once
// The "Pcr" namespace: the passivity, causality and reciprocity check of one
// network. A failure raises the script error "calculateAll: <messages>" and
// leaves the result object as it was.

#include <QObject>
#include <QScriptable>

class ScriptPcrCheckInfo;
class ScriptPcrSettings;
class ScriptPortNetwork;

class ScriptPcrNamespace : public QObject, public QScriptable {
  Q_OBJECT
 public:
  // Checks `input_pn` with `input_settings`; the result replaces the record
  // of `output_info` (whose previous record stays valid for its holders).
  Q_INVOKABLE void calculateAll(ScriptPortNetwork* input_pn, ScriptPcrSettings* input_settings,
                                ScriptPcrCheckInfo* output_info);
};
