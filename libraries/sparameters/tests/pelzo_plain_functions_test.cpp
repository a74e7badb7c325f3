/*
 * Drives the free functions that work on matrix pointers: element access, type letters, type
 * conversions, the mixed mode transform and the reference impedance change. A conversion leaves
 * its input alone and returns a new heap matrix, held here in a smart pointer, while the mixed
 * mode transform changes the matrix in place. Values are checked against closed forms first and
 * against round trips and network identities after that. The error mode decides how a failure
 * arrives: as an exception in throwing mode, otherwise as false, a null pointer or an unchanged
 * matrix. Captured reports show how many messages a failure leaves behind.
 */
#include "libraries/math/dense_kernels.h"
#include "libraries/sparameters/pelzo_parameter_conversions.h"
#include "libraries/sparameters/pelzo_sparameters_matrix.h"

#include "libraries/support/errors.h"
#include "testing/report_capture.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using cd = std::complex<double>;
using Ptr = PelzoParameterMatrixPtr;

using orim_test::makeMatrix;
using orim_test::randomPassive;
using orim_test::ReportCapture;

// S11 = 0 and S21 = 1 at two points. I - S = [1 -1; -1 1] has determinant 0, so this network has
// no Z.
PelzoParameterMatrix thru() {
  return makeMatrix(2, {{0.0, 1.0, 1.0, 0.0}, {0.0, 1.0, 1.0, 0.0}});
}

// Compares values through the converting getters, so the two matrices may be stored in different
// formats. Type, comment and grid are not looked at.
void expectSameValues(const PelzoParameterMatrix& a, const PelzoParameterMatrix& b,
                      double tolerance) {
  // Returns from this helper on a size mismatch, before the loop could index past the shorter
  // matrix. The calling test continues.
  ASSERT_EQ(a.getFirstValues().size(), b.getFirstValues().size());
  for (size_t i = 0; i < a.getFirstValues().size(); ++i) {
    EXPECT_NEAR(a.getRe(i), b.getRe(i), tolerance) << i;
    EXPECT_NEAR(a.getIm(i), b.getIm(i), tolerance) << i;
  }
}

// Catches ERuntimeError and nothing else. An ELogicError from a failed inner check passes through
// and fails the test, so the helper also pins down the exception type.
template <typename F>
std::string runtimeErrorText(F&& f) {
  try {
    f();
  } catch (const ERuntimeError& e) {
    return e.what();
  }
  return "no ERuntimeError";
}

}  // namespace

// --- element access through pointers ---------------------------------------------

TEST(PlainMatrixInterface, ComponentAndFrequencyValues) {
  PelzoParameterMatrix db;
  db.setNumPorts(1);
  db.setFreq({1.0}, 3);
  // 0 dB at 90 degrees is 0 + 1j. The pointer functions hand out real and imaginary parts,
  // whatever the stored format.
  db.setDataVectors({0.0}, {90.0});
  db.setDataFormat(FormatDbAngle);
  double re = 9, im = 9;
  ASSERT_TRUE(pelzoParameterMatrixGetComponentValues(&db, 0, 0, &re, &im));
  EXPECT_NEAR(re, 0.0, 1e-15);
  EXPECT_NEAR(im, 1.0, 1e-15);
  // Either output may be null when reading. Writing a frequency point needs both inputs, as the
  // refused call with a null imaginary part shows further down.
  EXPECT_TRUE(pelzoParameterMatrixGetComponentValues(&db, 0, 0, nullptr, nullptr));
  EXPECT_TRUE(pelzoParameterMatrixGetFrequencyValues(&db, 0, nullptr, nullptr));

  PelzoParameterMatrix m = randomPassive(3, 2, 1);
  std::vector<double> r(9), i(9);
  ASSERT_TRUE(pelzoParameterMatrixGetFrequencyValues(&m, 1, r.data(), i.data()));
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      // The caller's buffers hold one point row by row, n * n values, here 9.
      EXPECT_EQ(r[col + 3 * row], m.getRe(row, col, 1));
      EXPECT_EQ(i[col + 3 * row], m.getIm(row, col, 1));
    }
  // The last point works, one beyond fails; rows n - 1 and n likewise.
  for (double& v : r) v += 1.0;
  EXPECT_TRUE(pelzoParameterMatrixSetFrequencyValues(&m, 1, r.data(), i.data()));
  // Row 2, column 1 is buffer index 1 + 3 * 2 = 7.
  EXPECT_EQ(m.getRe(2, 1, 1), r[1 + 3 * 2]);
  EXPECT_FALSE(pelzoParameterMatrixSetFrequencyValues(&m, 2, r.data(), i.data()));
  EXPECT_FALSE(pelzoParameterMatrixSetFrequencyValues(&m, 0, r.data(), nullptr));
  // Component access goes across the grid and fills one value per point, so this buffer is sized
  // by the two frequencies and not by the ports.
  std::vector<double> per_point(2);
  EXPECT_TRUE(pelzoParameterMatrixGetComponentValues(&m, 2, 0, per_point.data(), nullptr));
  EXPECT_FALSE(pelzoParameterMatrixGetComponentValues(&m, 3, 0, per_point.data(), nullptr));
  EXPECT_TRUE(pelzoParameterMatrixSetElementValues(&m, 2, 2, 1, 0.25, -0.5));
  EXPECT_EQ(m.getDataFirst(2, 2, 1), 0.25);
  EXPECT_EQ(m.getDataSecond(2, 2, 1), -0.5);
  // Column 3 and, in the next call, point 2 are each one past the end. They are refused before
  // anything is written.
  EXPECT_FALSE(pelzoParameterMatrixSetElementValues(&m, 0, 3, 0, 1, 1));
  EXPECT_FALSE(pelzoParameterMatrixSetElementValues(&m, 0, 0, 2, 1, 1));

  // Time matrices count time points.
  PelzoParameterMatrix time;
  time.setNumPorts(1);
  time.setParameterType(ParameterTime);
  time.setFreq({}, 0);
  // With no frequencies set, the number of samples comes from the time points, and so does the
  // size the output buffer needs.
  time.setTimePoints({0.0, 1e-12, 2e-12});
  time.setDataVectors({1, 2, 3}, {0, 0, 0});
  double samples[3];
  ASSERT_TRUE(pelzoParameterMatrixGetComponentValues(&time, 0, 0, samples, nullptr));
  EXPECT_EQ(samples[2], 3.0);
  EXPECT_TRUE(pelzoParameterMatrixSetElementValues(&time, 0, 0, 2, 5.0, 0.0));
}

