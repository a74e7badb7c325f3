#pragma once
// One 64-bit key per unordered pair of point numbers: the smaller number in the high half, so
// sorted keys run by ascending smaller, then larger point number.

#include <QtGlobal>

#include <algorithm>

namespace Core {
namespace Mesh {

inline quint64 pointPairKey(qint32 a, qint32 b) {
  const quint32 lo = quint32(std::min(a, b));
  const quint32 hi = quint32(std::max(a, b));
  return (quint64(lo) << 32) | hi;
}

inline qint32 pairSmaller(quint64 key) {
  return qint32(key >> 32);
}
inline qint32 pairLarger(quint64 key) {
  return qint32(key & 0xffffffffu);
}

}  // namespace Mesh
}  // namespace Core
