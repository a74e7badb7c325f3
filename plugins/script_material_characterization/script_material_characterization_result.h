#pragma once
// The script handle of one Core::MaterialCharacterizationResult: Dk and Df at 1 GHz with their
// curves, the suggested cut-off frequency and the roughness level. The result that
// calculateDkDf returns collects a whole calculation: the later namespace calls update it in
// place. Every method of an emptied wrapper fails with "Condition data_ failed.".

#include "core/material_characterization/material_characterization.h"
#include "solver/public/script_object.h"

#include <QList>
#include <QSharedPointer>

class ScriptMaterialCharacterizationResult : public ScriptObject {
  Q_OBJECT
 public:
  ScriptMaterialCharacterizationResult() = default;
  explicit ScriptMaterialCharacterizationResult(
      QSharedPointer<Core::MaterialCharacterizationResult> data);

  // Null after clear().
  const QSharedPointer<Core::MaterialCharacterizationResult>& getData() const { return data_; }
  void setData(const QSharedPointer<Core::MaterialCharacterizationResult>& data) { data_ = data; }

  void clear() override;

  Q_INVOKABLE double getDk();
  Q_INVOKABLE void setDk(double value);
  Q_INVOKABLE double getDf();
  Q_INVOKABLE void setDf(double value);
  // Copies, one value per frequency point of the extraction (script arrays).
  Q_INVOKABLE QList<double> getDkVector();
  Q_INVOKABLE QList<double> getDfVector();
  // The suggested cut-off frequency in hertz (0 for a unit outside the table) and in GHz.
  Q_INVOKABLE double getSuggestedCutFreqHz();
  Q_INVOKABLE double getSuggestedCutFreq();
  // 0 while the result has no roughness level; setting one gives it one.
  Q_INVOKABLE double getRoughnessLevel();
  Q_INVOKABLE void setRoughnessLevel(double value);

 private:
  template <class R, class Body>
  R guarded(const char* function, Body&& body, R fallback = R());

  QSharedPointer<Core::MaterialCharacterizationResult> data_;
};