// An invalid argument gives a plain false without a report in the returning mode, and one report
// plus an ERuntimeError in the throwing mode.
TEST(PlainMatrixInterface, InvalidArgumentsInBothModes) {
  PelzoParameterMatrix m = randomPassive(2, 1, 2);
  double v[4];
  struct Case {
    // Stored as a callable because each case runs once per mode. A returned pointer is turned into
    // a bool, so a null clone counts as false.
    std::function<bool()> call;
    const char* message;
  };
  const Case cases[] = {
      {[&] { return pelzoParameterMatrixClone(nullptr) != nullptr; },
       "Cannot clone matrix: No matrix given."},
      {[&] { return pelzoParameterMatrixSetElementValues(&m, 2, 0, 0, 1, 1); },
       "Cannot set element value in a matrix: Invalid matrix or index given."},
      {[&] { return pelzoParameterMatrixGetComponentValues(nullptr, 0, 0, v, v); },
       "Cannot get component value in a matrix: Invalid matrix or row / column given."},
      {[&] { return pelzoParameterMatrixGetFrequencyValues(&m, 1, v, v); },
       "Cannot get frequency values in a matrix: Invalid matrix or index given."},
      {[&] { return pelzoParameterMatrixSetFrequencyValues(nullptr, 0, v, v); },
       "Cannot set frequency values in a matrix: Invalid matrix or index given."},
  };
  for (const Case& c : cases) {
    {
      ReportCapture capture;
      PelzoErrorModeScope mode(false);
      EXPECT_FALSE(c.call());
      EXPECT_TRUE(capture.reports().empty()) << c.message;
    }
    ReportCapture capture;
    PelzoErrorModeScope mode(true);
    EXPECT_EQ(runtimeErrorText(c.call), c.message);
    EXPECT_EQ(capture.reports().size(), 1u) << c.message;
  }
}

TEST(PlainMatrixInterface, InnerExceptionsAreReportedOrPassedOn) {
  // Frequencies claim two points, the data hold one: the accessor's assertion.
  PelzoParameterMatrix broken = randomPassive(1, 1, 3);
  // Row and column are valid, so the argument check passes. Point 1 then asks for flat index 1 of
  // a single stored value.
  broken.setFreq({1.0, 2.0}, 3);
  double re[2];
  {
    ReportCapture capture;
    PelzoErrorModeScope mode(false);
    EXPECT_FALSE(pelzoParameterMatrixGetComponentValues(&broken, 0, 0, re, nullptr));
    // The assertion's own report, then the function's report of the exception.
    ASSERT_EQ(capture.reports().size(), 2u);
    EXPECT_EQ(capture.reports()[1],
              "pelzoParameterMatrixGetComponentValues: Condition matrix_index < "
              "re_magn_db_.size() && matrix_index < imag_angle_.size() failed.");
  }
  PelzoErrorModeScope mode(true);
  // The inner exception keeps its own type here; it is not turned into an ERuntimeError like a bad
  // argument.
  EXPECT_THROW(pelzoParameterMatrixGetComponentValues(&broken, 0, 0, re, nullptr), ELogicError);
}

