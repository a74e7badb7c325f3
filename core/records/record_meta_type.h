#pragma once
// Registers a record as a Qt meta-type under its full name and an alias, with stream operators
// (registered under the alias) that run the record's own encode and unserialize over a
// SafeDataStream wrapped around Qt's stream for the call.

#include "libraries/support/safe_data_stream.h"

#include <QDataStream>
#include <QMetaType>

namespace RecordMetaTypeDetail {

template <class Record>
void save(QDataStream& stream, const void* value) {
  SafeDataStream safe(&stream);
  static_cast<const Record*>(value)->encode(safe);
}

template <class Record>
void load(QDataStream& stream, void* value) {
  SafeDataStream safe(&stream);
  static_cast<Record*>(value)->unserialize(safe);
}

}  // namespace RecordMetaTypeDetail

template <class Record>
void registerRecordMetaType(const char* name, const char* alias) {
  const int id = qRegisterMetaType<Record>(name);
  QMetaType::registerTypedef(alias, id);
  QMetaType::registerStreamOperators(alias, &RecordMetaTypeDetail::save<Record>,
                                     &RecordMetaTypeDetail::load<Record>);
}
