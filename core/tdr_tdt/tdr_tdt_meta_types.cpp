#include "core/tdr_tdt/tdr_tdt_meta_types.h"

#include "core/tdr_tdt/tdr_tdt_result.h"
#include "core/tdr_tdt/tdr_tdt_settings.h"
#include "libraries/support/safe_data_stream.h"

#include <QDataStream>
#include <QMetaType>

#include <atomic>

namespace Core {

namespace {

template <typename T>
void saveRecord(QDataStream& stream, const void* value) {
  SafeDataStream safe(&stream);
  static_cast<const T*>(value)->encode(safe);
}

template <typename T>
void loadRecord(QDataStream& stream, void* value) {
  SafeDataStream safe(&stream);
  static_cast<T*>(value)->unserialize(safe);
}

// The full name is the type's own, the short one its alias; one set of
// stream operators serves both, as they share the type id.
template <typename T>
void registerRecord(const char* full_name, const char* short_name) {
  const int id = qRegisterMetaType<T>(full_name);
  QMetaType::registerTypedef(short_name, id);
  QMetaType::registerStreamOperators(id, &saveRecord<T>, &loadRecord<T>);
}

}  // namespace

bool registerTdrTdtMetaTypes() {
  static std::atomic<bool> registered{false};
  if (registered.exchange(true))
    return false;
  registerRecord<TdrTdtSettings>("Core::TdrTdtSettings", "TdrTdtSettings");
  registerRecord<TdrTdtResult>("Core::TdrTdtResult", "TdrTdtResult");
  return true;
}

}  // namespace Core
