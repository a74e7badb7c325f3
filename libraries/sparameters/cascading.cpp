#include "libraries/sparameters/cascading.h"

#include "libraries/sparameters/parallel_loop_p.h"
#include "libraries/sparameters/pelzo_sparameters_algo.h"
#include "libraries/sparameters/pelzo_sparameters_matrix.h"
#include "libraries/sparameters/single_ended_reim_p.h"
#include "libraries/support/errors.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

const char kSingular[] = "Cannot calculate inverse complex matrix.";

using Block = std::vector<pelzo_complex>;

// The four n x n blocks of a 2n-port at one point.
struct Blocks {
  explicit Blocks(int n) : b11(size_t(n) * n), b12(b11.size()), b21(b11.size()), b22(b11.size()) {}
  Block b11, b12, b21, b22;
};

// One row i of C = alpha*A*B + beta*C for n x n row-major complex blocks
// stored as (real, imaginary) pairs, with turned = B' = (-Im B, Re B): a*b is
// Re(a)*B + Im(a)*B' pair by pair, multiplications and additions only. With
// n known at compile time the row's sums stay in registers.
template <size_t n>
inline __attribute__((always_inline)) void multiplyRow(size_t i, const double* a, const double* b,
                                                       const double* turned, double* c,
                                                       double alpha, double beta) {
  double sum[2 * n] = {};
  for (size_t k = 0; k < n; ++k) {
    const double ar = a[2 * (i * n + k)];
    const double ai = a[2 * (i * n + k) + 1];
    for (size_t j = 0; j < 2 * n; ++j) sum[j] += ar * b[2 * k * n + j] + ai * turned[2 * k * n + j];
  }
  double* row_c = c + 2 * i * n;
  if (beta == 0.0)
    for (size_t j = 0; j < 2 * n; ++j) row_c[j] = alpha * sum[j];
  else
    for (size_t j = 0; j < 2 * n; ++j) row_c[j] = beta * row_c[j] + alpha * sum[j];
}

template <size_t n>
inline __attribute__((always_inline)) void multiplyFixed(const double* a, const double* b,
                                                         const double* turned, double* c,
                                                         double alpha, double beta) {
  for (size_t i = 0; i < n; ++i) multiplyRow<n>(i, a, b, turned, c, alpha, beta);
}

// C = alpha*A*B + beta*C (beta 0 does not read C; C must not alias A or B)
// for n x n blocks as above; `turned` holds 2*n*n and `sum` 2*n doubles.
// Built for AVX with FMA as well, chosen at load time.
__attribute__((target_clones("fma", "default"))) void multiplyBlocks(size_t n, const double* a,
                                                                     const double* b, double* c,
                                                                     double alpha, double beta,
                                                                     double* __restrict turned,
                                                                     double* __restrict sum) {
  for (size_t j = 0; j < n * n; ++j) {
    turned[2 * j] = -b[2 * j + 1];
    turned[2 * j + 1] = b[2 * j];
  }
  switch (n) {
    case 1:
      return multiplyFixed<1>(a, b, turned, c, alpha, beta);
    case 2:
      return multiplyFixed<2>(a, b, turned, c, alpha, beta);
    case 3:
      return multiplyFixed<3>(a, b, turned, c, alpha, beta);
    case 4:
      return multiplyFixed<4>(a, b, turned, c, alpha, beta);
    case 8:
      return multiplyFixed<8>(a, b, turned, c, alpha, beta);
    default:
      break;
  }
  for (size_t i = 0; i < n; ++i) {
    std::fill(sum, sum + 2 * n, 0.0);
    for (size_t k = 0; k < n; ++k) {
      const double ar = a[2 * (i * n + k)];
      const double ai = a[2 * (i * n + k) + 1];
      const double* __restrict row_b = b + 2 * k * n;
      const double* __restrict row_t = turned + 2 * k * n;
#pragma omp simd
      for (size_t j = 0; j < 2 * n; ++j) sum[j] += ar * row_b[j] + ai * row_t[j];
    }
    double* row_c = c + 2 * i * n;
    if (beta == 0.0)
      for (size_t j = 0; j < 2 * n; ++j) row_c[j] = alpha * sum[j];
    else
      for (size_t j = 0; j < 2 * n; ++j) row_c[j] = beta * row_c[j] + alpha * sum[j];
  }
}

