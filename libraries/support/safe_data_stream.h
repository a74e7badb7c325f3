#pragma once
// SafeDataStream: the checked binary stream through which every record, message payload and
// drag-and-drop payload is written and read.
//
// It wraps a QDataStream (version 12, big-endian, doubles in double precision) and adds:
//  - every reader first looks at the status; once it is not Ok the read is skipped and the
//    warning ">>(): Datastream status is not OK." is logged instead;
//  - texts and byte arrays travel as a signed 64-bit byte count plus the bytes (texts as
//    UTF-8), container counts as 64-bit numbers;
//  - every count and length read is bounded by 2^31 and by the bytes actually left on the
//    device before anything is allocated; an impossible count marks the data corrupt (one
//    log line) and yields an empty container;
//  - status changes made by the program are logged (setStatus).
// Writers never look at the status; a write failure shows only in the wrapped status.
//
// Wire forms (big-endian): int32 and enumerations 4 bytes; 64-bit integers 8 bytes; double 8
// bytes; bool and 8-bit integers 1 byte; complex double = real, imaginary; QPointF = x, y;
// QPolygonF = Qt's own form (quint32 count, points); PortIndexPair = row, column (int32);
// vectors = count, elements; maps and hashes = count, key and value per entry in iteration
// order.
//
// Native forms (a 32-bit count, Qt's own QString/QByteArray forms) exist for compatibility:
// they are in force only while setNativeFormsEnabled(true) and the top mark of the matching
// push/pop stack is true. Nothing in the system turns them on.
//
// Records write an int32 version first and check it themselves; a record reader that rejects
// its data calls setStatus(QDataStream::ReadCorruptData).

#include "libraries/support/port_index_pair.h"

#include <QByteArray>
#include <QDataStream>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QVector>

#include <complex>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// Fewest bytes one element of T takes on the wire; used to bound counts by the bytes left.
// Record types may specialise it; the default of 1 is always a safe bound.
template <class T, class Enable = void>
struct SafeStreamMinBytes {
  static constexpr qint64 value = 1;
};
// A wrapped stream in single precision writes doubles in 4 bytes.
template <class T>
struct SafeStreamMinBytes<T, std::enable_if_t<std::is_arithmetic<T>::value>> {
  static constexpr qint64 value = std::is_floating_point<T>::value ? 4 : sizeof(T);
};
template <class T>
struct SafeStreamMinBytes<T, std::enable_if_t<std::is_enum<T>::value>> {
  static constexpr qint64 value = 4;
};
template <>
struct SafeStreamMinBytes<std::complex<double>> {
  static constexpr qint64 value = 8;
};
template <>
struct SafeStreamMinBytes<QPointF> {
  static constexpr qint64 value = 8;
};
template <>
struct SafeStreamMinBytes<PortIndexPair> {
  static constexpr qint64 value = 8;
};
// Texts, byte arrays and nested containers: at least a count (4 bytes in the native form).
template <>
struct SafeStreamMinBytes<QString> {
  static constexpr qint64 value = 4;
};
template <>
struct SafeStreamMinBytes<QByteArray> {
  static constexpr qint64 value = 4;
};
template <class T>
struct SafeStreamMinBytes<QVector<T>> {
  static constexpr qint64 value = 4;
};
template <class T>
struct SafeStreamMinBytes<QList<T>> {
  static constexpr qint64 value = 4;
};
template <class T>
struct SafeStreamMinBytes<std::vector<T>> {
  static constexpr qint64 value = 4;
};

// Items that start with a length or count of their own (texts, byte arrays, containers).
template <class T>
struct SafeStreamCounted : std::false_type {};
template <>
struct SafeStreamCounted<QString> : std::true_type {};
template <>
struct SafeStreamCounted<QByteArray> : std::true_type {};
template <class T>
struct SafeStreamCounted<QVector<T>> : std::true_type {};
template <class T>
struct SafeStreamCounted<QList<T>> : std::true_type {};
template <class T>
struct SafeStreamCounted<std::vector<T>> : std::true_type {};
template <class K, class V>
struct SafeStreamCounted<QMap<K, V>> : std::true_type {};
template <class K, class V>
struct SafeStreamCounted<QHash<K, V>> : std::true_type {};

