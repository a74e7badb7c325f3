#pragma once
// Small dense kernels of the numerical core. Matrices are flat row-major
// vectors (element (i, j) of an r x c matrix at i*c + j), except where a
// function says that it hands its arrays to LAPACK as they are.

#include <QVector>

#include <complex>

namespace Core {
namespace AlgebraOperations {

using RealMatrix = QVector<double>;
using ComplexMatrix = QVector<std::complex<double>>;

// Eigen-decomposition of the n x n complex matrix A by LAPACK ZGEEV with left
// and right eigenvectors. The arrays are in LAPACK's column-major layout
// (element (i, j) at i + n*j; eigenvector k at indices k*n .. k*n + n - 1), so
// a row-major A is taken as its transpose (same eigenvalues). Eigenvalues come
// unsorted, eigenvectors with unit norm as LAPACK delivers them. A itself is
// not changed; the outputs are sized to n*n, n*n and n. A failing LAPACK call
// is reported and thrown as ERuntimeError.
void EigenVector2(ComplexMatrix& right_vectors, ComplexMatrix& left_vectors,
                  ComplexMatrix& eigenvalues, const ComplexMatrix& A, int n);

// C = A*B for square Nport x Nport matrices, by direct summation.
RealMatrix MatrProd(int Nport, const RealMatrix& A, const RealMatrix& B);
void MatrProd(RealMatrix& result, int Nport, const RealMatrix& A, const RealMatrix& B);

// C (n1 x n2) = A (n1 x m) * B (m x n2), by one DGEMM call.
RealMatrix MatrProd(int n1, int m, int n2, const RealMatrix& A, const RealMatrix& B);
void MatrProd(RealMatrix& result, int n1, int m, int n2, const RealMatrix& A, const RealMatrix& B);

// Complex products by direct summation (no conjugation).
ComplexMatrix MatrProdComplex(int n, const ComplexMatrix& A, const ComplexMatrix& B);
ComplexMatrix MatrProdComplex(int n1, int m, int n2, const ComplexMatrix& A,
                              const ComplexMatrix& B);
void multiplySquareComplex(ComplexMatrix& result, int n, const ComplexMatrix& A,
                           const ComplexMatrix& B);
void multiplyComplex(ComplexMatrix& result, int rows, int inner, int cols, const ComplexMatrix& A,
                     const ComplexMatrix& B);

// C(i, j) = conj(A(j, i)) of an n x n matrix.
ComplexMatrix MatrConjTransp(int n, const ComplexMatrix& A);
void conjugateTransposeComplex(ComplexMatrix& result, int n, const ComplexMatrix& A);

// C = alpha*A + beta*B element by element (real weights).
ComplexMatrix MatrLinComb(int n, const ComplexMatrix& A, const ComplexMatrix& B, double alpha,
                          double beta);

}  // namespace AlgebraOperations
}  // namespace Core
