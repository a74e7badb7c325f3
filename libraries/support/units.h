#pragma once
// Unit enumerations and values-with-unit.
//
// A physical quantity is stored as a double plus a small int32 unit code. Each quantity has a
// tag class and EnumBase<Tag> gives its names:
//   getStorableName(code)     ASCII name written into files, never translated
//                             (Time, Length, Frequency, Voltage, BitRate, Interpolation);
//   getDisplayableName(code)  name shown in combo boxes, through the translation call
//                             (Time, Length, Frequency, Voltage, BitRate, Scale);
//   fromStorableName(text, default_code)  exact, case-sensitive lookup, else the default
//                             (Time, Length, Frequency, Voltage).
// A code outside 0 .. EnumTraits<Tag>::numTypes - 1 fails a soft assertion (error line) and
// gives an empty text.
//
// Note the two micro signs: the displayable "µs", "µm" and "dBµ" use U+00B5 MICRO SIGN, the
// displayable "μV" uses U+03BC GREEK SMALL LETTER MU. Time code 5 is femtoseconds (after
// seconds).

#include <QString>
#include <QVector>
#include <QtGlobal>

class SafeDataStream;

// Tags of the quantities.
class Time {};
class Length {};
class Frequency {};
class Voltage {};
class BitRate {};
class Scale {};
class Interpolation {};

template <class EnumClass>
struct EnumTraits;
template <>
struct EnumTraits<Time> {
  static constexpr int numTypes = 6;
};
template <>
struct EnumTraits<Length> {
  static constexpr int numTypes = 7;
};
template <>
struct EnumTraits<Frequency> {
  static constexpr int numTypes = 4;
};
template <>
struct EnumTraits<Voltage> {
  static constexpr int numTypes = 3;
};
template <>
struct EnumTraits<BitRate> {
  static constexpr int numTypes = 4;
};
template <>
struct EnumTraits<Scale> {
  static constexpr int numTypes = 3;
};
template <>
struct EnumTraits<Interpolation> {
  static constexpr int numTypes = 1;
};

// Defined for the tags listed above; the others do not link.
template <class EnumClass>
class EnumBase {
 public:
  static QString getStorableName(int type);
  static QString getDisplayableName(int type);
  static int fromStorableName(const QString& text, int default_type);
};

// Unit fields of records. Any int32 value can be held (and is streamed unchecked); an
// out-of-range code shows as an empty name and converts to 0.
enum TimeUnit : qint32 { TimePs = 0, TimeNs = 1, TimeUs = 2, TimeMs = 3, TimeS = 4, TimeFs = 5 };
enum LengthUnit : qint32 {
  LengthM = 0,
  LengthCm = 1,
  LengthMm = 2,
  LengthUm = 3,
  LengthFt = 4,
  LengthIn = 5,
  LengthMil = 6
};
enum FrequencyUnit : qint32 {
  FrequencyHz = 0,
  FrequencyKHz = 1,
  FrequencyMHz = 2,
  FrequencyGHz = 3
};
enum DataRateUnit : qint32 {
  DataRateBps = 0,
  DataRateKbps = 1,
  DataRateMbps = 2,
  DataRateGbps = 3
};

// Values with a unit: stream form is the double, then the unit code as an int32 (no version).
struct TimeValue {
  double value = 0.0;
  TimeUnit unit = TimePs;
};

struct LengthValue {
  double value = 0.0;
  LengthUnit unit = LengthM;

  // The value in the target unit through the fixed factor table (foot, inch and mil held to
  // eight significant digits); 0.0 when either unit is out of range.
  double valueIn(LengthUnit target) const;
};

struct FrequencyValue {
  double value = 0.0;
  FrequencyUnit unit = FrequencyHz;

  // The value in the target unit, a power of 1000 per step; 0.0 when either unit is out of
  // range.
  double valueIn(FrequencyUnit target) const;
};

struct DataRateValue {
  double value = 0.0;
  DataRateUnit unit = DataRateBps;
};

// A voltage with a Voltage code (0 uV, 1 mV, 2 V).
struct VoltageValue {
  double value = 0.0;
  qint32 unit = 0;
};

// Strict order of voltages: both sides in the finer of their two units, then a plain less-than.
// A unit above 2 makes its value count as 0; a negative unit on either side makes both 0. A NaN
// is never less than anything.
bool operator<(const VoltageValue& a, const VoltageValue& b);

SafeDataStream& operator<<(SafeDataStream& stream, const TimeValue& value);
SafeDataStream& operator<<(SafeDataStream& stream, const LengthValue& value);
SafeDataStream& operator<<(SafeDataStream& stream, const FrequencyValue& value);
SafeDataStream& operator<<(SafeDataStream& stream, const DataRateValue& value);
SafeDataStream& operator<<(SafeDataStream& stream, const VoltageValue& value);
// Checked readers: with a bad status on entry the target is unchanged (refusal line);
// otherwise value and unit are read into zeroed temporaries and both stored, so a read that
// fails midway leaves 0 in the parts not read.
SafeDataStream& operator>>(SafeDataStream& stream, TimeValue& value);
SafeDataStream& operator>>(SafeDataStream& stream, LengthValue& value);
SafeDataStream& operator>>(SafeDataStream& stream, FrequencyValue& value);
SafeDataStream& operator>>(SafeDataStream& stream, DataRateValue& value);
SafeDataStream& operator>>(SafeDataStream& stream, VoltageValue& value);

// A frequency in hertz as a text in the largest unit that keeps it at 1 or more ("2.5 GHz",
// "50 MHz", "0.1 Hz"), with `digits` significant digits.
QString frequencyText(double hz, int digits = 4);

// Unit codes in the order the combo boxes show them.
QVector<int> timeUnitComboValues();           // 5, 0, 1, 2, 3, 4 (fs .. s)
QVector<int> frequencyUnitComboValues();      // 0, 1, 2, 3 (Hz .. GHz)
QVector<int> voltageUnitComboValues();        // 0, 1, 2 (uV .. V)
QVector<int> dataRateUnitComboValues();       // 0, 1, 2, 3 (bps .. Gbps)
QVector<int> componentPlotTypeComboValues();  // 1, 0, 2, 3
