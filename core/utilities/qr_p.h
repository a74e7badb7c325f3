#pragma once
// Economy QR factorisation for the pole identification of vector fitting.
// Private to core/utilities.

#include <QVector>

namespace Core {
namespace Utilities {

// A (ARow × ACol, row-major) = Q·R with Q (ARow × ACol, row-major) having
// orthonormal columns and R upper triangular. R must hold at least k·k values,
// k = min(ACol, ARow); its leading k·k values receive R row-major (stride k).
// Throws ELogicError on a size mismatch or a LAPACK failure.
void qr(const QVector<double>& A, QVector<double>& R, QVector<double>& Q, int ACol, int ARow);

// The same factorisation without forming Q, for callers that only need R.
void qrTriangularFactor(const QVector<double>& A, QVector<double>& R, int ACol, int ARow);

}  // namespace Utilities
}  // namespace Core
