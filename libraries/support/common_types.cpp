/*
 * Gives the boxed integers and the vector types their data-stream forms and registers them with
 * Qt, so that a QVariant holding one can be streamed. Boxed reads on a plain QDataStream are
 * routed through SafeDataStream, so both stream kinds share one reader. Vector reads go through
 * readVector, which checks the element count before allocating and recurses for nested vectors.
 * registerCommonMetaTypes must have run before such a variant is streamed.
 */
#include "libraries/support/common_types.h"

#include "libraries/support/safe_data_stream.h"

#include <QDataStream>
#include <QIODevice>
#include <QString>
#include <QVariant>
#include <QVector>

#include <mutex>
#include <type_traits>

QDataStream& operator<<(QDataStream& stream, const BoxedInt64& boxed) {
  return stream << boxed.value;
}

QDataStream& operator>>(QDataStream& stream, BoxedInt64& boxed) {
  SafeDataStream safe(&stream);
  safe >> boxed;
  return stream;
}

QDataStream& operator<<(QDataStream& stream, const BoxedUInt64& boxed) {
  // The cast keeps all 64 bits: 2^64 - 1 is written as -1, and the reader's cast back to quint64
  // restores it.
  return stream << static_cast<qint64>(boxed.value);
}

QDataStream& operator>>(QDataStream& stream, BoxedUInt64& boxed) {
  SafeDataStream safe(&stream);
  safe >> boxed;
  return stream;
}

SafeDataStream& operator<<(SafeDataStream& stream, const BoxedInt64& boxed) {
  return stream << boxed.value;
}

SafeDataStream& operator>>(SafeDataStream& stream, BoxedInt64& boxed) {
  // Read into a local first, so a failed read leaves the caller's box with its old value.
  qint64 value = 0;
  stream >> value;
  if (stream.ok())
    boxed.value = value;
  return stream;
}

SafeDataStream& operator<<(SafeDataStream& stream, const BoxedUInt64& boxed) {
  return stream << static_cast<qint64>(boxed.value);
}

SafeDataStream& operator>>(SafeDataStream& stream, BoxedUInt64& boxed) {
  qint64 value = 0;
  stream >> value;
  if (stream.ok())
    boxed.value = static_cast<quint64>(value);
  return stream;
}

