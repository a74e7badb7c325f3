#pragma once
// Dense linear algebra behind the rational fitting and the passivity code:
// singular values, inverses, linear and least-squares systems and the real
// pole test. Matrices are flat row-major vectors with their sizes passed
// separately; complex values are std::complex<double>.
//
// The routines hand row-major arrays to column-major LAPACK unchanged, so
// LAPACK sees the transpose. For the inverses that is invisible. For SVD the
// outputs, read row-major, factor A as A = VT · diag(S) · U: the columns of VT
// are the left singular vectors of A and the rows of U are the conjugated
// right singular vectors.

#include <QVector>

#include <complex>

namespace Core {
namespace Utilities {

using ComplexVector = QVector<std::complex<double>>;

// Full SVD by ZGESVD; S, U and VT must already hold n, n·n and n·n values.
// Throws ELogicError "Error performing SVD." on failure.
void SVD(int n, const ComplexVector& A, QVector<double>& S, ComplexVector& U, ComplexVector& VT);

// The largest singular value of the n × n matrix A (n ≥ 1); 0 for n < 1.
double largestSingularValue(int n, const ComplexVector& A);

// Normal equations of the m × n least-squares problem a·x = b:
// a1 = aᵀa (n × n), b1 = aᵀb (n). The outputs must be pre-sized.
void getLeastSquareMethodMatrix(const QVector<double>& a, const QVector<double>& b, int m, int n,
                                QVector<double>& a1, QVector<double>& b1);

// Inverse of the n × n matrix a into out (pre-sized to n·n). Throws
// ELogicError "Error performing matrix inversion." for a singular matrix.
void matrInverse(const QVector<double>& a, int n, QVector<double>& out);
void matrInverse(const ComplexVector& a, int n, ComplexVector& out);

// Solves a·x = b (a is m × n, m ≥ n): by Cholesky or LU when square, in the
// least-squares sense by QR otherwise. x replaces b[0..n-1]; b[n..m-1] keep
// their values. Throws ELogicError for a singular or rank-deficient matrix.
void calcLinearSystem(const QVector<double>& a, QVector<double>& b, int m, int n);

// A pole counts as real when |Re z| < 1e-5 or |Im z| < 1e-5·|Re z|.
bool isRealPole(const std::complex<double>& z);

// sqrt(re² + im²), computed directly.
double complexMagnitude(const std::complex<double>& z);

}  // namespace Utilities
}  // namespace Core
