#include "libraries/sparameters/pelzo_parameter_conversions.h"

#include "libraries/math/dense_kernels.h"
#include "libraries/sparameters/matrix_points_p.h"
#include "libraries/sparameters/mixed_mode_transform.h"
#include "libraries/sparameters/parallel_loop_p.h"
#include "libraries/sparameters/pelzo_sparameters_matrix.h"

#include <cmath>
#include <limits>

namespace {

enum class Conversion { SToZ, ZToS, SToY, YToS, SToT, TToS, SToABCD, ABCDToS };

// Buffers of one thread for the per-point work; nothing is allocated per point.
struct Workspace {
  explicit Workspace(int ports)
      : N(ports),
        n(ports / 2),
        full(ports),
        half(n),
        a(static_cast<size_t>(n) * n),
        b(a.size()),
        c(a.size()),
        d(a.size()),
        e(a.size()),
        f(a.size()),
        g(a.size()),
        h(a.size()) {}
  int N;
  int n;
  DenseKernels::LuInverter full, half;  // inverses of the whole matrix and of its blocks
  ComplexBlock a, b, c, d, e, f, g, h;
};

bool finite(pelzo_complex z) {
  return std::isfinite(z.real()) && std::isfinite(z.imag());
}

bool allFinite(int count, const pelzo_complex* m) {
  for (int i = 0; i < count; ++i)
    if (!finite(m[i]))
      return false;
  return true;
}

double oneNorm(int order, const pelzo_complex* m) {
  double norm = 0.0;
  for (int c = 0; c < order; ++c) {
    double column = 0.0;
    for (int r = 0; r < order; ++r) column += std::abs(m[r * order + c]);
    norm = std::max(norm, column);
  }
  return norm;
}

// In-place inverse of an order-`order` matrix; false (contents undefined) when
// it is singular, and with `min_rcond` also when its reciprocal condition
// number in the 1-norm is below it. Row-major in gives row-major out. Orders
// 1 and 2 (the blocks and matrices of 2-ports) are inverted in closed form
// with their exact condition number: a LAPACK call costs more than the whole
// 2-port conversion.
bool invert(int order, pelzo_complex* m, Workspace& ws, double min_rcond = 0.0) {
  if (order == 0)
    return true;
  if (order == 1) {
    if (m[0] == 0.0)
      return false;
    m[0] = 1.0 / m[0];
    return finite(m[0]);
  }
  if (order == 2) {
    const pelzo_complex det = m[0] * m[3] - m[1] * m[2];
    if (det == 0.0)
      return false;
    const double norm = oneNorm(2, m);
    const pelzo_complex a = m[0];
    m[0] = m[3] / det;
    m[1] = -m[1] / det;
    m[2] = -m[2] / det;
    m[3] = a / det;
    if (!allFinite(4, m))
      return false;
    return min_rcond <= 0.0 || 1.0 / (norm * oneNorm(2, m)) >= min_rcond;
  }
  DenseKernels::LuInverter& inverter = order == ws.N ? ws.full : ws.half;
  double rcond = 0.0;
  if (inverter.invert(m, min_rcond > 0.0 ? &rcond : nullptr) != 0)
    return false;
  if (min_rcond > 0.0 && !(rcond >= min_rcond))
    return false;
  return allFinite(order * order, m);
}

// A matrix the Z route between S and ABCD inverts counts as singular below
// this reciprocal condition number: its inverse would keep at most three
// correct digits. A series element or a thru, whose I - S or C is singular
// in exact arithmetic, lands far below it (near 1e-16); a network with a
// genuine but ill-conditioned Z (a transformer at low frequency, near 1e-10)
// stays on the Z route, which keeps far more digits than any other.
constexpr double kSingularRcond = 1e-13;

void fillNan(int order, pelzo_complex* m) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::fill(m, m + order * order, pelzo_complex(nan, nan));
}

void multiply(int order, const pelzo_complex* x, const pelzo_complex* y, pelzo_complex* out) {
  complexMatrixMultiply(order, order, order, x, y, out);
}