TEST(PlainMatrixInterface, ParameterTypeLetters) {
  // Codes 5 and 7 share the letter T, so a letter does not lead back to one code. A code past the
  // known types gives an empty string.
  const char* letters[] = {"S", "Y", "Z", "H", "G", "T", "A", "T", ""};
  for (int t = 0; t < 9; ++t) EXPECT_EQ(getParameterTypeLetter(t), QString(letters[t]));
  struct Case {
    const char* text;
    ParameterType type;
  };
  // Parsing accepts exactly one capital letter and falls back to S for everything else in this
  // table, lower case and the full name ABCD included.
  const Case cases[] = {{"S", ParameterS},    {"Y", ParameterY},    {"Z", ParameterZ},
                        {"H", ParameterH},    {"G", ParameterG},    {"T", ParameterT},
                        {"A", ParameterABCD}, {"ABCD", ParameterS}, {"s", ParameterS},
                        {"y", ParameterS},    {"", ParameterS},     {"Q", ParameterS}};
  for (const Case& c : cases) EXPECT_EQ(parseParameterTypeLetter(c.text), c.type) << c.text;
  // ParameterTime is not part of this list.
  EXPECT_EQ(getAllParameterTypes(),
            (QVector<ParameterType>{ParameterS, ParameterY, ParameterZ, ParameterH, ParameterG,
                                    ParameterT, ParameterABCD}));
}

// --- conversions: closed forms ------------------------------------------------------

TEST(ParameterConversions, OnePortAgainstClosedForms) {
  // The second impedance exposes a conversion that assumes 50 ohm: S = 0.5 gives 150 ohm at the
  // first reference and 225 ohm at the second.
  for (double z0 : {50.0, 75.0}) {
    const PelzoParameterMatrix s = makeMatrix(1, {{0.5}}, z0);
    Ptr z(pelzoSParameterMatrixToZ(&s));
    ASSERT_TRUE(z);
    EXPECT_EQ(z->getParameterType(), ParameterZ);
    EXPECT_NEAR(z->getRe(0), 3.0 * z0, 1e-12);  // z0 (1 + S)/(1 - S)
    EXPECT_NEAR(z->getIm(0), 0.0, 1e-12);
    EXPECT_EQ(z->getRefImpedance().value, z0);
    Ptr back(pelzoZParameterMatrixToS(z.get()));
    EXPECT_NEAR(back->getRe(0), 0.5, 1e-15);
    EXPECT_EQ(back->getParameterType(), ParameterS);

    // The Y conversion takes its reference as an argument, unlike Z. The way back takes none, so
    // the argument has to match the impedance stored in the matrix for the round trip to close.
    Ptr y(pelzoSParameterMatrixToY(&s, s.getRefImpedanceOhms()));
    EXPECT_NEAR(y->getRe(0), 1.0 / (3.0 * z0), 1e-15);
    Ptr y_back(pelzoYParameterMatrixToS(y.get()));
    EXPECT_NEAR(y_back->getRe(0), 0.5, 1e-15);
  }
}

TEST(ParameterConversions, MatchedTwoPort) {
  const PelzoParameterMatrix s = makeMatrix(2, {{0.0, 0.0, 0.0, 0.0}}, 75.0);
  Ptr z(pelzoSParameterMatrixToZ(&s));
  Ptr y(pelzoSParameterMatrixToY(&s, 75.0));
  const double identity[] = {1, 0, 0, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(z->getRe(i), 75.0 * identity[i], 1e-12);
    EXPECT_NEAR(y->getRe(i), identity[i] / 75.0, 1e-15);
  }
  Ptr back_z(pelzoZParameterMatrixToS(z.get()));
  Ptr back_y(pelzoYParameterMatrixToS(y.get()));
  expectSameValues(*back_z, s, 1e-15);
  expectSameValues(*back_y, s, 1e-15);
}

