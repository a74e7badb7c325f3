/*
 * Streams an optional double out and back in; the reader takes flag and number in the order the
 * writer puts them, so a change to one needs the other.
 */
#include "core/material_characterization/material_characterization_records_p.h"

#include "libraries/support/safe_data_stream.h"

namespace Core {
namespace MaterialRecords {

void writeOptionalNumber(SafeDataStream& stream, const std::optional<double>& value) {
  stream << value.has_value();
  if (value)
    stream << *value;
}

void readOptionalNumber(SafeDataStream& stream, std::optional<double>& value) {
  bool present = false;
  stream >> present;
  if (present) {
    double number = 0.0;
    stream >> number;
    value = number;
  } else {
    value.reset();
  }
}

}  // namespace MaterialRecords
}  // namespace Core
