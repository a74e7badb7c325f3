#pragma once
// Registers the PCR records with Qt's meta-type system (item data, queued
// signals). Called from the init() of the plugins that use them; repeated
// calls do nothing.

namespace Core {

void registerPcrMetaTypes();

}  // namespace Core