// Products, sums and status-checked inverses of n x n row-major blocks with
// buffers kept over all points of a matrix. One object per thread.
class BlockAlgebra {
 public:
  explicit BlockAlgebra(int n)
      : n_(n),
        pivots_(n),
        reciprocals_(n),
        lu_(size_t(n) * n),
        row_(2 * size_t(n)),
        turned_(2 * size_t(n) * n),
        scratch_(kScratchBlocks, Block(size_t(n) * n)) {}

  // Working block i (0 .. kScratchBlocks - 1) of a step, kept over all points
  // so that a step allocates nothing; its values are whatever the last step
  // left.
  static constexpr int kScratchBlocks = 8;
  Block& scratch(int i) { return scratch_[size_t(i)]; }

  // C = alpha*A*B + beta*C with beta 0 (C is not read) or 1 (C must not
  // alias A or B). The blocks are a few ports wide: a plain loop beats a BLAS
  // call, whose buffer pool is shared by all threads.
  void gemm(const Block& A, const Block& B, Block& C, double alpha = 1.0, double beta = 0.0) {
    multiplyBlocks(size_t(n_), reinterpret_cast<const double*>(A.data()),
                   reinterpret_cast<const double*>(B.data()), reinterpret_cast<double*>(C.data()),
                   alpha, beta, turned_.data(), row_.data());
  }

  // out = I + sign*A.
  void identityPlus(const Block& A, double sign, Block& out) const {
    for (size_t i = 0; i < out.size(); ++i) out[i] = sign * A[i];
    for (int i = 0; i < n_; ++i) out[size_t(i) * n_ + i] += 1.0;
  }

  // out = A^-1; false when A has no inverse (an exactly zero pivot) or the
  // inverse is not finite. LU factors with partial pivoting (the largest
  // |Re| + |Im| in the column, the first of equals) and substitution, row by
  // row: blocks this small invert faster here than through LAPACK, whose
  // buffer pool is shared by all threads.
  bool inverse(const Block& A, Block& out) {
    const size_t n = size_t(n_);
    lu_ = A;
    pelzo_complex* a = lu_.data();
    for (size_t k = 0; k < n; ++k) {
      size_t pivot = k;
      double largest = cabs1(a[k * n + k]);
      for (size_t i = k + 1; i < n; ++i)
        if (cabs1(a[i * n + k]) > largest) {
          largest = cabs1(a[i * n + k]);
          pivot = i;
        }
      if (largest == 0.0)
        return false;
      pivots_[k] = pivot;
      if (pivot != k)
        std::swap_ranges(a + k * n, a + k * n + n, a + pivot * n);
      reciprocals_[k] = 1.0 / a[k * n + k];
      const pelzo_complex* row_k = a + k * n;
      for (size_t i = k + 1; i < n; ++i) {
        pelzo_complex* row_i = a + i * n;
        const pelzo_complex l = times(row_i[k], reciprocals_[k]);
        row_i[k] = l;
        for (size_t j = k + 1; j < n; ++j) row_i[j] -= times(l, row_k[j]);
      }
    }
    // P A = L U: A^-1 = U^-1 L^-1 P, applied to the identity row by row.
    out.assign(n * n, pelzo_complex(0.0, 0.0));
    for (size_t i = 0; i < n; ++i) out[i * n + i] = 1.0;
    for (size_t k = 0; k < n; ++k)
      if (pivots_[k] != k)
        std::swap_ranges(out.begin() + k * n, out.begin() + k * n + n,
                         out.begin() + pivots_[k] * n);
    for (size_t i = 1; i < n; ++i)
      for (size_t k = 0; k < i; ++k) {
        const pelzo_complex l = a[i * n + k];
        for (size_t j = 0; j < n; ++j) out[i * n + j] -= times(l, out[k * n + j]);
      }
    for (size_t i = n; i-- > 0;) {
      for (size_t k = i + 1; k < n; ++k) {
        const pelzo_complex u = a[i * n + k];
        for (size_t j = 0; j < n; ++j) out[i * n + j] -= times(u, out[k * n + j]);
      }
      for (size_t j = 0; j < n; ++j) out[i * n + j] = times(out[i * n + j], reciprocals_[i]);
    }
    for (const pelzo_complex& v : out)
      if (!std::isfinite(v.real()) || !std::isfinite(v.imag()))
        return false;
    return true;
  }

