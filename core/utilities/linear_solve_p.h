#pragma once
// Factor-once solvers behind calcLinearSystem, for callers that solve one
// matrix against many right-hand sides. Private to core/utilities.

#include <QVector>

namespace Core {
namespace Utilities {
namespace Detail {

// Whether the n × n row-major matrix a equals its transpose exactly.
inline bool isSymmetric(const double* a, int n) {
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (a[i * n + j] != a[j * n + i])
        return false;
  return true;
}

// Solves the m × n system a·X = B (a row-major, m ≥ n) for nrhs right-hand
// sides stored one after another in B, each m values long. Square systems use
// Cholesky when a is symmetric positive definite and LU otherwise; taller
// ones are solved in the least-squares sense by one QR (LQ of the stored
// transpose). Solution j replaces B[j·m .. j·m + n − 1].
// Throws ELogicError for a singular or rank-deficient matrix.
void solveLinearSystems(const QVector<double>& a, int m, int n, double* B, int nrhs);

}  // namespace Detail
}  // namespace Utilities
}  // namespace Core
