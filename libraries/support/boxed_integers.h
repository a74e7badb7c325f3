#pragma once
// One 64-bit integer carried as an opaque value. Script numbers are doubles and
// lose integers above 2^53; a boxed value passes through a script unchanged.
#include <QMetaType>
#include <QtGlobal>

class BoxedInt64 {
 public:
  BoxedInt64() = default;
  explicit BoxedInt64(qint64 value) : value_(value) {}
  qint64 value() const { return value_; }
  void setValue(qint64 value) { value_ = value; }
  bool operator==(const BoxedInt64& other) const { return value_ == other.value_; }
  bool operator!=(const BoxedInt64& other) const { return value_ != other.value_; }

 private:
  qint64 value_ = 0;
};

class BoxedUInt64 {
 public:
  BoxedUInt64() = default;
  explicit BoxedUInt64(quint64 value) : value_(value) {}
  quint64 value() const { return value_; }
  void setValue(quint64 value) { value_ = value; }
  bool operator==(const BoxedUInt64& other) const { return value_ == other.value_; }
  bool operator!=(const BoxedUInt64& other) const { return value_ != other.value_; }

 private:
  quint64 value_ = 0;
};

Q_DECLARE_METATYPE(BoxedInt64)
Q_DECLARE_METATYPE(BoxedUInt64)