 private:
  static double cabs1(const pelzo_complex& z) { return std::fabs(z.real()) + std::fabs(z.imag()); }
  // The plain product, without the infinity recovery of operator*.
  static pelzo_complex times(const pelzo_complex& x, const pelzo_complex& y) {
    return pelzo_complex(x.real() * y.real() - x.imag() * y.imag(),
                         x.real() * y.imag() + x.imag() * y.real());
  }

  int n_;
  std::vector<size_t> pivots_;
  std::vector<pelzo_complex> reciprocals_;
  Block lu_;
  std::vector<double> row_;     // one row of a product, as complex values
  std::vector<double> turned_;  // the right factor turned by a quarter
  std::vector<Block> scratch_;
};

// The four n x n blocks of one point of a 2n-port stored row by row, real
// and imaginary parts apart.
void loadBlocks(int N, const double* re, const double* im, Blocks& out) {
  const int n = N / 2;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      const size_t k = size_t(r) * n + c;
      const size_t top = size_t(r) * N + c;
      const size_t bottom = size_t(r + n) * N + c;
      out.b11[k] = pelzo_complex(re[top], im[top]);
      out.b12[k] = pelzo_complex(re[top + n], im[top + n]);
      out.b21[k] = pelzo_complex(re[bottom], im[bottom]);
      out.b22[k] = pelzo_complex(re[bottom + n], im[bottom + n]);
    }
}

// The inverse of loadBlocks.
void storeBlocks(int N, const Blocks& blocks, double* re, double* im) {
  const int n = N / 2;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      const size_t k = size_t(r) * n + c;
      const size_t top = size_t(r) * N + c;
      const size_t bottom = size_t(r + n) * N + c;
      re[top] = blocks.b11[k].real();
      im[top] = blocks.b11[k].imag();
      re[top + n] = blocks.b12[k].real();
      im[top + n] = blocks.b12[k].imag();
      re[bottom] = blocks.b21[k].real();
      im[bottom] = blocks.b21[k].imag();
      re[bottom + n] = blocks.b22[k].real();
      im[bottom + n] = blocks.b22[k].imag();
    }
}

// A step (blocks of the first and the second network into result blocks;
// false on a singular step) on one point of two 2n-ports, in the storage
// layout of a single-ended real/imaginary matrix, with buffers kept over all
// points. One object per thread.
struct PointStepper {
  explicit PointStepper(int ports)
      : N(ports), algebra(ports / 2), x(ports / 2), y(ports / 2), out(ports / 2) {}

  template <typename Step>
  bool run(Step step, const double* first_re, const double* first_im, const double* second_re,
           const double* second_im, double* result_re, double* result_im) {
    loadBlocks(N, first_re, first_im, x);
    loadBlocks(N, second_re, second_im, y);
    if (!step(algebra, x, y, out))
      return false;
    storeBlocks(N, out, result_re, result_im);
    return true;
  }

