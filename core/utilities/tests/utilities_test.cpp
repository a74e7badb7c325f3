/*
 * Exercises the dense linear algebra helpers: singular values, inversion, linear and least-squares
 * solving, and QR. Results are mostly checked by multiplying the factors back together or by small
 * systems with known answers. Matrices are flat row-major vectors, and outputs are sized by the
 * caller before the call. The failure tests compare exact message texts, check in several cases
 * that outputs keep their old contents, and finally look at the function and source names that
 * reach both the exception and the reporting hook.
 */
#include "core/utilities/utilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <random>

#include "core/utilities/qr_p.h"
#include "libraries/support/errors.h"
#include "platform/error_report.h"

using Core::Utilities::ComplexVector;
using cd = std::complex<double>;

namespace {

// Real and imaginary parts lie in [−1, 1). The tests that use these matrices check identities and
// not stored numbers, so they do not depend on the exact draw.
ComplexVector randomComplex(int count, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  ComplexVector v(count);
  for (auto& z : v) z = cd(dist(gen), dist(gen));
  return v;
}

// Runs f and returns the text of the ELogicError it throws. Without one it returns a marker text,
// so a missing exception shows up as a readable mismatch. Other exception types pass through, and
// function is written only when an ELogicError was caught.
template <typename F>
std::string thrownLogicMessage(F&& f, std::string* function = nullptr) {
  try {
    f();
  } catch (const ELogicError& e) {
    if (function != nullptr)
      *function = e.function();
    return e.what();
  }
  return "<no ELogicError>";
}

}  // namespace

TEST(UtilitiesSvd, OutputsFactorTheRowMajorMatrix) {
  const int n = 4;
  const ComplexVector A = randomComplex(n * n, 7);
  QVector<double> S(n);
  ComplexVector U(n * n), VT(n * n);
  Core::Utilities::SVD(n, A, S, U, VT);
  for (int i = 1; i < n; ++i) EXPECT_GE(S[i - 1], S[i]);
  EXPECT_NEAR(Core::Utilities::largestSingularValue(n, A), S[0], 1e-13);
  // Read row-major, A = VT · diag(S) · U.
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      // U and VT swap sides compared with the usual A = U · S · VT. Reading a column-major buffer
      // by rows transposes it, and transposing a product reverses the order of its factors.
      cd sum = 0.0;
      for (int k = 0; k < n; ++k) sum += VT[r * n + k] * S[k] * U[k * n + c];
      EXPECT_NEAR(std::abs(sum - A[r * n + c]), 0.0, 1e-13);
    }
}

TEST(UtilitiesSvd, LargestSingularValueOfDiagonal) {
  // The magnitudes on the diagonal are |0.3 + 0.4i| = 0.5 and |−2i| = 2, so the phase must not
  // matter. An empty matrix yields 0 instead of an error.
  ComplexVector A = {cd(0.3, 0.4), 0.0, 0.0, cd(0.0, -2.0)};
  EXPECT_DOUBLE_EQ(Core::Utilities::largestSingularValue(2, A), 2.0);
  EXPECT_EQ(Core::Utilities::largestSingularValue(0, {}), 0.0);
}

TEST(UtilitiesInverse, RealAndComplexInvertAndSingularFails) {
  const QVector<double> a = {4, 7, 2, 6, 1, -3, 0.5, 2, 9};
  QVector<double> inv(9);
  Core::Utilities::matrInverse(a, 3, inv);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k) sum += a[r * 3 + k] * inv[k * 3 + c];
      EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-14);
    }

  const ComplexVector z = randomComplex(9, 3);
  ComplexVector zinv(9);
  Core::Utilities::matrInverse(z, 3, zinv);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      cd sum = 0.0;
      for (int k = 0; k < 3; ++k) sum += z[r * 3 + k] * zinv[k * 3 + c];
      EXPECT_NEAR(std::abs(sum - (r == c ? 1.0 : 0.0)), 0.0, 1e-13);
    }

  // The value 42 marks the output, which shows that a failed inversion leaves it untouched.
  QVector<double> out(4, 42.0);
  EXPECT_EQ(thrownLogicMessage([&] {
              Core::Utilities::matrInverse(QVector<double>{1, 2, 2, 4}, 2, out);
            }),
            "Error performing matrix inversion.");
  EXPECT_EQ(out, QVector<double>(4, 42.0));
  ComplexVector zout(4);
  EXPECT_EQ(thrownLogicMessage([&] {
              // The determinant is 1 · (−1) − i · i = 0. The matrix is singular only in complex
              // arithmetic without conjugation.
              Core::Utilities::matrInverse(ComplexVector{1.0, cd(0, 1), cd(0, 1), -1.0}, 2, zout);
            }),
            "Error performing matrix inversion.");
}

