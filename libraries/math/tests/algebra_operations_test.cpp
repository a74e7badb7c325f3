/*
 * Pins down the eigenvalue, product and transpose helpers for dense matrices held in flat arrays.
 * The eigen tests read a matrix by columns, with eigenvector k in the n consecutive elements from
 * k*n, whereas the product tests read theirs by rows. Results come back through reference
 * arguments or as return values. A size mismatch must raise ELogicError, and a NaN in the
 * eigenvalue input ERuntimeError.
 */
#include "libraries/math/algebra_operations.h"

#include "libraries/support/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace Core::AlgebraOperations;
using cd = std::complex<double>;

TEST(EigenVector2, OneByOneAndDiagonal) {
  ComplexMatrix right, left, values;
  EigenVector2(right, left, values, ComplexMatrix{cd(2.0, -3.0)}, 1);
  EXPECT_EQ(values[0], cd(2.0, -3.0));
  EXPECT_NEAR(std::abs(right[0] - 1.0), 0.0, 1e-15);
  EXPECT_NEAR(std::abs(left[0] - 1.0), 0.0, 1e-15);

  const ComplexMatrix diagonal{cd(1, 0), 0, 0, 0, cd(0, 2), 0, 0, 0, cd(-3, 0)};
  EigenVector2(right, left, values, diagonal, 3);
  for (int k = 0; k < 3; ++k) {
    // A step of n + 1 = 4 walks the diagonal (elements 0, 4, 8), so the eigenvalues must come back
    // in diagonal order.
    EXPECT_NEAR(std::abs(values[k] - diagonal[k * 4]), 0.0, 1e-14);
    // Only magnitudes are compared, because an eigenvector is fixed only up to a complex factor.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(std::abs(right[k * 3 + i]), i == k ? 1.0 : 0.0, 1e-14);
  }
}

TEST(EigenVector2, GeneralMatrixSatisfiesBothEigenEquations) {
  const int n = 5;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  ComplexMatrix a(n * n);  // column-major, as handed to LAPACK
  for (cd& v : a) v = cd(u(rng), u(rng));
  const ComplexMatrix original = a;
  ComplexMatrix right, left, values;
  EigenVector2(right, left, values, a, n);
  // LAPACK's eigenvalue drivers overwrite their matrix, so this holds only if the call works on a
  // copy.
  EXPECT_EQ(a, original);
  for (int k = 0; k < n; ++k) {
    for (int i = 0; i < n; ++i) {
      cd av = 0.0, ua = 0.0;
      for (int j = 0; j < n; ++j) {
        av += a[i + n * j] * right[k * n + j];            // (A v)_i
        // A left eigenvector satisfies u^H A = value * u^H, hence the conjugate here and in the
        // check below.
        ua += std::conj(left[k * n + j]) * a[j + n * i];  // (u^H A)_i
      }
      EXPECT_NEAR(std::abs(av - values[k] * right[k * n + i]), 0.0, 1e-12);
      EXPECT_NEAR(std::abs(ua - values[k] * std::conj(left[k * n + i])), 0.0, 1e-12);
    }
  }
}

TEST(EigenVector2, NonFiniteInputIsAnError) {
  ComplexMatrix right, left, values;
  const double nan = std::nan("");
  EXPECT_THROW(EigenVector2(right, left, values, ComplexMatrix{cd(nan, 0), 1, 1, 1}, 2),
               ERuntimeError);
}

TEST(MatrProd, RectangularSquareAndSizeChecks) {
  EXPECT_EQ(MatrProd(2, 3, 1, RealMatrix{1, 2, 3, 4, 5, 6}, RealMatrix{1, 1, 1}),
            (RealMatrix{6, 15}));
  // Read by rows, the first result row is 1*1 + 2*0 + 3*2 = 7 and 1*0 + 2*1 + 3*(-1) = -1.
  EXPECT_EQ(MatrProd(2, 3, 2, RealMatrix{1, 2, 3, 4, 5, 6}, RealMatrix{1, 0, 0, 1, 2, -1}),
            (RealMatrix{7, -1, 16, -1}));
  // The right-hand factor swaps columns; with the operands exchanged the rows would swap instead,
  // giving 3 4 1 2.
  EXPECT_EQ(MatrProd(2, RealMatrix{1, 2, 3, 4}, RealMatrix{0, 1, 1, 0}), (RealMatrix{2, 1, 4, 3}));
  EXPECT_TRUE(MatrProd(0, RealMatrix{}, RealMatrix{}).isEmpty());
  try {
    // A has five elements where 2*3 = 6 are required.
    MatrProd(2, 3, 1, RealMatrix{1, 2, 3, 4, 5}, RealMatrix{1, 1, 1});
    FAIL();
  } catch (const ELogicError& e) {
    EXPECT_STREQ(e.what(), "Condition A.size() == n1*m && B.size() == n2*m failed.");
    EXPECT_EQ(e.function(), "Core::AlgebraOperations::MatrProd");
  }
  try {
    RealMatrix result;
    MatrProd(result, 2, RealMatrix{1, 2, 3}, RealMatrix{1, 2, 3, 4});
    FAIL();
  } catch (const ELogicError& e) {
    EXPECT_STREQ(e.what(), "Condition A.size() == Nport*Nport && B.size() == Nport*Nport failed.");
  }
}

TEST(ComplexKernels, ProductsTransposeAndCombination) {
  const ComplexMatrix a{cd(1, 1), cd(2, 0), cd(0, -1), cd(3, 2)};
  const ComplexMatrix b{cd(0, 1), cd(1, 0), cd(2, 2), cd(-1, 0)};
  ComplexMatrix c;
  multiplySquareComplex(c, 2, a, b);
  const ComplexMatrix expected{
      cd(1, 1) * cd(0, 1) + cd(2, 0) * cd(2, 2), cd(1, 1) * cd(1, 0) + cd(2, 0) * cd(-1, 0),
      cd(0, -1) * cd(0, 1) + cd(3, 2) * cd(2, 2), cd(0, -1) * cd(1, 0) + cd(3, 2) * cd(-1, 0)};
  EXPECT_EQ(c, expected);
  // 1x2 times 2x1
  multiplyComplex(c, 1, 2, 1, ComplexMatrix{cd(1, 2), cd(0, 1)}, ComplexMatrix{cd(3, 0), cd(0, 1)});
  EXPECT_EQ(c, ComplexMatrix{cd(3, 6) + cd(-1, 0)});
  conjugateTransposeComplex(c, 2, a);
  EXPECT_EQ(c, (ComplexMatrix{cd(1, -1), cd(0, 1), cd(2, 0), cd(3, -2)}));
  const ComplexMatrix diff = MatrLinComb(2, a, b, 1.0, -1.0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(diff[i], a[i] - b[i]);
  EXPECT_THROW(multiplyComplex(c, 2, 2, 2, a, ComplexMatrix{1, 2}), ELogicError);
}
