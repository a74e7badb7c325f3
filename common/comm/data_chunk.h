#pragma once
// Typed data chunks: one value of one type under a signed 32-bit data id.
//
//   comm.sendDataAuto(value, id);                 // false: nothing was sent
//   DataChunkMessage::getData(chunk, value);      // throws LocalMessageError
//
// Each supported type has a DataChunkType<T> entry giving the fixed type name
// the chunk carries, a size hint for the buffer, and the value's stream form
// (SafeDataStream, version 12, double precision, big-endian). Type names are
// fixed texts per type, the same in both processes; a receiver reads a chunk
// only as the type its name gives, and only when the value uses every byte.
// A type without an entry does not compile.
//
// An entry with `static constexpr bool kStreamed = true` promises that its
// size hint is the exact length of its stream form; such values are sent
// while they are encoded, in pieces of the one parcel, instead of being
// encoded whole first (large results would otherwise sit twice in memory).

#include "common/comm/local_message_comm.h"
#include "common/comm/parcel_piece_writer.h"
#include "libraries/support/common_types.h"
#include "libraries/support/safe_data_stream.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <climits>
#include <new>
#include <type_traits>

template <class T, class Enable = void>
struct DataChunkType;

namespace DataChunkDetail {

// Whether a received chunk of `name` may be read as a T: its own name, or a
// name its traits accept as the same form.
template <class T, class = void>
struct NameCheck {
  static bool accepts(const QByteArray& name, const T& value) {
    return name == DataChunkType<T>::name(value);
  }
};
template <class T>
struct NameCheck<T, std::void_t<decltype(DataChunkType<T>::accepts(QByteArray()))>> {
  static bool accepts(const QByteArray& name, const T&) { return DataChunkType<T>::accepts(name); }
};

}  // namespace DataChunkDetail

namespace DataChunkDetail {

// Scalars whose stream form is the data stream's own operator of their width.
template <class T>
struct Scalar {
  static qint64 sizeHint(const T&) { return sizeof(T); }
  static void write(SafeDataStream& stream, const T& value) { stream << value; }
  static void read(SafeDataStream& stream, T& value) { stream >> value; }
};

// A list is its 64-bit count and its elements; a count that the bytes do not
// hold exactly is a decode error, never a short list.
template <class E>
struct List {
  static qint64 sizeHint(const QList<E>& value) { return 8 + qint64(sizeof(E)) * value.size(); }
  static void write(SafeDataStream& stream, const QList<E>& value) { stream << value; }
  static void read(SafeDataStream& stream, QList<E>& value) {
    stream >> value;
    if (stream.ok() && stream.bytesLeft() != 0)
      throw LocalMessageError();
  }
};

// Whether the chunks of T leave while their value is encoded (see above).
template <class T, class = void>
struct Streamed : std::false_type {};
template <class T>
struct Streamed<T, std::void_t<decltype(DataChunkType<T>::kStreamed)>>
    : std::integral_constant<bool, DataChunkType<T>::kStreamed> {};

// The parcel of one chunk in pieces: its header, then `write_value` through
// a stream over the pieces. `value_size` is the exact count write_value
// writes; a parcel larger than a size header may announce is refused before
// anything reaches the sink. False when nothing was sent, the sink refused a
// piece, or the value did not come out at its announced size.
bool streamChunkParcel(qint32 data_id, const QByteArray& type_name, qint64 value_size,
                       const std::function<void(SafeDataStream&)>& write_value, int piece_size,
                       const ParcelPieceWriter::Sink& sink);

qint64 variantStreamSize(const QVariant& value);
void writeVariant(SafeDataStream& stream, const QVariant& value);
void readVariant(SafeDataStream& stream, QVariant& value);

}  // namespace DataChunkDetail

#define ORIM_SCALAR_DATA_CHUNK(TYPE, NAME)                           \
  template <>                                                        \
  struct DataChunkType<TYPE> : DataChunkDetail::Scalar<TYPE> {       \
    static QByteArray name(const TYPE&) { return QByteArray(NAME); } \
  }

ORIM_SCALAR_DATA_CHUNK(qint32, "int");
ORIM_SCALAR_DATA_CHUNK(quint32, "unsigned int");
ORIM_SCALAR_DATA_CHUNK(qint8, "signed char");
ORIM_SCALAR_DATA_CHUNK(quint8, "unsigned char");
ORIM_SCALAR_DATA_CHUNK(qint64, "__int64");
ORIM_SCALAR_DATA_CHUNK(bool, "bool");
ORIM_SCALAR_DATA_CHUNK(double, "double");

#undef ORIM_SCALAR_DATA_CHUNK

// The signed and unsigned integers of one width share their form: a chunk of
// either may be read as the other (the bits as they are).
#define ORIM_SIGN_PARTNERS(SIGNED, UNSIGNED)                                                     \
  template <>                                                                                    \
  struct DataChunkDetail::NameCheck<SIGNED> {                                                    \
    static bool accepts(const QByteArray& name, const SIGNED&) {                                 \
      return name == DataChunkType<SIGNED>::name(0) || name == DataChunkType<UNSIGNED>::name(0); \
    }                                                                                            \
  };                                                                                             \
  template <>                                                                                    \
  struct DataChunkDetail::NameCheck<UNSIGNED> : DataChunkDetail::NameCheck<SIGNED> {             \
    static bool accepts(const QByteArray& name, const UNSIGNED&) {                               \
      return DataChunkDetail::NameCheck<SIGNED>::accepts(name, 0);                               \
    }                                                                                            \
  }

ORIM_SIGN_PARTNERS(qint8, quint8);
ORIM_SIGN_PARTNERS(qint32, quint32);

