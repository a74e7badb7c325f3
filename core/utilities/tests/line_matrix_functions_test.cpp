#include "core/utilities/line_matrix_functions.h"
#include "core/utilities/utilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using cd = std::complex<double>;
namespace U = Core::Utilities;
using U::ComplexMatrix;

namespace {

constexpr double kPi = 3.141592653589793;

// One mode of a line as a matched-reference 2-port: reflection and transmission
// of a section with characteristic impedance Zc and propagation gamma*l.
void modeSParameters(cd Zc, cd gl, double Z0, cd& s11, cd& s21) {
  const cd den = 2.0 * Z0 * Zc * std::cosh(gl) + (Zc * Zc + Z0 * Z0) * std::sinh(gl);
  s11 = (Zc * Zc - Z0 * Z0) * std::sinh(gl) / den;
  s21 = 2.0 * Z0 * Zc / den;
}

ComplexMatrix packed(double re00, double re01, double im00, double im01) {
  return {{cd(re00, im00), cd(re01, im01)}, {cd(re01, im01), cd(re00, im00)}};
}

}  // namespace

TEST(LineMatrixFunctions, SingleLineMatchesTheClosedForm) {
  // L = 250 nH/m and C = 100 pF/m: 50 ohm, 2e8 m/s; the 75 ohm case reflects.
  struct Case {
    double L, C, R, G, length, f, Z0;
  };
  const Case cases[] = {
      {250e-9, 100e-12, 0.0, 0.0, 0.1, 1e9, 50.0},    {250e-9, 100e-12, 0.0, 0.0, 0.3, 5.3e9, 50.0},
      {562.5e-9, 100e-12, 0.0, 0.0, 0.07, 2e9, 50.0}, {300e-9, 110e-12, 8.0, 2e-3, 0.25, 3e9, 50.0},
      {250e-9, 100e-12, 0.0, 0.0, 0.0, 1e9, 50.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "L " << c.L << " length " << c.length << " f " << c.f);
    ComplexMatrix S;
    U::calcRlgcSParams(S, c.f, 1, {{cd(c.L, c.R)}}, {{cd(c.C, c.G)}}, c.length, c.Z0);
    ASSERT_EQ(S.size(), 2);
    const double w = 2 * kPi * c.f;
    const cd Z(c.R, w * c.L), Y(c.G, w * c.C);
    cd s11, s21;
    const cd gl = std::sqrt(Z * Y) * c.length;
    modeSParameters(std::sqrt(Z / Y), gl, c.Z0, s11, s21);
    // The second-order series leaves a relative argument error of about
    // 1.4e-7, so the phase error grows with the electrical length.
    const double tol = 1e-7 + 2e-7 * std::abs(gl);
    EXPECT_LT(std::abs(S[0][0] - s11), tol);
    EXPECT_LT(std::abs(S[1][1] - s11), tol);
    EXPECT_LT(std::abs(S[1][0] - s21), tol);
    EXPECT_LT(std::abs(S[0][1] - s21), tol);
  }
  // The matched lossless line: no reflection, unit transmission, delay l/v.
  ComplexMatrix S;
  U::calcRlgcSParams(S, 1e9, 1, {{cd(250e-9, 0)}}, {{cd(100e-12, 0)}}, 0.1, 50.0);
  EXPECT_LT(std::abs(S[0][0]), 1e-9);
  EXPECT_NEAR(std::abs(S[1][0]), 1.0, 1e-9);
  EXPECT_NEAR(std::arg(S[1][0]), -kPi, 1e-6);  // 2 pi f l / v = pi
}

