/*
 * Wraps a QDataStream so that damaged input ends in a failed status instead of a huge allocation
 * or a half-read value. Readers first check the status, then hold each stored length or count
 * against the bytes left on the device before they allocate. Two stacks of marks select, for
 * nested sections, whether counts and texts use Qt's native form or the 64-bit length form; writer
 * and reader must have the same marks in force at the same point. Bulk doubles bypass the
 * per-value operators and are converted to the stream's byte order here.
 */
#include "libraries/support/safe_data_stream.h"

#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <QIODevice>

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Texts and byte arrays longer than this cannot be held by QByteArray.
constexpr quint64 kMaxByteArrayLength = 2147483647u;
// Containers hold at most this many elements (QVector and QList index with int).
constexpr quint64 kMaxContainerCount = 2147483647u;

// The line is built once, on the first refusal, since a failed stream can refuse many reads in a
// row.
void logRefusal() {
  static const QByteArray line =
      formatFunctionName("operator >>", true) + "Datastream status is not OK.";
  debug_send_to_stream(DebugLevel::Warn, line, DebugDestination::Default);
}

// The stacks are created on the first push, so a missing stack counts as no mark, like an empty
// one. Only the innermost mark decides.
bool topMark(const std::unique_ptr<std::vector<bool>>& stack) {
  return stack && !stack->empty() && stack->back();
}

}  // namespace

SafeDataStream::SafeDataStream(const QByteArray& data)
    : stream_(new QDataStream(data)), owns_stream_(true) {
  // Version and precision determine the bytes of Qt's own types, so both owning constructors must
  // set the same pair or data written by one would not read back through the other.
  stream_->setVersion(QDataStream::Qt_4_6);
  stream_->setFloatingPointPrecision(QDataStream::DoublePrecision);
}

SafeDataStream::SafeDataStream(QByteArray* data, QIODevice::OpenMode mode)
    : stream_(new QDataStream(data, mode)), owns_stream_(true) {
  stream_->setVersion(QDataStream::Qt_4_6);
  stream_->setFloatingPointPrecision(QDataStream::DoublePrecision);
}

// Borrows the stream: its version, precision and byte order stay as the caller set them, and it
// must outlive this object.
SafeDataStream::SafeDataStream(QDataStream* stream) : stream_(stream), owns_stream_(false) {}

SafeDataStream::~SafeDataStream() {
  if (owns_stream_)
    delete stream_;
}

void SafeDataStream::setStatus(QDataStream::Status status) {
  // Logs only when the requested status differs from the present one, so repeating the same
  // failure adds no further lines.
  if (status != stream_->status()) {
    const char* text = nullptr;
    switch (status) {
      case QDataStream::ReadPastEnd:
        text = "Datastream status set to ReadPastEnd.";
        break;
      case QDataStream::ReadCorruptData:
        text = "Datastream status set to ReadCorruptData.";
        break;
      case QDataStream::WriteFailed:
        text = "Datastream status set to WriteFailed.";
        break;
      default:
        break;
    }
    if (text != nullptr) {
      static const QByteArray prefix = formatFunctionName("SafeDataStream::setStatus", true);
      debug_send_to_stream(DebugLevel::Warn, prefix + text, DebugDestination::Default);
    }
  }
  // QDataStream keeps its first failure; only resetStatus() returns it to Ok.
  stream_->setStatus(status);
}

// A false mark is pushed as well: it switches the native form off for an inner section until the
// matching pop brings the outer mark back.
void SafeDataStream::pushNativeCountForm(bool native) {
  if (!native_count_stack_)
    native_count_stack_ = std::make_unique<std::vector<bool>>();
  native_count_stack_->push_back(native);
}

// Returns the mark it removed. A pop without a push is treated as a failure of the stream, which
// makes later reads refuse.
bool SafeDataStream::popNativeCountForm() {
  if (!native_count_stack_ || native_count_stack_->empty()) {
    setStatus(QDataStream::ReadCorruptData);
    return false;
  }
  const bool mark = native_count_stack_->back();
  native_count_stack_->pop_back();
  return mark;
}

void SafeDataStream::pushNativeTextForm(bool native) {
  if (!native_text_stack_)
    native_text_stack_ = std::make_unique<std::vector<bool>>();
  native_text_stack_->push_back(native);
}

bool SafeDataStream::popNativeTextForm() {
  if (!native_text_stack_ || native_text_stack_->empty()) {
    setStatus(QDataStream::ReadCorruptData);
    return false;
  }
  const bool mark = native_text_stack_->back();
  native_text_stack_->pop_back();
  return mark;
}

// A mark alone is not enough: the stream must also have native forms enabled.
bool SafeDataStream::nativeCountFormInForce() const {
  return native_forms_enabled_ && topMark(native_count_stack_);
}

