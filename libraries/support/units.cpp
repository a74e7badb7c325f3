/*
 * Turns unit codes into names and back, converts lengths and frequencies between units, streams
 * values with their units and orders voltages. The int32 code of a unit ties it together: it
 * indexes the name tables and the factor tables and is the number written to a stream. A new unit
 * therefore needs its entry at the same position in each table of its quantity, along with the
 * count in EnumTraits that bounds the name lookups. The EnumBase templates are defined here and
 * reach other sources through the explicit instantiations, while the stream operators share one
 * writer and one reader template.
 */
#include "libraries/support/units.h"

#include "libraries/support/errors.h"
#include "libraries/support/safe_data_stream.h"

#include <QCoreApplication>

namespace {

template <class EnumClass>
struct NameTables;

// Tables hold UTF-8 texts; nullptr where a tag has no such table.
template <>
struct NameTables<Time> {
  // The position is the unit code, so the order must stay as it is: code 5 is "fs" although it is
  // the smallest unit. Reordering would change what stored codes mean.
  static constexpr const char* storable[] = {"ps", "ns", "us", "ms", "s", "fs"};
  // The micro sign is spelled as its two UTF-8 bytes. A hexadecimal escape runs on over following
  // hexadecimal digits; it ends here because "s" is not one. A unit starting with a digit or a
  // letter from a to f would need a split literal.
  static constexpr const char* displayable[] = {"ps", "ns", "\xc2\xb5s", "ms", "s", "fs"};
};
template <>
struct NameTables<Length> {
  static constexpr const char* storable[] = {"m", "cm", "mm", "um", "ft", "in", "mil"};
  static constexpr const char* displayable[] = {"m", "cm", "mm", "\xc2\xb5m", "ft", "in", "mil"};
};
template <>
struct NameTables<Frequency> {
  static constexpr const char* storable[] = {"Hz", "kHz", "MHz", "GHz"};
  static constexpr const char* displayable[] = {"Hz", "kHz", "MHz", "GHz"};
};
template <>
struct NameTables<Voltage> {
  static constexpr const char* storable[] = {"uV", "mV", "V"};
  static constexpr const char* displayable[] = {"\xce\xbcV", "mV", "V"};
};
template <>
struct NameTables<BitRate> {
  static constexpr const char* storable[] = {"bps", "kbps", "Mbps", "Gbps"};
  static constexpr const char* displayable[] = {"bps", "kbps", "Mbps", "Gbps"};
};
template <>
struct NameTables<Scale> {
  // There is no storable table for this tag, so instantiating getStorableName or fromStorableName
  // for it would not compile.
  static constexpr const char* displayable[] = {"Linear", "Logarithmic", "dB\xc2\xb5"};
};
template <>
struct NameTables<Interpolation> {
  static constexpr const char* storable[] = {"linear"};
};

// Number of to-units in one from-unit, in LengthUnit order (m, cm, mm, um, ft, in, mil).
constexpr double kLengthFactors[7][7] = {
    {1.0, 100.0, 1000.0, 1000000.0, 3.2808399, 39.370079, 39370.079},
    {0.01, 1.0, 10.0, 10000.0, 0.032808399, 0.39370079, 393.70079},
    {0.001, 0.1, 1.0, 1000.0, 0.0032808399, 0.039370079, 39.370079},
    {1e-06, 0.0001, 0.001, 1.0, 3.2808399e-06, 3.9370079e-05, 0.039370079},
    {0.3048, 30.48, 304.8, 304800.0, 1.0, 12.0, 12000.0},
    {0.0254, 2.54, 25.4, 25400.0, 0.083333333, 1.0, 1000.0},
    {2.54e-05, 0.00254, 0.0254, 25.4, 8.3333333e-05, 0.001, 1.0},
};

// The cast gives enum units and the plain qint32 of VoltageValue the same four-byte form.
// readRecord must keep the same order, value before unit.
template <class Record>
SafeDataStream& writeRecord(SafeDataStream& stream, const Record& record) {
  *stream.stream_ << record.value << static_cast<qint32>(record.unit);
  return stream;
}

// Unit is a separate parameter because the field is an enum in most records but a plain qint32 in
// VoltageValue.
template <class Record, class Unit>
SafeDataStream& readRecord(SafeDataStream& stream, Record& record) {
  if (!stream.checkReadable())
    return stream;
  double value = 0.0;
  Unit unit = static_cast<Unit>(0);
  stream >> value >> unit;
  record.value = value;
  record.unit = unit;
  return stream;
}

}  // namespace

