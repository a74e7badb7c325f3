#include "libraries/support/scoped_signal_blocker.h"

ScopedSignalBlocker::ScopedSignalBlocker(QObject* object) {
  block(object);
}

ScopedSignalBlocker::ScopedSignalBlocker(std::initializer_list<QObject*> objects) {
  entries_.reserve(static_cast<int>(objects.size()));
  for (QObject* object : objects) block(object);
}

ScopedSignalBlocker::~ScopedSignalBlocker() {
  // First to last: an object given twice is unblocked by its first entry,
  // which saw it unblocked.
  for (const Entry& entry : entries_) {
    if (!entry.object.isNull() && !entry.was_blocked)
      entry.object->blockSignals(false);
  }
}

void ScopedSignalBlocker::block(QObject* object) {
  if (object == nullptr)
    return;
  entries_.append({QPointer<QObject>(object), object->signalsBlocked()});
  object->blockSignals(true);
}
