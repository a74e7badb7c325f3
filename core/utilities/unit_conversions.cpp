#include "core/utilities/unit_conversions.h"

namespace Core {

double timeValueInSeconds(const TimeValue& value) {
  // Each unit's own factor, so that 1 ns is exactly 1e-9 s.
  switch (value.unit) {
    case TimePs:
      return value.value * 1e-12;
    case TimeNs:
      return value.value * 1e-9;
    case TimeUs:
      return value.value * 1e-6;
    case TimeMs:
      return value.value * 1e-3;
    case TimeS:
      return value.value;
    case TimeFs:
      return value.value * 1e-15;
    default:
      return 0.0;
  }
}

}  // namespace Core
