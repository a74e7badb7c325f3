#pragma once
// The script handles of the time-to-S records. Scripts create, receive, send and pass them on;
// their fields are not visible to them.

#include "core/time_to_snp/time_to_snp_result.h"
#include "core/time_to_snp/time_to_snp_settings.h"
#include "solver/public/script_object.h"

#include <QSharedPointer>

#include <utility>

// One handle class per record type R, each a QObject of its own so that the engine's
// conversions tell them apart.
template <class R>
class ScriptTimeToSnpRecord : public ScriptObject {
 public:
  ScriptTimeToSnpRecord() = default;
  explicit ScriptTimeToSnpRecord(QSharedPointer<R> data) : data_(std::move(data)) {}

  // Null after clear().
  const QSharedPointer<R>& getData() const { return data_; }
  void setData(const QSharedPointer<R>& data) { data_ = data; }
  void clear() override { data_.reset(); }

 private:
  QSharedPointer<R> data_;
};

class ScriptTimeToSnpSettings : public ScriptTimeToSnpRecord<Core::TimeToSnpSettings> {
  Q_OBJECT
 public:
  using ScriptTimeToSnpRecord::ScriptTimeToSnpRecord;
};

class ScriptTimeToSnpResult : public ScriptTimeToSnpRecord<Core::TimeToSnpResult> {
  Q_OBJECT
 public:
  using ScriptTimeToSnpRecord::ScriptTimeToSnpRecord;
};
