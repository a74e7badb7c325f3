/*
 * Writes and reads the settings record as two 32-bit integers, version first and compliance type
 * second. The stream operators send both directions through a SafeDataStream wrapped around the
 * plain stream.
 */
#include "core/usb_cable/usb_cable_settings.h"

#include "core/usb_cable/usb_cable_stream_p.h"
#include "libraries/support/safe_data_stream.h"

namespace Core {

SafeDataStream& UsbCableSettings::encode(SafeDataStream& stream) const {
  *stream.stream_ << kVersion << compliance_type_;
  return stream;
}

SafeDataStream& UsbCableSettings::unserialize(SafeDataStream& stream) {
  static const char* const kFunction = "Core::UsbCableSettings::unserialize";
  if (!checkStreamStatusForRead(stream, kFunction))
    return stream;
  if (!readStreamVersion(stream, kFunction, kVersion, kVersion))
    return stream;
  // Read into a local first, so that a failed read cannot overwrite the stored value.
  qint32 compliance_type = 0;
  stream >> compliance_type;
  if (stream.ok())
    compliance_type_ = compliance_type;
  return stream;
}

QDataStream& operator<<(QDataStream& stream, const UsbCableSettings& settings) {
  return usbCableWriteRecord(stream, settings);
}

QDataStream& operator>>(QDataStream& stream, UsbCableSettings& settings) {
  return usbCableReadRecord(stream, settings);
}

}  // namespace Core
