#include "common/comm/data_chunk.h"

#include <QDataStream>

namespace DataChunkDetail {

qint64 variantStreamSize(const QVariant& value) {
  // The variant is streamed once only to learn its size.
  QByteArray scratch;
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
  *stream.stream_ >> value;
}

}  // namespace DataChunkDetail
