#pragma once
// What the binary forms and comparisons of the material records share: a quantity equals
// another only as the same number in the same unit (1 in is not 25.4 mm), and an optional
// number travels as a presence flag followed, when present, by the number.

#include <optional>

class SafeDataStream;

namespace Core {
namespace MaterialRecords {

template <class Quantity>
bool sameQuantity(const Quantity& a, const Quantity& b) {
  return a.value == b.value && a.unit == b.unit;
}

void writeOptionalNumber(SafeDataStream& stream, const std::optional<double>& value);
// Reads in place: an absent flag empties `value`.
void readOptionalNumber(SafeDataStream& stream, std::optional<double>& value);

}  // namespace MaterialRecords
}  // namespace Core