// Containers whose elements are doubles laid out contiguously (complex values as real,
// imaginary pairs); these are streamed in bulk.
template <class C>
struct SafeStreamDoubleBlock {
  static constexpr int doubles_per_element = 0;
};
template <>
struct SafeStreamDoubleBlock<QVector<double>> {
  static constexpr int doubles_per_element = 1;
};
template <>
struct SafeStreamDoubleBlock<std::vector<double>> {
  static constexpr int doubles_per_element = 1;
};
template <>
struct SafeStreamDoubleBlock<QVector<std::complex<double>>> {
  static constexpr int doubles_per_element = 2;
};
template <>
struct SafeStreamDoubleBlock<std::vector<std::complex<double>>> {
  static constexpr int doubles_per_element = 2;
};

class SafeDataStream {
 public:
  // Read-only over a constant array.
  explicit SafeDataStream(const QByteArray& data);
  // Over an array being filled: QIODevice::WriteOnly truncates, WriteOnly | Append writes
  // behind what the array already holds (a reserved header, for instance).
  explicit SafeDataStream(QByteArray* data, QIODevice::OpenMode mode = QIODevice::WriteOnly);
  // Wraps a stream handed in by Qt (meta-type stream operators) without owning it and without
  // touching its version or precision.
  explicit SafeDataStream(QDataStream* stream);
  ~SafeDataStream();

  SafeDataStream(const SafeDataStream&) = delete;
  SafeDataStream& operator=(const SafeDataStream&) = delete;

  // The wrapped stream. Record writers may write scalars to it directly.
  QDataStream* stream_;

  QDataStream::Status status() const { return stream_->status(); }
  bool ok() const { return stream_->status() == QDataStream::Ok; }
  bool atEnd() const { return stream_->atEnd(); }
  // Logs the change (see the .cpp) and passes it on; the first failure is kept.
  void setStatus(QDataStream::Status status);

  void setNativeFormsEnabled(bool enabled) { native_forms_enabled_ = enabled; }
  bool nativeFormsEnabled() const { return native_forms_enabled_; }
  void pushNativeCountForm(bool native);
  bool popNativeCountForm();
  void pushNativeTextForm(bool native);
  bool popNativeTextForm();
  bool nativeCountFormInForce() const;
  bool nativeTextFormInForce() const;

  // Bytes left to read on the wrapped device (0 without a device).
  qint64 bytesLeft() const;

  // Fewest bytes one item of T takes on this stream in the forms now in force (byte order,
  // floating-point precision, native marks); bounds container counts by the bytes left.
  template <class T>
  qint64 minWireBytes() const {
    if constexpr (std::is_same<T, double>::value) {
      return doubleWireBytes();
    } else if constexpr (std::is_same<T, std::complex<double>>::value ||
                         std::is_same<T, QPointF>::value) {
      return 2 * doubleWireBytes();
    } else if constexpr (std::is_same<T, QString>::value || std::is_same<T, QByteArray>::value) {
      return nativeTextFormInForce() ? 4 : 8;
    } else if constexpr (SafeStreamCounted<T>::value) {
      return nativeCountFormInForce() ? 4 : 8;
    } else {
      return SafeStreamMinBytes<T>::value;
    }
  }