// out = alpha*I + beta*x.
void identityPlus(int order, double alpha, double beta, const pelzo_complex* x,
                  pelzo_complex* out) {
  for (int r = 0; r < order; ++r)
    for (int c = 0; c < order; ++c)
      out[r * order + c] = beta * x[r * order + c] + (r == c ? alpha : 0.0);
}

// S and T are one relation read two ways. From the blocks P, Q, R and W of
// the input, with X = R^-1 (R is inverted in place), it gives X, -X W, P X
// and Q - P X W:
//   S to T: (P, Q, R, W) = (S11, S12, S21, S22) and
//           (T11, T12, T21, T22) = (X, -X W, P X, Q - P X W);
//   T to S: (P, Q, R, W) = (T21, T22, T11, T12) and
//           (S11, S12, S21, S22) = (P X, Q - P X W, X, -X W).
// Inline in both: the 2-port conversions run it once a point.
inline __attribute__((always_inline)) bool sOrTRelation(int n, const pelzo_complex* p,
                                                        const pelzo_complex* q, pelzo_complex* r,
                                                        const pelzo_complex* w,
                                                        pelzo_complex* minus_xw, pelzo_complex* px,
                                                        pelzo_complex* q_minus_pxw, Workspace& ws) {
  if (!invert(n, r, ws))
    return false;
  multiply(n, r, w, minus_xw);
  multiply(n, p, r, px);
  multiply(n, px, w, q_minus_pxw);
  for (int i = 0; i < n * n; ++i) {
    minus_xw[i] = -minus_xw[i];
    q_minus_pxw[i] = q[i] - q_minus_pxw[i];
  }
  return true;
}

bool sToT(const pelzo_complex* s, pelzo_complex* t, Workspace& ws) {
  splitBlocks(ws.N, s, ws.a, ws.b, ws.c, ws.d);  // s11 s12 s21 s22
  if (!sOrTRelation(ws.n, ws.a.data(), ws.b.data(), ws.c.data(), ws.d.data(), ws.e.data(),
                    ws.f.data(), ws.g.data(), ws))
    return false;
  joinBlocks(ws.N, ws.c, ws.e, ws.f, ws.g, t);  // t11 (in s21's place) t12 t21 t22
  return true;
}

bool tToS(const pelzo_complex* t, pelzo_complex* s, Workspace& ws) {
  splitBlocks(ws.N, t, ws.a, ws.b, ws.c, ws.d);  // t11 t12 t21 t22
  if (!sOrTRelation(ws.n, ws.c.data(), ws.d.data(), ws.a.data(), ws.b.data(), ws.g.data(),
                    ws.e.data(), ws.f.data(), ws))
    return false;
  joinBlocks(ws.N, ws.e, ws.f, ws.a, ws.g, s);  // s11 s12 s21 (in t11's place) s22
  return true;
}

// Z to ABCD and ABCD to Z are one map, the same in both directions:
//   A = Z11 Z21^-1, B = Z11 Z21^-1 Z22 - Z12, C = Z21^-1, D = Z21^-1 Z22;
//   Z11 = A C^-1,   Z12 = A C^-1 D - B,       Z21 = C^-1,  Z22 = C^-1 D.
// False when the third block (Z21 or C) is singular as kSingularRcond says.
bool zAbcdExchange(const pelzo_complex* in, pelzo_complex* out, Workspace& ws) {
  const int n = ws.n;
  pelzo_complex *p11 = ws.a.data(), *p12 = ws.b.data(), *p21 = ws.c.data(), *p22 = ws.d.data();
  pelzo_complex *q11 = ws.e.data(), *q12 = ws.f.data(), *q22 = ws.g.data();
  splitBlocks(ws.N, in, ws.a, ws.b, ws.c, ws.d);
  if (!invert(n, p21, ws, kSingularRcond))  // p21 now holds the output's third block
    return false;
  multiply(n, p11, p21, q11);
  multiply(n, q11, p22, q12);
  multiply(n, p21, p22, q22);
  for (int i = 0; i < n * n; ++i) q12[i] -= p12[i];
  joinBlocks(ws.N, ws.e, ws.f, ws.c, ws.g, out);
  return true;
}