bool SafeDataStream::nativeTextFormInForce() const {
  return native_forms_enabled_ && topMark(native_text_stack_);
}

// Without a readable device the answer is 0, so length checks then refuse any count above zero.
qint64 SafeDataStream::bytesLeft() const {
  QIODevice* device = stream_->device();
  if (device == nullptr || !device->isReadable())
    return 0;
  return device->bytesAvailable();
}

qint64 SafeDataStream::doubleWireBytes() const {
  // Streams older than version 12 always carry doubles in 8 bytes.
  if (stream_->version() < QDataStream::Qt_4_6)
    return 8;
  return stream_->floatingPointPrecision() == QDataStream::DoublePrecision ? 8 : 4;
}

// Used by the readers before they touch the wrapped stream; each refused read logs a line.
bool SafeDataStream::checkReadable() {
  if (stream_->status() == QDataStream::Ok)
    return true;
  logRefusal();
  return false;
}

// The count takes 4 bytes in the native form and 8 otherwise; readCount chooses by the same mark.
void SafeDataStream::writeCount(qint64 count) {
  if (nativeCountFormInForce())
    *stream_ << static_cast<qint32>(count);
  else
    *stream_ << count;
}

// Reads a count and accepts it only if that many elements could still follow. A refused count
// comes back as 0, so a caller that loops over it does nothing.
bool SafeDataStream::readCount(quint64& count, qint64 min_element_bytes, qint64 element_size) {
  count = 0;
  if (nativeCountFormInForce()) {
    // Read as unsigned, so a stored -1 becomes 4294967295 and fails the upper limit below instead
    // of passing as a negative number.
    quint32 native = 0;
    *this >> native;
    count = native;
  } else {
    *this >> count;
  }
  if (!ok())
    return false;
  const quint64 left = static_cast<quint64>(qMax<qint64>(bytesLeft(), 0));
  // A minimum below 1 is raised to 1; with 0 the product would be 0 and the bytes left would bound
  // nothing.
  const quint64 min_bytes = static_cast<quint64>(qMax<qint64>(min_element_bytes, 1));
  // count <= 2^31 - 1 and min_bytes is small, so the product cannot overflow.
  if (count > kMaxContainerCount || count * min_bytes > left) {
    setStatus(QDataStream::ReadCorruptData);
    count = 0;
    return false;
  }
  if (element_size > 0 && count > 0) {
    // Tries the allocation the caller is about to make and releases it at once. If it fails, the
    // stream is marked before the exception leaves, so the status tells of the failure even where
    // the exception is caught. An element size of 0 or less skips the trial.
    void* probe = ::operator new(static_cast<size_t>(count * static_cast<quint64>(element_size)),
                                 std::nothrow);
    if (probe == nullptr) {
      setStatus(QDataStream::ReadCorruptData);
      throw std::bad_alloc();
    }
    ::operator delete(probe);
  }
  return true;
}

void SafeDataStream::writeDoubles(const double* values, qint64 n) {
  // In single precision each value must be narrowed to 4 bytes, which the wrapped stream does
  // itself; the block copy below only fits 8-byte doubles.
  if (stream_->floatingPointPrecision() != QDataStream::DoublePrecision) {
    for (qint64 i = 0; i < n; ++i) *stream_ << values[i];
    return;
  }
  const bool big = stream_->byteOrder() == QDataStream::BigEndian;
  constexpr qint64 kChunk = 8192;
  // A 64 KiB buffer on the stack, so the caller's values stay unchanged while the bytes are
  // swapped.
  quint64 buffer[kChunk];
  // With n = 20000 the blocks hold 8192, 8192 and 3616 values; n = 0 writes nothing.
  for (qint64 start = 0; start < n; start += kChunk) {
    const qint64 count = std::min(kChunk, n - start);
    std::memcpy(buffer, values + start, static_cast<size_t>(count) * 8);
    for (qint64 i = 0; i < count; ++i)
      buffer[i] = big ? qToBigEndian(buffer[i]) : qToLittleEndian(buffer[i]);
    stream_->writeRawData(reinterpret_cast<const char*>(buffer), static_cast<int>(count * 8));
  }
}

