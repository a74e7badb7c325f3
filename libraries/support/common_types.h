#pragma once
// Value types shared by both processes, their registration with Qt's meta-type system, and
// the default curve colours.

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QtGlobal>

class QDataStream;
class SafeDataStream;

// One 64-bit integer each; the script layer passes 64-bit integers in them because script
// numbers cannot hold every such value exactly.
struct BoxedInt64 {
  qint64 value = 0;
};
struct BoxedUInt64 {
  quint64 value = 0;
};
inline bool operator==(const BoxedInt64& a, const BoxedInt64& b) {
  return a.value == b.value;
}
inline bool operator==(const BoxedUInt64& a, const BoxedUInt64& b) {
  return a.value == b.value;
}

// Written as one signed 64-bit integer; read through the checked stream, assigned only when
// the read succeeded.
QDataStream& operator<<(QDataStream& stream, const BoxedInt64& boxed);
QDataStream& operator>>(QDataStream& stream, BoxedInt64& boxed);
QDataStream& operator<<(QDataStream& stream, const BoxedUInt64& boxed);
QDataStream& operator>>(QDataStream& stream, BoxedUInt64& boxed);

// The same forms on the checked stream (data chunks of the job channel).
SafeDataStream& operator<<(SafeDataStream& stream, const BoxedInt64& boxed);
SafeDataStream& operator>>(SafeDataStream& stream, BoxedInt64& boxed);
SafeDataStream& operator<<(SafeDataStream& stream, const BoxedUInt64& boxed);
SafeDataStream& operator>>(SafeDataStream& stream, BoxedUInt64& boxed);

Q_DECLARE_METATYPE(BoxedInt64)
Q_DECLARE_METATYPE(BoxedUInt64)

// Registers, with data-stream operators: QVector of double, qint8, quint8, int, quint32,
// qint64, quint64, QString, QVariant; QVector<QVector<...>> of double, qint8, quint8, qint32,
// quint32, qint64, quint64; BoxedInt64 and BoxedUInt64. The vectors keep Qt's own form
// (quint32 count, elements) but their readers bound the count by the bytes left. Runs once per
// process; later calls do nothing.
void registerCommonMetaTypes();

// The 14 automatic curve colours, in order: red, blue, green, dark red, dark blue, dark
// green, gray, cyan, magenta, yellow, dark cyan, dark magenta, dark yellow, dark gray.
QList<QColor> getDefaultColorList();
// The same list into colors, with next_index reset to 0 (for plots that cycle through it).
void getDefaultColorList(QList<QColor>& colors, int& next_index);