// ABCD from T with the waves of side 1 and 2 at z0:
// A = (T11+T12+T21+T22)/2, B = z0 (T11-T12+T21-T22)/2,
// C = (T11+T12-T21-T22)/(2 z0), D = (T11-T12-T21+T22)/2.
void tToAbcd(const pelzo_complex* t, pelzo_complex* out, double z0, Workspace& ws) {
  const int n = ws.n;
  pelzo_complex *t11 = ws.a.data(), *t12 = ws.b.data(), *t21 = ws.c.data(), *t22 = ws.d.data();
  pelzo_complex *A = ws.e.data(), *B = ws.f.data(), *C = ws.g.data(), *D = ws.h.data();
  splitBlocks(ws.N, t, ws.a, ws.b, ws.c, ws.d);
  for (int i = 0; i < n * n; ++i) {
    A[i] = (t11[i] + t12[i] + t21[i] + t22[i]) / 2.0;
    B[i] = z0 * (t11[i] - t12[i] + t21[i] - t22[i]) / 2.0;
    C[i] = (t11[i] + t12[i] - t21[i] - t22[i]) / (2.0 * z0);
    D[i] = (t11[i] - t12[i] - t21[i] + t22[i]) / 2.0;
  }
  joinBlocks(ws.N, ws.e, ws.f, ws.g, ws.h, out);  // A B C D
}

// The inverse relation: T11 = (A + z0 C + B/z0 + D)/2, T12 = (A + z0 C - B/z0 - D)/2,
// T21 = (A - z0 C + B/z0 - D)/2, T22 = (A - z0 C - B/z0 + D)/2.
void abcdToT(const pelzo_complex* abcd, pelzo_complex* t, double z0, Workspace& ws) {
  const int n = ws.n;
  pelzo_complex *A = ws.a.data(), *B = ws.b.data(), *C = ws.c.data(), *D = ws.d.data();
  pelzo_complex *t11 = ws.e.data(), *t12 = ws.f.data(), *t21 = ws.g.data(), *t22 = ws.h.data();
  splitBlocks(ws.N, abcd, ws.a, ws.b, ws.c, ws.d);
  for (int i = 0; i < n * n; ++i) {
    const pelzo_complex zc = z0 * C[i];
    const pelzo_complex bz = B[i] / z0;
    t11[i] = (A[i] + zc + bz + D[i]) / 2.0;
    t12[i] = (A[i] + zc - bz - D[i]) / 2.0;
    t21[i] = (A[i] - zc + bz - D[i]) / 2.0;
    t22[i] = (A[i] - zc - bz + D[i]) / 2.0;
  }
  joinBlocks(ws.N, ws.e, ws.f, ws.g, ws.h, t);  // t11 t12 t21 t22
}

// ABCD through Z = z0 (I - S)^-1 (I + S); false when the network has no Z
// matrix or no invertible Z21 (singular as kSingularRcond says). x and y are scratch of N x N
// values.
bool sToAbcdThroughZ(const pelzo_complex* in, pelzo_complex* out, double z0, Workspace& ws,
                     pelzo_complex* x, pelzo_complex* y) {
  const int N = ws.N;
  identityPlus(N, 1.0, -1.0, in, x);  // I - S
  if (!invert(N, x, ws, kSingularRcond))
    return false;
  identityPlus(N, 1.0, 1.0, in, out);  // I + S
  multiply(N, x, out, y);
  complexMatrixScaleInPlace(N, N, y, z0);
  return zAbcdExchange(y, out, ws);
}

