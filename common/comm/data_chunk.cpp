/*
 * Encodes values into data chunks and decodes variants from received ones. Going out, a chunk
 * passes through a piece writer to the caller's sink while it is being encoded, after its
 * announced size has been checked. Coming in, a variant is rebuilt by hand from the stream, with
 * counts and lengths compared to the bytes that are left before memory is taken for them. Writer,
 * size count and reader must agree on one stream form (version 12, double precision), or the sizes
 * and values no longer match.
 */
#include "common/comm/data_chunk.h"

#include "common/comm/comm_log_p.h"

#include <QDataStream>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <QVariantList>

namespace DataChunkDetail {

namespace {

// Deeper nesting than any job sends; a crafted chunk nested thousands deep
// would otherwise exhaust the stack.
constexpr int kMaxVariantDepth = 64;

// Type numbers of the stream form (version 12) that a variant chunk accepts:
// plain values and containers of them. Registered types of the program
// (numbers from 127 on, by name) are read by their own stream operators; the
// widget and painting types are refused, the receiver may have no GUI.
enum StreamType : quint32 {
  kInvalid = 0,
  kBool = 1,
  kInt = 2,
  kUInt = 3,
  kLongLong = 4,
  kULongLong = 5,
  kDouble = 6,
  kMap = 8,
  kList = 9,
  kString = 10,
  kStringList = 11,
  kByteArray = 12,
  kHash = 28,
  kUser = 127,
};

// Recursive reader for one variant. Its methods return false at the first problem and leave the
// stream wherever it stopped, so the caller must drop the whole chunk after a failure.
class VariantReader {
 public:
  explicit VariantReader(QDataStream& stream) : stream_(stream) {}

  bool read(QVariant& value, int depth) {
    // The outermost value has depth 0, so a value inside 64 containers is still read and one
    // inside 65 is refused.
    if (depth > kMaxVariantDepth)
      return false;
    quint32 type = 0;
    qint8 is_null = 0;
    // The null flag has to be consumed to reach the value, but no case uses it: a null string or
    // byte array is recognized by its own length mark, and a scalar takes the number that follows.
    stream_ >> type >> is_null;
    if (!ok())
      return false;
    switch (type) {
      case kInvalid: {
        QString ignored;  // the empty text that stands for an invalid value
        if (!readString(ignored))
          return false;
        value = QVariant();
        return true;
      }
      case kBool: {
        bool v = false;
        stream_ >> v;
        value = v;
        return ok();
      }
      case kInt:
        return readScalar<qint32>(value);
      case kUInt:
        return readScalar<quint32>(value);
      case kLongLong:
        return readScalar<qint64>(value);
      case kULongLong:
        return readScalar<quint64>(value);
      case kDouble:
        return readScalar<double>(value);
      case kString: {
        QString text;
        if (!readString(text))
          return false;
        value = text;
        return true;
      }
      case kByteArray: {
        QByteArray bytes;
        if (!readBytes(bytes))
          return false;
        value = bytes;
        return true;
      }
      case kStringList: {
        quint32 count = 0;
        // A string takes at least its 4-byte length, even when empty.
        if (!readCount(count, 4))
          return false;
        QStringList list;
        for (quint32 i = 0; i < count; ++i) {
          QString text;
          if (!readString(text))
            return false;
          list.append(text);
        }
        value = list;
        return true;
      }
      case kList: {
        quint32 count = 0;
        // The smallest element is a 4-byte type number and a 1-byte null flag. With 100 bytes
        // left, a count of 20 passes and 21 is refused.
        if (!readCount(count, 5))
          return false;
        QVariantList list;
        for (quint32 i = 0; i < count; ++i) {
          QVariant element;
          if (!read(element, depth + 1))
            return false;
          list.append(element);
        }
        value = list;
        return true;
      }
      case kMap:
        return readAssociative<QVariantMap>(value, depth);
      case kHash:
        return readAssociative<QVariantHash>(value, depth);
      case kUser:
        return readUser(value);
      // The form gives no length for a value, so one of an unlisted type cannot be skipped, and
      // the read ends here.
      default:
        return false;
    }
  }

 private:
  bool ok() const { return stream_.status() == QDataStream::Ok; }
  qint64 left() const { return stream_.device()->bytesAvailable(); }

  // T sets both the width read and the type the variant gets. The value is stored before the
  // status check, so it means nothing when this returns false.
  template <class T>
  bool readScalar(QVariant& value) {
    T v{};
    stream_ >> v;
    value = QVariant::fromValue(v);
    return ok();
  }

  // A count whose elements (at least `min_bytes` each) the bytes can hold.
  bool readCount(quint32& count, qint64 min_bytes) {
    stream_ >> count;
    // Widened to 64 bits first, because a large 32-bit count times the minimum would wrap and
    // could pass the test.
    return ok() && qint64(count) * min_bytes <= left();
  }

