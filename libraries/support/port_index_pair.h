#pragma once
// A (row, column) pair of 0-based matrix element indices; the key of per-element results.

#include <QHashFunctions>
#include <QtGlobal>

struct PortIndexPair {
  PortIndexPair() = default;
  PortIndexPair(qint32 row_index, qint32 column_index) : row(row_index), column(column_index) {}

  qint32 row = 0;
  qint32 column = 0;
};

inline bool operator==(const PortIndexPair& a, const PortIndexPair& b) {
  return a.row == b.row && a.column == b.column;
}
inline bool operator!=(const PortIndexPair& a, const PortIndexPair& b) {
  return !(a == b);
}
// Row-major order, so maps keyed by pairs iterate element by element.
inline bool operator<(const PortIndexPair& a, const PortIndexPair& b) {
  return a.row != b.row ? a.row < b.row : a.column < b.column;
}
inline uint qHash(const PortIndexPair& pair, uint seed = 0) {
  return ::qHash((static_cast<quint64>(static_cast<quint32>(pair.row)) << 32) |
                     static_cast<quint32>(pair.column),
                 seed);
}
