#pragma once
// Start-up registration of the core records with Qt's meta-type system (so
// that they travel inside variants under fixed names with their stream
// forms) and of the encodable registry entry that re-creates port networks.

// Runs once per process: true when it registered, false when it had already
// run. Call on the main thread before plugins load and before any worker
// thread uses the records; both the workbench and the solver call it.
bool registerCoreMetaTypes();