TEST(UtilitiesLinearSystem, SquareSystemsSolveExactly) {
  // Non-symmetric (LU), symmetric positive definite (Cholesky) and symmetric
  // indefinite (Cholesky fails, LU takes over).
  const QVector<QVector<double>> matrices = {
      {0, 2, 1, 1, 0, 3, 4, 1, 0}, {4, 1, 0, 1, 3, 1, 0, 1, 2}, {1, 2, 0, 2, -1, 1, 0, 1, 3}};
  const QVector<double> x = {1.5, -2.0, 0.25};
  for (const auto& a : matrices) {
    QVector<double> b(3, 0.0);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) b[r] += a[r * 3 + c] * x[c];
    // b goes in as the right-hand side and comes back holding the solution. The first matrix has a
    // zero in its leading position, so it can be solved only with row exchanges.
    Core::Utilities::calcLinearSystem(a, b, 3, 3);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(b[i], x[i], 1e-14);
  }
  // Condition about 4e7, symmetric (Cholesky) and not (LU): a direct factorisation loses
  // about 1e-8, the normal equations (condition squared, near 1e16) would lose everything.
  for (const QVector<double>& a : {QVector<double>{1, 1, 1, 1 + 1e-7}, {1, 1, 1 + 1e-7, 1}}) {
    QVector<double> b = {a[0] + a[1], a[2] + a[3]};  // x = (1, 1)
    Core::Utilities::calcLinearSystem(a, b, 2, 2);
    EXPECT_NEAR(b[0], 1.0, 1e-6);
    EXPECT_NEAR(b[1], 1.0, 1e-6);
  }
}

// A NaN matrix is refused before ZGESVD sees it, whatever the LAPACK would
// make of it.
TEST(UtilitiesSvd, FailureText) {
  ComplexVector A(16, cd(0.5, 0.1));
  // One NaN is enough for the whole matrix to be refused. The public function name is checked
  // along with the text.
  A[0] = cd(std::nan(""), 0.0);
  QVector<double> S(4);
  ComplexVector U(16), VT(16);
  std::string function;
  const std::string message =
      thrownLogicMessage([&] { Core::Utilities::SVD(4, A, S, U, VT); }, &function);
  EXPECT_EQ(message, "Error performing SVD.");
  EXPECT_EQ(function, "Core::Utilities::SVD");
}

TEST(UtilitiesLinearSystem, NonFiniteSystemIsRefusedAndBKept) {
  // One round puts the NaN into the matrix, the other into the right-hand side, because both
  // inputs have to be examined.
  for (const bool inMatrix : {true, false}) {
    QVector<double> a = {2, 0, 0, 3, 1, 1};
    QVector<double> b = {1, 2, 3};
    (inMatrix ? a[3] : b[1]) = std::nan("");
    const QVector<double> before = b;
    const std::string message =
        thrownLogicMessage([&] { Core::Utilities::calcLinearSystem(a, b, 3, 2); }, nullptr);
    EXPECT_EQ(message, "Calculate Linear System: The system holds non-finite values.");
    // Only b[0] is compared, since b[1] is NaN in the second round and NaN is not equal even to
    // itself.
    EXPECT_EQ(b[0], before[0]);
  }
}

