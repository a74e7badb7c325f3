/*
 * Converts materials and their parameter values to and from a versioned binary form. The writers
 * emit the newest version; the two record readers also take older ones and branch on the version
 * number for fields that were added or changed form. A parameter value reads its two entry lists
 * through a shared template, which calls the reader of one entry for each element. Failure travels
 * in the stream status: readers fill a local object and hand it over only while the stream is
 * still ok. A writer and its reader must keep the same field order.
 */
#include "libraries/support/material/material_stream.h"

#include "libraries/support/byte_string.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "libraries/support/stream_record_checks.h"
#include "libraries/support/text_helpers.h"

#include <QColor>
#include <QString>

namespace {

constexpr char kReader[] = "operator >>";
// The version the writer puts out and also the highest the reader accepts. A new field needs a
// higher number here and a matching version test in the reader.
constexpr qint32 kValueVersion = 3;
constexpr qint32 kMaterialVersion = 3;
// Stored before each entry of a list, not once per list, so it counts towards the fewest bytes per
// entry.
constexpr qint32 kEntryVersion = 1;

void writeFrequency(SafeDataStream& stream, const FrequencyValue& frequency) {
  stream << frequency.value << static_cast<qint32>(frequency.unit);
}

// On a failed stream the locals remain 0 and are still assigned, so callers must test the stream
// before they use the frequency.
void readFrequency(SafeDataStream& stream, FrequencyValue& frequency) {
  double value = 0.0;
  qint32 unit = 0;
  stream >> value >> unit;
  frequency.value = value;
  frequency.unit = static_cast<FrequencyUnit>(unit);
}

// Marks the stream corrupt with a warning naming the field: values the program has no model
// for would fail later, far from the file, in an internal check.
void refuseField(SafeDataStream& stream, const char* field, qint32 value) {
  // The value is logged here because the status set below only says that the data is corrupt, not
  // which field caused it.
  logWarning(QString::fromLatin1(formatFunctionName(kReader, true)) +
             QStringLiteral("Unknown %1 %2 in the material data.")
                 .arg(QString::fromLatin1(field))
                 .arg(value));
  stream.setStatus(QDataStream::ReadCorruptData);
}

// Shared by both entry lists. A stream that has already failed leaves the list untouched; a
// failure after that leaves it empty, never partly filled.
template <class Entry>
SafeDataStream& readEntries(SafeDataStream& stream, std::vector<Entry>& entries) {
  if (!checkStreamStatusForRead(stream, kReader))
    return stream;
  entries.clear();
  quint64 count = 0;
  // Bounds the count by the bytes left before the vector is sized. With 50 bytes left and 20 per
  // Debye entry, a count of 3 needs 60 and is refused, while 2 needs 40 and passes.
  if (!stream.readCount(count, SafeStreamMinBytes<Entry>::value, sizeof(Entry)))
    return stream;
  std::vector<Entry> read(static_cast<size_t>(count));
  for (Entry& entry : read) {
    stream >> entry;
    // Stops at the first bad entry; otherwise each remaining one would be refused and logged in
    // turn.
    if (!stream.ok())
      return stream;
  }
  entries = std::move(read);
  return stream;
}

}  // namespace

SafeDataStream& operator>>(SafeDataStream& stream, PelzoMaterialDebyeEntry& entry) {
  if (!checkStreamStatusForRead(stream, kReader) ||
      !readStreamVersion(stream, kReader, kEntryVersion, kEntryVersion)) {
    return stream;
  }
  PelzoMaterialDebyeEntry read;
  stream >> read.staticValue >> read.relaxationTime;
  if (stream.ok())
    entry = read;
  return stream;
}

SafeDataStream& operator>>(SafeDataStream& stream, PelzoMaterialTabulatedEntry& entry) {
  if (!checkStreamStatusForRead(stream, kReader) ||
      !readStreamVersion(stream, kReader, kEntryVersion, kEntryVersion)) {
    return stream;
  }
  PelzoMaterialTabulatedEntry read;
  // The layout is version (4 bytes), frequency value and unit (8 + 4), then two doubles (16): 32
  // bytes, the minimum declared for this entry type.
  readFrequency(stream, read.frequency);
  stream >> read.realPart >> read.imaginaryPart;
  if (stream.ok())
    entry = read;
  return stream;
}

SafeDataStream& operator>>(SafeDataStream& stream, std::vector<PelzoMaterialDebyeEntry>& entries) {
  return readEntries(stream, entries);
}

SafeDataStream& operator>>(SafeDataStream& stream,
                           std::vector<PelzoMaterialTabulatedEntry>& entries) {
  return readEntries(stream, entries);
}

SafeDataStream& operator<<(SafeDataStream& stream, const PelzoMaterialParameterValue& value) {
  stream << kValueVersion << value.kind << value.value << value.tanDelta << value.poleCount
         << value.infValue;
  // Goes through writeCount because the reader fetches the number with readCount, and both follow
  // the stream's count form mark.
  stream.writeCount(static_cast<qint64>(value.debyeEntries.size()));
  for (const PelzoMaterialDebyeEntry& pole : value.debyeEntries)
    stream << kEntryVersion << pole.staticValue << pole.relaxationTime;
  stream.writeCount(static_cast<qint64>(value.tabulatedEntries.size()));
  for (const PelzoMaterialTabulatedEntry& point : value.tabulatedEntries) {
    stream << kEntryVersion;
    writeFrequency(stream, point.frequency);
    stream << point.realPart << point.imaginaryPart;
  }
  // Later versions append their fields at the end, so an older record is a prefix of this layout
  // and the reader can simply stop earlier.
  stream << value.interpolation << value.djordjevichType;
  writeFrequency(stream, value.djordjevichLowerFreq);
  writeFrequency(stream, value.djordjevichUpperFreq);
  writeFrequency(stream, value.djordjevichFreq);
  stream << value.djordjevichDk << value.djordjevichDf << value.djordjevichValueInf
         << value.djordjevichValueStatic;
  return stream;
}

