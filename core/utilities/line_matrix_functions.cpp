#include "core/utilities/line_matrix_functions.h"

#include "libraries/math/dense_kernels.h"

#include <cmath>
#include <vector>

namespace Core {
namespace Utilities {

namespace {

constexpr double kPi = 3.141592653589793;

ComplexMatrix sized(int n) {
  return ComplexMatrix(n, ComplexRow(n, {0.0, 0.0}));
}

ComplexMatrix identity(int n) {
  ComplexMatrix I = sized(n);
  for (int i = 0; i < n; ++i) I[i][i] = 1.0;
  return I;
}

}  // namespace

int complexMatrixInverse(const ComplexMatrix& M, int n, ComplexMatrix& out) {
  if (n <= 0)
    return 0;
  std::vector<std::complex<double>> a(static_cast<size_t>(n) * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a[static_cast<size_t>(i) * n + j] = M[i][j];
  const int status = DenseKernels::luInverse(n, a.data());
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) out[i][j] = a[static_cast<size_t>(i) * n + j];
  return status;
}

void complexMatrixMultiply(const ComplexMatrix& P, const ComplexMatrix& Q, int n,
                           ComplexMatrix& out) {
  ComplexMatrix product = sized(n);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k) {
      const std::complex<double> p = P[i][k];
      for (int j = 0; j < n; ++j) product[i][j] += p * Q[k][j];
    }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) out[i][j] = product[i][j];
}

void complexMatrixAdd(const ComplexMatrix& P, const ComplexMatrix& Q, int n, ComplexMatrix& out) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) out[i][j] = P[i][j] + Q[i][j];
}

void complexMatrixScale(const ComplexMatrix& P, double x, int n, ComplexMatrix& out) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) out[i][j] = x * P[i][j];
}

void complexMatrixSubtract(const ComplexMatrix& P, const ComplexMatrix& Q, int n,
                           ComplexMatrix& out) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) out[i][j] = P[i][j] - Q[i][j];
}

double complexMatrixNormEstimate(const ComplexMatrix& M, int n) {
  // The whole 1-norm, not the first column alone: with coupled conductors the
  // other columns can be the larger ones, and too few doublings would leave
  // the series outside its accurate range.
  double norm = 0.0;
  for (int j = 0; j < n; ++j) {
    double column = 0.0;
    for (int i = 0; i < n; ++i) column += std::abs(M[i][j]);
    norm = std::max(norm, column);
  }
  return norm;
}

namespace {

// The double-angle steps that bring l^2 * A down to a norm of about 0.01.
int coshSinhcDoublings(const ComplexMatrix& A, int n, double l) {
  const double eta = complexMatrixNormEstimate(A, n);
  const double d = std::log10(eta * l * l * 100.0);
  const double doublings = std::ceil(d / std::log10(2.0) * 0.5);
  int s = 0;
  if (std::isfinite(doublings) && doublings > 0.0)
    s = doublings > 500.0 ? 500 : static_cast<int>(doublings);  // 4^500 is still finite
  return s;
}

void coshSinhcWithDoublings(ComplexMatrix& coshOut, ComplexMatrix& sinhcOut, const ComplexMatrix& A,
                            int n, double l, int s) {
  const double scale = s == 1 ? 4.0 : std::pow(2.0, 2.0 * s);

  // X = l^2 A / 4^s; P = I + X/2 + X^2/24 and Q = I + X/6 + X^2/120 with the
  // matrix square, so that coupled lines keep their cross terms.
  ComplexMatrix X = sized(n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) X[i][j] = l * l * A[i][j] / scale;
  ComplexMatrix X2 = sized(n);
  complexMatrixMultiply(X, X, n, X2);
  ComplexMatrix P = sized(n);
  ComplexMatrix Q = sized(n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      P[i][j] = X[i][j] / 2.0 + X2[i][j] / 24.0;
      Q[i][j] = X[i][j] / 6.0 + X2[i][j] / 120.0;
    }
  for (int i = 0; i < n; ++i) {
    P[i][i] += 1.0;
    Q[i][i] += 1.0;
  }

  // cosh 2y = 2 cosh^2 y - 1 and sinh 2y / 2y = (sinh y / y) cosh y.
  const ComplexMatrix I = identity(n);
  ComplexMatrix PP = sized(n);
  for (int step = 0; step < s; ++step) {
    complexMatrixMultiply(Q, P, n, Q);
    complexMatrixMultiply(P, P, n, PP);
    complexMatrixScale(PP, 2.0, n, PP);
    complexMatrixSubtract(PP, I, n, P);
  }
  coshOut = P;
  sinhcOut = Q;
}

}  // namespace