// Two coupled conductors with different even- and odd-mode velocities: the
// matrix functions must keep the cross terms of the product X*X.
TEST(LineMatrixFunctions, CoupledPairMatchesEvenAndOddModes) {
  const double L0 = 300e-9, Lm = 60e-9, C0 = 120e-12, Cm = 20e-12;
  const double R0 = 5.0, Rm = 1.0, G0 = 1e-3, Gm = 2e-4;
  const double length = 0.05, Z0 = 50.0;
  // Maxwell capacitance and conductance matrices carry negative couplings.
  const ComplexMatrix LR = packed(L0, Lm, R0, Rm);
  const ComplexMatrix CG = packed(C0, -Cm, G0, -Gm);
  for (double f : {0.2e9, 3e9, 12e9}) {
    SCOPED_TRACE(f);
    ComplexMatrix S;
    U::calcRlgcSParams(S, f, 2, LR, CG, length, Z0);
    ASSERT_EQ(S.size(), 4);
    const double w = 2 * kPi * f;
    cd s11e, s21e, s11o, s21o;
    const cd Ze(R0 + Rm, w * (L0 + Lm)), Ye(G0 - Gm, w * (C0 - Cm));
    const cd Zo(R0 - Rm, w * (L0 - Lm)), Yo(G0 + Gm, w * (C0 + Cm));
    modeSParameters(std::sqrt(Ze / Ye), std::sqrt(Ze * Ye) * length, Z0, s11e, s21e);
    modeSParameters(std::sqrt(Zo / Yo), std::sqrt(Zo * Yo) * length, Z0, s11o, s21o);
    const cd reflect = (s11e + s11o) / 2.0, next = (s11e - s11o) / 2.0;
    const cd through = (s21e + s21o) / 2.0, fext = (s21e - s21o) / 2.0;
    // Near ends are ports 1, 2; far ends 3, 4. Series truncation keeps the
    // relative phase error near 1e-7 per radian.
    const double tol = 5e-6;
    EXPECT_LT(std::abs(S[0][0] - reflect), tol);
    EXPECT_LT(std::abs(S[3][3] - reflect), tol);
    EXPECT_LT(std::abs(S[1][0] - next), tol);
    EXPECT_LT(std::abs(S[2][0] - through), tol);
    EXPECT_LT(std::abs(S[0][2] - through), tol);
    EXPECT_LT(std::abs(S[3][0] - fext), tol);
    EXPECT_LT(std::abs(S[2][1] - fext), tol);
  }
}

// Two unequal conductors: Z and Y no longer commute, so the current side must
// use Y*Z where the voltage side uses Z*Y. A reciprocal line has a symmetric
// S-matrix, and without loss it is unitary as well.
TEST(LineMatrixFunctions, UnequalCoupledConductorsAreReciprocalAndLossless) {
  const double w = 1e-9;  // inductance and capacitance factors of the table
  struct Case {
    double r, g;  // series resistance and shunt conductance scale
    bool lossless;
  };
  for (const Case c : {Case{0.0, 0.0, true}, Case{3.0, 1e-3, false}}) {
    const ComplexMatrix LR = {{cd(400 * w, 1.0 * c.r), cd(80 * w, 0.2 * c.r)},
                              {cd(80 * w, 0.2 * c.r), cd(250 * w, 0.7 * c.r)}};
    const ComplexMatrix CG = {{cd(0.09 * w, 1.0 * c.g), cd(-0.015 * w, -0.1 * c.g)},
                              {cd(-0.015 * w, -0.1 * c.g), cd(0.14 * w, 2.0 * c.g)}};
    for (double f : {0.5e9, 3e9}) {
      SCOPED_TRACE(f);
      ComplexMatrix S;
      U::calcRlgcSParams(S, f, 2, LR, CG, 0.05, 50.0);
      ASSERT_EQ(S.size(), 4);
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
          EXPECT_LT(std::abs(S[i][j] - S[j][i]), 1e-6) << i << "," << j;
          if (!c.lossless)
            continue;
          cd sum = 0.0;
          for (int k = 0; k < 4; ++k) sum += std::conj(S[k][i]) * S[k][j];
          EXPECT_LT(std::abs(sum - (i == j ? 1.0 : 0.0)), 1e-5) << i << "," << j;
        }
      // The line couples: energy reaches the other conductor's far end.
      EXPECT_GT(std::abs(S[3][0]), 1e-2);
    }
  }
}