// S through Z (needs C^-1), then S = (Z/z0 - I)(Z/z0 + I)^-1; false when C
// or Z/z0 + I is singular. x and y are scratch of N x N values.
bool abcdToSThroughZ(const pelzo_complex* in, pelzo_complex* out, double z0, Workspace& ws,
                     pelzo_complex* x, pelzo_complex* y) {
  const int N = ws.N;
  if (!zAbcdExchange(in, x, ws))  // Z
    return false;
  identityPlus(N, 1.0, 1.0 / z0, x, y);  // z + I
  if (!invert(N, y, ws, kSingularRcond))
    return false;
  identityPlus(N, -1.0, 1.0 / z0, x, x);  // z - I
  multiply(N, x, y, out);
  return true;
}

// The 1-norm reciprocal condition number of the 2 x 2 matrix [a b; c d]
// with determinant det, exactly.
double rcond2(pelzo_complex a, pelzo_complex b, pelzo_complex c, pelzo_complex d,
              pelzo_complex det) {
  const double norm = std::max(std::abs(a) + std::abs(c), std::abs(b) + std::abs(d));
  // The inverse [d -b; -c a] / det.
  const double inverseNorm = std::max(std::abs(d) + std::abs(c), std::abs(b) + std::abs(a));
  return std::abs(det) / (norm * inverseNorm);
}

// The inverse [i11 i12; i21 i22] of the 2 x 2 matrix [a b; c d]; false when
// it is singular as kSingularRcond says. One division: they dominate the
// scalar 2-port routes, which run it once a point and want it inline.
inline __attribute__((always_inline)) bool conditionedInverse2(
    pelzo_complex a, pelzo_complex b, pelzo_complex c, pelzo_complex d, pelzo_complex& i11,
    pelzo_complex& i12, pelzo_complex& i21, pelzo_complex& i22) {
  const pelzo_complex det = a * d - b * c;
  if (det == 0.0 || !(rcond2(a, b, c, d, det) >= kSingularRcond))
    return false;
  const pelzo_complex r = 1.0 / det;
  i11 = d * r;
  i12 = -b * r;
  i21 = -c * r;
  i22 = a * r;
  return true;
}

// The Z route of a 2-port in scalars, as sToAbcdThroughZ computes it for
// any port count: the block machinery costs more than the arithmetic here.
bool twoPortSToAbcdThroughZ(const pelzo_complex* s, pelzo_complex* out, double z0) {
  // (I - S)^-1 = [1 - S22, S12; S21, 1 - S11] / det.
  pelzo_complex i11, i12, i21, i22;
  if (!conditionedInverse2(1.0 - s[0], -s[1], -s[2], 1.0 - s[3], i11, i12, i21, i22))
    return false;
  // Z = z0 (I - S)^-1 (I + S).
  const pelzo_complex p11 = 1.0 + s[0], p12 = s[1], p21 = s[2], p22 = 1.0 + s[3];
  const pelzo_complex z11 = z0 * (i11 * p11 + i12 * p21), z12 = z0 * (i11 * p12 + i12 * p22);
  const pelzo_complex z21 = z0 * (i21 * p11 + i22 * p21), z22 = z0 * (i21 * p12 + i22 * p22);
  if (z21 == 0.0)
    return false;
  const pelzo_complex C = 1.0 / z21;
  out[0] = z11 * C;              // A
  out[1] = z11 * C * z22 - z12;  // B
  out[2] = C;
  out[3] = C * z22;  // D
  return allFinite(4, out);
}

