#pragma once
// Marker table of a pole list: 0 real pole, 1 first pole of a complex pair,
// 2 second pole of a pair. Private to core/utilities.

#include <QVector>

#include "core/utilities/utilities.h"

namespace Core {
namespace Utilities {
namespace Detail {

enum PoleMarker { RealPole = 0, PairFirst = 1, PairSecond = 2 };

// Marks poles[0..N-1] into a table of tableSize ≥ N entries (zeros first).
// The partner mark of a pair that starts at the last position is written only
// when the table has a place for it. lonePairStart, when given, is set to
// whether the last pole starts a pair without partner (m > 0).
QVector<int> markPoles(const ComplexVector& poles, int N, int tableSize,
                       bool* lonePairStart = nullptr);

}  // namespace Detail
}  // namespace Utilities
}  // namespace Core