// Lines of 100 dB and more, where the transmission is e^(-gamma l) and the chain blocks are the
// size of cosh(gamma l): both transmissions must keep their relative accuracy, the section stays
// reciprocal and passive. A distortionless line (R/L = G/C) of 50 ohm is matched at every
// frequency, so its S21 is e^(-gamma l) itself; the others against each mode's closed form,
// whose terms all grow together.
TEST(LineMatrixFunctions, ALongLossyLineKeepsBothTransmissions) {
  struct Case {
    const char* name;
    double L, C, R, G, Rm;  // per metre; R and G at 1 GHz, R grows as sqrt(f), G as f
    bool skin_and_tan_delta;
    bool pair;  // an unequal coupled pair: no closed form, reciprocity and passivity alone
    double length, f;
  };
  const Case cases[] = {
      {"distortionless 1.5 m, 104 dB", 250e-9, 100e-12, 400.0, 0.16, 0.0, false, false, 1.5, 1e9},
      {"distortionless 1.5 m at 40 GHz", 250e-9, 100e-12, 400.0, 0.16, 0.0, false, false, 1.5,
       40e9},
      {"60 in, Df 0.02, 20 GHz", 330e-9, 132e-12, 12.0, 2 * kPi * 1e9 * 132e-12 * 0.02, 0.0, true,
       false, 1.524, 20e9},
      {"60 in, Df 0.02, 40 GHz", 330e-9, 132e-12, 12.0, 2 * kPi * 1e9 * 132e-12 * 0.02, 0.0, true,
       false, 1.524, 40e9},
      {"coupled pair 1.5 m, Df 0.01, 40 GHz", 330e-9, 132e-12, 12.0, 2 * kPi * 1e9 * 132e-12 * 0.01,
       3.0, true, true, 1.5, 40e9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double scale = c.skin_and_tan_delta ? std::sqrt(c.f / 1e9) : 1.0;
    const double R = c.R * scale, G = c.G * (c.skin_and_tan_delta ? c.f / 1e9 : 1.0);
    ComplexMatrix S;
    int n = 1;
    if (c.pair) {
      n = 2;
      const ComplexMatrix LR = {{cd(c.L, R), cd(0.2 * c.L, c.Rm * scale)},
                                {cd(0.2 * c.L, c.Rm * scale), cd(0.8 * c.L, 1.3 * R)}};
      const ComplexMatrix CG = {{cd(c.C, G), cd(-0.15 * c.C, -0.15 * G)},
                                {cd(-0.15 * c.C, -0.15 * G), cd(1.2 * c.C, 1.2 * G)}};
      U::calcRlgcSParams(S, c.f, n, LR, CG, c.length, 50.0);
    } else {
      U::calcRlgcSParams(S, c.f, n, {{cd(c.L, R)}}, {{cd(c.C, G)}}, c.length, 50.0);
    }
    ASSERT_EQ(S.size(), 2 * n);
    U::ComplexVector flat;
    for (const auto& row : S) flat += row;
    EXPECT_LT(U::largestSingularValue(2 * n, flat), 1.0 + 1e-12);
    // The reflections of the unequal pair keep the series' own phase error of some 1e-8.
    for (int i = 0; i < 2 * n; ++i)
      for (int j = 0; j < i; ++j) EXPECT_LT(std::abs(S[i][j] - S[j][i]), 1e-8) << i << "," << j;
    if (c.pair) {
      EXPECT_LT(std::abs(S[2][0]), 1e-5);  // the loss of the line, above 100 dB
      continue;
    }
    const double w = 2 * kPi * c.f;
    const cd Z(R, w * c.L), Y(G, w * c.C);
    const cd gl = std::sqrt(Z * Y) * c.length;
    cd s11, s21;
    modeSParameters(std::sqrt(Z / Y), gl, 50.0, s11, s21);
    if (!c.skin_and_tan_delta)
      s21 = std::exp(-gl);
    EXPECT_LT(std::abs(s21), 1e-5);
    const double tol = 1e-7 + 2e-7 * std::abs(gl);  // relative, as the series leaves it
    EXPECT_LT(std::abs(S[1][0] - s21), tol * std::abs(s21));
    EXPECT_LT(std::abs(S[0][1] - s21), tol * std::abs(s21));
    EXPECT_LT(std::abs(S[0][0] - s11), 1e-9);
    EXPECT_LT(std::abs(S[1][1] - s11), 1e-9);
  }
}

namespace {

// One mode at 0 Hz, where Z = R and Y = G: the chain matrix cosh, Z sinhc l, Y sinhc l, cosh of
// gamma l = sqrt(R G) l, which stays finite as G goes to 0 (a series resistance).
void dcModeSParameters(double r, double g, double l, double Z0, cd& s11, cd& s21) {
  const double gl = std::sqrt(r * g) * l;
  const double ch = std::cosh(gl), shc = gl > 0 ? std::sinh(gl) / gl : 1.0;
  const double b = r * l * shc / Z0, c = g * l * shc * Z0;
  s11 = (b - c) / (2.0 * ch + b + c);
  s21 = 2.0 / (2.0 * ch + b + c);
}

}  // namespace

// At 0 Hz a dielectric without loss leaves Y = 0, which no inverse takes: the line is its
// series resistance there, passive and reciprocal, as with any conductance. One conductor and
// the coupled pair's two modes against the closed form of each.
TEST(LineMatrixFunctions, LineAtZeroHertzIsItsResistanceAndConductance) {
  const double length = 0.25, Z0 = 50.0;
  for (const double g : {0.0, 2e-4, 1e-3, 0.05}) {
    SCOPED_TRACE(g);
    // Exact without conductance; the series leaves its 1e-7 per radian of sqrt(R G) l with it.
    const double tol = 1e-12 + 1e-7 * std::sqrt(8.0 * g) * length;
    ComplexMatrix S;
    U::calcRlgcSParams(S, 0.0, 1, {{cd(250e-9, 8.0)}}, {{cd(100e-12, g)}}, length, Z0);
    cd s11, s21;
    dcModeSParameters(8.0, g, length, Z0, s11, s21);
    EXPECT_LT(std::abs(S[0][0] - s11), tol);
    EXPECT_LT(std::abs(S[1][1] - s11), tol);
    EXPECT_LT(std::abs(S[1][0] - s21), tol);
    EXPECT_LT(std::abs(S[0][1] - s21), tol);

    const double R0 = 5.0, Rm = 1.0, G0 = g, Gm = 0.2 * g;
    U::calcRlgcSParams(S, 0.0, 2, packed(300e-9, 60e-9, R0, Rm), packed(120e-12, -20e-12, G0, -Gm),
                       length, Z0);
    ASSERT_EQ(S.size(), 4);
    cd s11e, s21e, s11o, s21o;
    dcModeSParameters(R0 + Rm, G0 - Gm, length, Z0, s11e, s21e);
    dcModeSParameters(R0 - Rm, G0 + Gm, length, Z0, s11o, s21o);
    EXPECT_LT(std::abs(S[0][0] - (s11e + s11o) / 2.0), tol);
    EXPECT_LT(std::abs(S[3][3] - (s11e + s11o) / 2.0), tol);
    EXPECT_LT(std::abs(S[1][0] - (s11e - s11o) / 2.0), tol);
    EXPECT_LT(std::abs(S[2][0] - (s21e + s21o) / 2.0), tol);
    EXPECT_LT(std::abs(S[0][2] - (s21e + s21o) / 2.0), tol);
    EXPECT_LT(std::abs(S[3][0] - (s21e - s21o) / 2.0), tol);
    EXPECT_LT(std::abs(S[0][3] - (s21e - s21o) / 2.0), tol);
  }
}

TEST(LineMatrixFunctions, CoshSinhcOfADiagonalMatrixAndTheToolkit) {
  // Diagonal A: the functions act on each eigenvalue.
  const ComplexMatrix A = {{cd(-40.0, 3.0), 0.0}, {0.0, cd(900.0, 0.0)}};
  const double l = 0.8;
  ComplexMatrix P, Q;
  U::calcCoshSinhcMatrices(P, Q, A, 2, l);
  for (int i = 0; i < 2; ++i) {
    const cd y = l * std::sqrt(A[i][i]);
    const double tol = 2e-7 * (1.0 + std::abs(y));
    EXPECT_LT(std::abs(P[i][i] - std::cosh(y)) / std::abs(std::cosh(y)), tol);
    EXPECT_LT(std::abs(Q[i][i] - std::sinh(y) / y) / std::abs(std::sinh(y) / y), tol);
    EXPECT_EQ(P[i][1 - i], 0.0);
  }

  const ComplexMatrix M = {{cd(0, 0), cd(3, 0)}, {cd(0, 0), cd(0, -4)}};
  EXPECT_DOUBLE_EQ(U::complexMatrixNormEstimate(M, 2), 7.0);

  const ComplexMatrix B = {{cd(1, 2), cd(0, 1)}, {cd(-3, 0), cd(2, -1)}};
  ComplexMatrix inv(2, U::ComplexRow(2)), product = B;
  EXPECT_EQ(U::complexMatrixInverse(B, 2, inv), 0);
  U::complexMatrixMultiply(product, inv, 2, product);  // the output may alias an input
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) EXPECT_LT(std::abs(product[i][j] - (i == j ? 1.0 : 0.0)), 1e-14);
}