bool twoPortAbcdToSThroughZ(const pelzo_complex* abcd, pelzo_complex* out, double z0) {
  const pelzo_complex A = abcd[0], B = abcd[1], C = abcd[2], D = abcd[3];
  if (C == 0.0)
    return false;
  // z = Z / z0 with Z11 = A/C, Z12 = A D/C - B, Z21 = 1/C, Z22 = D/C.
  const pelzo_complex z21 = 1.0 / (C * z0), z11 = A * z21, z22 = D * z21;
  const pelzo_complex z12 = A * D * z21 - B / z0;
  // S = (z - I)(z + I)^-1.
  pelzo_complex i11, i12, i21, i22;
  if (!conditionedInverse2(z11 + 1.0, z12, z21, z22 + 1.0, i11, i12, i21, i22))
    return false;
  const pelzo_complex m11 = z11 - 1.0, m12 = z12, m21 = z21, m22 = z22 - 1.0;
  out[0] = m11 * i11 + m12 * i21;
  out[1] = m11 * i12 + m12 * i22;
  out[2] = m21 * i11 + m22 * i21;
  out[3] = m21 * i12 + m22 * i22;
  return allFinite(4, out);
}

// S to ABCD: through Z, or through T when there is no Z (a thru, a series
// element), which needs only S21^-1.
bool sToAbcd(const pelzo_complex* in, pelzo_complex* out, double z0, Workspace& ws,
             pelzo_complex* x, pelzo_complex* y) {
  if (sToAbcdThroughZ(in, out, z0, ws, x, y))
    return true;
  if (!sToT(in, x, ws))
    return false;
  tToAbcd(x, out, z0, ws);
  return true;
}

// Whether two ABCD matrices agree to 1e-6 of the larger entry, with B and C
// taken in units of z0 so that no block outweighs the others by its unit.
bool sameAbcd(const pelzo_complex* a, const pelzo_complex* b, double z0, int N) {
  const int n = N / 2;
  double largest = 0.0, difference = 0.0;
  for (int r = 0; r < N; ++r)
    for (int c = 0; c < N; ++c) {
      const bool bBlock = r < n && c >= n;
      const bool cBlock = r >= n && c < n;
      const double scale = bBlock ? 1.0 / z0 : cBlock ? z0 : 1.0;
      const int i = r * N + c;
      largest = std::max(largest, std::abs(a[i]) * scale);
      difference = std::max(difference, std::abs(a[i] - b[i]) * scale);
    }
  return difference <= 1e-6 * std::max(largest, 1.0);
}

// One point; false when a block that must be inverted is singular.
bool convertPoint(Conversion kind, const pelzo_complex* in, pelzo_complex* out, double z0,
                  Workspace& ws, std::vector<pelzo_complex>& scratch) {
  const int N = ws.N;
  const int size = N * N;
  pelzo_complex* x = scratch.data();
  pelzo_complex* y = scratch.data() + size;
  switch (kind) {
    case Conversion::SToZ:
      identityPlus(N, 1.0, -1.0, in, x);  // I - S
      if (!invert(N, x, ws))
        fillNan(N, x);
      identityPlus(N, 1.0, 1.0, in, y);  // I + S
      multiply(N, y, x, out);
      complexMatrixScaleInPlace(N, N, out, z0);
      return true;
    case Conversion::ZToS:
      identityPlus(N, z0, 1.0, in, x);  // Z + z0 I
      if (!invert(N, x, ws))
        fillNan(N, x);
      identityPlus(N, -z0, 1.0, in, y);  // Z - z0 I
      multiply(N, x, y, out);
      return true;
    case Conversion::SToY:
      identityPlus(N, 1.0, 1.0, in, x);  // I + S
      if (!invert(N, x, ws))
        return false;
      identityPlus(N, 1.0, -1.0, in, y);  // I - S
      multiply(N, x, y, out);
      complexMatrixScaleInPlace(N, N, out, 1.0 / z0);
      return true;
    case Conversion::YToS:
      identityPlus(N, 1.0, z0, in, x);  // I + z0 Y
      if (!invert(N, x, ws))
        return false;
      identityPlus(N, 1.0, -z0, in, y);  // I - z0 Y
      multiply(N, y, x, out);
      return true;
    case Conversion::SToT:
      return sToT(in, out, ws);
    case Conversion::TToS:
      return tToS(in, out, ws);
    case Conversion::SToABCD:
      if (N == 2 && twoPortSToAbcdThroughZ(in, out, z0))
        return true;
      return sToAbcd(in, out, z0, ws, x, y);
    case Conversion::ABCDToS: {
      if (N == 2 ? twoPortAbcdToSThroughZ(in, out, z0) : abcdToSThroughZ(in, out, z0, ws, x, y))
        return true;
      // A singular C (a series element, a thru) has no Z matrix: the T route
      // instead, kept only when its S leads back to the same ABCD.
      abcdToT(in, x, z0, ws);
      if (!tToS(x, out, ws))
        return false;
      std::vector<pelzo_complex> back(static_cast<size_t>(N) * N);
      return sToAbcd(out, back.data(), z0, ws, x, y) && sameAbcd(in, back.data(), z0, N);
    }
  }
  return false;
}

