#include "libraries/math/algebra_operations.h"

#include "libraries/math/dense_kernels.h"
#include "libraries/support/errors.h"

#include <cblas.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Core {
namespace AlgebraOperations {

namespace {

const char kSourcePath[] = "libraries/math/algebra_operations";

[[noreturn]] void failEigen(int stage, int info) {
  const std::string text = "Eigen Vector (" + std::to_string(stage) + "): Function parameter #" +
                           std::to_string(-info) + " has an illegal value";
  const std::string function = "Core::AlgebraOperations::EigenVector2";
  reportErrorQString(QString::fromStdString(text), function, kSourcePath, __LINE__);
  throw ERuntimeError(text, function, kSourcePath, __LINE__);
}

}  // namespace

void EigenVector2(ComplexMatrix& right_vectors, ComplexMatrix& left_vectors,
                  ComplexMatrix& eigenvalues, const ComplexMatrix& A, int n) {
  PELZO_HARD_ASSERT(n >= 0 && A.size() == n * n);
  right_vectors.resize(n * n);
  left_vectors.resize(n * n);
  eigenvalues.resize(n);
  if (n == 0)
    return;
  ComplexMatrix a = A;  // ZGEEV destroys its input
  int stage = 0;
  const int info = DenseKernels::eigenVectors(n, a.data(), left_vectors.data(), eigenvalues.data(),
                                              right_vectors.data(), &stage);
  if (info == DenseKernels::kNonFiniteInput) {
    const std::string text = "Eigen Vector: The matrix holds non-finite values.";
    const std::string function = "Core::AlgebraOperations::EigenVector2";
    reportErrorQString(QString::fromStdString(text), function, kSourcePath, __LINE__);
    throw ERuntimeError(text, function, kSourcePath, __LINE__);
  }
  if (info != 0)
    failEigen(stage, info);
}

RealMatrix MatrProd(int Nport, const RealMatrix& A, const RealMatrix& B) {
  // The condition text is part of the message: keep its spelling.
  // clang-format off
  PELZO_HARD_ASSERT(A.size() == Nport*Nport && B.size() == Nport*Nport);
  // clang-format on
  RealMatrix C(Nport * Nport, 0.0);
  for (int r = 0; r < Nport; ++r) {
    for (int c = 0; c < Nport; ++c) {
      double sum = 0.0;
      for (int k = 0; k < Nport; ++k) sum += A[r * Nport + k] * B[k * Nport + c];
      C[r * Nport + c] = sum;
    }
  }
  return C;
}

void MatrProd(RealMatrix& result, int Nport, const RealMatrix& A, const RealMatrix& B) {
  result = MatrProd(Nport, A, B);
}

RealMatrix MatrProd(int n1, int m, int n2, const RealMatrix& A, const RealMatrix& B) {
  // clang-format off
  PELZO_HARD_ASSERT(A.size() == n1*m && B.size() == n2*m);
  // clang-format on
  RealMatrix C(std::max(0, n1 * n2), 0.0);
  if (n1 <= 0 || n2 <= 0 || m <= 0)
    return C;
  // Row-major C = A*B is column-major C^T = B^T * A^T: pass B first.
  cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, n2, n1, m, 1.0, B.constData(), n2,
              A.constData(), m, 0.0, C.data(), n2);
  return C;
}

void MatrProd(RealMatrix& result, int n1, int m, int n2, const RealMatrix& A, const RealMatrix& B) {
  result = MatrProd(n1, m, n2, A, B);
}

ComplexMatrix MatrProdComplex(int n, const ComplexMatrix& A, const ComplexMatrix& B) {
  return MatrProdComplex(n, n, n, A, B);
}

ComplexMatrix MatrProdComplex(int n1, int m, int n2, const ComplexMatrix& A,
                              const ComplexMatrix& B) {
  // A wrong size would read past the arrays; refuse it instead.
  PELZO_HARD_ASSERT(n1 >= 0 && m >= 0 && n2 >= 0 && A.size() == n1 * m && B.size() == m * n2);
  ComplexMatrix C(n1 * n2);
  DenseKernels::complexProduct(n1, m, n2, A.constData(), B.constData(), C.data());
  return C;
}

void multiplySquareComplex(ComplexMatrix& result, int n, const ComplexMatrix& A,
                           const ComplexMatrix& B) {
  result = MatrProdComplex(n, n, n, A, B);
}

void multiplyComplex(ComplexMatrix& result, int rows, int inner, int cols, const ComplexMatrix& A,
                     const ComplexMatrix& B) {
  result = MatrProdComplex(rows, inner, cols, A, B);
}

ComplexMatrix MatrConjTransp(int n, const ComplexMatrix& A) {
  PELZO_HARD_ASSERT(n >= 0 && A.size() == n * n);
  ComplexMatrix C(n * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) C[i * n + j] = std::conj(A[j * n + i]);
  return C;
}

void conjugateTransposeComplex(ComplexMatrix& result, int n, const ComplexMatrix& A) {
  result = MatrConjTransp(n, A);
}

ComplexMatrix MatrLinComb(int n, const ComplexMatrix& A, const ComplexMatrix& B, double alpha,
                          double beta) {
  PELZO_HARD_ASSERT(n >= 0 && A.size() == n * n && B.size() == n * n);
  ComplexMatrix C(n * n);
  for (int i = 0; i < n * n; ++i) C[i] = alpha * A[i] + beta * B[i];
  return C;
}

}  // namespace AlgebraOperations
}  // namespace Core