TEST(ParameterConversions, ShuntAndSeriesElements) {
  const double z0 = 50.0, R = 30.0;
  // Shunt R to ground: Z = R in all four entries, ABCD = [1 0; 1/R 1].
  PelzoParameterMatrix shunt_z = makeMatrix(2, {{R, R, R, R}}, z0);
  shunt_z.setParameterType(ParameterZ);
  Ptr shunt_s(pelzoZParameterMatrixToS(&shunt_z));
  Ptr shunt_abcd(pelzoSParameterMatrixToABCD(shunt_s.get(), z0));
  ASSERT_TRUE(shunt_abcd);
  const double shunt_expected[] = {1.0, 0.0, 1.0 / R, 1.0};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(shunt_abcd->getRe(i), shunt_expected[i], 1e-13) << i;
  Ptr shunt_back(pelzoABCDParameterMatrixToS(shunt_abcd.get()));
  expectSameValues(*shunt_back, *shunt_s, 1e-14);

  // Series R has no Z matrix: S11 = R/(R + 2 z0), S21 = 2 z0/(R + 2 z0), and
  // ABCD = [1 R; 0 1].
  const double s11 = R / (R + 2 * z0), s21 = 2 * z0 / (R + 2 * z0);
  const PelzoParameterMatrix series = makeMatrix(2, {{s11, s21, s21, s11}}, z0);
  Ptr series_abcd(pelzoSParameterMatrixToABCD(&series, z0));
  ASSERT_TRUE(series_abcd);
  const double series_expected[] = {1.0, R, 0.0, 1.0};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(series_abcd->getRe(i), series_expected[i], 1e-13) << i;
  Ptr series_back(pelzoABCDParameterMatrixToS(series_abcd.get()));
  expectSameValues(*series_back, series, 1e-15);
}

// A reciprocal 4-port with one nearly open mode on side 1 (ports 1 and 2 in
// common, as an isolated winding is against ground): |Z| of that mode is
// 1e9 z0 and grows with frequency. Its Z and Z21 are sound, but I - S is
// ill-conditioned (near 1e9) and so is the S21 block, which the T route
// must invert.
PelzoParameterMatrix nearlyOpenMode(const std::vector<double>& freqs) {
  const double z0 = 50.0;
  // The callback is asked for one element at a time, so it rebuilds the full 4 by 4 network for
  // each (r, c, f) and returns a single entry. That is affordable for the three frequencies used
  // below.
  return makeMatrix(4, freqs, [=](int r, int c, double f) {
    const cd open = 1e9 * z0 * (f / 1e3) * cd(0.01, 1.0);
    const cd z11[4] = {cd(1.0, 0.2), 0.3, 0.3, cd(0.8, 0.1)};
    const cd z21[4] = {0.5, 0.1, 0.2, 0.6};
    const cd z22[4] = {0.9, cd(0.0, 0.2), cd(0.0, 0.2), 1.1};
    std::vector<cd> z(16), a(16), b(16);
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        // Adding open/2 to all four entries of the block raises just the common mode: the vector
        // (1, 1) gets the eigenvalue open, while (1, -1) gets 0 and keeps its ordinary impedance.
        z[i * 4 + j] = z0 * z11[i * 2 + j] + open / 2.0;
        z[(i + 2) * 4 + j] = z0 * z21[i * 2 + j];
        // The other off-diagonal block is the transpose of z21, which keeps the network
        // reciprocal.
        z[j * 4 + i + 2] = z0 * z21[i * 2 + j];
        z[(i + 2) * 4 + j + 2] = z0 * z22[i * 2 + j];
      }
    // S = (Z - z0 I)(Z + z0 I)^-1.
    for (int i = 0; i < 16; ++i) {
      // i % 5 == 0 picks indices 0, 5, 10 and 15, the diagonal of a 4 by 4 matrix.
      const double identity = i % 5 == 0 ? z0 : 0.0;
      a[i] = z[i] - identity;
      b[i] = z[i] + identity;
    }
    // The inverse replaces b in place, so it has to be done before the product reads b.
    EXPECT_EQ(DenseKernels::luInverse(4, b.data()), 0);
    std::vector<cd> s(16);
    DenseKernels::complexProduct(4, 4, 4, a.data(), b.data(), s.data());
    return s[r * 4 + c];
  });
}

TEST(ParameterConversions, NearlyOpenModeKeepsItsDigitsThroughAbcd) {
  const PelzoParameterMatrix s = nearlyOpenMode(orim_test::linearFreqs(1e3, 1e3, 3));
  Ptr abcd(pelzoSParameterMatrixToABCD(&s, 50.0));
  ASSERT_TRUE(abcd);
  Ptr back(pelzoABCDParameterMatrixToS(abcd.get()));
  ASSERT_TRUE(back);
  double worst = 0.0;
  for (size_t i = 0; i < s.getFirstValues().size(); ++i)
    worst = std::max(worst, std::abs(back->getComplex(i) - s.getComplex(i)));
  // About cond(I - S) times the rounding of one inverse; through T it was 14.
  EXPECT_LT(worst, 1e-5);
}