bool isTwoSided(Conversion kind) {
  return kind == Conversion::SToT || kind == Conversion::TToS || kind == Conversion::SToABCD ||
         kind == Conversion::ABCDToS;
}

// The converter whose name and text an odd port count is refused with.
void refuseOddPorts(Conversion kind) {
  switch (kind) {
    case Conversion::SToT:
      pelzoArgumentFailure("Error converting to T-parameters: The number of ports must be even.",
                           "StoT", kPelzoAlgoSource, __LINE__);
      break;
    case Conversion::TToS:
      pelzoArgumentFailure("Error converting to S-parameters: The number of ports must be even.",
                           "TtoS", kPelzoAlgoSource, __LINE__);
      break;
    case Conversion::SToABCD:
      pelzoArgumentFailure("Error converting parameters: The number of ports must be even.",
                           "StoABCD", kPelzoAlgoSource, __LINE__);
      break;
    default:
      pelzoArgumentFailure("Error converting to S-parameters: The number of ports must be even.",
                           "ABCDtoS", kPelzoAlgoSource, __LINE__);
      break;
  }
}

// Shared body of the eight matrix conversions.
PelzoParameterMatrix* convertMatrix(const PelzoParameterMatrix* matrix, Conversion kind,
                                    ParameterType target, double z0, const char* function,
                                    const char* missing_text) {
  if (matrix == nullptr) {
    pelzoArgumentFailure(missing_text, function, kPelzoAlgoSource, __LINE__);
    return nullptr;
  }
  try {
    PelzoParameterMatrixPtr result(matrix->clone());
    if (result->getParameterType() == target)
      return result.release();
    const int N = std::max(matrix->getNumPorts(), 0);
    if (isTwoSided(kind) && N % 2 != 0) {
      refuseOddPorts(kind);
      return nullptr;
    }
    const size_t size = static_cast<size_t>(N) * N;
    const long long points = static_cast<long long>(matrix->getNumFreqs());
    // Values are read as the element accessors read them: data shorter than
    // the frequencies claim fails the accessor's own check.
    if (size > 0 && points > 0)
      (void)matrix->getRe(size * points - 1);
    result->convertDataFormat(FormatReIm);
    std::vector<double> re, im;
    result->swapDataVectors(re, im);

    // Points are independent: large matrices convert on all cores, where the
    // work (about N^3 per point) outweighs starting and joining the threads;
    // small ones, 2-ports in particular, run faster serially. Nothing is
    // reported inside the loop.
    struct Buffers {
      explicit Buffers(int ports, size_t size)
          : ws(ports), in(size), out(size), scratch(2 * size) {}
      Workspace ws;
      std::vector<pelzo_complex> in, out, scratch;
    };
    const long long failed = SParametersParallel::firstFailure(
        size == 0 ? 0 : points, points * static_cast<long long>(size) * N >= 200000, 16,
        [N, size]() { return Buffers(N, size); },
        [&](long long p, Buffers& b) {
          const size_t base = size * static_cast<size_t>(p);
          for (size_t i = 0; i < size; ++i) b.in[i] = {re[base + i], im[base + i]};
          if (!convertPoint(kind, b.in.data(), b.out.data(), z0, b.ws, b.scratch))
            return false;
          for (size_t i = 0; i < size; ++i) {
            re[base + i] = b.out[i].real();
            im[base + i] = b.out[i].imag();
          }
          return true;
        });
    if (failed >= 0) {
      // The block inverse's own failure, reported once for the whole matrix.
      pelzoComputationFailure("Cannot calculate inverse complex matrix.",
                              "pelzoMatrixInverseComplex", "libraries/math/pelzo_math", __LINE__);
      return nullptr;
    }
    result->swapDataVectors(re, im);
    result->setParameterType(target);
    return result.release();
  }
  PELZO_CATCH_STD(function, kPelzoAlgoSource, nullptr)
}

