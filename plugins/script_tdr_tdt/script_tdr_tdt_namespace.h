#pragma once
// The "TdrTdt" script namespace: the TDR/TDT calculation of a port network
// and the TDT variation report.

#include <QObject>
#include <QScriptable>

class ScriptPortNetwork;
class ScriptTdrTdtResult;
class ScriptTdrTdtSettings;
class ScriptTdtVariationReport;

class ScriptTdrTdtNamespace : public QObject, public QScriptable {
  Q_OBJECT
 public:
  explicit ScriptTdrTdtNamespace(QObject* parent = nullptr) : QObject(parent) {}

  // A new result; failures name the network ("Error calculating TDR / TDT
  // for "<name>".") around the cause.
  Q_INVOKABLE ScriptTdrTdtResult* calculateTdrTdt(ScriptPortNetwork* input_pn,
                                                  ScriptTdrTdtSettings* settings);
  // A new report object with its defaults.
  Q_INVOKABLE ScriptTdtVariationReport* createTdtVariationReport();
};
