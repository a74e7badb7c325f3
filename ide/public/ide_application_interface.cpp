/*
 * Keeps one process-wide pointer that the constructor publishes and the destructor clears, the
 * latter only while it still names that same object.
 */
#include "ide/public/ide_application_interface.h"

#include <atomic>

namespace {
std::atomic<IdeApplicationInterface*> g_instance{nullptr};
}  // namespace

IdeApplicationInterface::IdeApplicationInterface() {
  g_instance.store(this);
}

IdeApplicationInterface::~IdeApplicationInterface() {
  IdeApplicationInterface* self = this;
  g_instance.compare_exchange_strong(self, nullptr);
}

IdeApplicationInterface* IdeApplicationInterface::instance() {
  return g_instance.load();
}
