#include "core/utilities/utilities.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/utilities/lapack_p.h"
#include "core/utilities/linear_solve_p.h"
#include "libraries/math/dense_kernels.h"
#include "libraries/support/errors.h"

namespace Core {
namespace Utilities {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("Core::Utilities", text);
}

// Failures of the factor-once solvers carry the name of the public entry
// point, which is what users of the messages know.
constexpr const char* kLinearSystemFunction =
    "void Core::Utilities::calcLinearSystem(const QVector<double>&, QVector<double>&, int, int)";

[[noreturn]] void linearSystemFailure(const QString& message, int line) {
  throwLogicError(message, kLinearSystemFunction, Detail::kUtilitiesSource, line);
}

}  // namespace

void SVD(int n, const ComplexVector& A, QVector<double>& S, ComplexVector& U, ComplexVector& VT) {
  UTILITIES_HARD_ASSERT(n >= 0 && A.size() >= n * n && S.size() >= n && U.size() >= n * n &&
                        VT.size() >= n * n);
  const lapack_int info =
      DenseKernels::SingularValues(n).decompose(A.constData(), S.data(), U.data(), VT.data());
  if (info != 0)
    UTILITIES_THROW_LOGIC_ERROR(tr("Error performing SVD."));
}

double largestSingularValue(int n, const ComplexVector& A) {
  if (n < 1)
    return 0.0;
  UTILITIES_HARD_ASSERT(A.size() >= n * n);
  QVector<double> S(n);
  // A failure leaves whatever ZGESVD put into S[0]; callers only compare it.
  // A non-finite matrix has no singular value: NaN, never a passive-looking 0.
  if (DenseKernels::SingularValues(n).values(A.constData(), S.data()) ==
      DenseKernels::kNonFiniteInput)
    return std::numeric_limits<double>::quiet_NaN();
  return S[0];
}

void getLeastSquareMethodMatrix(const QVector<double>& a, const QVector<double>& b, int m, int n,
                                QVector<double>& a1, QVector<double>& b1) {
  // The condition's text is part of the failure message; keep its spelling.
  // clang-format off
  UTILITIES_HARD_ASSERT(a.size() == n*m && b.size() == m && a1.size() == n*n && b1.size() == n);
  // clang-format on
  if (n == 0)
    return;
  double* a1Data = a1.data();
  double* b1Data = b1.data();
  if (m == 0) {
    std::fill(a1Data, a1Data + n * n, 0.0);
    std::fill(b1Data, b1Data + n, 0.0);
    return;
  }
  cblas_dgemv(CblasRowMajor, CblasTrans, m, n, 1.0, a.constData(), n, b.constData(), 1, 0.0, b1Data,
              1);
  cblas_dgemm(CblasRowMajor, CblasTrans, CblasNoTrans, n, n, m, 1.0, a.constData(), n,
              a.constData(), n, 0.0, a1Data, n);
}

void matrInverse(const QVector<double>& a, int n, QVector<double>& out) {
  UTILITIES_HARD_ASSERT(n >= 0 && a.size() >= n * n && out.size() >= n * n);
  QVector<double> work(a);
  if (DenseKernels::luInverse(n, work.data()) != 0)
    UTILITIES_THROW_LOGIC_ERROR(tr("Error performing matrix inversion."));
  std::copy(work.constBegin(), work.constBegin() + n * n, out.data());
}

void matrInverse(const ComplexVector& a, int n, ComplexVector& out) {
  UTILITIES_HARD_ASSERT(n >= 0 && a.size() >= n * n && out.size() >= n * n);
  ComplexVector work(a);
  if (DenseKernels::luInverse(n, work.data()) != 0)
    UTILITIES_THROW_LOGIC_ERROR(tr("Error performing matrix inversion."));
  std::copy(work.constBegin(), work.constBegin() + n * n, out.data());
}