  // ---- Writers -------------------------------------------------------------------------
  SafeDataStream& operator<<(qint8 value);
  SafeDataStream& operator<<(quint8 value);
  SafeDataStream& operator<<(qint32 value);
  SafeDataStream& operator<<(quint32 value);
  SafeDataStream& operator<<(qint64 value);
  SafeDataStream& operator<<(quint64 value);
  SafeDataStream& operator<<(long value) { return *this << static_cast<qint64>(value); }
  SafeDataStream& operator<<(unsigned long value) { return *this << static_cast<quint64>(value); }
  SafeDataStream& operator<<(bool value);
  SafeDataStream& operator<<(double value);
  // A C string would silently turn into a bool; write a QString or QByteArray instead.
  SafeDataStream& operator<<(const char*) = delete;
  template <class E, std::enable_if_t<std::is_enum<E>::value, int> = 0>
  SafeDataStream& operator<<(E value) {
    return *this << static_cast<qint32>(value);
  }
  SafeDataStream& operator<<(const std::complex<double>& value);
  SafeDataStream& operator<<(const QPointF& value);
  SafeDataStream& operator<<(const QPolygonF& value);
  SafeDataStream& operator<<(const PortIndexPair& value);
  SafeDataStream& operator<<(const QString& text);
  SafeDataStream& operator<<(const QByteArray& bytes);

  template <class T>
  SafeDataStream& operator<<(const QVector<T>& values) {
    return writeSequence(values);
  }
  template <class T>
  SafeDataStream& operator<<(const QList<T>& values) {
    return writeSequence(values);
  }
  template <class T>
  SafeDataStream& operator<<(const std::vector<T>& values) {
    return writeSequence(values);
  }
  template <class K, class V>
  SafeDataStream& operator<<(const QMap<K, V>& map) {
    return writeAssociative(map);
  }
  template <class K, class V>
  SafeDataStream& operator<<(const QHash<K, V>& hash) {
    return writeAssociative(hash);
  }

  // ---- Checked readers -----------------------------------------------------------------
  SafeDataStream& operator>>(qint8& value);
  SafeDataStream& operator>>(quint8& value);
  SafeDataStream& operator>>(qint32& value);
  SafeDataStream& operator>>(quint32& value);
  SafeDataStream& operator>>(qint64& value);
  SafeDataStream& operator>>(quint64& value);
  SafeDataStream& operator>>(long& value);
  SafeDataStream& operator>>(unsigned long& value);
  SafeDataStream& operator>>(bool& value);
  SafeDataStream& operator>>(double& value);
  // Enumerations: an int32, stored only while the status stays Ok; not range-checked.
  template <class E, std::enable_if_t<std::is_enum<E>::value, int> = 0>
  SafeDataStream& operator>>(E& value) {
    if (!checkReadable())
      return *this;
    qint32 code = 0;
    *this >> code;
    if (ok())
      value = static_cast<E>(code);
    return *this;
  }
  SafeDataStream& operator>>(std::complex<double>& value);
  SafeDataStream& operator>>(QPointF& value);
  SafeDataStream& operator>>(QPolygonF& value);
  SafeDataStream& operator>>(PortIndexPair& value);
  SafeDataStream& operator>>(QString& text);
  SafeDataStream& operator>>(QByteArray& bytes);

  // QVector and QList: the target is empty after a refused count; otherwise it gets all count
  // elements, those after a failed element left at their zero value.
  template <class T>
  SafeDataStream& operator>>(QVector<T>& values) {
    return readQtSequence(values);
  }
  template <class T>
  SafeDataStream& operator>>(QList<T>& values) {
    return readQtSequence(values);
  }
  // std::vector: the result is kept only when the whole read succeeded.
  template <class T>
  SafeDataStream& operator>>(std::vector<T>& values) {
    if (!checkReadable())
      return *this;
    values.clear();
    quint64 count = 0;
    if (!readCount(count, minWireBytes<T>(), sizeof(T)))
      return *this;
    std::vector<T> result(static_cast<size_t>(count));
    constexpr int k = SafeStreamDoubleBlock<std::vector<T>>::doubles_per_element;
    if constexpr (k > 0) {
      readDoubles(reinterpret_cast<double*>(result.data()), static_cast<qint64>(count) * k);
    } else {
      for (T& element : result) {
        *this >> element;
        if (!ok())
          return *this;
      }
    }
    if (ok())
      values = std::move(result);
    return *this;
  }
  // Maps and hashes: a repeated key keeps the later value; empty after any failure.
  template <class K, class V>
  SafeDataStream& operator>>(QMap<K, V>& map) {
    return readAssociative(map);
  }
  template <class K, class V>
  SafeDataStream& operator>>(QHash<K, V>& hash) {
    return readAssociative(hash);
  }

