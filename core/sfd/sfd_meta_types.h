#pragma once
// Registers the fixture records with Qt's meta-type system: the fixture
// characterisation settings and result and the de-embedding settings, each
// under its full name with the alias without "Core::", and stream operators
// that use the record's own binary form.

// Runs once per process: true when it registered, false on every later call.
// The fixture plugins of both processes call it from their init().
bool registerSfdMetaTypes();
