#pragma once
// The script handles of the compliance records. Scripts create, receive, send and pass them
// on; their fields are not visible to them.

#include "core/cat/cat_com_result.h"
#include "core/cat/cat_com_settings.h"
#include "core/cat/cat_common.h"
#include "core/cat/cat_ilrl.h"
#include "core/cat/cat_next_fext.h"
#include "solver/public/script_object.h"

#include <QSharedPointer>

// One handle class per record type R, each a QObject of its own so that the engine's
// conversions tell them apart.
template <class R>
class ScriptCatRecord : public ScriptObject {
 public:
  ScriptCatRecord() = default;
  explicit ScriptCatRecord(QSharedPointer<R> data) : data_(std::move(data)) {}
  // Null after clear().
  const QSharedPointer<R>& getData() const { return data_; }
  void setData(const QSharedPointer<R>& data) { data_ = data; }
  void clear() override { data_.reset(); }

 protected:
  QSharedPointer<R> data_;
};

class ScriptCatPortNetworkSystem : public ScriptCatRecord<Core::CatPortNetworkSystem> {
  Q_OBJECT
 public:
  using ScriptCatRecord::ScriptCatRecord;
};

class ScriptCatILRLCriterionSettings : public ScriptCatRecord<Core::CatILRLCriterionSettings> {
  Q_OBJECT
 public:
  using ScriptCatRecord::ScriptCatRecord;
};

class ScriptCatILRLResult : public ScriptCatRecord<Core::CatILRLResult> {
  Q_OBJECT
 public:
  using ScriptCatRecord::ScriptCatRecord;
};

class ScriptCatNextFextModeSettings : public ScriptCatRecord<Core::CatNextFextModeSettings> {
  Q_OBJECT
 public:
  using ScriptCatRecord::ScriptCatRecord;
};

class ScriptCatNextFextResult : public ScriptCatRecord<Core::CatNextFextResult> {
  Q_OBJECT
 public:
  using ScriptCatRecord::ScriptCatRecord;
};

class ScriptCatComResult : public ScriptCatRecord<Core::CatComResult> {
  Q_OBJECT
 public:
  using ScriptCatRecord::ScriptCatRecord;
};
