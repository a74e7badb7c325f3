#include "solver/public/startup_registrations.h"

#include "core/records/core_meta_types.h"
#include "libraries/support/common_types.h"

#include <mutex>

void registerStartupMetaTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Lowest layer first; each module adds its registration call here.
    registerCommonMetaTypes();
    registerCoreMetaTypes();
  });
}
