#pragma once
// The script objects of the passivity and causality check results. Each holds
// its own copy of the record, so later changes of the network do not reach a
// result the script already has.

#include "core/records/causality_info.h"
#include "core/records/passivity_info.h"
#include "solver/public/script_object.h"

#include <QSharedPointer>

class QScriptContext;
class QScriptEngine;
class QScriptValue;

class ScriptPassivityInfo : public ScriptObject {
  Q_OBJECT
  Q_PROPERTY(bool passive READ isPassive)

 public:
  ScriptPassivityInfo() = default;
  explicit ScriptPassivityInfo(QSharedPointer<Core::PassivityInfo> data) : data_(std::move(data)) {}

  const QSharedPointer<Core::PassivityInfo>& getData() const { return data_; }
  void setData(const QSharedPointer<Core::PassivityInfo>& data) { data_ = data; }

  bool isPassive();
  void clear() override;

 private:
  QSharedPointer<Core::PassivityInfo> data_;
};

class ScriptCausalityInfo : public ScriptObject {
  Q_OBJECT
  Q_PROPERTY(bool causal READ isCausal)

 public:
  ScriptCausalityInfo() = default;
  explicit ScriptCausalityInfo(QSharedPointer<Core::CausalityInfo> data) : data_(std::move(data)) {}

  const QSharedPointer<Core::CausalityInfo>& getData() const { return data_; }
  void setData(const QSharedPointer<Core::CausalityInfo>& data) { data_ = data; }

  bool isCausal();
  void clear() override;

 private:
  QSharedPointer<Core::CausalityInfo> data_;
};

// The global sendDataCausalityInfoQVector(infos, data_id): sends the records
// of an array of causality results as one list under the data id.
QScriptValue scriptSendDataCausalityInfoQVector(QScriptContext* context, QScriptEngine* engine);
