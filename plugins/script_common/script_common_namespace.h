#pragma once
// The Common namespace: cascading, de-embedding, extraction, combination and
// time parameters of port networks. Inputs are never changed; every result is
// a new network in a new wrapper owned by the engine.

#include <QObject>
#include <QScriptable>

class ScriptCommonNamespace : public QObject, public QScriptable {
  Q_OBJECT
 public:
};