// The thru separates the routes. T needs S21 to be invertible, which holds, while Z needs I - S to
// be invertible, which does not.
TEST(ParameterConversions, ThruHasTAndAbcdButNoZ) {
  const PelzoParameterMatrix s = thru();
  Ptr t(pelzoSParameterMatrixToT(&s));
  Ptr abcd(pelzoSParameterMatrixToABCD(&s, 50.0));
  ASSERT_TRUE(t);
  ASSERT_TRUE(abcd);
  const double identity[] = {1, 0, 0, 1};
  // Two points of four values each; i % 4 compares both with the same identity.
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(t->getRe(i), identity[i % 4], 1e-15);
    EXPECT_NEAR(abcd->getRe(i), identity[i % 4], 1e-15);
    EXPECT_NEAR(abcd->getIm(i), 0.0, 1e-15);
  }
  Ptr t_back(pelzoTParameterMatrixToS(t.get()));
  Ptr abcd_back(pelzoABCDParameterMatrixToS(abcd.get()));
  expectSameValues(*t_back, s, 1e-15);
  expectSameValues(*abcd_back, s, 1e-15);

  Ptr z(pelzoSParameterMatrixToZ(&s));
  // A singular I - S still returns a matrix here, with values that are not finite. A caller that
  // tests just for null does not notice.
  ASSERT_TRUE(z);
  EXPECT_FALSE(std::isfinite(z->getRe(0)));

  // Two matched lines side by side (ports 1-3 and 2-4) at 75 ohm: blocks of
  // order 2 with S21 = diag(a, b), so T = [S21^-1 0; 0 S21] and every line
  // has the ABCD of a matched line of transmission a.
  const cd a = std::polar(0.9, -0.4), b = std::polar(0.8, 0.7);
  const PelzoParameterMatrix lines =
      makeMatrix(4, {{0, 0, a, 0, 0, 0, 0, b, a, 0, 0, 0, 0, b, 0, 0}}, 75.0);
  Ptr lines_t(pelzoSParameterMatrixToT(&lines));
  Ptr lines_abcd(pelzoSParameterMatrixToABCD(&lines, 75.0));
  ASSERT_TRUE(lines_t && lines_abcd);
  // Diagonal entries 0 and 3 come from different blocks of T: the inverse of S21 for the first
  // line, then S21 itself for the second.
  EXPECT_NEAR(std::abs(lines_t->getComplex(0, 0, 0) - 1.0 / a), 0.0, 1e-15);
  EXPECT_NEAR(std::abs(lines_t->getComplex(3, 3, 0) - b), 0.0, 1e-15);
  // A = D = (1/a + a)/2, B = z0 (1/a - a)/2 (cos and j z0 sin for |a| = 1).
  EXPECT_NEAR(std::abs(lines_abcd->getComplex(0, 0, 0) - (1.0 / a + a) / 2.0), 0.0, 1e-14);
  // B is the upper right block, rows 0 and 1 by columns 2 and 3, so (1, 3) belongs to the second
  // line alone. The zero at (0, 1) shows that the lines do not couple.
  EXPECT_NEAR(std::abs(lines_abcd->getComplex(1, 3, 0) - 75.0 * (1.0 / b - b) / 2.0), 0.0, 1e-12);
  EXPECT_NEAR(std::abs(lines_abcd->getComplex(0, 1, 0)), 0.0, 1e-15);
  Ptr lines_back(pelzoABCDParameterMatrixToS(lines_abcd.get()));
  expectSameValues(*lines_back, lines, 1e-14);
}

