#pragma once
// The script handles of the PCR records. Scripts create, receive, send and
// pass them on; their fields are not visible to them.

#include "core/pcr/pcr.h"
#include "solver/public/script_object.h"

#include <QSharedPointer>

// One handle class per record type R, each a QObject of its own so that the
// engine's conversions tell them apart.
template <class R>
class ScriptPcrRecord : public ScriptObject {
 public:
  ScriptPcrRecord() = default;
  explicit ScriptPcrRecord(QSharedPointer<R> data) : data_(std::move(data)) {}

  // Null after clear().
  const QSharedPointer<R>& getData() const { return data_; }
  void setData(const QSharedPointer<R>& data) { data_ = data; }
  void clear() override { data_.reset(); }

 private:
  QSharedPointer<R> data_;
};

class ScriptPcrSettings : public ScriptPcrRecord<Core::PcrSettings> {
  Q_OBJECT
 public:
  using ScriptPcrRecord::ScriptPcrRecord;
};

class ScriptPcrPassivityInfo : public ScriptPcrRecord<Core::PcrPassivityInfo> {
  Q_OBJECT
 public:
  using ScriptPcrRecord::ScriptPcrRecord;
};

class ScriptPcrCausalityInfo : public ScriptPcrRecord<Core::PcrCausalityInfo> {
  Q_OBJECT
 public:
  using ScriptPcrRecord::ScriptPcrRecord;
};

class ScriptPcrReciprocityInfo : public ScriptPcrRecord<Core::PcrReciprocityInfo> {
  Q_OBJECT
 public:
  using ScriptPcrRecord::ScriptPcrRecord;
};

class ScriptPcrCheckInfo : public ScriptPcrRecord<Core::PcrCheckInfo> {
  Q_OBJECT
 public:
  using ScriptPcrRecord::ScriptPcrRecord;
};
