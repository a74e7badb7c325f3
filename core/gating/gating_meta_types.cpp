#include "core/gating/gating_meta_types.h"

#include "core/gating/gating_settings.h"
#include "libraries/support/safe_data_stream.h"

#include <QDataStream>
#include <QMetaType>

#include <atomic>

namespace {

void saveSettings(QDataStream& stream, const void* value) {
  SafeDataStream safe(&stream);
  static_cast<const Core::GatingSettings*>(value)->encode(safe);
}

void loadSettings(QDataStream& stream, void* value) {
  SafeDataStream safe(&stream);
  static_cast<Core::GatingSettings*>(value)->unserialize(safe);
}

}  // namespace

bool registerGatingMetaTypes() {
  static std::atomic<bool> registered{false};
  if (registered.exchange(true))
    return false;
  const int id = qRegisterMetaType<Core::GatingSettings>("Core::GatingSettings");
  QMetaType::registerTypedef("GatingSettings", id);
  QMetaType::registerStreamOperators("GatingSettings", &saveSettings, &loadSettings);
  return true;
}