TEST(ParameterConversions, RoundTripsOnRandomPassiveNetworks) {
  for (int N : {2, 4}) {
    PelzoParameterMatrix s = randomPassive(N, 5, 40 + N);
    // The stored number is 0.1, so a conversion that reads the value without its unit would be
    // wrong by a factor of 1000.
    s.setRefImpedance(ImpedanceValue(0.1, KiloOhm));  // 100 ohm throughout
    const double z0 = s.getRefImpedanceOhms();
    Ptr z(pelzoSParameterMatrixToZ(&s));
    Ptr y(pelzoSParameterMatrixToY(&s, z0));
    Ptr t(pelzoSParameterMatrixToT(&s));
    Ptr abcd(pelzoSParameterMatrixToABCD(&s, z0));
    ASSERT_TRUE(z && y && t && abcd);
    EXPECT_EQ(y->getParameterType(), ParameterY);
    EXPECT_EQ(t->getParameterType(), ParameterT);
    EXPECT_EQ(abcd->getParameterType(), ParameterABCD);

    // Y is the inverse of Z at every point.
    for (int p = 0; p < 5; ++p)
      for (int r = 0; r < N; ++r)
        for (int c = 0; c < N; ++c) {
          cd sum = 0.0;
          // Z and Y come from S by separate calls, so their product tests one against the other.
          // It is the identity because both use the same 100 ohm reference.
          for (int k = 0; k < N; ++k) sum += z->getComplex(r, k, p) * y->getComplex(k, c, p);
          EXPECT_NEAR(std::abs(sum - (r == c ? 1.0 : 0.0)), 0.0, 1e-12);
        }
    // Z <-> ABCD relation of a 2-port: A = Z11/Z21, C = 1/Z21.
    if (N == 2) {
      for (int p = 0; p < 5; ++p) {
        EXPECT_NEAR(
            std::abs(abcd->getComplex(0, 0, p) - z->getComplex(0, 0, p) / z->getComplex(1, 0, p)),
            0.0, 1e-12);
        EXPECT_NEAR(std::abs(abcd->getComplex(1, 0, p) - 1.0 / z->getComplex(1, 0, p)), 0.0, 1e-12);
      }
    }

    Ptr from_z(pelzoZParameterMatrixToS(z.get()));
    Ptr from_y(pelzoYParameterMatrixToS(y.get()));
    Ptr from_t(pelzoTParameterMatrixToS(t.get()));
    Ptr from_abcd(pelzoABCDParameterMatrixToS(abcd.get()));
    expectSameValues(*from_z, s, 1e-12);
    expectSameValues(*from_y, s, 1e-12);
    expectSameValues(*from_t, s, 1e-12);
    expectSameValues(*from_abcd, s, 1e-12);
    // The impedance comes back with its unit as set, not rewritten in ohms.
    EXPECT_EQ(from_abcd->getRefImpedance().unit, KiloOhm);
  }
}

// T of such a line is diag(1/a, a), so the product is diag(1/(ab), ab) and leads back to S21 = ab,
// a phase of -0.8. With the factors' blocks in another order the cascade would not be a plain
// matrix product.
TEST(ParameterConversions, TCascadesByMultiplication) {
  // Two thrus with a phase delay: the cascade is the product of their T.
  const cd a = std::polar(1.0, -0.3), b = std::polar(1.0, -0.5);
  const PelzoParameterMatrix first = makeMatrix(2, {{0.0, a, a, 0.0}});
  const PelzoParameterMatrix second = makeMatrix(2, {{0.0, b, b, 0.0}});
  Ptr t1(pelzoSParameterMatrixToT(&first));
  Ptr t2(pelzoSParameterMatrixToT(&second));
  // Copying t1 supplies the T type, the port count and the grid; the values are replaced below.
  PelzoParameterMatrix product = *t1;
  std::vector<double> re(4), im(4);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      const cd v = t1->getComplex(r, 0, 0) * t2->getComplex(0, c, 0) +
                   t1->getComplex(r, 1, 0) * t2->getComplex(1, c, 0);
      re[c + 2 * r] = v.real();
      im[c + 2 * r] = v.imag();
    }
  product.setReIm(re, im);
  Ptr s(pelzoTParameterMatrixToS(&product));
  EXPECT_NEAR(std::abs(s->getComplex(1, 0, 0) - a * b), 0.0, 1e-15);
  EXPECT_NEAR(std::abs(s->getComplex(0, 0, 0)), 0.0, 1e-15);
}

TEST(ParameterConversions, CopiesFormatsAndOwnership) {
  PelzoParameterMatrix s = randomPassive(2, 3, 5);
  s.setComment("kept");
  s.convertDataFormat(FormatDbAngle);
  // Same type: an equal copy, format untouched.
  Ptr same(pelzoTParameterMatrixToS(&s));
  EXPECT_TRUE(*same == s);
  EXPECT_EQ(same->getDataFormat(), FormatDbAngle);

  PelzoParameterMatrix* input = s.clone();
  Ptr z(pelzoSParameterMatrixToZ(input));
  // Deleted before the result is read, so the checks below would expose a result that still
  // pointed into its input.
  deleteParameterMatrix(input);  // the result does not depend on its input
  EXPECT_EQ(z->getDataFormat(), FormatReIm);
  EXPECT_EQ(z->getComment(), "kept");
  EXPECT_EQ(z->getFreq(), s.getFreq());
  Ptr back(pelzoZParameterMatrixToS(z.get()));
  PelzoParameterMatrix expected = s;
  expected.convertDataFormat(FormatReIm);
  expectSameValues(*back, expected, 1e-13);
}