  int N;
  BlockAlgebra algebra;
  Blocks x, y, out;
};

// A single-ended real/imaginary view of a matrix: the matrix itself when it
// already is one, else a converted copy.
class SingleEnded {
 public:
  explicit SingleEnded(const PelzoParameterMatrix& matrix) {
    matrix_ = &singleEndedReIm(matrix, copy_);
  }
  const PelzoParameterMatrix& get() const { return *matrix_; }

 private:
  const PelzoParameterMatrix* matrix_;
  PelzoParameterMatrix copy_;
};

bool holdsAllPoints(const PelzoParameterMatrix& m) {
  const size_t values = size_t(m.getNumPorts()) * size_t(m.getNumPorts()) * m.getNumFreqs();
  return m.getFirstValues().size() >= values && m.getSecondValues().size() >= values;
}

// Runs `step` (blocks of the first and the second matrix into result blocks;
// false on a singular step) at every point and returns a copy of the first
// matrix with the result values. Null after a failure (reported as
// `function`; thrown in throw mode).
template <typename Step>
PelzoParameterMatrix* twoSided(const PelzoParameterMatrix& first,
                               const PelzoParameterMatrix& second, const char* function, int line,
                               Step step) {
  const SingleEnded a(first);
  const SingleEnded b(second);
  PELZO_HARD_ASSERT(holdsAllPoints(a.get()) && holdsAllPoints(b.get()));
  const int N = a.get().getNumPorts();
  const pelzo_uint64 points = a.get().getNumFreqs();
  const size_t nn = size_t(N) * N;
  // The result is a copy of the first matrix whose values are all
  // overwritten, point by point, in the copy's own vectors.
  PelzoParameterMatrixPtr result(new PelzoParameterMatrix(a.get()));
  std::vector<double> re, im;
  result->swapDataVectors(re, im);
  re.resize(nn * points);
  im.resize(nn * points);
  // Points are independent: they run on all threads, each with buffers of
  // its own (no BLAS or LAPACK call: nothing nests or waits on a shared
  // pool). The first singular point fails the whole matrix, reported once,
  // here.
  const double *a_re = a.get().getFirstValues().data(), *a_im = a.get().getSecondValues().data();
  const double *b_re = b.get().getFirstValues().data(), *b_im = b.get().getSecondValues().data();
  const long long failed = SParametersParallel::firstFailure(
      static_cast<long long>(points), points > 1 && nn * points >= 4096, 16,
      [N]() { return PointStepper(N); },
      [&](long long point, PointStepper& stepper) {
        const size_t at = nn * size_t(point);
        return stepper.run(step, a_re + at, a_im + at, b_re + at, b_im + at, re.data() + at,
                           im.data() + at);
      });
  if (failed >= 0) {
    pelzoComputationFailure(kSingular, function, kPelzoAlgoSource, line);
    return nullptr;
  }
  result->setReIm(std::move(re), std::move(im));
  return result.release();
}

// Argument checks shared by all two-sided functions: both given, equal and
// even port counts, equal point counts. False after the failure path.
bool checkPair(const PelzoParameterMatrix* first, const PelzoParameterMatrix* second,
               const std::string& prefix, const char* function, int line) {
  if (first == nullptr || second == nullptr) {
    pelzoArgumentFailure((prefix + "One of the matrices is NULL.").c_str(), function,
                         kPelzoAlgoSource, line);
    return false;
  }
  if (first->getNumFreqs() != second->getNumFreqs() ||
      first->getNumPorts() != second->getNumPorts()) {
    pelzoArgumentFailure((prefix + "Matrices have different frequency points or ports.").c_str(),
                         function, kPelzoAlgoSource, line);
    return false;
  }
  if (first->getNumPorts() < 2 || first->getNumPorts() % 2 != 0) {
    pelzoArgumentFailure((prefix + "Matrices need an even number of ports.").c_str(), function,
                         kPelzoAlgoSource, line);
    return false;
  }
  return true;
}

