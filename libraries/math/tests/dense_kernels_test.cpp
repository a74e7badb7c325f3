/*
 * Exercises the LAPACK-backed kernels by putting their results back into the defining equation: a
 * matrix times its inverse, or the product of the three SVD factors. The kernels report through an
 * int status: 0 for success, a positive number for a singular matrix, and kNonFiniteInput for NaN
 * or infinity. Several of them overwrite their input, so the tests keep the original beside a
 * working copy. SerialBlasScope is checked for nesting, since it changes the OpenMP thread count
 * that later code sees.
 */
#include "libraries/math/dense_kernels.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using DenseKernels::Complex;

// The generator is seeded by the caller, so a given order and seed produce the same matrix on each
// run.
std::vector<Complex> randomMatrix(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<Complex> values(static_cast<size_t>(n) * n);
  for (Complex& v : values) v = {u(rng), u(rng)};
  return values;
}

}  // namespace

TEST(DenseKernels, LuInverseTimesMatrixIsIdentityAndSingularFails) {
  for (int n : {1, 3, 8}) {
    const std::vector<Complex> a = randomMatrix(n, 7u + n);
    std::vector<Complex> inverse = a;
    // The inverse replaces its input, so a stays intact for the product below.
    ASSERT_EQ(DenseKernels::luInverse(n, inverse.data()), 0);
    std::vector<Complex> product(a.size());
    DenseKernels::complexProduct(n, n, n, a.data(), inverse.data(), product.data());
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c)
        EXPECT_NEAR(std::abs(product[r * n + c] - (r == c ? 1.0 : 0.0)), 0.0, 1e-12) << n;
  }
  // The second row is twice the first, so elimination leaves an exact zero as the last pivot.
  double singular[] = {1.0, 2.0, 2.0, 4.0};
  EXPECT_GT(DenseKernels::luInverse(2, singular), 0);  // a zero pivot, not an argument error
}

TEST(DenseKernels, ConditionEstimateOfAScaledDiagonal) {
  // diag(1, 1e-8) has the reciprocal 1-norm condition number 1e-8 exactly.
  std::vector<Complex> a = {1.0, 0.0, 0.0, 1e-8};
  DenseKernels::LuInverter inverter(2);
  double rcond = 0.0;
  ASSERT_EQ(inverter.invert(a.data(), &rcond), 0);
  // The 1-norms are 1 for the matrix and 1e8 for its inverse, so the reciprocal condition is 1 /
  // (1 * 1e8) = 1e-8. The tolerance is 1e-12 relative to that.
  EXPECT_NEAR(rcond, 1e-8, 1e-20);
  EXPECT_NEAR(a[3].real(), 1e8, 1e-4);
}

TEST(DenseKernels, SingularValueDecompositionRebuildsTheMatrix) {
  // 4 x 4 is the order at which OpenBLAS read past the arrays of ZGESVD.
  const int n = 4;
  const std::vector<Complex> a = randomMatrix(n, 3u);
  DenseKernels::SingularValues svd(n);
  std::vector<double> s(n), valuesOnly(n);
  std::vector<Complex> u(a.size()), vt(a.size());
  ASSERT_EQ(svd.decompose(a.data(), s.data(), u.data(), vt.data()), 0);
  ASSERT_EQ(svd.values(a.data(), valuesOnly.data()), 0);
  for (int k = 0; k < n; ++k) EXPECT_NEAR(s[k], valuesOnly[k], 1e-13);
  for (int k = 1; k < n; ++k) EXPECT_GE(s[k - 1], s[k]);
  // Column-major: A(i, j) = sum_k U(i, k) s_k VT(k, j), element (i, j) at i + n*j.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      Complex sum = 0.0;
      // vt already holds the conjugate transpose, so no conjugation is applied when the factors
      // are multiplied.
      for (int k = 0; k < n; ++k) sum += u[i + n * k] * s[k] * vt[k + n * j];
      EXPECT_NEAR(std::abs(sum - a[i + n * j]), 0.0, 1e-13);
    }
}

