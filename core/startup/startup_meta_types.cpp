/*
 * Registers the common meta types before the core ones, once per process; concurrent callers wait.
 */
#include "core/startup/startup_meta_types.h"

#include "core/startup/core_meta_types.h"
#include "libraries/support/common_types.h"

#include <mutex>

void registerStartupMetaTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Lowest layer first.
    registerCommonMetaTypes();
    registerCoreMetaTypes();
  });
}