namespace Detail {

void solveLinearSystems(const QVector<double>& a, int m, int n, double* B, int nrhs) {
  UTILITIES_HARD_ASSERT(a.size() == n * m && m >= n && n >= 0 && nrhs >= 0);
  if (n == 0 || nrhs == 0)
    return;
  const auto finite = [](const double* values, size_t count) {
    for (size_t i = 0; i < count; ++i)
      if (!std::isfinite(values[i]))
        return false;
    return true;
  };
  if (!finite(a.constData(), size_t(a.size())) || !finite(B, size_t(m) * size_t(nrhs)))
    linearSystemFailure(tr("Calculate Linear System: The system holds non-finite values."),
                        __LINE__);
  QVector<double> work(a);
  if (m == n) {
    // The stored array is aᵀ to LAPACK. A symmetric matrix is its own
    // transpose, so Cholesky applies directly; otherwise factor aᵀ by LU and
    // solve with its transpose.
    if (Detail::isSymmetric(a.constData(), n)) {
      if (LAPACKE_dpotrf_work(LAPACK_COL_MAJOR, 'L', n, work.data(), n) == 0) {
        const lapack_int info =
            LAPACKE_dpotrs_work(LAPACK_COL_MAJOR, 'L', n, nrhs, work.data(), n, B, m);
        if (info != 0)
          linearSystemFailure(Detail::illegalParameterText("Calculate Linear System", info),
                              __LINE__);
        return;
      }
      work = a;  // not positive definite: LU below
    }
    QVector<lapack_int> pivots(n);
    lapack_int info = LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, n, n, work.data(), n, pivots.data());
    if (info > 0)
      linearSystemFailure(tr("Calculate Linear System: The matrix is singular."), __LINE__);
    if (info == 0)
      info =
          LAPACKE_dgetrs_work(LAPACK_COL_MAJOR, 'T', n, nrhs, work.data(), n, pivots.data(), B, m);
    if (info != 0)
      linearSystemFailure(Detail::illegalParameterText("Calculate Linear System", info), __LINE__);
    return;
  }
  // LAPACK sees the n × m matrix aᵀ; TRANS = T asks for the least-squares
  // solution of (aᵀ)ᵀ·x = b, which is a·x = b.
  double query = 0.0;
  lapack_int info =
      LAPACKE_dgels_work(LAPACK_COL_MAJOR, 'T', n, m, nrhs, work.data(), n, B, m, &query, -1);
  if (info != 0)
    linearSystemFailure(Detail::illegalParameterText("Calculate Linear System", info), __LINE__);
  const int lwork = std::max(1, static_cast<int>(query));
  QVector<double> workspace(lwork);
  info = LAPACKE_dgels_work(LAPACK_COL_MAJOR, 'T', n, m, nrhs, work.data(), n, B, m,
                            workspace.data(), lwork);
  if (info > 0)
    linearSystemFailure(tr("Calculate Linear System: The matrix does not have full rank."),
                        __LINE__);
  if (info != 0)
    linearSystemFailure(Detail::illegalParameterText("Calculate Linear System", info), __LINE__);
}

}  // namespace Detail

void calcLinearSystem(const QVector<double>& a, QVector<double>& b, int m, int n) {
  UTILITIES_HARD_ASSERT(a.size() == n * m && b.size() == m && m >= n);
  // Solve on a copy so that b is untouched when the solve fails.
  QVector<double> x(b);
  Detail::solveLinearSystems(a, m, n, x.data(), 1);
  std::copy(x.constBegin(), x.constBegin() + n, b.begin());
}

bool isRealPole(const std::complex<double>& z) {
  const double re = std::abs(z.real());
  if (re < 1e-5)
    return true;
  return std::abs(z.imag()) < 1e-5 * re;
}

double complexMagnitude(const std::complex<double>& z) {
  return std::sqrt(z.real() * z.real() + z.imag() * z.imag());
}

}  // namespace Utilities
}  // namespace Core