// In double precision the raw bytes land directly in the caller's array and are put into host
// order in place, so no second buffer is needed. Whatever could not be read is set to zero.
void SafeDataStream::readDoubles(double* values, qint64 n) {
  if (stream_->floatingPointPrecision() != QDataStream::DoublePrecision) {
    for (qint64 i = 0; i < n; ++i) {
      *this >> values[i];
      if (!ok())
        return;
    }
    return;
  }
  const bool big = stream_->byteOrder() == QDataStream::BigEndian;
  char* bytes = reinterpret_cast<char*>(values);
  const qint64 total = n * 8;
  qint64 done = 0;
  while (done < total && ok()) {
    // readRawData takes an int length, so a request is capped at 1 GiB and larger arrays take
    // several rounds.
    const int want = static_cast<int>(std::min<qint64>(total - done, qint64(1) << 30));
    const int got = stream_->readRawData(bytes + done, want);
    // A negative result signals an error and must not move the position back.
    if (got > 0)
      done += got;
    // A short read is the wrapped stream's own end-of-data failure: no status line.
    if (got != want && ok())
      stream_->setStatus(QDataStream::ReadPastEnd);
  }
  // Drops a value that was only partly read. If 20 of 32 bytes arrived, done becomes 16: two
  // doubles are kept and the last 16 bytes are zeroed.
  done -= done % 8;
  if (total > done)
    std::memset(bytes + done, 0, static_cast<size_t>(total - done));
  const qint64 read = done / 8;
  for (qint64 i = 0; i < read; ++i) {
    quint64 word;
    // The bits are swapped as an integer and copied with memcpy, because reading a double's
    // storage through an integer pointer would break the aliasing rules.
    std::memcpy(&word, values + i, 8);
    word = big ? qFromBigEndian(word) : qFromLittleEndian(word);
    std::memcpy(values + i, &word, 8);
  }
}

// ---- Writers -------------------------------------------------------------------------------

SafeDataStream& SafeDataStream::operator<<(qint8 value) {
  *stream_ << value;
  return *this;
}
SafeDataStream& SafeDataStream::operator<<(quint8 value) {
  *stream_ << value;
  return *this;
}
SafeDataStream& SafeDataStream::operator<<(qint32 value) {
  *stream_ << value;
  return *this;
}
SafeDataStream& SafeDataStream::operator<<(quint32 value) {
  *stream_ << value;
  return *this;
}
SafeDataStream& SafeDataStream::operator<<(qint64 value) {
  *stream_ << value;
  return *this;
}
SafeDataStream& SafeDataStream::operator<<(quint64 value) {
  *stream_ << value;
  return *this;
}
SafeDataStream& SafeDataStream::operator<<(bool value) {
  *stream_ << value;
  return *this;
}
// Takes 8 or 4 bytes depending on the wrapped stream's precision; doubleWireBytes gives the
// matching size.
SafeDataStream& SafeDataStream::operator<<(double value) {
  *stream_ << value;
  return *this;
}
SafeDataStream& SafeDataStream::operator<<(const std::complex<double>& value) {
  *stream_ << value.real() << value.imag();
  return *this;
}
SafeDataStream& SafeDataStream::operator<<(const QPointF& value) {
  *stream_ << value;
  return *this;
}
// Qt writes a 32-bit point count ahead of the points. The count form mark has no effect here, and
// the reader below relies on that.
SafeDataStream& SafeDataStream::operator<<(const QPolygonF& value) {
  *stream_ << value;
  return *this;
}
SafeDataStream& SafeDataStream::operator<<(const PortIndexPair& value) {
  *stream_ << value.row << value.column;
  return *this;
}
SafeDataStream& SafeDataStream::operator<<(const QString& text) {
  // Natively Qt stores UTF-16 with its own length field. Otherwise the text is UTF-8 after a
  // 64-bit byte count, so a single "é" is stored as the count 2 and two bytes. A null text and an
  // empty one both give the count 0 in that form.
  if (nativeTextFormInForce()) {
    *stream_ << text;
    return *this;
  }
  // The byte-array form; the native text mark does not apply twice.
  const QByteArray bytes = text.toUtf8();
  *stream_ << static_cast<qint64>(bytes.size());
  if (!bytes.isEmpty())
    stream_->writeRawData(bytes.constData(), bytes.size());
  return *this;
}
SafeDataStream& SafeDataStream::operator<<(const QByteArray& bytes) {
  // The text mark governs byte arrays too, so one push covers both types.
  if (nativeTextFormInForce()) {
    *stream_ << bytes;
    return *this;
  }
  *stream_ << static_cast<qint64>(bytes.size());
  if (!bytes.isEmpty())
    stream_->writeRawData(bytes.constData(), bytes.size());
  return *this;
}

// ---- Readers -------------------------------------------------------------------------------

// Scalars: the wrapped stream's own read, which zeroes the target and sets ReadPastEnd on a
// short read.
#define ORIM_SAFE_SCALAR_READER(Type)                       \
  SafeDataStream& SafeDataStream::operator>>(Type& value) { \
    if (checkReadable())                                    \
      *stream_ >> value;                                    \
    return *this;                                           \
  }
