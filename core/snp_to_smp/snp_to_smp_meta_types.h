#pragma once
// Registration of the port-count conversion records as meta-types with stream operators.

// True when it registered the types, false on every later call.
bool registerSnpToSmpMetaTypes();
