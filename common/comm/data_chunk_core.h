#pragma once
// Data chunks of the core records: port networks (shared pointer form),
// causality record lists, passivity results and every encodable record.
//
// An encodable record travels as its encode() output under the chunk type
// name the record class carries itself:
//
//   class GatingSettings : public DataStreamEncodable {
//    public:
//     static constexpr char kChunkTypeName[] = "class Core::GatingSettings";
//     ...
//   };
//
// so a new record can be sent without any change here. A record that can be
// large adds `static constexpr bool kSentWhileEncoded = true;` to be sent in
// pieces while it is encoded, never whole in memory.

#include "common/comm/data_chunk.h"
#include "core/port_network/port_network.h"
#include "core/records/causality_info.h"
#include "core/records/data_stream_encodable.h"
#include "core/records/passivity_info.h"

#include <type_traits>

namespace DataChunkDetail {
// A record whose class says `static constexpr bool kSentWhileEncoded = true`
// goes out while it is encoded (its encodedSize() is exact by contract).
template <class T, class = void>
struct RecordSentWhileEncoded : std::false_type {};
template <class T>
struct RecordSentWhileEncoded<T, std::void_t<decltype(T::kSentWhileEncoded)>>
    : std::integral_constant<bool, T::kSentWhileEncoded> {};
}  // namespace DataChunkDetail

// Any encodable record; one without a kChunkTypeName does not compile.
template <class T>
struct DataChunkType<T, std::enable_if_t<std::is_base_of<DataStreamEncodable, T>::value>> {
  static constexpr bool kStreamed = DataChunkDetail::RecordSentWhileEncoded<T>::value;
  static QByteArray name(const T&) { return QByteArray(T::kChunkTypeName); }
  static qint64 sizeHint(const T& value) { return value.encodedSize(); }
  static void write(SafeDataStream& stream, const T& value) { value.encode(stream); }
  static void read(SafeDataStream& stream, T& value) { value.unserialize(stream); }
};

template <>
struct DataChunkType<PortNetworkPtr> {
  static QByteArray name(const PortNetworkPtr&) {
    return QByteArrayLiteral("class QSharedPointer<class Core::PortNetwork>");
  }
  static qint64 sizeHint(const PortNetworkPtr& value) {
    return Core::encodedSizeOfEncodablePointer(value);
  }
  static void write(SafeDataStream& stream, const PortNetworkPtr& value) {
    Core::writeEncodablePortNetwork(stream, value);
  }
  static void read(SafeDataStream& stream, PortNetworkPtr& value);
};

template <>
struct DataChunkType<QVector<Core::CausalityInfo>> {
  static QByteArray name(const QVector<Core::CausalityInfo>&) {
    return QByteArrayLiteral("class QVector<class Core::CausalityInfo>");
  }
  static qint64 sizeHint(const QVector<Core::CausalityInfo>& value) {
    return Core::encodedSizeOfCausalityInfoList(value);
  }
  static void write(SafeDataStream& stream, const QVector<Core::CausalityInfo>& value) {
    stream << value;
  }
  static void read(SafeDataStream& stream, QVector<Core::CausalityInfo>& value);
};

template <>
struct DataChunkType<Core::PassivityInfo> {
  static QByteArray name(const Core::PassivityInfo&) {
    return QByteArrayLiteral("class Core::PassivityInfo");
  }
  static qint64 sizeHint(const Core::PassivityInfo& value) { return value.encodedSize(); }
  static void write(SafeDataStream& stream, const Core::PassivityInfo& value) { stream << value; }
  static void read(SafeDataStream& stream, Core::PassivityInfo& value) { stream >> value; }
};