#undef ORIM_SIGN_PARTNERS

template <>
struct DataChunkType<QString> {
  static QByteArray name(const QString&) { return QByteArrayLiteral("class QString"); }
  static qint64 sizeHint(const QString& value) { return 8 + value.toUtf8().size(); }
  static void write(SafeDataStream& stream, const QString& value) { stream << value; }
  static void read(SafeDataStream& stream, QString& value) { stream >> value; }
};

template <>
struct DataChunkType<QList<qint32>> : DataChunkDetail::List<qint32> {
  static QByteArray name(const QList<qint32>&) { return QByteArrayLiteral("class QList<int>"); }
};
template <>
struct DataChunkType<QList<quint32>> : DataChunkDetail::List<quint32> {
  static QByteArray name(const QList<quint32>&) {
    return QByteArrayLiteral("class QList<unsigned int>");
  }
};
template <>
struct DataChunkType<QList<double>> : DataChunkDetail::List<double> {
  static QByteArray name(const QList<double>&) { return QByteArrayLiteral("class QList<double>"); }
};

// Boxed 64-bit integers: the value as one signed 64-bit integer, stored into
// the box only when it was read completely.
template <class Box>
struct DataChunkBoxed {
  static qint64 sizeHint(const Box&) { return 8; }
  static void write(SafeDataStream& stream, const Box& value) {
    stream << static_cast<qint64>(value.value);
  }
  static void read(SafeDataStream& stream, Box& value) {
    qint64 raw = 0;
    stream >> raw;
    if (stream.ok())
      value.value = static_cast<decltype(value.value)>(raw);
  }
};
template <>
struct DataChunkType<BoxedInt64> : DataChunkBoxed<BoxedInt64> {
  static QByteArray name(const BoxedInt64&) { return QByteArrayLiteral("class BoxedInt64"); }
  static bool accepts(const QByteArray& name);
};
template <>
struct DataChunkType<BoxedUInt64> : DataChunkBoxed<BoxedUInt64> {
  static QByteArray name(const BoxedUInt64&) { return QByteArrayLiteral("class BoxedUInt64"); }
  static bool accepts(const QByteArray& name) { return DataChunkType<BoxedInt64>::accepts(name); }
};
// Both boxes and the plain signed 64-bit chunk have one form: eight bytes.
inline bool DataChunkType<BoxedInt64>::accepts(const QByteArray& name) {
  return name == QByteArrayLiteral("class BoxedInt64") ||
         name == QByteArrayLiteral("class BoxedUInt64") || name == QByteArrayLiteral("__int64");
}

// Qt's own variant form for stream version 12: a registered type travels as
// type number 127, the null flag, its zero-terminated registered name and its
// registered stream operators.
template <>
struct DataChunkType<QVariant> {
  static QByteArray name(const QVariant&) { return QByteArrayLiteral("class QVariant"); }
  static qint64 sizeHint(const QVariant& value) {
    return DataChunkDetail::variantStreamSize(value);
  }
  static void write(SafeDataStream& stream, const QVariant& value) {
    DataChunkDetail::writeVariant(stream, value);
  }
  static void read(SafeDataStream& stream, QVariant& value) {
    DataChunkDetail::readVariant(stream, value);
  }
};

template <class T>
QSharedPointer<DataChunkMessage> DataChunkMessage::create(const T& value, qint32 data_id) {
  using Type = DataChunkType<T>;
  QSharedPointer<DataChunkMessage> chunk(new DataChunkMessage(data_id, Type::name(value)));
  const int headers = chunk->getHeadersSize(true);
  const qint64 hint = Type::sizeHint(value);
  if (hint > 0 && hint < INT_MAX - headers)
    chunk->chunk_buffer_.reserve(headers + static_cast<int>(hint));
  // Placeholders for the header, written in place when the parcel is made.
  chunk->chunk_buffer_.resize(headers);
  SafeDataStream stream(&chunk->chunk_buffer_, QIODevice::WriteOnly | QIODevice::Append);
  Type::write(stream, value);
  return chunk;
}

template <class T>
void DataChunkMessage::getData(const DataChunkMessage& chunk, T& value) {
  try {
    // A chunk of another type (or with a broken header) is never read as
    // this one, and its value bytes must be used exactly.
    if (!DataChunkDetail::NameCheck<T>::accepts(chunk.getTypeName(), value))
      throw LocalMessageError();
    const QByteArray data = chunk.getValueData();
    SafeDataStream stream(data);
    DataChunkType<T>::read(stream, value);
    if (!stream.ok() || stream.bytesLeft() != 0)
      throw LocalMessageError();
  } catch (const std::bad_alloc&) {
    throw LocalMessageError();
  }
}

template <class T>
bool DataChunkMessage::streamParcel(const T& value, qint32 data_id, int piece_size,
                                    const std::function<bool(const QByteArray& piece)>& sink) {
  using Type = DataChunkType<T>;
  return DataChunkDetail::streamChunkParcel(
      data_id, Type::name(value), Type::sizeHint(value),
      [&value](SafeDataStream& stream) { Type::write(stream, value); }, piece_size, sink);
}

template <class T>
bool LocalMessageComm::sendDataAuto(const T& value, qint32 data_id) {
  if (!dataSendAllowed())
    return false;
  if constexpr (DataChunkDetail::Streamed<T>::value) {
    return sendStreamed([&](int piece_size, const ParcelPieceWriter::Sink& sink) {
      return DataChunkMessage::streamParcel(value, data_id, piece_size, sink);
    });
  } else {
    return sendMessage(*DataChunkMessage::create(value, data_id));
  }
}