template <class EnumClass>
QString EnumBase<EnumClass>::getStorableName(int type) {
  // The check also guards the array access: a code read from a stream can be any int32, and the
  // return keeps it from indexing past the table.
  if (!PELZO_SOFT_ASSERT(type >= 0 && type < EnumTraits<EnumClass>::numTypes))
    return QString();
  return QString::fromUtf8(NameTables<EnumClass>::storable[type]);
}

template <class EnumClass>
QString EnumBase<EnumClass>::getDisplayableName(int type) {
  if (!PELZO_SOFT_ASSERT(type >= 0 && type < EnumTraits<EnumClass>::numTypes))
    return QString();
  // The table text is itself the translation key and comes back unchanged when no translation is
  // found. Editing a displayable name thus also detaches its existing translations.
  return QCoreApplication::translate("QObject", NameTables<EnumClass>::displayable[type]);
}

template <class EnumClass>
int EnumBase<EnumClass>::fromStorableName(const QString& text, int default_type) {
  // Compares whole texts in code order: for Frequency, "MHz" gives 2, while "mhz" or an empty text
  // gives default_type. The default is returned unchecked, so a caller can pass a value outside
  // the codes, such as -1, to recognise an unknown name.
  for (int type = 0; type < EnumTraits<EnumClass>::numTypes; ++type)
    if (QString::fromUtf8(NameTables<EnumClass>::storable[type]) == text)
      return type;
  return default_type;
}

// Other sources see only the declarations, so a tag links only if it is listed here. Each list
// holds just the tags that have the table its method reads.
template QString EnumBase<Time>::getStorableName(int);
template QString EnumBase<Length>::getStorableName(int);
template QString EnumBase<Frequency>::getStorableName(int);
template QString EnumBase<Voltage>::getStorableName(int);
template QString EnumBase<BitRate>::getStorableName(int);
template QString EnumBase<Interpolation>::getStorableName(int);

template QString EnumBase<Time>::getDisplayableName(int);
template QString EnumBase<Length>::getDisplayableName(int);
template QString EnumBase<Frequency>::getDisplayableName(int);
template QString EnumBase<Voltage>::getDisplayableName(int);
template QString EnumBase<BitRate>::getDisplayableName(int);
template QString EnumBase<Scale>::getDisplayableName(int);

template int EnumBase<Time>::fromStorableName(const QString&, int);
template int EnumBase<Length>::fromStorableName(const QString&, int);
template int EnumBase<Frequency>::fromStorableName(const QString&, int);
template int EnumBase<Voltage>::fromStorableName(const QString&, int);
// Data rates are stored by their names as well.
template int EnumBase<BitRate>::fromStorableName(const QString&, int);
template int EnumBase<Interpolation>::fromStorableName(const QString&, int);

double FrequencyValue::valueIn(FrequencyUnit target) const {
  // Row: from-unit, column: to-unit (Hz, kHz, MHz, GHz).
  static constexpr double kFrequencyFactors[4][4] = {
      {1.0, 1e-3, 1e-6, 1e-9}, {1e3, 1.0, 1e-3, 1e-6}, {1e6, 1e3, 1.0, 1e-3}, {1e9, 1e6, 1e3, 1.0}};
  const int from = static_cast<int>(unit);
  const int to = static_cast<int>(target);
  // Both codes are checked because both index the table. For example, 2500 MHz asked for in GHz
  // takes row 2, column 3: 2500 * 1e-3 = 2.5.
  if (from < 0 || from > 3 || to < 0 || to > 3)
    return 0.0;
  return value * kFrequencyFactors[from][to];
}

QString frequencyText(double hz, int digits) {
  // Tested from the largest unit down, so the first match is the largest unit that fits: 2.5e9
  // gives "2.5 GHz" and 5e7 gives "50 MHz". Zero, negative values and NaN fail all three tests and
  // are shown in Hz.
  if (hz >= 1e9)
    return QStringLiteral("%1 GHz").arg(QString::number(hz / 1e9, 'g', digits));
  if (hz >= 1e6)
    return QStringLiteral("%1 MHz").arg(QString::number(hz / 1e6, 'g', digits));
  if (hz >= 1e3)
    return QStringLiteral("%1 kHz").arg(QString::number(hz / 1e3, 'g', digits));
  return QStringLiteral("%1 Hz").arg(QString::number(hz, 'g', digits));
}

