#pragma once
// Binary form of the material records (through SafeDataStream, big-endian):
//   parameter value, version 3: kind, value, tanDelta, poleCount, infValue (int32/double),
//     the Debye poles (count, then per pole: version 1, staticValue, relaxationTime), the
//     tabulated points (count, then per point: version 1, frequency value and unit, realPart,
//     imaginaryPart), interpolation (from version 2), the Djordjevic fields (from version 3:
//     form, three frequencies as value and unit, Dk, Df, value at infinity, static value);
//   material, version 3: name and colour as byte strings, type, identifiedByName, epsilon, mu,
//     sigma, fromLibrary (from version 2). Versions 1 and 2 carry the name in Qt's string form
//     and the colour as a QColor.
// Readers accept versions 1 to 3 and are all-or-nothing: the target changes only when every
// element was read; a bad version marks the stream ReadCorruptData. Entry counts are checked
// against the bytes left before anything is allocated.

#include "libraries/support/material/material.h"
#include "libraries/support/safe_data_stream.h"

#include <vector>

// Fewest bytes of one entry on the wire, to bound entry counts by what the stream holds.
template <>
struct SafeStreamMinBytes<PelzoMaterialDebyeEntry> {
  static constexpr qint64 value = 20;
};
template <>
struct SafeStreamMinBytes<PelzoMaterialTabulatedEntry> {
  static constexpr qint64 value = 32;
};

SafeDataStream& operator<<(SafeDataStream& stream, const PelzoMaterialParameterValue& value);
SafeDataStream& operator>>(SafeDataStream& stream, PelzoMaterialParameterValue& value);
SafeDataStream& operator<<(SafeDataStream& stream, const PelzoMaterial& material);
SafeDataStream& operator>>(SafeDataStream& stream, PelzoMaterial& material);

// One entry (version 1 only); written inline by the parameter-value writer.
SafeDataStream& operator>>(SafeDataStream& stream, PelzoMaterialDebyeEntry& entry);
SafeDataStream& operator>>(SafeDataStream& stream, PelzoMaterialTabulatedEntry& entry);
// An entry list: emptied first, then a container count and that many entries; the entries
// become the list only when all were read.
SafeDataStream& operator>>(SafeDataStream& stream, std::vector<PelzoMaterialDebyeEntry>& entries);
SafeDataStream& operator>>(SafeDataStream& stream,
                           std::vector<PelzoMaterialTabulatedEntry>& entries);
