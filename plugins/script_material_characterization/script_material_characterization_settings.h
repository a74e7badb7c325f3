#pragma once
// The script handle of one Core::MaterialCharacterizationSettings. Lengths go in and out in the
// unit their names give (in, mil), the truncation frequency in hertz and the conductivity in
// S/m: a setter stores the number with that unit, a getter converts whatever unit the record
// holds (0 for a unit outside the table). The algorithm and the calculation source have no
// methods: they come from a settings file or from the workbench. Every method of an emptied
// wrapper fails with "Condition data_ failed.".

#include "core/material_characterization/material_characterization.h"
#include "solver/public/script_object.h"

#include <QSharedPointer>
#include <QString>

class ScriptMaterialCharacterizationSettings : public ScriptObject {
  Q_OBJECT
 public:
  ScriptMaterialCharacterizationSettings() = default;
  explicit ScriptMaterialCharacterizationSettings(
      QSharedPointer<Core::MaterialCharacterizationSettings> data);

  // Null after clear().
  const QSharedPointer<Core::MaterialCharacterizationSettings>& getData() const { return data_; }
  void setData(const QSharedPointer<Core::MaterialCharacterizationSettings>& data) { data_ = data; }

  void clear() override;

  // A material characterization settings file; a failure raises "Error loading file "<file>":
  // <reason>" and leaves the record as it was.
  Q_INVOKABLE void loadFromXmlFile(QString file);
  Q_INVOKABLE void setTraceIsDifferential(bool value);
  Q_INVOKABLE bool getTraceIsDifferential();
  // True: single mode; false: dual mode.
  Q_INVOKABLE void setSingleMode(bool single_mode);
  Q_INVOKABLE bool isSingleMode();
  Q_INVOKABLE void setFixtureAutocorrection(bool enabled);
  Q_INVOKABLE bool getFixtureAutocorrection();
  Q_INVOKABLE bool getPortOrderOddEven();
  Q_INVOKABLE void setTruncationFrequency(double value_hz);
  Q_INVOKABLE double getTruncationFrequency();
  Q_INVOKABLE void setDutLength(double value_in);
  Q_INVOKABLE double getDutLength();
  Q_INVOKABLE void setInputStackUpEnabled(bool value);
  Q_INVOKABLE bool getInputStackUpEnabled();
  Q_INVOKABLE void setTraceWidthLong(double value_mil);
  Q_INVOKABLE double getTraceWidthLong();
  Q_INVOKABLE void setTraceWidthShort(double value_mil);
  Q_INVOKABLE double getTraceWidthShort();
  Q_INVOKABLE void setTraceThickness(double value_mil);
  Q_INVOKABLE double getTraceThickness();
  Q_INVOKABLE void setTraceSpacing(double value_mil);
  Q_INVOKABLE double getTraceSpacing();
  Q_INVOKABLE void setAboveHeight(double value_mil);
  Q_INVOKABLE double getAboveHeight();
  Q_INVOKABLE void setBelowHeight(double value_mil);
  Q_INVOKABLE double getBelowHeight();
  Q_INVOKABLE void setCopperConductivity(double value_sm);
  Q_INVOKABLE double getCopperConductivity();

 private:
  // Runs `body` on the record under the script call guard; `fallback` after a failure.
  template <class R, class Body>
  R guarded(const char* function, Body&& body, R fallback = R());
  void setLength(const char* function, LengthValue Core::MaterialCharacterizationSettings::*field,
                 double value, LengthUnit unit);
  double getLength(const char* function, LengthValue Core::MaterialCharacterizationSettings::*field,
                   LengthUnit unit);

  QSharedPointer<Core::MaterialCharacterizationSettings> data_;
};
