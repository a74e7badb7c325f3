/*
 * Keeps the table that maps type names to object factories; an unknown name yields null.
 */
#include "core/records/data_stream_encodable.h"

#include <QHash>

DataStreamEncodable::~DataStreamEncodable() = default;
DataStreamRawEncodable::~DataStreamRawEncodable() = default;

namespace {

// Built on first use, so it exists whenever the first registration arrives.
QHash<QString, EncodableFactory>& registry() {
  static QHash<QString, EncodableFactory> factories;
  return factories;
}

}  // namespace

EncodableFactory findEncodableFactory(const QString& type_name) {
  return registry().value(type_name, nullptr);
}

void registerEncodableFactory(const QString& type_name, EncodableFactory factory) {
  registry().insert(type_name, factory);
}
