#pragma once
// The Common namespace: cascading, de-embedding, extraction, combination and
// time parameters of port networks. Inputs are never changed; every result is
// a new network in a new wrapper owned by the engine.

#include "core/records/frequency_sweeper.h"

#include <QList>
#include <QObject>
#include <QScriptable>

class ScriptPortNetwork;

class ScriptCommonNamespace : public QObject, public QScriptable {
  Q_OBJECT
 public:
  Q_INVOKABLE ScriptPortNetwork* cascadePortNetworks(QList<ScriptPortNetwork*> pns);
  Q_INVOKABLE ScriptPortNetwork* deembedPortNetworks(QList<ScriptPortNetwork*> pns,
                                                     ScriptPortNetwork* cascaded,
                                                     int unknown_before_index);
  Q_INVOKABLE QList<ScriptPortNetwork*> extractSubmatrices(ScriptPortNetwork* combined,
                                                           bool odd_even);
  Q_INVOKABLE ScriptPortNetwork* combineMatrices(QList<ScriptPortNetwork*> pns, bool use_user_freqs,
                                                 FrequencySweeper fs);
  Q_INVOKABLE QList<ScriptPortNetwork*> calculateTimeParameters(QList<ScriptPortNetwork*> pns);
};