  // ---- Building blocks for record readers ------------------------------------------------
  // Logs the refusal line and returns false when the status is not Ok.
  bool checkReadable();
  // Reads a container count in the form in force and checks it against 2^31 and the bytes
  // left (count * min_element_bytes); a bad count sets ReadCorruptData. Then probes the
  // allocation of count * element_size bytes (failure: ReadCorruptData and std::bad_alloc).
  // Returns whether the container may be built.
  bool readCount(quint64& count, qint64 min_element_bytes, qint64 element_size);
  void writeCount(qint64 count);

 private:
  template <class C>
  SafeDataStream& writeSequence(const C& values) {
    writeCount(static_cast<qint64>(values.size()));
    constexpr int k = SafeStreamDoubleBlock<C>::doubles_per_element;
    if constexpr (k > 0) {
      writeDoubles(reinterpret_cast<const double*>(values.data()),
                   static_cast<qint64>(values.size()) * k);
    } else {
      for (const auto& element : values) *this << element;
    }
    return *this;
  }
  template <class C>
  SafeDataStream& writeAssociative(const C& map) {
    writeCount(static_cast<qint64>(map.size()));
    for (auto it = map.cbegin(); it != map.cend(); ++it) *this << it.key() << it.value();
    return *this;
  }
  template <class C>
  SafeDataStream& readQtSequence(C& values) {
    using T = typename C::value_type;
    if (!checkReadable())
      return *this;
    values.clear();
    quint64 count = 0;
    if (!readCount(count, minWireBytes<T>(), sizeof(T)))
      return *this;
    C result;
    constexpr int k = SafeStreamDoubleBlock<C>::doubles_per_element;
    if constexpr (k > 0) {
      result.resize(static_cast<int>(count));
      readDoubles(reinterpret_cast<double*>(result.data()), static_cast<qint64>(count) * k);
    } else {
      result.reserve(static_cast<int>(count));
      for (quint64 i = 0; i < count; ++i) result.append(T());
      // Stop at the first failed element: one log line for the container, not one per element.
      for (T& element : result) {
        *this >> element;
        if (!ok())
          break;
      }
    }
    values = std::move(result);
    return *this;
  }
  template <class C>
  SafeDataStream& readAssociative(C& map) {
    using K = typename C::key_type;
    using V = typename C::mapped_type;
    if (!checkReadable())
      return *this;
    map.clear();
    quint64 count = 0;
    if (!readCount(count, minWireBytes<K>() + minWireBytes<V>(), 0))
      return *this;
    for (quint64 i = 0; i < count && ok(); ++i) {
      K key{};
      V value{};
      *this >> key;
      if (!ok())
        break;
      *this >> value;
      if (!ok())
        break;
      map.insert(key, value);
    }
    if (!ok())
      map.clear();
    return *this;
  }

  // Bulk forms of n doubles in the stream's byte order and precision. A short read leaves the
  // doubles not read at zero (status ReadPastEnd, no refusal lines).
  void writeDoubles(const double* values, qint64 n);
  qint64 doubleWireBytes() const;
  void readDoubles(double* values, qint64 n);

  bool owns_stream_;
  std::unique_ptr<std::vector<bool>> native_count_stack_;
  std::unique_ptr<std::vector<bool>> native_text_stack_;
  bool native_forms_enabled_ = false;
};
