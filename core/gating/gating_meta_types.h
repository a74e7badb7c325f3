#pragma once
// Registers the gating records with Qt's meta-type system: Core::GatingSettings
// under its full name with the alias "GatingSettings", and stream operators
// that use the record's own binary form.

// Runs once per process: true when it registered, false on every later call.
// The gating plugins call it from their init() on the main thread.
bool registerGatingMetaTypes();