double LengthValue::valueIn(LengthUnit target) const {
  // As unsigned, a negative code becomes a very large number, so the single upper bound below
  // refuses it as well.
  const unsigned from = static_cast<unsigned>(unit);
  const unsigned to = static_cast<unsigned>(target);
  if (from > 6 || to > 6)
    return 0.0;
  // The factors are rounded, so converting there and back need not return the exact start value: 1
  // in is 0.083333333 ft, and that times 12 is 0.999999996 in.
  return value * kLengthFactors[from][to];
}

SafeDataStream& operator<<(SafeDataStream& stream, const TimeValue& value) {
  return writeRecord(stream, value);
}
SafeDataStream& operator<<(SafeDataStream& stream, const LengthValue& value) {
  return writeRecord(stream, value);
}
SafeDataStream& operator<<(SafeDataStream& stream, const FrequencyValue& value) {
  return writeRecord(stream, value);
}
SafeDataStream& operator<<(SafeDataStream& stream, const DataRateValue& value) {
  return writeRecord(stream, value);
}
SafeDataStream& operator<<(SafeDataStream& stream, const VoltageValue& value) {
  return writeRecord(stream, value);
}

SafeDataStream& operator>>(SafeDataStream& stream, TimeValue& value) {
  return readRecord<TimeValue, TimeUnit>(stream, value);
}
SafeDataStream& operator>>(SafeDataStream& stream, LengthValue& value) {
  return readRecord<LengthValue, LengthUnit>(stream, value);
}
SafeDataStream& operator>>(SafeDataStream& stream, FrequencyValue& value) {
  return readRecord<FrequencyValue, FrequencyUnit>(stream, value);
}
SafeDataStream& operator>>(SafeDataStream& stream, DataRateValue& value) {
  return readRecord<DataRateValue, DataRateUnit>(stream, value);
}
SafeDataStream& operator>>(SafeDataStream& stream, VoltageValue& value) {
  return readRecord<VoltageValue, qint32>(stream, value);
}

bool operator<(const VoltageValue& a, const VoltageValue& b) {
  if (a.unit < 0 || b.unit < 0)
    return false;
  const bool a_known = a.unit <= 2;
  const bool b_known = b.unit <= 2;
  // Starts at the coarsest known unit, V. Unknown units are left out of the minimum, so they
  // cannot influence the scale on which the other side is compared.
  qint32 finer = 2;
  if (a_known)
    finer = qMin(finer, a.unit);
  if (b_known)
    finer = qMin(finer, b.unit);
  // Factor from a coarser unit down to `finer`: 1000 per step (V -> mV -> uV).
  const auto inFiner = [finer](const VoltageValue& v, bool known) {
    if (!known)
      return 0.0;
    double value = v.value;
    // Runs once per step between the units and not at all for the finer side. For 0.5 V against
    // 600 mV, finer is 1: the first becomes 500, the second stays 600, and the result is true.
    for (qint32 u = v.unit; u > finer; --u) value *= 1000.0;
    return value;
  };
  return inFiner(a, a_known) < inFiner(b, b_known);
}

QVector<int> timeUnitComboValues() {
  // A position in this list is not the unit code: position 0 holds code 5. A combo box filled from
  // it has to map its index through the list.
  return {TimeFs, TimePs, TimeNs, TimeUs, TimeMs, TimeS};
}

QVector<int> frequencyUnitComboValues() {
  return {FrequencyHz, FrequencyKHz, FrequencyMHz, FrequencyGHz};
}

QVector<int> voltageUnitComboValues() {
  // Plain numbers because VoltageValue keeps its unit as a qint32; they index the Voltage name
  // tables.
  return {0, 1, 2};
}

QVector<int> dataRateUnitComboValues() {
  return {DataRateBps, DataRateKbps, DataRateMbps, DataRateGbps};
}

QVector<int> componentPlotTypeComboValues() {
  return {1, 0, 2, 3};
}
