#pragma once
// Data chunks of the core records: port networks (shared pointer form),
// causality record lists, passivity results and every encodable record.
//
// A record travels as its encode() output under the fixed name of its class
// ("class Core::GatingSettings"); the names sit in the table below, so a new
// record type needs one line there before it can be sent.

#include "common/comm/data_chunk.h"
#include "core/port_network/port_network.h"
#include "core/records/causality_info.h"
#include "core/records/data_stream_encodable.h"
#include "core/records/passivity_info.h"

#include <type_traits>

namespace Core {
class PcrSettings;
class PcrPassivityInfo;
class PcrCausalityInfo;
class PcrReciprocityInfo;
class PcrCheckInfo;
class TdrTdtSettings;
class TdrTdtResult;
class EyeAnalysisResult;
class GatingSettings;
class CatComSettings;
class CatComResult;
class CatPortNetworkSystem;
class CatILRLCriterionSettings;
class CatILRLResult;
class CatNextFextModeSettings;
class CatNextFextResult;
class EulFextSettings;
class EulFextResult;
class MaterialCharacterizationSettings;
class MaterialCharacterizationResult;
class UsbCableSettings;
class UsbCableResult;
class TimeToSnpSettings;
class TimeToSnpResult;
}  // namespace Core

// Chunk type name of a record class; only the classes listed have one.
template <class T>
struct DataChunkRecordName;

#define ORIM_RECORD_CHUNK_NAME(CLASS)                           \
  template <>                                                   \
  struct DataChunkRecordName<Core::CLASS> {                     \
    static constexpr const char* value = "class Core::" #CLASS; \
  }

ORIM_RECORD_CHUNK_NAME(PcrSettings);
ORIM_RECORD_CHUNK_NAME(PcrPassivityInfo);
ORIM_RECORD_CHUNK_NAME(PcrCausalityInfo);
ORIM_RECORD_CHUNK_NAME(PcrReciprocityInfo);
ORIM_RECORD_CHUNK_NAME(PcrCheckInfo);
ORIM_RECORD_CHUNK_NAME(TdrTdtSettings);
ORIM_RECORD_CHUNK_NAME(TdrTdtResult);
ORIM_RECORD_CHUNK_NAME(EyeAnalysisResult);
ORIM_RECORD_CHUNK_NAME(GatingSettings);
ORIM_RECORD_CHUNK_NAME(CatComSettings);
ORIM_RECORD_CHUNK_NAME(CatComResult);
ORIM_RECORD_CHUNK_NAME(CatPortNetworkSystem);
ORIM_RECORD_CHUNK_NAME(CatILRLCriterionSettings);
ORIM_RECORD_CHUNK_NAME(CatILRLResult);
ORIM_RECORD_CHUNK_NAME(CatNextFextModeSettings);
ORIM_RECORD_CHUNK_NAME(CatNextFextResult);
ORIM_RECORD_CHUNK_NAME(EulFextSettings);
ORIM_RECORD_CHUNK_NAME(EulFextResult);
ORIM_RECORD_CHUNK_NAME(MaterialCharacterizationSettings);
ORIM_RECORD_CHUNK_NAME(MaterialCharacterizationResult);
ORIM_RECORD_CHUNK_NAME(UsbCableSettings);
ORIM_RECORD_CHUNK_NAME(UsbCableResult);
ORIM_RECORD_CHUNK_NAME(TimeToSnpSettings);
ORIM_RECORD_CHUNK_NAME(TimeToSnpResult);
ORIM_RECORD_CHUNK_NAME(CausalityInfo);

#undef ORIM_RECORD_CHUNK_NAME

// Any encodable record with a name in the table.
template <class T>
struct DataChunkType<T, std::enable_if_t<std::is_base_of<DataStreamEncodable, T>::value>> {
  static QByteArray name(const T&) { return QByteArray(DataChunkRecordName<T>::value); }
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