namespace {

// Smallest number of bytes one element can take on the stream, used to bound a count. It must
// never exceed the real minimum, or valid data would be refused; the default of 1 suits the 8-bit
// types and is merely a weak bound for others.
template <class T>
struct QtWireMinBytes {
  static constexpr qint64 value = 1;
};
template <>
struct QtWireMinBytes<qint32> {
  static constexpr qint64 value = 4;
};
template <>
struct QtWireMinBytes<quint32> {
  static constexpr qint64 value = 4;
};
template <>
struct QtWireMinBytes<qint64> {
  static constexpr qint64 value = 8;
};
template <>
struct QtWireMinBytes<quint64> {
  static constexpr qint64 value = 8;
};
template <>
struct QtWireMinBytes<QString> {
  // Even an empty or null string carries its 4-byte length.
  static constexpr qint64 value = 4;
};
template <>
struct QtWireMinBytes<QVariant> {
  static constexpr qint64 value = 5;  // type id and null flag
};
template <class T>
struct QtWireMinBytes<QVector<T>> {
  // An inner vector is at least its own 4-byte count; its elements are checked when that vector is
  // read in turn.
  static constexpr qint64 value = 4;
};

// A double takes 4 bytes on a version-12 stream in single precision, 8 otherwise.
template <class T>
qint64 minWireBytes(const QDataStream& stream) {
  if constexpr (std::is_same<T, double>::value)
    return stream.version() >= QDataStream::Qt_4_6 &&
                   stream.floatingPointPrecision() == QDataStream::SinglePrecision
               ? 4
               : 8;
  else
    return QtWireMinBytes<T>::value;
}

// Declared ahead because readElement and readVector call each other for nested vectors.
template <class T>
void readVector(QDataStream& stream, QVector<T>& values);

template <class T>
void readElement(QDataStream& stream, T& element) {
  stream >> element;
}
// The more specialised overload wins for vectors, so inner counts get the same check instead of
// going to Qt's unchecked reader.
template <class T>
void readElement(QDataStream& stream, QVector<T>& element) {
  readVector(stream, element);
}

// Qt's own vector form, but a count that the remaining bytes cannot hold is refused before
// anything is allocated.
template <class T>
void readVector(QDataStream& stream, QVector<T>& values) {
  // Cleared first, so the caller sees an empty vector after any failure, never old or partial
  // contents.
  values.clear();
  quint32 count = 0;
  stream >> count;
  if (stream.status() != QDataStream::Ok)
    return;
  QIODevice* device = stream.device();
  const qint64 left = device != nullptr ? device->bytesAvailable() : 0;
  // A count of 1000 doubles in double precision needs 8000 bytes, so with 100 bytes left it is
  // refused. The product is formed in 64 bits, where a 32-bit count times at most 8 cannot
  // overflow. Without a device only a count of 0 passes.
  if (static_cast<quint64>(count) * minWireBytes<T>(stream) >
      static_cast<quint64>(qMax<qint64>(left, 0))) {
    SafeDataStream(&stream).setStatus(QDataStream::ReadCorruptData);
    return;
  }
  QVector<T> result(static_cast<int>(count));
  for (T& element : result) {
    readElement(stream, element);
    if (stream.status() != QDataStream::Ok)
      return;
  }
  values = std::move(result);
}

template <class T>
void saveVector(QDataStream& stream, const void* data) {
  stream << *static_cast<const QVector<T>*>(data);
}

template <class T>
void loadVector(QDataStream& stream, void* data) {
  readVector(stream, *static_cast<QVector<T>*>(data));
}

// Binds the type-erased save and load functions to the vector's type id. Writing keeps Qt's own
// operator; only loading is replaced.
template <class T>
void registerVector() {
  const int id = qRegisterMetaType<QVector<T>>();
  QMetaType::registerStreamOperators(id, &saveVector<T>, &loadVector<T>);
}

}  // namespace

void registerCommonMetaTypes() {
  static std::once_flag once;
  // Threads that arrive during the first run wait for it to finish, so no caller returns before
  // the types are registered.
  std::call_once(once, [] {
    registerVector<double>();
    registerVector<qint8>();
    registerVector<quint8>();
    registerVector<int>();
    registerVector<quint32>();
    registerVector<qint64>();
    registerVector<quint64>();
    registerVector<QString>();
    registerVector<QVariant>();
    registerVector<QVector<double>>();
    registerVector<QVector<qint8>>();
    registerVector<QVector<quint8>>();
    registerVector<QVector<qint32>>();
    registerVector<QVector<quint32>>();
    registerVector<QVector<qint64>>();
    registerVector<QVector<quint64>>();
    // A QVariant writes the name of a user type into the stream, so this name is part of the data
    // format and must match on both sides.
    qRegisterMetaType<BoxedInt64>("BoxedInt64");
    qRegisterMetaTypeStreamOperators<BoxedInt64>("BoxedInt64");
    qRegisterMetaType<BoxedUInt64>("BoxedUInt64");
    qRegisterMetaTypeStreamOperators<BoxedUInt64>("BoxedUInt64");
  });
}

QList<QColor> getDefaultColorList() {
  return {QColor(Qt::red),        QColor(Qt::blue),     QColor(Qt::green),
          QColor(Qt::darkRed),    QColor(Qt::darkBlue), QColor(Qt::darkGreen),
          QColor(Qt::gray),       QColor(Qt::cyan),     QColor(Qt::magenta),
          QColor(Qt::yellow),     QColor(Qt::darkCyan), QColor(Qt::darkMagenta),
          QColor(Qt::darkYellow), QColor(Qt::darkGray)};
}

void getDefaultColorList(QList<QColor>& colors, int& next_index) {
  colors = getDefaultColorList();
  next_index = 0;
}
