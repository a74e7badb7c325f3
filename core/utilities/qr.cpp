/*
 * Factors a row-major matrix by Householder reflections through LAPACK. Both entry points check
 * sizes, allocate the buffers and call factorize, which writes R and leaves the reflectors in work
 * and tau. qr then turns those into Q, while qrTriangularFactor drops them and saves that step.
 */
#include "core/utilities/qr_p.h"

#include <algorithm>

#include "core/utilities/lapack_p.h"
#include "libraries/support/errors.h"

namespace Core {
namespace Utilities {

namespace {

// Column-major copy of A factored in place by DGEQRF; R written row-major.
void factorize(const QVector<double>& A, QVector<double>& R, int ACol, int ARow,
               QVector<double>& work, QVector<double>& tau, QVector<double>& workspace) {
  const int k = std::min(ACol, ARow);
  // LAPACK runs column-major here, so with ARow = 3 and ACol = 2, A[2] (row 1, column 0) goes to
  // work[1].
  for (int i = 0; i < ARow; ++i)
    for (int j = 0; j < ACol; ++j) work[i + j * ARow] = A[i * ACol + j];

  // A workspace length of -1 only asks for the best size, returned in query; work is not factored
  // yet.
  double query = 0.0;
  lapack_int info = LAPACKE_dgeqrf_work(LAPACK_COL_MAJOR, ARow, ACol, work.data(),
                                        std::max(1, ARow), tau.data(), &query, -1);
  if (info != 0)
    UTILITIES_THROW_LOGIC_ERROR(Detail::illegalParameterText("QR factorization", info));
  workspace.resize(std::max(1, static_cast<int>(query)));
  info = LAPACKE_dgeqrf_work(LAPACK_COL_MAJOR, ARow, ACol, work.data(), std::max(1, ARow),
                             tau.data(), workspace.data(), workspace.size());
  if (info != 0)
    UTILITIES_THROW_LOGIC_ERROR(Detail::illegalParameterText("QR factorization", info));

  // Below the diagonal work holds reflector data, not zeros, so zeros are written explicitly.
  // Values of R beyond k·k stay untouched.
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j) R[i * k + j] = j < i ? 0.0 : work[i + j * ARow];
}

}  // namespace

void qr(const QVector<double>& A, QVector<double>& R, QVector<double>& Q, int ACol, int ARow) {
  const int k = std::min(ACol, ARow);
  QVector<double> work(A.size());
  QVector<double> tau(std::max(1, k));
  UTILITIES_HARD_ASSERT(A.size() == ACol * ARow && Q.size() == ACol * ARow);
  UTILITIES_HARD_ASSERT(R.size() >= k * k);
  QVector<double> workspace;
  factorize(A, R, ACol, ARow, work, tau, workspace);

  // DORGQR overwrites the reflectors with Q, so R must already be copied out. It requires ACol ≤
  // ARow; a wider A ends in the throw below.
  const lapack_int info =
      LAPACKE_dorgqr_work(LAPACK_COL_MAJOR, ARow, ACol, k, work.data(), std::max(1, ARow),
                          tau.data(), workspace.data(), workspace.size());
  if (info != 0)
    UTILITIES_THROW_LOGIC_ERROR(Detail::illegalParameterText("Quad Prog", info));
  for (int i = 0; i < ARow; ++i)
    for (int j = 0; j < ACol; ++j) Q[i * ACol + j] = work[i + j * ARow];
}

void qrTriangularFactor(const QVector<double>& A, QVector<double>& R, int ACol, int ARow) {
  const int k = std::min(ACol, ARow);
  UTILITIES_HARD_ASSERT(A.size() == ACol * ARow && R.size() >= k * k);
  QVector<double> work(A.size());
  QVector<double> tau(std::max(1, k));
  QVector<double> workspace;
  factorize(A, R, ACol, ARow, work, tau, workspace);
}

}  // namespace Utilities
}  // namespace Core