void mixedModeTransform(PelzoParameterMatrix* matrix, int pairs, int single_ended, bool forward,
                        const char* function) {
  if (matrix == nullptr)
    return;
  try {
    const int N = std::max(matrix->getNumPorts(), 0);
    std::vector<double> mt;
    buildMixedModeTransform(pairs, single_ended, N, mt);
    std::vector<double> mt_inverse(mt.size());
    if (N > 0 && !pelzoMatrixInverse(N, mt.data(), mt_inverse.data()))
      return;
    const std::vector<double>& left = forward ? mt : mt_inverse;
    const std::vector<double>& right = forward ? mt_inverse : mt;
    matrix->convertDataFormat(FormatReIm);
    const pelzo_uint64 points = matrixPointCount(*matrix);
    const size_t size = static_cast<size_t>(N) * N;
    std::vector<double> re(size), im(size), tmp(size);
    for (pelzo_uint64 p = 0; p < points && N > 0; ++p) {
      if (!pelzoParameterMatrixGetFrequencyValues(matrix, p, re.data(), im.data()))
        return;
      for (std::vector<double>* part : {&re, &im}) {
        realMatrixMultiply(N, N, N, left.data(), part->data(), tmp.data());
        realMatrixMultiply(N, N, N, tmp.data(), right.data(), part->data());
      }
      if (!pelzoParameterMatrixSetFrequencyValues(matrix, p, re.data(), im.data()))
        return;
    }
  }
  PELZO_CATCH_STD(function, kPelzoAlgoSource, )
}

}  // namespace

PelzoParameterMatrix* pelzoSParameterMatrixToZ(const PelzoParameterMatrix* matrix) {
  return convertMatrix(matrix, Conversion::SToZ, ParameterZ,
                       matrix ? matrix->getRefImpedanceOhms() : 0.0, "pelzoSParameterMatrixToZ",
                       "Error converting to Z-parameters: Matrix not given.");
}

PelzoParameterMatrix* pelzoZParameterMatrixToS(const PelzoParameterMatrix* matrix) {
  return convertMatrix(matrix, Conversion::ZToS, ParameterS,
                       matrix ? matrix->getRefImpedanceOhms() : 0.0, "pelzoZParameterMatrixToS",
                       "Error converting to S-parameters: Matrix not given.");
}

PelzoParameterMatrix* pelzoSParameterMatrixToY(const PelzoParameterMatrix* matrix,
                                               double reference_impedance) {
  return convertMatrix(matrix, Conversion::SToY, ParameterY, reference_impedance,
                       "pelzoSParameterMatrixToY",
                       "Error converting to Y-parameters: Matrix not given.");
}

PelzoParameterMatrix* pelzoYParameterMatrixToS(const PelzoParameterMatrix* matrix) {
  return convertMatrix(matrix, Conversion::YToS, ParameterS,
                       matrix ? matrix->getRefImpedanceOhms() : 0.0, "pelzoYParameterMatrixToS",
                       "Error converting to S-parameters: Matrix not given.");
}

PelzoParameterMatrix* pelzoSParameterMatrixToT(const PelzoParameterMatrix* matrix) {
  return convertMatrix(matrix, Conversion::SToT, ParameterT, 0.0, "pelzoSParameterMatrixToT",
                       "Error converting to T-parameters: Matrix not given.");
}

