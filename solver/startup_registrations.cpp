#include "solver/public/startup_registrations.h"

#include <mutex>

void registerStartupMetaTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Each module adds its registration call here, lowest layer first.
  });
}