// The frame of the two-sided functions: the argument checks, then `step` at
// every point; failures are reported as `function` with the texts of
// checkPair after `prefix`.
template <typename Step>
PelzoParameterMatrix* checkedTwoSided(const PelzoParameterMatrix* first,
                                      const PelzoParameterMatrix* second, const char* prefix,
                                      const char* function, Step step) {
  if (!checkPair(first, second, prefix, function, __LINE__))
    return nullptr;
  try {
    return twoSided(*first, *second, function, __LINE__, step);
  }
  PELZO_CATCH_STD(function, kPelzoAlgoSource, nullptr)
}

// C = A cascaded with B at one point.
bool cascadeStep(BlockAlgebra& k, const Blocks& A, const Blocks& B, Blocks& C) {
  Block &t = k.scratch(0), &m = k.scratch(1), &q = k.scratch(2), &u = k.scratch(3),
        &v = k.scratch(4);
  k.gemm(A.b22, B.b11, t);  // A22*B11
  k.identityPlus(t, -1.0, u);
  if (!k.inverse(u, m))  // M = (I - A22*B11)^-1
    return false;
  k.gemm(m, A.b21, q);  // M*A21
  // C11 = A11 + A12*B11*M*A21
  k.gemm(B.b11, q, t);
  C.b11 = A.b11;
  k.gemm(A.b12, t, C.b11, 1.0, 1.0);
  // C21 = B21*M*A21
  k.gemm(B.b21, q, C.b21);
  // C12 = A12*(I + B11*M*A22)*B12
  k.gemm(m, A.b22, u);  // M*A22
  k.gemm(B.b11, u, t);  // B11*M*A22
  k.identityPlus(t, 1.0, v);
  k.gemm(v, B.b12, t);
  k.gemm(A.b12, t, C.b12);
  // C22 = B22 + B21*M*A22*B12
  k.gemm(u, B.b12, t);
  C.b22 = B.b22;
  k.gemm(B.b21, t, C.b22, 1.0, 1.0);
  return true;
}

// The first step of both de-embeddings: the device's reflection D_near on
// the fixture's side, from the total's reflection T_near on that side, the
// fixture's reflections F_near (outward) and F_inner (toward the device) and
// the inverses of its transmissions, `before` and `after`, in the order the
// formula takes them. X = before (T_near - F_near) after equals
// D_near (I - F_inner D_near)^-1; D_near = X (I + F_inner X)^-1 stays regular
// when D_near = 0 (a matched device). Works in scratch blocks 2, 3, 4 and 6.
bool deviceReflection(BlockAlgebra& k, const Block& t_near, const Block& f_near,
                      const Block& f_inner, const Block& before, const Block& after,
                      Block& d_near) {
  Block &x = k.scratch(2), &s = k.scratch(3), &t = k.scratch(4), &w = k.scratch(6);
  s = t_near;
  for (size_t i = 0; i < s.size(); ++i) s[i] -= f_near[i];
  k.gemm(before, s, t);
  k.gemm(t, after, x);
  k.gemm(f_inner, x, t);
  k.identityPlus(t, 1.0, s);
  if (!k.inverse(s, w))
    return false;
  k.gemm(x, w, d_near);
  return true;
}

