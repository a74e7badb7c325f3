#pragma once
// Registrations both applications make once per process during start-up,
// after the settings store: the meta types with their stream operators and
// script converters, and the encodable record types.

// Safe to call more than once; only the first call registers.
void registerStartupMetaTypes();