TEST(DenseKernels, StatusRuleAndSerialScope) {
  // A negative status moves one towards zero, while a positive one passes through unchanged.
  EXPECT_EQ(DenseKernels::lapackParameterNumber(-5), -4);
  EXPECT_EQ(DenseKernels::lapackParameterNumber(3), 3);
  const int before = omp_get_max_threads();
  {
    DenseKernels::SerialBlasScope outer;
    EXPECT_EQ(omp_get_max_threads(), 1);
    {
      DenseKernels::SerialBlasScope inner;
      // The nested scope must report the count from before the outer one, not the 1 that is in
      // force when it starts.
      EXPECT_EQ(inner.savedThreads(), before);
    }
    // Leaving the inner scope must not bring the threads back while the outer one still lives.
    EXPECT_EQ(omp_get_max_threads(), 1);
  }
  EXPECT_EQ(omp_get_max_threads(), before);
}

TEST(DenseKernels, NonFiniteInputNeverReachesLapack) {
  const double nan = std::nan("");
  for (const double bad : {nan, HUGE_VAL}) {
    SCOPED_TRACE(bad);
    const int n = 4;
    std::vector<Complex> a = randomMatrix(n, 5u);
    a[5] = Complex(bad, 0.0);
    std::vector<double> real(n * n, 1.0);
    real[3] = bad;
    std::vector<Complex> vl(a.size()), vr(a.size()), w(n), u(a.size()), vt(a.size());
    std::vector<double> s(n), wr(n), wi(n);
    // The capture has to start before the first kernel call. GetCapturedStderr ends it, so each
    // pass of the loop opens and closes its own.
    testing::internal::CaptureStderr();
    std::vector<Complex> copy = a;
    EXPECT_EQ(DenseKernels::eigenVectors(n, copy.data(), vl.data(), w.data(), vr.data()),
              DenseKernels::kNonFiniteInput);
    // A fresh copy for each call keeps the bad element in place whatever the previous kernel did
    // to its array.
    copy = a;
    EXPECT_EQ(DenseKernels::luInverse(n, copy.data()), DenseKernels::kNonFiniteInput);
    std::vector<double> realCopy = real;
    EXPECT_EQ(DenseKernels::luInverse(n, realCopy.data()), DenseKernels::kNonFiniteInput);
    realCopy = real;
    EXPECT_EQ(DenseKernels::realEigenValues(n, realCopy.data(), wr.data(), wi.data()),
              DenseKernels::kNonFiniteInput);
    DenseKernels::SingularValues svd(n);
    EXPECT_EQ(svd.values(a.data(), s.data()), DenseKernels::kNonFiniteInput);
    EXPECT_EQ(svd.decompose(a.data(), s.data(), u.data(), vt.data()),
              DenseKernels::kNonFiniteInput);
    // LAPACK's own checks print "** On entry to ZGEBAL parameter number 3 ...".
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

TEST(DenseKernels, PackedSymmetricInverseOfAnIndefiniteMatrixAndSingularFails) {
  // [[2 1 0] [1 -3 1] [0 1 4]] packed by columns: (0,0) (0,1) (1,1) (0,2) (1,2) (2,2).
  const double a[3][3] = {{2, 1, 0}, {1, -3, 1}, {0, 1, 4}};
  double packed[] = {2, 1, -3, 0, 1, 4};
  ASSERT_EQ(DenseKernels::packedSymmetricInverse(3, packed), 0);
  // Element (i, j) of the upper triangle sits at i + j*(j+1)/2, so (1, 2) is at 1 + 3 = 4. Below
  // the diagonal the indices are swapped, as only one triangle is stored.
  auto inverse = [&](int i, int j) {
    return i <= j ? packed[i + j * (j + 1) / 2] : packed[j + i * (i + 1) / 2];
  };
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k) sum += a[r][k] * inverse(k, c);
      EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-14) << r << c;
    }
  double singular[] = {1, 2, 4};  // [[1 2] [2 4]]
  EXPECT_GT(DenseKernels::packedSymmetricInverse(2, singular), 0);
  double zero_conductor[] = {1, 0, 0};  // a zero row and column
  // The status is the position of the zero pivot counted from 1, here the second.
  EXPECT_EQ(DenseKernels::packedSymmetricInverse(2, zero_conductor), 2);
}