SafeDataStream& operator>>(SafeDataStream& stream, PelzoMaterialParameterValue& value) {
  if (!checkStreamStatusForRead(stream, kReader))
    return stream;
  qint32 version = 0;
  if (!readStreamVersion(stream, kReader, 1, kValueVersion, &version))
    return stream;
  // Every field starts at zero; only those the version carries reach the target.
  PelzoMaterialParameterValue read;
  read.kind = 0;
  read.value = 0.0;
  read.tanDelta = 0.0;
  read.poleCount = 0;
  read.infValue = 0.0;
  stream >> read.kind >> read.value >> read.tanDelta >> read.poleCount >> read.infValue;
  // Version 1 wrote its entry counts as 32-bit numbers.
  stream.pushNativeCountForm(version == 1);
  stream >> read.debyeEntries >> read.tabulatedEntries;
  stream.popNativeCountForm();
  if (version >= 2)
    stream >> read.interpolation;
  if (version >= 3) {
    stream >> read.djordjevichType;
    readFrequency(stream, read.djordjevichLowerFreq);
    readFrequency(stream, read.djordjevichUpperFreq);
    readFrequency(stream, read.djordjevichFreq);
    stream >> read.djordjevichDk >> read.djordjevichDf >> read.djordjevichValueInf >>
        read.djordjevichValueStatic;
  }
  // Tested before the range checks, so that a truncated record is not reported as an unknown kind
  // as well.
  if (!stream.ok())
    return stream;
  if (read.kind < PelzoMaterialParameterValue::Constant ||
      read.kind > PelzoMaterialParameterValue::Djordjevich) {
    refuseField(stream, "parameter kind", read.kind);
    return stream;
  }
  // Linear is the only interpolation there is.
  if (read.interpolation != 0) {
    refuseField(stream, "interpolation", read.interpolation);
    return stream;
  }
  if (read.djordjevichType != PelzoMaterialParameterValue::SingleFrequency &&
      read.djordjevichType != PelzoMaterialParameterValue::Analytical) {
    refuseField(stream, "wideband form", read.djordjevichType);
    return stream;
  }
  // Assigned field by field rather than as a whole, so that fields the version lacks keep the
  // target's values. Reading a version 2 record, for example, replaces everything up to the
  // interpolation and leaves the eight djordjevich fields as they were.
  value.kind = read.kind;
  value.value = read.value;
  value.tanDelta = read.tanDelta;
  value.poleCount = read.poleCount;
  value.infValue = read.infValue;
  value.debyeEntries = std::move(read.debyeEntries);
  value.tabulatedEntries = std::move(read.tabulatedEntries);
  if (version >= 2)
    value.interpolation = read.interpolation;
  if (version >= 3) {
    value.djordjevichType = read.djordjevichType;
    value.djordjevichLowerFreq = read.djordjevichLowerFreq;
    value.djordjevichUpperFreq = read.djordjevichUpperFreq;
    value.djordjevichFreq = read.djordjevichFreq;
    value.djordjevichDk = read.djordjevichDk;
    value.djordjevichDf = read.djordjevichDf;
    value.djordjevichValueInf = read.djordjevichValueInf;
    value.djordjevichValueStatic = read.djordjevichValueStatic;
  }
  return stream;
}

SafeDataStream& operator<<(SafeDataStream& stream, const PelzoMaterial& material) {
  stream << kMaterialVersion;
  writeByteString(stream, material.name);
  stream << material.type;
  writeByteString(stream, material.color);
  stream << material.identifiedByName << material.epsilon << material.mu << material.sigma
         << material.fromLibrary;
  return stream;
}

SafeDataStream& operator>>(SafeDataStream& stream, PelzoMaterial& material) {
  if (!checkStreamStatusForRead(stream, kReader))
    return stream;
  qint32 version = 0;
  if (!readStreamVersion(stream, kReader, 1, kMaterialVersion, &version))
    return stream;
  // Parts of the parameter values that an older version lacks keep their defaults here, not
  // the target's earlier values.
  PelzoMaterial read;
  read.type = 0;
  if (version >= 3) {
    readByteString(stream, read.name);
  } else {
    QString name;
    // Older versions hold the name in Qt's own string form. The mark covers this one read only and
    // must be popped before anything else is read.
    stream.pushNativeTextForm(true);
    stream >> name;
    stream.popNativeTextForm();
    read.name = name.toStdString();
  }
  stream >> read.type;
  if (version >= 3) {
    // In both layouts the colour stands between the type and identifiedByName; only its form
    // differs.
    readByteString(stream, read.color);
  } else if (checkStreamStatusForRead(stream, kReader)) {
    // This read goes straight to the wrapped stream and so bypasses the wrapper's status check,
    // which is why the branch makes that check itself. The colour is converted to the hex text
    // that newer versions store directly.
    QColor color;
    *stream.stream_ >> color;
    read.color = colorToHexString(color).toStdString();
  }
  stream >> read.identifiedByName >> read.epsilon >> read.mu >> read.sigma;
  // A version 1 record leaves the flag at its default. The whole object is moved below, so the
  // target's earlier flag does not survive.
  if (version >= 2)
    stream >> read.fromLibrary;
  // A refused type makes the stream not ok, so the test below then also keeps the target
  // unchanged.
  if (stream.ok() && (read.type < PelzoMaterial::Pec || read.type > PelzoMaterial::Dielectric))
    refuseField(stream, "material type", read.type);
  if (stream.ok())
    material = std::move(read);
  return stream;
}