// On a stream that has already failed the read is skipped and the target keeps its value; only a
// read that fails midway zeroes it.
ORIM_SAFE_SCALAR_READER(qint8)
ORIM_SAFE_SCALAR_READER(quint8)
ORIM_SAFE_SCALAR_READER(qint32)
ORIM_SAFE_SCALAR_READER(quint32)
ORIM_SAFE_SCALAR_READER(qint64)
ORIM_SAFE_SCALAR_READER(quint64)
ORIM_SAFE_SCALAR_READER(bool)
ORIM_SAFE_SCALAR_READER(double)
ORIM_SAFE_SCALAR_READER(QPointF)
#undef ORIM_SAFE_SCALAR_READER

SafeDataStream& SafeDataStream::operator>>(long& value) {
  // The wire form is 64 bits whatever the platform's width of long, so the value passes through a
  // qint64.
  qint64 wide = value;
  if (checkReadable()) {
    *stream_ >> wide;
    value = static_cast<long>(wide);
  }
  return *this;
}

SafeDataStream& SafeDataStream::operator>>(unsigned long& value) {
  quint64 wide = value;
  if (checkReadable()) {
    *stream_ >> wide;
    value = static_cast<unsigned long>(wide);
  }
  return *this;
}

SafeDataStream& SafeDataStream::operator>>(QPolygonF& value) {
  if (!checkReadable())
    return *this;
  // Qt's own reader reserves the stored count unchecked; bound it first.
  value.clear();
  quint32 count = 0;
  *stream_ >> count;
  if (!ok())
    return *this;
  // The count is widened to 64 bits before the multiplication, so a large 32-bit count cannot wrap
  // round to a small product.
  if (static_cast<quint64>(count) * minWireBytes<QPointF>() >
      static_cast<quint64>(qMax<qint64>(bytesLeft(), 0))) {
    setStatus(QDataStream::ReadCorruptData);
    return *this;
  }
  // Filled separately, so a failure among the points leaves the target empty rather than partly
  // read.
  QPolygonF result(static_cast<int>(count));
  for (QPointF& point : result) {
    *stream_ >> point;
    if (!ok())
      return *this;
  }
  value = std::move(result);
  return *this;
}

SafeDataStream& SafeDataStream::operator>>(std::complex<double>& value) {
  if (!checkReadable())
    return *this;
  // Once reading has begun the target is assigned even if it fails, with 0 for the parts that were
  // not read. Callers tell the cases apart by the status.
  double re = 0.0, im = 0.0;
  *this >> re >> im;
  value = std::complex<double>(re, im);
  return *this;
}

SafeDataStream& SafeDataStream::operator>>(PortIndexPair& value) {
  if (!checkReadable())
    return *this;
  qint32 row = 0, column = 0;
  *this >> row >> column;
  value.row = row;
  value.column = column;
  return *this;
}

SafeDataStream& SafeDataStream::operator>>(QByteArray& bytes) {
  // Cleared before the status check, so the target is empty after any failure, even on a stream
  // that had failed earlier.
  bytes.clear();
  if (nativeTextFormInForce()) {
    if (checkReadable())
      *stream_ >> bytes;
    return *this;
  }
  quint64 length = 0;
  *this >> length;
  if (!ok())
    return *this;
  // The limit itself is refused too. The comparison with the bytes left stops a damaged length
  // before any memory is requested.
  if (length >= kMaxByteArrayLength ||
      length > static_cast<quint64>(qMax<qint64>(bytesLeft(), 0))) {
    setStatus(QDataStream::ReadCorruptData);
    return *this;
  }
  if (length == 0)
    return *this;
  // The same trial allocation as in readCount: the stream is marked corrupt before the exception
  // is thrown.
  void* probe = ::operator new(static_cast<size_t>(length), std::nothrow);
  if (probe == nullptr) {
    setStatus(QDataStream::ReadCorruptData);
    throw std::bad_alloc();
  }
  ::operator delete(probe);
  // Left uninitialised because the read fills it completely or, after a short read, the buffer is
  // dropped.
  QByteArray result(static_cast<int>(length), Qt::Uninitialized);
  const int got = stream_->readRawData(result.data(), result.size());
  if (got != result.size() && ok())
    stream_->setStatus(QDataStream::ReadPastEnd);
  if (ok())
    bytes = std::move(result);
  return *this;
}

SafeDataStream& SafeDataStream::operator>>(QString& text) {
  if (nativeTextFormInForce()) {
    text.clear();
    if (checkReadable())
      *stream_ >> text;
    return *this;
  }
  QByteArray bytes;
  *this >> bytes;
  // If the bytes could not be read the array is empty, so the text ends up empty as well.
  text = QString::fromUtf8(bytes);
  return *this;
}
