#pragma once
// Base of every record that travels as a data chunk or sits inside another
// record's binary form, and the process-wide registry from which encodable
// objects are re-created by their type name.
//
// encode() writes an int32 version first and then the fields; unserialize()
// accepts only the versions the record knows: any other version is logged at
// warning level and marks the stream ReadCorruptData, and a stream that is
// already bad is not read at all. encodedSize() is the exact byte count that
// encode() writes in the stream's default forms (0 means unknown).

// The reader steps every record shares: checkStreamStatusForRead, readStreamVersion.
#include "libraries/support/stream_record_checks.h"

#include <QString>
#include <QtGlobal>

class SafeDataStream;

class DataStreamEncodable {
 public:
  virtual ~DataStreamEncodable();
  virtual SafeDataStream& encode(SafeDataStream& stream) const = 0;
  virtual SafeDataStream& unserialize(SafeDataStream& stream) = 0;
  virtual qint64 encodedSize() const = 0;
};

// Records whose binary form is their own fields, without any framing.
class DataStreamRawEncodable : public DataStreamEncodable {
 public:
  ~DataStreamRawEncodable() override;
};

// A factory returns a new default-constructed object owned by the caller.
using EncodableFactory = DataStreamEncodable* (*)();

// The factory registered for `type_name` (exact text), or null.
EncodableFactory findEncodableFactory(const QString& type_name);

// Adds or replaces the factory of a type name. Called during start-up only;
// the registry is not locked and is only read afterwards.
void registerEncodableFactory(const QString& type_name, EncodableFactory factory);
