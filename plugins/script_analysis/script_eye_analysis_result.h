#pragma once
// EyeAnalysisResult in scripts: a handle that scripts pass on (to
// sendDataEyeAnalysisResult); it has no methods of its own.

#include "core/eye_analysis/eye_analysis_records.h"
#include "solver/public/script_object.h"

#include <QSharedPointer>

class ScriptEyeAnalysisResult : public ScriptObject {
  Q_OBJECT
 public:
  ScriptEyeAnalysisResult() = default;
  explicit ScriptEyeAnalysisResult(QSharedPointer<Core::EyeAnalysisResult> data)
      : data_(std::move(data)) {}

  const QSharedPointer<Core::EyeAnalysisResult>& getData() const { return data_; }
  void setData(const QSharedPointer<Core::EyeAnalysisResult>& data) { data_ = data; }
  void clear() override { data_.reset(); }

 private:
  QSharedPointer<Core::EyeAnalysisResult> data_;
};
