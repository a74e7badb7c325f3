#pragma once
// The script handle of one Core::EulFextResult: Dk of prepreg and core and Df at 1 GHz and the
// roughness level, read only (the curves and tables travel with the record itself). The result
// that calculateDkDf returns collects a whole calculation: the later namespace calls update it
// in place. Every method of an emptied wrapper fails with "Condition data_ failed.".

#include "core/material_characterization/eul_fext.h"
#include "solver/public/script_object.h"

#include <QSharedPointer>

class ScriptEulFextResult : public ScriptObject {
  Q_OBJECT
 public:
  ScriptEulFextResult() = default;
  explicit ScriptEulFextResult(QSharedPointer<Core::EulFextResult> data);

  // Null after clear().
  const QSharedPointer<Core::EulFextResult>& getData() const { return data_; }
  void setData(const QSharedPointer<Core::EulFextResult>& data) { data_ = data; }

  void clear() override;

  Q_INVOKABLE double getDkPrepregAt1GHz();
  Q_INVOKABLE double getDkCoreAt1GHz();
  Q_INVOKABLE double getDfAt1GHz();
  // 0 while the result has no roughness level.
  Q_INVOKABLE double getRoughnessLevel();

 private:
  template <class R, class Body>
  R guarded(const char* function, Body&& body, R fallback = R());

  QSharedPointer<Core::EulFextResult> data_;
};
