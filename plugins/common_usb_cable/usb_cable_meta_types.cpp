/*
 * Registers the USB cable settings and result types with Qt, so that a QVariant holding one can be
 * streamed and found by either name.
 */
#include "plugins/common_usb_cable/usb_cable_meta_types.h"

#include "core/usb_cable/usb_cable_result.h"
#include "core/usb_cable/usb_cable_settings.h"

#include <QDataStream>
#include <QMetaType>

namespace {

template <class T>
void save(QDataStream& stream, const void* value) {
  stream << *static_cast<const T*>(value);
}

template <class T>
void load(QDataStream& stream, void* value) {
  stream >> *static_cast<T*>(value);
}

template <class T>
void registerRecord(const char* full_name, const char* short_name) {
  const int id = qRegisterMetaType<T>(full_name);
  QMetaType::registerTypedef(short_name, id);
  // The operators are attached by name, so the alias must already exist. It resolves to the same
  // id, which makes them serve the full name too.
  QMetaType::registerStreamOperators(short_name, &save<T>, &load<T>);
}

}  // namespace

void registerUsbCableMetaTypes() {
  static bool registered = false;
  if (registered)
    return;
  registered = true;
  registerRecord<Core::UsbCableSettings>("Core::UsbCableSettings", "UsbCableSettings");
  registerRecord<Core::UsbCableResult>("Core::UsbCableResult", "UsbCableResult");
}
