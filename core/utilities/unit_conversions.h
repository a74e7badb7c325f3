#pragma once
// Unit values in the base units the calculations work in, shared by the
// analyses so that every one converts a setting the same way.

#include "libraries/support/units.h"

namespace Core {

// Seconds of a time value; a unit outside its table converts to 0.
double timeValueInSeconds(const TimeValue& value);

}  // namespace Core