TEST(UtilitiesLinearSystem, OverdeterminedGivesLeastSquaresAndKeepsTail) {
  // Line fit y = c0 + c1·t through four points: the residual is orthogonal
  // to both columns at the optimum.
  const QVector<double> a = {1, 0, 1, 1, 1, 2, 1, 3};
  const QVector<double> y = {1.0, 2.5, 2.9, 4.4};
  QVector<double> b = y;
  Core::Utilities::calcLinearSystem(a, b, 4, 2);
  // The means are t = 1.5 and y = 2.7. The slope is 5.3 / 5 = 1.06 and the intercept 2.7 − 1.06 ·
  // 1.5 = 1.11. Only the first two entries of b carry the solution, and the tail keeps the data.
  EXPECT_NEAR(b[0], 1.11, 1e-13);
  EXPECT_NEAR(b[1], 1.06, 1e-13);
  EXPECT_EQ(b[2], y[2]);
  EXPECT_EQ(b[3], y[3]);
}

TEST(UtilitiesLinearSystem, FailuresLeaveRightHandSide) {
  const QVector<double> original = {1, 2, 3};
  QVector<double> b = original;
  QVector<double> b2 = {1, 2};
  std::string function;
  EXPECT_EQ(thrownLogicMessage(
                [&] {
                  Core::Utilities::calcLinearSystem({1, 2, 2, 4}, b2, 2, 2);
                },
                &function),
            "Calculate Linear System: The matrix is singular.");
  EXPECT_EQ(function, "Core::Utilities::calcLinearSystem");
  EXPECT_EQ(b2, (QVector<double>{1, 2}));
  EXPECT_EQ(thrownLogicMessage([&] {
              // The second column is zero, so the rank is 1 instead of 2. A tall system reports
              // this with a different text than a singular square one.
              Core::Utilities::calcLinearSystem({1, 0, 2, 0, 3, 0}, b, 3, 2);
            }),
            "Calculate Linear System: The matrix does not have full rank.");
  EXPECT_EQ(b, original);
  // Fewer rows than unknowns would write past the end of b.
  EXPECT_THROW(Core::Utilities::calcLinearSystem({1, 2, 3}, b, 1, 3), ELogicError);
}

TEST(UtilitiesLeastSquares, NormalEquationsAndSizeCheck) {
  const QVector<double> a = {1, 2, 3, 4, 5, 6};  // 3 × 2
  const QVector<double> b = {1, 0, -1};
  QVector<double> a1(4), b1(2);
  Core::Utilities::getLeastSquareMethodMatrix(a, b, 3, 2, a1, b1);
  // The first entry of AᵀA is 1 + 9 + 25 = 35, and the first of Aᵀb is 1 − 5 = −4. Small integers
  // are exact in floating point, so plain equality is right here.
  EXPECT_EQ(a1, (QVector<double>{35, 44, 44, 56}));
  EXPECT_EQ(b1, (QVector<double>{-4, -4}));

  // b1 is one element short. a1 must still hold its 9s afterwards, which shows that the sizes are
  // checked before the first write.
  QVector<double> shortB1(1, 7.0);
  a1.fill(9.0);
  EXPECT_EQ(thrownLogicMessage(
                [&] { Core::Utilities::getLeastSquareMethodMatrix(a, b, 3, 2, a1, shortB1); }),
            "Condition a.size() == n*m && b.size() == m && a1.size() == n*n && b1.size() == n "
            "failed.");
  EXPECT_EQ(a1, QVector<double>(4, 9.0));
}

TEST(UtilitiesPoles, RealPoleTest) {
  struct Case {
    cd z;
    bool real;
  };
  // A pole counts as real when its imaginary part is tiny: with real part −1, 5e-6 still passes
  // and 2e-5 does not. The first case shows that a nearly vanishing real part also gives true,
  // however large the imaginary part is.
  const Case cases[] = {{{-1e-6, 1e9}, true}, {{-1, 5e-6}, true}, {{-1, 2e-5}, false},
                        {{-3, 0}, true},      {{-1, -4}, false},  {{0, 0}, true}};
  for (const auto& c : cases) EXPECT_EQ(Core::Utilities::isRealPole(c.z), c.real) << c.z;
  EXPECT_DOUBLE_EQ(Core::Utilities::complexMagnitude(cd(3, -4)), 5.0);
}

