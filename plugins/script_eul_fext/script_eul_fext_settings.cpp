/*
 * Gives scripts typed access to one shared settings record. Getters and setters all end in
 * guarded(), which checks the record, runs a small function on it and deals with failures. Lengths
 * and times take one more step through getLength(), setLength(), getTime() and setTime(), which
 * receive the field as a member pointer, so that each public method only names its field and unit.
 * Writes go straight into the shared record and are seen by every holder of it. Values are stored
 * as given, with no range check here.
 */
#include "plugins/script_eul_fext/script_eul_fext_settings.h"

#include "core/utilities/unit_conversions.h"
#include "libraries/support/errors.h"
#include "solver/public/script_call_guard.h"

#include <QCoreApplication>
#include <QDir>

#include <utility>

using Settings = Core::EulFextSettings;

// Shares the caller's record and does not copy it, so changes made through this wrapper reach the
// caller too.
ScriptEulFextSettings::ScriptEulFextSettings(QSharedPointer<Settings> data)
    : data_(std::move(data)) {}

// After this the wrapper has no record for guarded() to work on. Other holders of the record keep
// it unchanged.
void ScriptEulFextSettings::clear() {
  data_.reset();
}

// The single way to the record for all accessors below. The body receives a reference and so needs
// no null check of its own. The function name is a plain string that the compiler cannot compare
// with the method, so a copied accessor needs its name changed by hand.
template <class R, class Body>
R ScriptEulFextSettings::guarded(const char* function, Body&& body, R fallback) {
  return ScriptCall::guardedRecordCall<R>(context(), function, data_, std::forward<Body>(body),
                                          std::move(fallback));
}

// Converts on reading, so the unit a value was stored in does not matter: 0.005 inches read as
// LengthMil gives 5.
double ScriptEulFextSettings::getLength(const char* function, LengthValue Settings::*field,
                                        LengthUnit unit) {
  return guarded<double>(function, [&](Settings& s) { return (s.*field).valueIn(unit); });
}

// Replaces number and unit together and converts nothing: setThruDutLengthIn(2) stores 2 with
// LengthIn, whatever unit the field had before.
void ScriptEulFextSettings::setLength(const char* function, LengthValue Settings::*field,
                                      double value, LengthUnit unit) {
  guarded<bool>(function, [&](Settings& s) {
    s.*field = LengthValue{value, unit};
    // The guard returns a value, so setters use a bool that nobody reads; the same holds for the
    // other "return true" lines in this file.
    return true;
  });
}

// Goes through seconds: 35 ps become 35e-12, times 1e12 gives 35 again, and 2 ns read as
// picoseconds give 2000. The way through floating point can change the last digits, so compare
// with a tolerance. A unit other than TimePs is scaled as nanoseconds, so asking for a third unit
// needs a new factor here.
double ScriptEulFextSettings::getTime(const char* function, TimeValue Settings::*field,
                                      TimeUnit unit) {
  // Only picoseconds and nanoseconds are asked for.
  const double per_second = unit == TimePs ? 1e12 : 1e9;
  return guarded<double>(
      function, [&](Settings& s) { return Core::timeValueInSeconds(s.*field) * per_second; });
}

// Like setLength(), keeps the number in the caller's unit; the conversion to seconds happens only
// on reading.
void ScriptEulFextSettings::setTime(const char* function, TimeValue Settings::*field, double value,
                                    TimeUnit unit) {
  guarded<bool>(function, [&](Settings& s) {
    s.*field = TimeValue{value, unit};
    return true;
  });
}

// The loader gets the live record, not a copy, so what it changes is seen at once by every holder
// of these settings.
void ScriptEulFextSettings::loadFromXmlFile(QString file) {
  guarded<bool>("ScriptEulFextSettings::loadFromXmlFile", [&](Settings& s) {
    const QString error = Core::loadEulFextSettingsFile(s, file);
    // The loader reports failure through its return value: an empty text means success, and
    // anything else is the reason.
    if (!error.isEmpty()) {
      // The two-argument form of arg() fills both places in one pass, so a file name that itself
      // contains "%2" is left as it is. Two chained calls would put the reason into the name.
      const QString message =
          QCoreApplication::translate("ScriptEulFextSettings", "Error loading file \"%1\": %2")
              .arg(QDir::toNativeSeparators(file), error);
      // Reported first, because the throw on the next line leaves the body at once. The throw is
      // what makes the script call fail.
      reportErrorQString(message, "ScriptEulFextSettings::loadFromXmlFile", __FILE__, __LINE__);
      throw ELogicError(message, "ScriptEulFextSettings::loadFromXmlFile", __FILE__, __LINE__);
    }
    return true;
  });
}

