#pragma once
// Searches, signs and sorts over index lists (int32) and real lists (double). Searches append
// the 0-based positions they find, in increasing order, and never clear their output.

#include <QVector>

namespace Core {
namespace Mesh {

void findEqual(const QVector<qint32>& list, qint32 value, QVector<qint32>& out);
void findGreater(const QVector<qint32>& list, qint32 value, QVector<qint32>& out);
void findNotEqual(const QVector<qint32>& list, qint32 value, QVector<qint32>& out);
// The elements taken as reals.
void findNotEqualReal(const QVector<qint32>& list, double value, QVector<qint32>& out);
void findEqualReal(const QVector<double>& list, double value, QVector<qint32>& out);
void findLessReal(const QVector<double>& list, double value, QVector<qint32>& out);
void findLessOrEqualReal(const QVector<double>& list, double value, QVector<qint32>& out);
void selectAboveThreshold(const QVector<double>& list, double threshold, QVector<qint32>& out);

// -1, 0 or 1.
int signOfInt(int a);
// v / |v| for each value, 0 for 0.
QVector<double> signOfValues(const QVector<double>& list);

// Sorts ascending (equal values keep their order) and returns, for each sorted element, its
// position before the sort.
QVector<qint32> sortWithPositions(QVector<qint32>& list);
// The same for reals, the positions appended to `out`.
void sortRealWithPermutation(QVector<double>& list, QVector<qint32>& out);

}  // namespace Mesh
}  // namespace Core