// D from T = F cascaded with D.
bool rightStep(BlockAlgebra& k, const Blocks& T, const Blocks& F, Blocks& D) {
  Block &f12i = k.scratch(0), &f21i = k.scratch(1), &s = k.scratch(3), &t = k.scratch(4),
        &kk = k.scratch(5), &w = k.scratch(6), &i_minus = k.scratch(7);
  if (!k.inverse(F.b12, f12i) || !k.inverse(F.b21, f21i))
    return false;
  // D11 from X = F12^-1 (T11 - F11) F21^-1.
  if (!deviceReflection(k, T.b11, F.b11, F.b22, f12i, f21i, D.b11))
    return false;
  // K = (I - F22 D11)^-1
  k.gemm(F.b22, D.b11, t);
  k.identityPlus(t, -1.0, i_minus);  // I - F22 D11
  if (!k.inverse(i_minus, kk))
    return false;
  // D12 = (F12 D11 K F22 + F12)^-1 T12
  k.gemm(kk, F.b22, t);  // K F22
  k.gemm(D.b11, t, s);   // D11 K F22
  w = F.b12;
  k.gemm(F.b12, s, w, 1.0, 1.0);
  if (!k.inverse(w, s))
    return false;
  k.gemm(s, T.b12, D.b12);
  // D21 = T21 F21^-1 (I - F22 D11)
  k.gemm(T.b21, f21i, t);
  k.gemm(t, i_minus, D.b21);
  // D22 = T22 - D21 K F22 D12
  k.gemm(kk, F.b22, t);
  k.gemm(t, D.b12, s);
  D.b22 = T.b22;
  k.gemm(D.b21, s, D.b22, -1.0, 1.0);
  return true;
}

// D from T = D cascaded with F.
bool leftStep(BlockAlgebra& k, const Blocks& T, const Blocks& F, Blocks& D) {
  Block &f12i = k.scratch(0), &f21i = k.scratch(1), &s = k.scratch(3), &t = k.scratch(4),
        &kk = k.scratch(5), &w = k.scratch(6), &i_minus = k.scratch(7);
  if (!k.inverse(F.b12, f12i) || !k.inverse(F.b21, f21i))
    return false;
  // D22 from Y = F21^-1 (T22 - F22) F12^-1 = (I - D22 F11)^-1 D22.
  if (!deviceReflection(k, T.b22, F.b22, F.b11, f21i, f12i, D.b22))
    return false;
  // K = (I - D22 F11)^-1
  k.gemm(D.b22, F.b11, t);
  k.identityPlus(t, -1.0, i_minus);
  if (!k.inverse(i_minus, kk))
    return false;
  // D21 = (I - D22 F11) F21^-1 T21
  k.gemm(f21i, T.b21, t);
  k.gemm(i_minus, t, D.b21);
  // D12 = T12 (F12 + F11 K D22 F12)^-1
  k.gemm(D.b22, F.b12, t);  // D22 F12
  k.gemm(kk, t, s);         // K D22 F12
  w = F.b12;
  k.gemm(F.b11, s, w, 1.0, 1.0);
  if (!k.inverse(w, s))
    return false;
  k.gemm(T.b12, s, D.b12);
  // D11 = T11 - D12 F11 K D21
  k.gemm(kk, D.b21, t);
  k.gemm(F.b11, t, s);
  D.b11 = T.b11;
  k.gemm(D.b12, s, D.b11, -1.0, 1.0);
  return true;
}

}  // namespace

PelzoParameterMatrix* pelzoCascadeTwoParameterMatrices(const PelzoParameterMatrix* first,
                                                       const PelzoParameterMatrix* second) {
  return checkedTwoSided(first, second, "Error cascading: ", "pelzoCascadeTwoParameterMatrices",
                         cascadeStep);
}

PelzoParameterMatrix* pelzoCascadeParameterMatrixSequence(
    const PelzoParameterMatrix* const* matrices, pelzo_int32 count) {
  const char* function = "pelzoCascadeParameterMatrixSequence";
  if (count < 1)
    return nullptr;
  if (matrices == nullptr) {
    pelzoArgumentFailure("Error cascading matrices.", function, kPelzoAlgoSource, __LINE__);
    return nullptr;
  }
  try {
    if (count == 1)
      return pelzoParameterMatrixClone(matrices[0]);
    PelzoParameterMatrixPtr result(pelzoCascadeTwoParameterMatrices(matrices[0], matrices[1]));
    for (pelzo_int32 i = 2; i < count && result; ++i)
      result.reset(pelzoCascadeTwoParameterMatrices(result.get(), matrices[i]));
    if (!result) {
      // Only reached with the error mode off, where the step has reported.
      pelzoArgumentFailure("Error cascading matrices.", function, kPelzoAlgoSource, __LINE__);
      return nullptr;
    }
    return result.release();
  }
  PELZO_CATCH_STD(function, kPelzoAlgoSource, nullptr)
}