// Runs the same table in both modes: throwing first, for the message and a single report, then
// returning, for the null pointer.
TEST(ParameterConversions, FailuresInBothModes) {
  const PelzoParameterMatrix three = randomPassive(3, 2, 9);
  PelzoParameterMatrix three_t = three;
  // The label matters: with type S the function would return a copy and never reach the port count
  // check.
  three_t.setParameterType(ParameterT);
  const PelzoParameterMatrix shorted = makeMatrix(2, {{-1.0, 0.0, 0.0, -1.0}});  // I + S = 0
  struct Case {
    std::function<PelzoParameterMatrix*()> call;
    const char* message;
  };
  const Case cases[] = {
      {[] { return pelzoSParameterMatrixToZ(nullptr); },
       "Error converting to Z-parameters: Matrix not given."},
      {[] { return pelzoSParameterMatrixToY(nullptr, 50); },
       "Error converting to Y-parameters: Matrix not given."},
      {[] { return pelzoSParameterMatrixToT(nullptr); },
       "Error converting to T-parameters: Matrix not given."},
      {[] { return pelzoSParameterMatrixToABCD(nullptr, 50); },
       "Error converting parameters: Matrix not given."},
      {[] { return pelzoABCDParameterMatrixToS(nullptr); },
       "Error converting to S-parameters: Matrix not given."},
      {[&] { return pelzoSParameterMatrixToT(&three); },
       "Error converting to T-parameters: The number of ports must be even."},
      {[&] { return pelzoTParameterMatrixToS(&three_t); },
       "Error converting to S-parameters: The number of ports must be even."},
      {[&] { return pelzoSParameterMatrixToABCD(&three, 50); },
       "Error converting parameters: The number of ports must be even."},
      {[&] { return pelzoSParameterMatrixToY(&shorted, 50); },
       "Cannot calculate inverse complex matrix."},
  };
  for (const Case& c : cases) {
    ReportCapture capture;
    PelzoErrorModeScope mode(true);
    EXPECT_EQ(runtimeErrorText(c.call), c.message);
    EXPECT_EQ(capture.reports().size(), 1u) << c.message;
  }
  for (const Case& c : cases) {
    PelzoErrorModeScope mode(false);
    EXPECT_EQ(c.call(), nullptr) << c.message;  // never a matrix of zeros
  }
}

TEST(ParameterConversions, LargeMatrixConvertsInParallelWithOneReport) {
  // 600 points of an 8-port. The round trip checks that the results of all points land in their
  // own places.
  PelzoParameterMatrix s = randomPassive(8, 600, 77);
  Ptr z(pelzoSParameterMatrixToZ(&s));
  Ptr back(pelzoZParameterMatrixToS(z.get()));
  expectSameValues(*back, s, 1e-12);

  // Many singular points still give one report and one exception.
  std::vector<double> re = s.getReValues(), im = s.getImValues();
  // Replaces every third point by S = -I, 200 points in all. I + S is then zero and Y has no
  // inverse to work with.
  for (size_t p = 0; p < 600; p += 3)
    for (int i = 0; i < 8; ++i) {
      for (int j = 0; j < 8; ++j) {
        re[p * 64 + i * 8 + j] = i == j ? -1.0 : 0.0;
        im[p * 64 + i * 8 + j] = 0.0;
      }
    }
  s.setReIm(re, im);
  ReportCapture capture;
  PelzoErrorModeScope mode(true);
  EXPECT_THROW(pelzoSParameterMatrixToY(&s, 50.0), ERuntimeError);
  // Points that fail separately must still end in one message and one exception for the caller.
  EXPECT_EQ(capture.reports().size(), 1u);
}

// --- mixed mode and reference impedance ------------------------------------------------

