#pragma once
// Registration of the time-to-S records as meta-types with stream operators, so that both
// processes stream them alike.

// True when it registered the types, false on every later call.
bool registerTimeToSnpMetaTypes();