bool ScriptEulFextSettings::getThruIsDifferential() {
  return guarded<bool>("ScriptEulFextSettings::getThruIsDifferential",
                       [](Settings& r) { return r.thruIsDifferential_; });
}

void ScriptEulFextSettings::setThruIsDifferential(bool thru_is_differential) {
  guarded<bool>("ScriptEulFextSettings::setThruIsDifferential", [&](Settings& r) {
    r.thruIsDifferential_ = thru_is_differential;
    return true;
  });
}

// The script sees the choice as yes or no: Dut reads as true and any other value as false.
bool ScriptEulFextSettings::getThruCalculationSourceIsDut() {
  return guarded<bool>("ScriptEulFextSettings::getThruCalculationSourceIsDut", [](Settings& r) {
    return r.thruCalcSource_ == Core::CalculationSource::Dut;
  });
}

// False is a choice of its own and not "unset": it selects DutAndFixtures.
void ScriptEulFextSettings::setThruCalculationSourceIsDut(bool is_dut) {
  guarded<bool>("ScriptEulFextSettings::setThruCalculationSourceIsDut", [&](Settings& r) {
    r.thruCalcSource_ =
        is_dut ? Core::CalculationSource::Dut : Core::CalculationSource::DutAndFixtures;
    return true;
  });
}

// True only for the odd/even order; any other stored order reads as false.
bool ScriptEulFextSettings::getThruPortOrderIsOddEven() {
  return guarded<bool>("ScriptEulFextSettings::getThruPortOrderIsOddEven", [](Settings& r) {
    return r.thruPortOrder_ == Core::PortNetwork::PortOrderOddEven;
  });
}

// Writes one of two orders: true gives PortOrderOddEven, false PortOrderSequential.
void ScriptEulFextSettings::setThruPortOrderIsOddEven(bool odd_even) {
  guarded<bool>("ScriptEulFextSettings::setThruPortOrderIsOddEven", [&](Settings& r) {
    r.thruPortOrder_ =
        odd_even ? Core::PortNetwork::PortOrderOddEven : Core::PortNetwork::PortOrderSequential;
    return true;
  });
}

// DUT lengths are exchanged in inches, while the cross-section sizes below use mils. A length of 5
// inches is passed as 5, not 5000.
double ScriptEulFextSettings::getThruDutLengthIn() {
  return getLength("ScriptEulFextSettings::getThruDutLengthIn", &Settings::thruDutLength_,
                   LengthIn);
}

void ScriptEulFextSettings::setThruDutLengthIn(double thru_dut_length_inches) {
  setLength("ScriptEulFextSettings::setThruDutLengthIn", &Settings::thruDutLength_,
            thru_dut_length_inches, LengthIn);
}

// The long and the short width are separate fields. Setting one neither changes the other nor
// compares the two.
double ScriptEulFextSettings::getThruTraceLongWidthMil() {
  return getLength("ScriptEulFextSettings::getThruTraceLongWidthMil",
                   &Settings::thruTraceLongWidth_, LengthMil);
}

void ScriptEulFextSettings::setThruTraceLongWidthMil(double thru_trace_long_width_mil) {
  setLength("ScriptEulFextSettings::setThruTraceLongWidthMil", &Settings::thruTraceLongWidth_,
            thru_trace_long_width_mil, LengthMil);
}

double ScriptEulFextSettings::getThruTraceShortWidthMil() {
  return getLength("ScriptEulFextSettings::getThruTraceShortWidthMil",
                   &Settings::thruTraceShortWidth_, LengthMil);
}

void ScriptEulFextSettings::setThruTraceShortWidthMil(double thru_trace_short_width_mil) {
  setLength("ScriptEulFextSettings::setThruTraceShortWidthMil", &Settings::thruTraceShortWidth_,
            thru_trace_short_width_mil, LengthMil);
}

