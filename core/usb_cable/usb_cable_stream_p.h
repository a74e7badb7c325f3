#pragma once
// The plain data-stream operators of the USB cable records: the record's own form through a
// SafeDataStream in its default forms over the given stream.

#include "libraries/support/safe_data_stream.h"

#include <QDataStream>

namespace Core {

template <class Record>
QDataStream& usbCableWriteRecord(QDataStream& stream, const Record& record) {
  SafeDataStream safe(&stream);
  record.encode(safe);
  return stream;
}

template <class Record>
QDataStream& usbCableReadRecord(QDataStream& stream, Record& record) {
  SafeDataStream safe(&stream);
  record.unserialize(safe);
  return stream;
}

}  // namespace Core