  bool readString(QString& text) {
    quint32 bytes = 0;
    stream_ >> bytes;
    if (!ok())
      return false;
    // This length marks a null string, as distinct from length 0, an empty one.
    if (bytes == 0xffffffffu) {
      text = QString();
      return true;
    }
    if ((bytes & 1u) != 0 || qint64(bytes) > left())
      return false;
    QByteArray raw(int(bytes), Qt::Uninitialized);
    if (stream_.readRawData(raw.data(), int(bytes)) != int(bytes))
      return false;
    // The length counts bytes and each UTF-16 unit takes two, high byte first: length 6 gives 3
    // units, and the bytes 00 41 become "A".
    text.resize(int(bytes / 2));
    for (int i = 0; i < text.size(); ++i)
      text[i] = QChar(ushort((uchar(raw[2 * i]) << 8) | uchar(raw[2 * i + 1])));
    return true;
  }

  bool readBytes(QByteArray& bytes) {
    quint32 size = 0;
    stream_ >> size;
    if (!ok())
      return false;
    if (size == 0xffffffffu) {
      bytes = QByteArray();
      return true;
    }
    if (qint64(size) > left())
      return false;
    bytes.resize(int(size));
    return stream_.readRawData(bytes.data(), int(size)) == int(size);
  }

  template <class C>
  bool readAssociative(QVariant& value, int depth) {
    quint32 count = 0;
    // An entry needs at least 9 bytes: 4 for the key's length and 5 for the smallest variant.
    if (!readCount(count, 9))
      return false;
    C container;
    for (quint32 i = 0; i < count; ++i) {
      QString key;
      QVariant element;
      if (!readString(key) || !read(element, depth + 1))
        return false;
      // A repeated key replaces the earlier entry, so the result may hold fewer entries than the
      // count.
      container.insert(key, element);
    }
    value = container;
    return true;
  }

  bool readUser(QVariant& value) {
    QByteArray name;
    if (!readBytes(name) || name.isEmpty() || !name.endsWith('\0'))
      return false;
    name.chop(1);
    // The id is looked up by name because ids of registered types depend on the process. An
    // unknown name gives 0 and a built-in type an id below User; both are refused next.
    const int id = QMetaType::type(name.constData());
    // Only the program's own registered records; their readers are checked.
    if (id < QMetaType::User)
      return false;
    QVariant loaded(id, nullptr);
    if (!QMetaType::load(stream_, id, loaded.data()))
      return false;
    value = loaded;
    return ok();
  }

  QDataStream& stream_;
};

}  // namespace

bool streamChunkParcel(qint32 data_id, const QByteArray& type_name, qint64 value_size,
                       const std::function<void(SafeDataStream&)>& write_value, int piece_size,
                       const ParcelPieceWriter::Sink& sink) {
  const QByteArray header = DataChunkMessage::chunkHeader(data_id, type_name, value_size);
  // The size header does not count itself, so its own bytes are taken off the announced length.
  const qint64 announced = header.size() - LocalSocketWorker::kSizeHeaderSize + value_size;
  if (value_size < 0 || announced > LocalSocketWorker::kMaxParcelSize) {
    // The peer refuses such a size header and ends the connection.
    logWarning(QStringLiteral("DataChunkMessage::streamParcel(): A data chunk of %1 bytes is "
                              "larger than a parcel may be (%2 bytes), it is not sent.")
                   .arg(announced)
                   .arg(LocalSocketWorker::kMaxParcelSize));
    return false;
  }
  ParcelPieceWriter writer(header.size() + value_size, piece_size, sink);
  writer.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
  writer.write(header);
  {
    QDataStream data(&writer);
    data.setVersion(QDataStream::Qt_4_6);
    data.setFloatingPointPrecision(QDataStream::DoublePrecision);
    SafeDataStream stream(&data);
    write_value(stream);
  }
  if (writer.finish())
    return true;
  // A refused piece is not logged here. Otherwise the size hint was wrong, and pieces may already
  // have reached the sink under the announced size.
  if (!writer.sinkFailed())
    logError(QStringLiteral("DataChunkMessage::streamParcel(): The value of type \"%1\" came "
                            "out at %2 bytes instead of the announced %3; it will not read.")
                 .arg(QString::fromUtf8(type_name))
                 .arg(writer.offered() - header.size())
                 .arg(value_size));
  return false;
}

qint64 variantStreamSize(const QVariant& value) {
  // The variant is streamed once only to learn its size.
  QByteArray scratch;
  // Same settings as the real encoding, or the count would differ. An int variant gives 9 bytes: 4
  // type, 1 null flag, 4 value.
  QDataStream stream(&scratch, QIODevice::WriteOnly);
  stream.setVersion(QDataStream::Qt_4_6);
  stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
  stream << value;
  return scratch.size();
}

void writeVariant(SafeDataStream& stream, const QVariant& value) {
  *stream.stream_ << value;
}

void readVariant(SafeDataStream& stream, QVariant& value) {
  if (!stream.checkReadable())
    return;
  QVariant result;
  if (!VariantReader(*stream.stream_).read(result, 0)) {
    // The reader also refuses data while the status is still Ok, such as an odd string length. As
    // nothing is returned, the status must carry the failure; the caller's value stays unchanged.
    stream.stream_->setStatus(QDataStream::ReadCorruptData);
    return;
  }
  value = result;
}

}  // namespace DataChunkDetail