TEST(MixedModeTransform, TwoPortPairAndPassThrough) {
  const cd s11(0.1, 0.2), s12(0.3, -0.1), s21(0.25, 0.05), s22(-0.2, 0.1);
  PelzoParameterMatrix m = makeMatrix(2, {{s11, s12, s21, s22}});
  const PelzoParameterMatrix original = m;
  // The arguments are the number of port pairs and the number of ports left single, and 2 * pairs
  // + singles has to equal the port count.
  pelzoConvertToHybrid(&m, 1, 0);
  // Entry (0, 0) becomes the differential term and (1, 1) the common one. With these values they
  // are -0.325 + 0.175j and 0.225 + 0.125j.
  EXPECT_NEAR(std::abs(m.getComplex(0, 0, 0) - (s11 - s12 - s21 + s22) / 2.0), 0.0, 1e-15);
  EXPECT_NEAR(std::abs(m.getComplex(1, 1, 0) - (s11 + s12 + s21 + s22) / 2.0), 0.0, 1e-15);
  EXPECT_EQ(m.getPortDefinitionType(), PortDefinitionSingleEnded);  // fields are the caller's
  pelzoConvertToSingleEnded(&m, 1, 0);
  expectSameValues(m, original, 1e-15);

  PelzoParameterMatrix three = randomPassive(3, 2, 12);
  const PelzoParameterMatrix three_before = three;
  // Ports 0 and 1 form the pair. Port 2 stays single, so its own reflection must pass through
  // unchanged.
  pelzoConvertToHybrid(&three, 1, 1);
  for (int p = 0; p < 2; ++p)
    EXPECT_NEAR(std::abs(three.getComplex(2, 2, p) - three_before.getComplex(2, 2, p)), 0.0, 1e-15);
  pelzoConvertToSingleEnded(&three, 1, 1);
  expectSameValues(three, three_before, 1e-15);

  // Time data convert over their time points.
  PelzoParameterMatrix time;
  time.setNumPorts(2);
  time.setParameterType(ParameterTime);
  time.setFreq({}, 0);
  time.setTimePoints({0.0, 1.0});
  time.setReIm({1, 0, 0, 1, 2, 0, 0, 2}, std::vector<double>(8, 0.0));
  pelzoConvertToHybrid(&time, 1, 0);
  EXPECT_NEAR(time.getRe(0, 0, 1), 2.0, 1e-15);
  EXPECT_NEAR(time.getRe(0, 1, 1), 0.0, 1e-15);
}

// The two kinds of mismatch fail at different steps. Three pairs need 6 ports and run past the 4
// available, while one pair and one single cover 3 and leave a transform that cannot be inverted.
TEST(MixedModeTransform, WrongPortCounts) {
  PelzoParameterMatrix m = randomPassive(4, 1, 13);
  const PelzoParameterMatrix before = m;
  {
    PelzoErrorModeScope mode(true);
    ReportCapture capture;
    EXPECT_THROW(pelzoConvertToHybrid(&m, 3, 0), std::out_of_range);  // more than N
    EXPECT_EQ(runtimeErrorText([&] { pelzoConvertToHybrid(&m, 1, 1); }),
              "Cannot calculate inverse matrix.");  // fewer than N
  }
  PelzoErrorModeScope mode(false);
  ReportCapture capture;
  // 2 * 2 + 1 = 5 ports for a 4-port. In this mode the call returns normally and the report is the
  // one sign of the failure.
  pelzoConvertToHybrid(&m, 2, 1);
  EXPECT_EQ(capture.reports().size(), 1u);
  pelzoConvertToHybrid(nullptr, 1, 0);
  // Covers the failed calls in both modes: the matrix still equals the copy taken at the start.
  EXPECT_TRUE(m == before);
}

// The requested value is compared in ohms, so 0.05 kiloohm counts as 50. A different value is
// refused in both modes, since no renormalization takes place.
TEST(ReferenceImpedance, OnlyAnUnchangedImpedanceIsAccepted) {
  PelzoParameterMatrix m = randomPassive(2, 1, 14);
  EXPECT_TRUE(pelzoParameterMatrixChangeRefImpedance(&m, 50.0));
  m.setRefImpedance(ImpedanceValue(0.05, KiloOhm));
  EXPECT_TRUE(pelzoParameterMatrixChangeRefImpedance(&m, 50.0));
  {
    PelzoErrorModeScope mode(false);
    ReportCapture capture;
    EXPECT_FALSE(pelzoParameterMatrixChangeRefImpedance(&m, 75.0));
    EXPECT_FALSE(pelzoParameterMatrixChangeRefImpedance(nullptr, 50.0));
    EXPECT_TRUE(capture.reports().empty());
  }
  PelzoErrorModeScope mode(true);
  EXPECT_EQ(runtimeErrorText([&] { pelzoParameterMatrixChangeRefImpedance(&m, 75.0); }),
            "Converting reference impedance is not implemented.");
  // The missing matrix is reported first, even though 75 ohm would be refused as well.
  EXPECT_EQ(runtimeErrorText([&] { pelzoParameterMatrixChangeRefImpedance(nullptr, 75.0); }),
            "Error converting reference impedance: Matrix not given.");
}
