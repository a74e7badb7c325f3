#pragma once
// Registrations both applications make once per process during start-up,
// after the settings store: the common meta types with their stream
// operators, then the core records and their encodable registry entries.
// The records of an analysis are not registered here: each analysis module
// offers register<Area>MetaTypes(), which its plugins call from init().

// Safe to call more than once; only the first call registers.
void registerStartupMetaTypes();
