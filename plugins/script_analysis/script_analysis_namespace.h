#pragma once
// The "Analysis" script namespace: the eye of a port network.

#include "core/eye_analysis/eye_analysis_records.h"

#include <QObject>
#include <QScriptable>

class ScriptEyeAnalysisResult;
class ScriptPortNetwork;

class ScriptAnalysisNamespace : public QObject, public QScriptable {
  Q_OBJECT
 public:
  explicit ScriptAnalysisNamespace(QObject* parent = nullptr) : QObject(parent) {}

  // A new result; failures name the network ("Error calculating eye for
  // "<name>".") around the cause.
  Q_INVOKABLE ScriptEyeAnalysisResult* calculateEye(ScriptPortNetwork* input_pn,
                                                    Core::EyeAnalysisSettings settings);
};
