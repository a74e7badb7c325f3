/*
 * Writes and reads byte strings for QByteArray and std::string through one pair of templates, so
 * both types share a single wire form and can read what the other wrote. The public functions and
 * stream operators only pick the type.
 */
#include "libraries/support/byte_string.h"

#include "libraries/support/safe_data_stream.h"

namespace {

template <typename Bytes>
SafeDataStream& writeBytes(SafeDataStream& stream, const Bytes& bytes) {
  QDataStream& raw = *stream.stream_;
  // The count goes out as 8 bytes whatever the container's size type is, so "abc" takes 11 bytes
  // on the stream.
  raw << static_cast<qint64>(bytes.size());
  raw.writeRawData(bytes.data(), static_cast<int>(bytes.size()));
  return stream;
}

template <typename Bytes>
SafeDataStream& readBytes(SafeDataStream& stream, Bytes& bytes) {
  if (!stream.checkReadable())
    return stream;
  bytes = Bytes();
  quint64 count = 0;
  // Always the 64-bit count, bounded by the bytes present before allocating.
  *stream.stream_ >> count;
  if (!stream.ok())
    return stream;
  // Read as unsigned, a negative count becomes huge and fails here too. The limit also keeps the
  // int casts below in range.
  if (count >= 2147483647u || count > static_cast<quint64>(qMax<qint64>(stream.bytesLeft(), 0))) {
    stream.setStatus(QDataStream::ReadCorruptData);
    return stream;
  }
  // Filled apart from the target, so a short read leaves the target empty instead of half filled.
  Bytes buffer;
  buffer.resize(static_cast<int>(count));
  if (count > 0 && stream.stream_->readRawData(buffer.data(), static_cast<int>(count)) !=
                       static_cast<int>(count)) {
    stream.setStatus(QDataStream::ReadPastEnd);
    return stream;
  }
  if (stream.ok())
    bytes = std::move(buffer);
  return stream;
}

}  // namespace

SafeDataStream& writeByteString(SafeDataStream& stream, const QByteArray& bytes) {
  return writeBytes(stream, bytes);
}
SafeDataStream& writeByteString(SafeDataStream& stream, const std::string& bytes) {
  return writeBytes(stream, bytes);
}
SafeDataStream& readByteString(SafeDataStream& stream, QByteArray& bytes) {
  return readBytes(stream, bytes);
}
SafeDataStream& readByteString(SafeDataStream& stream, std::string& bytes) {
  return readBytes(stream, bytes);
}
SafeDataStream& operator<<(SafeDataStream& stream, const std::string& bytes) {
  return writeBytes(stream, bytes);
}
SafeDataStream& operator>>(SafeDataStream& stream, std::string& bytes) {
  return readBytes(stream, bytes);
}
