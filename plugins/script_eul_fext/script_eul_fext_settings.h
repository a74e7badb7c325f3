#pragma once
// The script handle of one Core::EulFextSettings. Lengths go in and out in the unit their names
// give (In, Mil), times in ps or ns, the conductivity in S/m: a setter stores the number with
// that unit, a getter converts whatever unit the record holds (0 for a unit outside the table).
// The calculation sources and port orders are booleans: true is a DUT given directly and the
// odd/even order. Every method of an emptied wrapper fails with "Condition data_ failed.".

#include "core/material_characterization/eul_fext.h"
#include "solver/public/script_object.h"

#include <QSharedPointer>
#include <QString>

class ScriptEulFextSettings : public ScriptObject {
  Q_OBJECT
 public:
  ScriptEulFextSettings() = default;
  explicit ScriptEulFextSettings(QSharedPointer<Core::EulFextSettings> data);

  // Null after clear().
  const QSharedPointer<Core::EulFextSettings>& getData() const { return data_; }
  void setData(const QSharedPointer<Core::EulFextSettings>& data) { data_ = data; }

  void clear() override;

  // An EUL FEXT settings file; a failure raises "Error loading file "<file>": <reason>" and
  // leaves the record as it was.
  Q_INVOKABLE void loadFromXmlFile(QString file);
  Q_INVOKABLE bool getThruIsDifferential();
  Q_INVOKABLE void setThruIsDifferential(bool thru_is_differential);
  Q_INVOKABLE bool getThruCalculationSourceIsDut();
  Q_INVOKABLE void setThruCalculationSourceIsDut(bool is_dut);
  Q_INVOKABLE bool getThruPortOrderIsOddEven();
  Q_INVOKABLE void setThruPortOrderIsOddEven(bool odd_even);
  Q_INVOKABLE double getThruDutLengthIn();
  Q_INVOKABLE void setThruDutLengthIn(double thru_dut_length_inches);
  Q_INVOKABLE double getThruTraceLongWidthMil();
  Q_INVOKABLE void setThruTraceLongWidthMil(double thru_trace_long_width_mil);
  Q_INVOKABLE double getThruTraceShortWidthMil();
  Q_INVOKABLE void setThruTraceShortWidthMil(double thru_trace_short_width_mil);
  Q_INVOKABLE double getThruTraceSpacingMil();
  Q_INVOKABLE void setThruTraceSpacingMil(double thru_trace_spacing_mil);
  Q_INVOKABLE double getEulTraceLongWidthMil();
  Q_INVOKABLE void setEulTraceLongWidthMil(double eul_trace_long_width_mil);
  Q_INVOKABLE double getEulTraceShortWidthMil();
  Q_INVOKABLE void setEulTraceShortWidthMil(double eul_trace_short_width_mil);
  Q_INVOKABLE double getEulTraceSpacingMil();
  Q_INVOKABLE void setEulTraceSpacingMil(double eul_trace_spacing_mil);
  Q_INVOKABLE double getEulPairToPairSpacingMil();
  Q_INVOKABLE void setEulPairToPairSpacingMil(double eul_pp_spacing_mil);
  Q_INVOKABLE double getPrepregHeightMil();
  Q_INVOKABLE void setPrepregHeightMil(double prepreg_height_mil);
  Q_INVOKABLE double getCoreHeightMil();
  Q_INVOKABLE void setCoreHeightMil(double core_height_mil);
  Q_INVOKABLE double getTraceThicknessMil();
  Q_INVOKABLE void setTraceThicknessMil(double trace_thickness_mil);
  Q_INVOKABLE double getCopperConductivitySm();
  Q_INVOKABLE void setCopperConductivitySm(double copper_conductivity_sm);
  Q_INVOKABLE bool getEulIsDifferential();
  Q_INVOKABLE void setEulIsDifferential(bool eul_is_differential);
  Q_INVOKABLE bool getEulCalculationSourceIsDut();
  Q_INVOKABLE void setEulCalculationSourceIsDut(bool is_dut);
  Q_INVOKABLE bool getEulPortOrderIsOddEven();
  Q_INVOKABLE void setEulPortOrderIsOddEven(bool odd_even);
  Q_INVOKABLE double getEulLengthIn();
  Q_INVOKABLE void setEulLengthIn(double eul_length_inches);
  Q_INVOKABLE double getEulRiseTimePs();
  Q_INVOKABLE void setEulRiseTimePs(double eul_rise_time_ps);
  Q_INVOKABLE double getEulWindowWidthNs();
  Q_INVOKABLE void setEulWindowWidthNs(double eul_window_width_ns);

 private:
  // Runs `body` on the record under the script call guard; `fallback` after a failure.
  template <class R, class Body>
  R guarded(const char* function, Body&& body, R fallback = R());
  double getLength(const char* function, LengthValue Core::EulFextSettings::*field,
                   LengthUnit unit);
  void setLength(const char* function, LengthValue Core::EulFextSettings::*field, double value,
                 LengthUnit unit);
  double getTime(const char* function, TimeValue Core::EulFextSettings::*field, TimeUnit unit);
  void setTime(const char* function, TimeValue Core::EulFextSettings::*field, double value,
               TimeUnit unit);

  QSharedPointer<Core::EulFextSettings> data_;
};