double ScriptEulFextSettings::getThruTraceSpacingMil() {
  return getLength("ScriptEulFextSettings::getThruTraceSpacingMil", &Settings::thruTraceSpacing_,
                   LengthMil);
}

void ScriptEulFextSettings::setThruTraceSpacingMil(double thru_trace_spacing_mil) {
  setLength("ScriptEulFextSettings::setThruTraceSpacingMil", &Settings::thruTraceSpacing_,
            thru_trace_spacing_mil, LengthMil);
}

// The EUL traces have their own widths and spacing; changing them leaves the THRU values alone, so
// a script with equal geometry must set both.
double ScriptEulFextSettings::getEulTraceLongWidthMil() {
  return getLength("ScriptEulFextSettings::getEulTraceLongWidthMil", &Settings::eulTraceLongWidth_,
                   LengthMil);
}

void ScriptEulFextSettings::setEulTraceLongWidthMil(double eul_trace_long_width_mil) {
  setLength("ScriptEulFextSettings::setEulTraceLongWidthMil", &Settings::eulTraceLongWidth_,
            eul_trace_long_width_mil, LengthMil);
}

double ScriptEulFextSettings::getEulTraceShortWidthMil() {
  return getLength("ScriptEulFextSettings::getEulTraceShortWidthMil",
                   &Settings::eulTraceShortWidth_, LengthMil);
}

void ScriptEulFextSettings::setEulTraceShortWidthMil(double eul_trace_short_width_mil) {
  setLength("ScriptEulFextSettings::setEulTraceShortWidthMil", &Settings::eulTraceShortWidth_,
            eul_trace_short_width_mil, LengthMil);
}

double ScriptEulFextSettings::getEulTraceSpacingMil() {
  return getLength("ScriptEulFextSettings::getEulTraceSpacingMil", &Settings::eulTraceSpacing_,
                   LengthMil);
}

void ScriptEulFextSettings::setEulTraceSpacingMil(double eul_trace_spacing_mil) {
  setLength("ScriptEulFextSettings::setEulTraceSpacingMil", &Settings::eulTraceSpacing_,
            eul_trace_spacing_mil, LengthMil);
}

// The script name spells out what the field calls eulPpSpacing_. It is not the same value as
// eulTraceSpacing_ above.
double ScriptEulFextSettings::getEulPairToPairSpacingMil() {
  return getLength("ScriptEulFextSettings::getEulPairToPairSpacingMil", &Settings::eulPpSpacing_,
                   LengthMil);
}

void ScriptEulFextSettings::setEulPairToPairSpacingMil(double eul_pp_spacing_mil) {
  setLength("ScriptEulFextSettings::setEulPairToPairSpacingMil", &Settings::eulPpSpacing_,
            eul_pp_spacing_mil, LengthMil);
}

// Prepreg height, core height and trace thickness exist once in these accessors, with no separate
// THRU and EUL versions.
double ScriptEulFextSettings::getPrepregHeightMil() {
  return getLength("ScriptEulFextSettings::getPrepregHeightMil", &Settings::prepregHeight_,
                   LengthMil);
}

void ScriptEulFextSettings::setPrepregHeightMil(double prepreg_height_mil) {
  setLength("ScriptEulFextSettings::setPrepregHeightMil", &Settings::prepregHeight_,
            prepreg_height_mil, LengthMil);
}

double ScriptEulFextSettings::getCoreHeightMil() {
  return getLength("ScriptEulFextSettings::getCoreHeightMil", &Settings::coreHeight_, LengthMil);
}

void ScriptEulFextSettings::setCoreHeightMil(double core_height_mil) {
  setLength("ScriptEulFextSettings::setCoreHeightMil", &Settings::coreHeight_, core_height_mil,
            LengthMil);
}

double ScriptEulFextSettings::getTraceThicknessMil() {
  return getLength("ScriptEulFextSettings::getTraceThicknessMil", &Settings::traceThickness_,
                   LengthMil);
}

void ScriptEulFextSettings::setTraceThicknessMil(double trace_thickness_mil) {
  setLength("ScriptEulFextSettings::setTraceThicknessMil", &Settings::traceThickness_,
            trace_thickness_mil, LengthMil);
}

