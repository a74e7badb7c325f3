/*
 * Makes the compliance settings and results known to Qt's meta-type system, so that QVariant and
 * queued signals can carry them and the records can pass through a QDataStream. One template
 * registers a record together with two adapters that turn Qt's untyped pointers back into the
 * record and call its own encode or unserialize.
 */
#include "core/cat/cat_meta_types.h"

#include "libraries/support/safe_data_stream.h"

#include <QDataStream>

namespace Core {

namespace {

template <class T>
void save(QDataStream& stream, const void* value) {
  SafeDataStream safe(&stream);
  static_cast<const T*>(value)->encode(safe);
}

template <class T>
void load(QDataStream& stream, void* value) {
  SafeDataStream safe(&stream);
  static_cast<T*>(value)->unserialize(safe);
}

template <class T>
void registerRecord(const char* full_name, const char* short_name) {
  const int id = qRegisterMetaType<T>(full_name);
  // The typedef has to come first: Qt looks the short name up when the stream operators are
  // attached to it.
  QMetaType::registerTypedef(short_name, id);
  QMetaType::registerStreamOperators(short_name, &save<T>, &load<T>);
}

}  // namespace

bool catRegisterMetaTypes() {
  static bool registered = false;
  if (registered)
    return false;
  registered = true;
  registerRecord<CatILRLCriterionSettings>("Core::CatILRLCriterionSettings",
                                           "CatILRLCriterionSettings");
  registerRecord<CatILRLResult>("Core::CatILRLResult", "CatILRLResult");
  registerRecord<CatNextFextModeSettings>("Core::CatNextFextModeSettings",
                                          "CatNextFextModeSettings");
  registerRecord<CatNextFextResult>("Core::CatNextFextResult", "CatNextFextResult");
  registerRecord<CatComSettings>("Core::CatComSettings", "CatComSettings");
  registerRecord<CatComResult>("Core::CatComResult", "CatComResult");
  // The shared pointers get no stream operators, so a QVariant holding one cannot be streamed.
  qRegisterMetaType<CatPortNetworkSystemPtr>("CatPortNetworkSystemPtr");
  qRegisterMetaType<CatComResultPtr>("CatComResultPtr");
  qRegisterMetaType<CatNextFextResultPtr>("CatNextFextResultPtr");
  return true;
}

}  // namespace Core
