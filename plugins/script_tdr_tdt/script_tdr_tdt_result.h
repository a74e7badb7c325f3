#pragma once
// TdrTdtResult in scripts: the time axis and the single-ended curves of a
// calculated result, as script arrays.

#include "core/tdr_tdt/tdr_tdt_result.h"
#include "solver/public/script_object.h"

#include <QList>
#include <QSharedPointer>

class ScriptTdrTdtResult : public ScriptObject {
  Q_OBJECT
 public:
  ScriptTdrTdtResult() = default;
  explicit ScriptTdrTdtResult(QSharedPointer<Core::TdrTdtResult> data) : data_(std::move(data)) {}

  const QSharedPointer<Core::TdrTdtResult>& getData() const { return data_; }
  void setData(const QSharedPointer<Core::TdrTdtResult>& data) { data_ = data; }
  void clear() override { data_.reset(); }

  Q_INVOKABLE QList<double> getTime();  // seconds
  Q_INVOKABLE QList<double> getTdr(int source_no);
  Q_INVOKABLE QList<double> getTdrImpedance(int source_no);  // without the 300 ohm stop
  Q_INVOKABLE QList<double> getTdrReflection(int source_no);
  Q_INVOKABLE QList<double> getTdt(int channel);  // empty when not calculated

 private:
  template <class Read>
  QList<double> read(Read&& curve);

  QSharedPointer<Core::TdrTdtResult> data_;
};