// A plain number without a unit tag, unlike the lengths and times: it goes in and comes out
// unchanged, so the caller must already use the unit the record expects.
double ScriptEulFextSettings::getCopperConductivitySm() {
  return guarded<double>("ScriptEulFextSettings::getCopperConductivitySm",
                         [](Settings& r) { return r.copperConductivity_; });
}

void ScriptEulFextSettings::setCopperConductivitySm(double copper_conductivity_sm) {
  guarded<bool>("ScriptEulFextSettings::setCopperConductivitySm", [&](Settings& r) {
    r.copperConductivity_ = copper_conductivity_sm;
    return true;
  });
}

// Independent of the THRU flag: one structure can be marked differential while the other is not.
bool ScriptEulFextSettings::getEulIsDifferential() {
  return guarded<bool>("ScriptEulFextSettings::getEulIsDifferential",
                       [](Settings& r) { return r.eulIsDifferential_; });
}

void ScriptEulFextSettings::setEulIsDifferential(bool eul_is_differential) {
  guarded<bool>("ScriptEulFextSettings::setEulIsDifferential", [&](Settings& r) {
    r.eulIsDifferential_ = eul_is_differential;
    return true;
  });
}

// Same yes or no reading as for the THRU, but on eulCalcSource_, so the two structures may use
// different sources.
bool ScriptEulFextSettings::getEulCalculationSourceIsDut() {
  return guarded<bool>("ScriptEulFextSettings::getEulCalculationSourceIsDut", [](Settings& r) {
    return r.eulCalcSource_ == Core::CalculationSource::Dut;
  });
}

void ScriptEulFextSettings::setEulCalculationSourceIsDut(bool is_dut) {
  guarded<bool>("ScriptEulFextSettings::setEulCalculationSourceIsDut", [&](Settings& r) {
    r.eulCalcSource_ =
        is_dut ? Core::CalculationSource::Dut : Core::CalculationSource::DutAndFixtures;
    return true;
  });
}

bool ScriptEulFextSettings::getEulPortOrderIsOddEven() {
  return guarded<bool>("ScriptEulFextSettings::getEulPortOrderIsOddEven", [](Settings& r) {
    return r.eulPortOrder_ == Core::PortNetwork::PortOrderOddEven;
  });
}

// Sets the EUL order only; networks with the same port numbering need the THRU setter called as
// well.
void ScriptEulFextSettings::setEulPortOrderIsOddEven(bool odd_even) {
  guarded<bool>("ScriptEulFextSettings::setEulPortOrderIsOddEven", [&](Settings& r) {
    r.eulPortOrder_ =
        odd_even ? Core::PortNetwork::PortOrderOddEven : Core::PortNetwork::PortOrderSequential;
    return true;
  });
}

// In inches like the THRU DUT length, although the other EUL sizes are in mils.
double ScriptEulFextSettings::getEulLengthIn() {
  return getLength("ScriptEulFextSettings::getEulLengthIn", &Settings::eulLength_, LengthIn);
}

void ScriptEulFextSettings::setEulLengthIn(double eul_length_inches) {
  setLength("ScriptEulFextSettings::setEulLengthIn", &Settings::eulLength_, eul_length_inches,
            LengthIn);
}

// Rise time is exchanged in picoseconds and the window width below in nanoseconds; the method
// suffix tells which.
double ScriptEulFextSettings::getEulRiseTimePs() {
  return getTime("ScriptEulFextSettings::getEulRiseTimePs", &Settings::eulRiseTime_, TimePs);
}

void ScriptEulFextSettings::setEulRiseTimePs(double eul_rise_time_ps) {
  setTime("ScriptEulFextSettings::setEulRiseTimePs", &Settings::eulRiseTime_, eul_rise_time_ps,
          TimePs);
}

double ScriptEulFextSettings::getEulWindowWidthNs() {
  return getTime("ScriptEulFextSettings::getEulWindowWidthNs", &Settings::eulWindowWidth_, TimeNs);
}

// A width of 5 is stored as 5 with TimeNs and reads back as 5e-9 seconds times 1e9. Passing
// picoseconds here would make the window a thousand times too wide.
void ScriptEulFextSettings::setEulWindowWidthNs(double eul_window_width_ns) {
  setTime("ScriptEulFextSettings::setEulWindowWidthNs", &Settings::eulWindowWidth_,
          eul_window_width_ns, TimeNs);
}