TEST(UtilitiesQr, FactorsTallMatrix) {
  const QVector<double> A = {1, 2, 3, 4, 5, 7};  // 3 × 2
  // R starts at −1 so that the zero expected below the diagonal must have been written by the
  // call. The last two arguments are the column count and then the row count.
  QVector<double> R(4, -1.0), Q(6);
  Core::Utilities::qr(A, R, Q, 2, 3);
  EXPECT_EQ(R[2], 0.0);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      double dot = 0.0;
      for (int k = 0; k < 3; ++k) dot += Q[k * 2 + i] * Q[k * 2 + j];
      EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-14);
    }
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c) {
      double sum = 0.0;
      for (int k = 0; k < 2; ++k) sum += Q[r * 2 + k] * R[k * 2 + c];
      EXPECT_NEAR(sum, A[r * 2 + c], 1e-13);
    }
  QVector<double> R2(4);
  // The variant without Q must give the same R to the last bit, so callers can switch between the
  // two freely.
  Core::Utilities::qrTriangularFactor(A, R2, 2, 3);
  EXPECT_EQ(R2, R);
}

TEST(UtilitiesQr, Failures) {
  QVector<double> R(4), Q(6);
  EXPECT_EQ(thrownLogicMessage([&] {
              // Five values cannot fill a 3 × 2 matrix, so the size check stops the call before
              // any factorisation.
              Core::Utilities::qr({1, 2, 3, 4, 5}, R, Q, 2, 3);
            }),
            "Condition A.size() == ACol * ARow && Q.size() == ACol * ARow failed.");
  // Q cannot have more orthonormal columns than rows.
  QVector<double> R3(9), Q3(6);
  EXPECT_EQ(thrownLogicMessage([&] {
              Core::Utilities::qr({1, 2, 3, 4, 5, 6}, R3, Q3, 3, 2);
            }),
            "Quad Prog: Function parameter #2 has an illegal value.");
}

// Every failure names its public function and the utilities' source, both in
// the report and in the exception.
TEST(UtilitiesFailures, NameFunctionAndSource) {
  struct Case {
    std::function<void()> call;
    std::string function;
  };
  // The cases capture these by reference, so they must outlive the loop. b1 has one entry where
  // two are needed, which is what makes the last case fail.
  QVector<double> out(4), b2(2), R(9), Q(6), a1(4), b1(1);
  const Case cases[] = {
      {[&] {
         Core::Utilities::matrInverse(QVector<double>{1, 2, 2, 4}, 2, out);
       },
       "Core::Utilities::matrInverse"},
      {[&] {
         Core::Utilities::calcLinearSystem({1, 2, 2, 4}, b2, 2, 2);
       },
       "Core::Utilities::calcLinearSystem"},
      {[&] {
         Core::Utilities::qr({1, 2, 3, 4, 5}, R, Q, 2, 3);
       },
       "Core::Utilities::qr"},
      {[&] {
         Core::Utilities::qr({1, 2, 3, 4, 5, 6}, R, Q, 3, 2);
       },
       "Core::Utilities::qr"},
      {[&] {
         Core::Utilities::getLeastSquareMethodMatrix({1, 2, 3, 4}, {1, 2}, 2, 2, a1, b1);
       },
       "Core::Utilities::getLeastSquareMethodMatrix"},
  };
  // Static storage lets the lambda below use the vector without a capture, and a lambda without
  // captures can be converted to a plain function pointer.
  static std::vector<std::string> reported;
  const ErrorReportingFunction previous =
      eSetReportingFunction([](const char*, const std::string& function, const std::string& file,
                               int) { reported.push_back(function + " @ " + file); });
  for (const Case& c : cases) {
    // Cleared for each case, so the comparison after the call also proves that a failure is
    // reported exactly once.
    reported.clear();
    try {
      c.call();
      ADD_FAILURE() << "no exception from " << c.function;
    } catch (const ELogicError& e) {
      EXPECT_EQ(e.function(), c.function);
      EXPECT_EQ(e.file(), "core/utilities") << c.function;
    }
    EXPECT_EQ(reported, std::vector<std::string>{c.function + " @ core/utilities"});
  }
  // The hook outlives this test. Leaving the lambda installed would send the reports of later
  // tests into this vector.
  eSetReportingFunction(previous);
}
