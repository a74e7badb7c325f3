#pragma once
// Registrations both applications make once per process during start-up,
// after the settings store: the common meta types with their stream
// operators, then the core records and their encodable registry entries.

// Safe to call more than once; only the first call registers.
void registerStartupMetaTypes();