PelzoParameterMatrix* pelzoRightDeembedding(const PelzoParameterMatrix* total,
                                            const PelzoParameterMatrix* fixture) {
  return checkedTwoSided(
      total, fixture, "Error performing right de-embedding: ", "pelzoRightDeembedding", rightStep);
}

PelzoParameterMatrix* pelzoLeftDeembedding(const PelzoParameterMatrix* total,
                                           const PelzoParameterMatrix* fixture) {
  return checkedTwoSided(total, fixture,
                         "Error performing left de-embedding: ", "pelzoLeftDeembedding", leftStep);
}

PelzoParameterMatrix* pelzoCenterDeembedding(const PelzoParameterMatrix* total,
                                             const PelzoParameterMatrix* left,
                                             const PelzoParameterMatrix* right) {
  const char* function = "pelzoCenterDeembedding";
  try {
    PelzoParameterMatrixPtr without_right(pelzoLeftDeembedding(total, right));
    if (!without_right)
      return nullptr;
    return pelzoRightDeembedding(without_right.get(), left);
  }
  PELZO_CATCH_STD(function, kPelzoAlgoSource, nullptr)
}

PelzoParameterMatrix* pelzoSequentialDeembedding(const PelzoParameterMatrix* total,
                                                 const PelzoParameterMatrix* const* fixtures,
                                                 pelzo_int32 count, pelzo_int32 position) {
  const char* function = "pelzoSequentialDeembedding";
  try {
    PELZO_HARD_ASSERT(position >= 0 && position <= std::max(count, 0));
    if (position == 0) {
      PelzoParameterMatrixPtr after(pelzoCascadeParameterMatrixSequence(fixtures, count));
      return pelzoLeftDeembedding(total, after.get());
    }
    if (position == count) {
      PelzoParameterMatrixPtr before(pelzoCascadeParameterMatrixSequence(fixtures, count));
      return pelzoRightDeembedding(total, before.get());
    }
    PelzoParameterMatrixPtr before(pelzoCascadeParameterMatrixSequence(fixtures, position));
    PelzoParameterMatrixPtr after(
        pelzoCascadeParameterMatrixSequence(fixtures + position, count - position));
    if (!before || !after)
      return nullptr;
    return pelzoCenterDeembedding(total, before.get(), after.get());
  }
  PELZO_CATCH_STD(function, kPelzoAlgoSource, nullptr)
}

// The stepper of the whole-matrix loop, so that a point gets the same values
// either way.
struct PelzoPointDeembedding::State : PointStepper {
  using PointStepper::PointStepper;
};

PelzoPointDeembedding::PelzoPointDeembedding(pelzo_int32 ports) {
  PELZO_HARD_ASSERT(ports >= 2 && ports % 2 == 0);
  state_.reset(new State(ports));
}

PelzoPointDeembedding::~PelzoPointDeembedding() = default;

bool PelzoPointDeembedding::right(const double* total_re, const double* total_im,
                                  const double* fixture_re, const double* fixture_im,
                                  double* device_re, double* device_im) {
  return state_->run(rightStep, total_re, total_im, fixture_re, fixture_im, device_re, device_im);
}

bool PelzoPointDeembedding::left(const double* total_re, const double* total_im,
                                 const double* fixture_re, const double* fixture_im,
                                 double* device_re, double* device_im) {
  return state_->run(leftStep, total_re, total_im, fixture_re, fixture_im, device_re, device_im);
}
