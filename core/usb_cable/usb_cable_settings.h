#pragma once
// The input of a USB Type-C cable check: the compliance type (cable kind). Travels from the
// workbench to the solver as a data chunk.

#include "core/records/data_stream_encodable.h"

#include <QDataStream>
#include <QMetaType>

namespace Core {

class UsbCableSettings : public DataStreamRawEncodable {
 public:
  static constexpr qint32 kVersion = 1;
  static constexpr char kChunkTypeName[] = "class Core::UsbCableSettings";
  static constexpr qint64 kEncodedSize = 8;  // version and compliance type

  int getComplianceType() const { return compliance_type_; }
  // Any value is kept; the calculation and the report table judge it.
  void setComplianceType(int compliance_type) { compliance_type_ = compliance_type; }

  SafeDataStream& encode(SafeDataStream& stream) const override;
  // A bad stream or another version leaves the settings unchanged.
  SafeDataStream& unserialize(SafeDataStream& stream) override;
  qint64 encodedSize() const override { return kEncodedSize; }

  bool operator==(const UsbCableSettings& other) const {
    return compliance_type_ == other.compliance_type_;
  }
  bool operator!=(const UsbCableSettings& other) const { return !(*this == other); }

 private:
  qint32 compliance_type_ = 0;
};

// The record's own stream form in the default forms of SafeDataStream.
QDataStream& operator<<(QDataStream& stream, const UsbCableSettings& settings);
QDataStream& operator>>(QDataStream& stream, UsbCableSettings& settings);

}  // namespace Core

Q_DECLARE_METATYPE(Core::UsbCableSettings)