PelzoParameterMatrix* pelzoTParameterMatrixToS(const PelzoParameterMatrix* matrix) {
  return convertMatrix(matrix, Conversion::TToS, ParameterS, 0.0, "pelzoTParameterMatrixToS",
                       "Error converting to S-parameters: Matrix not given.");
}

PelzoParameterMatrix* pelzoSParameterMatrixToABCD(const PelzoParameterMatrix* matrix,
                                                  double reference_impedance) {
  return convertMatrix(matrix, Conversion::SToABCD, ParameterABCD, reference_impedance,
                       "pelzoSParameterMatrixToABCD",
                       "Error converting parameters: Matrix not given.");
}

PelzoParameterMatrix* pelzoABCDParameterMatrixToS(const PelzoParameterMatrix* matrix) {
  return convertMatrix(matrix, Conversion::ABCDToS, ParameterS,
                       matrix ? matrix->getRefImpedanceOhms() : 0.0, "pelzoABCDParameterMatrixToS",
                       "Error converting to S-parameters: Matrix not given.");
}

long long pelzoFirstPointWithoutForm(const PelzoParameterMatrix& s, ParameterType target) {
  Conversion kind;
  switch (target) {
    case ParameterY:
      kind = Conversion::SToY;
      break;
    case ParameterT:
      kind = Conversion::SToT;
      break;
    case ParameterABCD:
      kind = Conversion::SToABCD;
      break;
    default:
      return -1;  // Z takes non-finite values where it has none; the others are no conversion
  }
  const int N = std::max(s.getNumPorts(), 0);
  if (N == 0 || (isTwoSided(kind) && N % 2 != 0))
    return -1;
  const size_t size = static_cast<size_t>(N) * N;
  const long long points = static_cast<long long>(s.getNumFreqs());
  if (s.getFirstValues().size() < size * static_cast<size_t>(points) ||
      s.getSecondValues().size() < size * static_cast<size_t>(points))
    return -1;
  // Values as the conversion reads them: real and imaginary parts.
  std::vector<double> re, im;
  if (s.getDataFormat() == FormatReIm) {
    re = s.getFirstValues();
    im = s.getSecondValues();
  } else {
    PelzoParameterMatrix copy = s;
    copy.convertDataFormat(FormatReIm);
    re = copy.getFirstValues();
    im = copy.getSecondValues();
  }
  Workspace ws(N);
  std::vector<pelzo_complex> in(size), out(size), scratch(2 * size);
  for (long long p = 0; p < points; ++p) {
    const size_t base = size * static_cast<size_t>(p);
    for (size_t i = 0; i < size; ++i) in[i] = {re[base + i], im[base + i]};
    if (!convertPoint(kind, in.data(), out.data(), s.getRefImpedanceOhms(), ws, scratch))
      return p;
  }
  return -1;
}

void pelzoConvertToHybrid(PelzoParameterMatrix* matrix, int pairs, int single_ended) {
  mixedModeTransform(matrix, pairs, single_ended, true, "pelzoConvertToHybrid");
}

void pelzoConvertToSingleEnded(PelzoParameterMatrix* matrix, int pairs, int single_ended) {
  mixedModeTransform(matrix, pairs, single_ended, false, "pelzoConvertToSingleEnded");
}

bool pelzoParameterMatrixChangeRefImpedance(const PelzoParameterMatrix* matrix,
                                            double reference_impedance) {
  const char* function = "pelzoParameterMatrixChangeRefImpedance";
  if (matrix == nullptr) {
    pelzoArgumentFailure("Error converting reference impedance: Matrix not given.", function,
                         kPelzoAlgoSource, __LINE__);
    return false;
  }
  try {
    if (matrix->getRefImpedanceOhms() == reference_impedance)
      return true;
    pelzoArgumentFailure("Converting reference impedance is not implemented.", function,
                         kPelzoAlgoSource, __LINE__);
    return false;
  }
  PELZO_CATCH_STD(function, kPelzoAlgoSource, false)
}
