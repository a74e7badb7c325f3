#pragma once
// Registration of the TDR/TDT records with Qt's meta-type system, so that they
// travel inside variants under their full and short names with their binary
// forms. Called from the init() of every plugin that uses the records.

namespace Core {

// Runs once per process: true when it registered, false afterwards.
bool registerTdrTdtMetaTypes();

}  // namespace Core