void calcCoshSinhcMatrices(ComplexMatrix& coshOut, ComplexMatrix& sinhcOut, const ComplexMatrix& A,
                           int n, double l) {
  coshSinhcWithDoublings(coshOut, sinhcOut, A, n, l, coshSinhcDoublings(A, n, l));
}

void calcRlgcSParams(ComplexMatrix& out, double f, int n, const ComplexMatrix& LR,
                     const ComplexMatrix& CG, double l, double Z0) {
  const double w = 2.0 * kPi * f;
  out = sized(2 * n);
  ComplexMatrix Z = sized(n);
  ComplexMatrix Y = sized(n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      Z[i][j] = {LR[i][j].imag(), w * LR[i][j].real()};  // R + jwL
      Y[i][j] = {CG[i][j].imag(), w * CG[i][j].real()};  // G + jwC
    }

  ComplexMatrix W1 = sized(n);
  complexMatrixMultiply(Z, Y, n, W1);
  ComplexMatrix W2 = sized(n);
  complexMatrixMultiply(Y, Z, n, W2);
  const int doublings = coshSinhcDoublings(W1, n, l);
  ComplexMatrix Ach;
  ComplexMatrix Sh;
  coshSinhcWithDoublings(Ach, Sh, W1, n, l, doublings);

  // Chain-matrix blocks of the section.
  const ComplexMatrix& A = Ach;
  ComplexMatrix B = sized(n);
  complexMatrixMultiply(Sh, Z, n, B);
  complexMatrixScale(B, l, n, B);
  // The current side is governed by Y*Z, not Z*Y: f(YZ) = Y f(ZY) Y^-1, so
  // C = l * Y * Sh and D = cosh(l sqrt(YZ)). Taken the other way round they
  // are only right while Z and Y commute (one conductor, symmetric pairs); any
  // other coupled line would come out neither reciprocal nor lossless. D is
  // the series of YZ itself, with the doublings of ZY so that it is Y Ach Y^-1
  // term by term: through Y^-1 it would be undefined where Y is singular, as
  // at 0 Hz on a dielectric without loss, and that point would gain.
  ComplexMatrix C = sized(n);
  complexMatrixMultiply(Y, Sh, n, C);
  complexMatrixScale(C, l, n, C);
  ComplexMatrix D;
  ComplexMatrix unused;
  coshSinhcWithDoublings(D, unused, W2, n, l, doublings);

  // Chain matrix to S with the reference impedance Z0 at every port.
  ComplexMatrix Bn = sized(n);
  complexMatrixScale(B, 1.0 / Z0, n, Bn);
  ComplexMatrix Cn = sized(n);
  complexMatrixScale(C, Z0, n, Cn);
  ComplexMatrix sum = sized(n);
  complexMatrixAdd(Bn, Cn, n, sum);
  complexMatrixAdd(sum, A, n, sum);
  complexMatrixAdd(sum, D, n, sum);
  ComplexMatrix W = sized(n);
  complexMatrixInverse(sum, n, W);
  ComplexMatrix E = sized(n);
  complexMatrixSubtract(Bn, Cn, n, E);
  ComplexMatrix F = sized(n);
  complexMatrixSubtract(A, D, n, F);

  // From the waves: b2 = 2 W a1 + W (E - F) a2 and b1 = (E + F)/2 b2 +
  // (A + D - B' - C')/2 a2. Matrix blocks do not commute: the factors stay in this order.
  ComplexMatrix S11 = sized(n);
  ComplexMatrix S22 = sized(n);
  ComplexMatrix S21 = sized(n);
  ComplexMatrix sum_ef = sized(n);
  complexMatrixAdd(E, F, n, sum_ef);
  complexMatrixMultiply(sum_ef, W, n, S11);
  ComplexMatrix diff_ef = sized(n);
  complexMatrixSubtract(E, F, n, diff_ef);
  complexMatrixMultiply(W, diff_ef, n, S22);
  complexMatrixScale(W, 2.0, n, S21);
  // The section is reciprocal (Z and Y are symmetric), so S12 is the transpose of S21. Formed
  // from the chain blocks instead, as 2 (AD - BC) W or from the reflections, it subtracts terms
  // the size of cosh(gamma l) to reach exp(-gamma l): on a line of 100 dB it keeps nothing but
  // rounding, and the model is then neither reciprocal nor passive.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      out[i][j] = S11[i][j];
      out[i][j + n] = S21[j][i];
      out[i + n][j] = S21[i][j];
      out[i + n][j + n] = S22[i][j];
    }
}

}  // namespace Utilities
}  // namespace Core
