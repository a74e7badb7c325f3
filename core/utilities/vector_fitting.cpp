#include "core/utilities/vector_fitting_p.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>

#include "core/utilities/lapack_p.h"
#include "core/utilities/linear_solve_p.h"
#include "core/utilities/pole_markers_p.h"
#include "core/utilities/qr_p.h"
#include "libraries/math/algebra_operations.h"
#include "libraries/support/errors.h"

namespace Core {
namespace Utilities {

using cd = std::complex<double>;

namespace Detail {

QVector<int> markPoles(const ComplexVector& poles, int N, int tableSize, bool* lonePairStart) {
  QVector<int> markers(std::max(tableSize, N), RealPole);
  if (lonePairStart != nullptr)
    *lonePairStart = false;
  for (int m = 0; m < N; ++m) {
    if (isRealPole(poles[m]))
      continue;
    if (m == 0) {
      markers[m] = PairFirst;
    } else if (markers[m - 1] == RealPole || markers[m - 1] == PairSecond) {
      markers[m] = PairFirst;
      if (m + 1 < markers.size())
        markers[m + 1] = PairSecond;
      if (m == N - 1 && lonePairStart != nullptr)
        *lonePairStart = true;
    } else {
      markers[m] = PairSecond;
    }
  }
  return markers;
}

}  // namespace Detail

namespace {

using Detail::PairFirst;
using Detail::PairSecond;
using Detail::RealPole;

QString tr(const char* text) {
  return QCoreApplication::translate("Core::Utilities", text);
}

// Basis values of the poles at s, written into row (stride rowStride) of a
// row-major complex matrix. A pair starting at m fills columns m and m + 1
// with the two real-valued combinations of 1/(s − a) and 1/(s − conj a);
// a pair start without partner column gets the single-pole basis.
void fillBasisRow(cd s, const ComplexVector& poles, const QVector<int>& markers, int N, int columns,
                  cd* row) {
  const cd j(0.0, 1.0);
  for (int m = 0; m < N; ++m) {
    const cd a = poles[m];
    if (markers[m] == PairFirst && m + 1 < columns) {
      const cd d1 = 1.0 / (s - a);
      const cd d2 = 1.0 / (s - std::conj(a));
      row[m] = d1 + d2;
      row[m + 1] = j * d1 - j * d2;
    } else if (markers[m] == RealPole || markers[m] == PairFirst) {
      row[m] = 1.0 / (s - a);
    }
  }
}

bool isZero(cd z) {
  return z.real() == 0.0 && z.imag() == 0.0;
}

// Exchange sort of v[first..] by complexMagnitude, ascending; equal
// magnitudes keep their order.
void sortByMagnitude(ComplexVector& v, int first) {
  for (int i = first; i < v.size(); ++i)
    for (int k = i + 1; k < v.size(); ++k)
      if (complexMagnitude(v[i]) > complexMagnitude(v[k]))
        std::swap(v[i], v[k]);
}

void checkOptions(const std::map<QString, int>& opts) {
  const auto check = [&](const char* name, int low, int high, const char* text) {
    const int value = opts.at(QString::fromLatin1(name));
    if (value < low || value > high)
      UTILITIES_THROW_RUNTIME_ERROR(tr(text).arg(value));
  };
  check("relax", 0, 1, "Vector fitting: Illegal value for opts.relax: %1.");
  check("asymp", 1, 3, "Vector fitting: Illegal value for opts.asymp: %1.");
  check("stable", 0, 1, "Vector fitting: Illegal value for opts.stable: %1.");
  check("skip_pole", 0, 1, "Vector fitting: Illegal value for opts.skip_pole: %1.");
  check("cmplx_ss", 0, 1, "Vector fitting: Illegal value for opts.cmplx_ss: %1.");
}

// The real rows [Re; Im] of one element's pole-identification system: the
// pole basis for the element's own model, then −basis·f for the relaxation
// function σ (its residues and its constant term). `rows` may exceed 2·Ns;
// the rows beyond are zero.
void fillElementRows(const cd* Dk, const cd* fn, int Ns, int left, int basisColumns, int rows,
                     QVector<double>& A) {
  const int cols = left + basisColumns;
  A.fill(0.0, rows * cols);
  for (int k = 0; k < Ns; ++k) {
    const cd* dk = Dk + k * basisColumns;
    double* re = A.data() + k * cols;
    double* im = A.data() + (Ns + k) * cols;
    for (int m = 0; m < left; ++m) {
      re[m] = dk[m].real();
      im[m] = dk[m].imag();
    }
    for (int m = 0; m < basisColumns; ++m) {
      const cd v = -dk[m] * fn[k];
      re[left + m] = v.real();
      im[left + m] = v.imag();
    }
  }
}

// The residues of σ with its constant term fixed at 1 (the non-relaxed
// formulation): with D̃ = 1 the last column of every element's system,
// −f, moves to the right-hand side. Only the triangular factors are needed:
// Qᵀf is minus the last column of R.
QVector<double> sigmaResiduesForUnitConstant(const cd* Dk, const ComplexVector& f, int N, int Ns,
                                             int Nc, int left, int threads) {
  const int basisColumns = N + 1;
  const int cols = left + basisColumns;
  QVector<double> AA(Nc * N * N, 0.0);
  QVector<double> bb(Nc * N, 0.0);
  double* aaData = AA.data();
  double* bbData = bb.data();
  std::exception_ptr failure;
#pragma omp parallel num_threads(threads)
  {
    QVector<double> A;
    QVector<double> R(cols * cols);
#pragma omp for schedule(static)
    for (int n = 0; n < Nc; ++n) {
      try {
        fillElementRows(Dk, f.constData() + n * Ns, Ns, left, basisColumns, 2 * Ns, A);
        qrTriangularFactor(A, R, cols, 2 * Ns);
        for (int i = 0; i < N; ++i) {
          for (int j = 0; j < N; ++j) aaData[(n * N + i) * N + j] = R[(left + i) * cols + left + j];
          bbData[n * N + i] = -R[(left + i) * cols + left + N];
        }
      } catch (...) {
#pragma omp critical
        if (!failure)
          failure = std::current_exception();
      }
    }
  }
  if (failure)
    std::rethrow_exception(failure);
  QVector<double> Escale(N);
  for (int j = 0; j < N; ++j) {
    double norm = 0.0;
    for (int i = 0; i < Nc * N; ++i) norm += AA[i * N + j] * AA[i * N + j];
    Escale[j] = 1.0 / std::sqrt(norm);
    for (int i = 0; i < Nc * N; ++i) AA[i * N + j] *= Escale[j];
  }
  calcLinearSystem(AA, bb, Nc * N, N);
  QVector<double> x(N);
  for (int j = 0; j < N; ++j) x[j] = bb[j] * Escale[j];
  return x;
}

bool allFinite(const ComplexVector& values) {
  for (const cd& v : values)
    if (!std::isfinite(v.real()) || !std::isfinite(v.imag()))
      return false;
  return true;
}

// Relaxed pole identification: returns the relocated poles, sorted.
ComplexVector identifyPoles(const ComplexVector& f, const ComplexVector& s,
                            const ComplexVector& poles, int N, int Ns, int Nc, int offs,
                            int threads) {
  const QVector<int> markers = Detail::markPoles(poles, N, N + 1);
  const int basisColumns = N + 1;

  // Dk: pole basis plus the constant term of the relaxation function.
  ComplexVector Dk(Ns * basisColumns, cd(0.0, 0.0));
  for (int k = 0; k < Ns; ++k) {
    cd* row = Dk.data() + k * basisColumns;
    fillBasisRow(s[k], poles, markers, N, basisColumns, row);
    row[N] = 1.0;
  }

  double sumSquares = 0.0;
  for (const cd& v : f) sumSquares += std::norm(v);
  const double scale = std::sqrt(sumSquares) / Ns;

  const int left = N + offs;
  const int cols = left + basisColumns;
  const int stackedRows = Nc * basisColumns;
  QVector<double> AA(stackedRows * basisColumns, 0.0);
  QVector<double> bb(stackedRows, 0.0);

  // The elements are independent: factor them side by side. Inside the
  // parallel loop each LAPACK call runs single-threaded, which avoids the
  // fork/join cost of threading thousands of small panel operations.
  const cd* dkData = Dk.constData();
  double* aaData = AA.data();
  double* bbData = bb.data();
  std::exception_ptr failure;
#pragma omp parallel num_threads(threads)
  {
    QVector<double> A;
    QVector<double> R(cols * cols);
#pragma omp for schedule(static)
    for (int n = 0; n < Nc; ++n) {
      try {
        const bool last = n == Nc - 1;
        const int rows = 2 * Ns + (last ? 1 : 0);
        fillElementRows(dkData, f.constData() + n * Ns, Ns, left, basisColumns, rows, A);
        if (last) {
          // Fixes the relaxation function's average so that the trivial
          // solution σ = 0 is excluded.
          double* extra = A.data() + 2 * Ns * cols;
          for (int m = 0; m < basisColumns; ++m) {
            double sum = 0.0;
            for (int k = 0; k < Ns; ++k) sum += dkData[k * basisColumns + m].real();
            extra[left + m] = scale * sum;
          }
          QVector<double> Q(rows * cols);
          qr(A, R, Q, cols, rows);
          for (int i = 0; i < basisColumns; ++i)
            bbData[n * basisColumns + i] = Ns * scale * Q[(rows - 1) * cols + left + i];
        } else {
          // Only the triangular factor of the other elements enters the system.
          qrTriangularFactor(A, R, cols, rows);
        }
        for (int i = 0; i < basisColumns; ++i)
          for (int j = 0; j < basisColumns; ++j)
            aaData[(n * basisColumns + i) * basisColumns + j] = R[(left + i) * cols + left + j];
      } catch (...) {
#pragma omp critical
        if (!failure)
          failure = std::current_exception();
      }
    }
  }
  if (failure)
    std::rethrow_exception(failure);

  QVector<double> Escale(basisColumns);
  for (int j = 0; j < basisColumns; ++j) {
    double norm = 0.0;
    for (int i = 0; i < stackedRows; ++i)
      norm += AA[i * basisColumns + j] * AA[i * basisColumns + j];
    Escale[j] = 1.0 / std::sqrt(norm);
    for (int i = 0; i < stackedRows; ++i) AA[i * basisColumns + j] *= Escale[j];
  }
  calcLinearSystem(AA, bb, stackedRows, basisColumns);
  QVector<double> x(basisColumns);
  for (int j = 0; j < basisColumns; ++j) x[j] = bb[j] * Escale[j];
  double Dtilde = x[N];
  // When the system is (nearly) rank-deficient, as it is for a model with
  // more poles than the data needs, the relaxed solution fixes σ's constant
  // term only up to rounding: one BLAS kernel gives 0.01, another exactly 0,
  // and Λ − B·cᵀ/D̃ then holds infinities. As the published method does, a
  // constant term outside [1e-18, 1e18] is fixed and σ's residues are solved
  // again for it. Z is the same for any fixed value, so 1 is taken.
  constexpr double kSmallestConstant = 1e-18;
  constexpr double kLargestConstant = 1e18;
  if (!(std::abs(Dtilde) >= kSmallestConstant && std::abs(Dtilde) <= kLargestConstant)) {
    const QVector<double> fixed = sigmaResiduesForUnitConstant(dkData, f, N, Ns, Nc, left, threads);
    std::copy(fixed.constBegin(), fixed.constEnd(), x.begin());
    Dtilde = 1.0;
  }

  // Relocation matrix: real block form of the poles, Z = Λ − B·cᵀ/D̃. The
  // residues of a pair in real form (x_m, x_m+1) are already Re and Im of
  // the pair's first complex residue.
  ComplexVector Z(N * N, cd(0.0, 0.0));
  QVector<double> B(N, 1.0);
  for (int m = 0; m < N; ++m) Z[m * N + m] = poles[m];
  for (int m = 0; m + 1 < N; ++m) {
    const cd a = Z[m * N + m];
    if (isRealPole(a))
      continue;
    Z[m * N + m] = Z[(m + 1) * N + m + 1] = a.real();
    Z[m * N + m + 1] = a.imag();
    Z[(m + 1) * N + m] = -a.imag();
    B[m] = 2.0;
    B[m + 1] = 0.0;
    ++m;
  }
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) Z[i * N + j] -= B[i] * x[j] / Dtilde;

  if (!allFinite(Z))
    UTILITIES_THROW_RUNTIME_ERROR(
        tr("Vector fitting: the pole relocation matrix is not finite (the data hold "
           "non-finite values or cannot be fitted)."));
  ComplexVector right, leftVectors, eigenvalues;
  AlgebraOperations::EigenVector2(right, leftVectors, eigenvalues, Z, N);

  ComplexVector relocated(eigenvalues.mid(0, N));
  for (cd& z : relocated) {
    if (isRealPole(z))
      z.imag(0.0);
    if (z.real() > 0.0)
      z.real(-z.real());
    else if (z.real() == 0.0)
      z.real(-1e-16);
  }
  sortByMagnitude(relocated, 0);
  for (int i = 0; i < N; ++i)
    for (int k = i + 1; k < N; ++k)
      if (isRealPole(relocated[k]) && !isRealPole(relocated[i]))
        std::swap(relocated[i], relocated[k]);
  int lastReal = -1;
  for (int i = 0; i < N; ++i)
    if (isRealPole(relocated[i]))
      lastReal = i;
  sortByMagnitude(relocated, lastReal + 1);
  return relocated;
}

// Residues and constant terms of every element for fixed poles: one
// column-scaled least-squares matrix, factored once for all elements.
void identifyResidues(const ComplexVector& f, const ComplexVector& s, const ComplexVector& poles,
                      int N, int Ns, int Nc, int offs, ComplexVector& residues,
                      QVector<double>& constantTerms) {
  const QVector<int> markers = Detail::markPoles(poles, N, N);
  const int cols = N + offs;
  const int rows = 2 * Ns;

  ComplexVector basis(N);
  QVector<double> A2(rows * cols, 0.0);
  for (int k = 0; k < Ns; ++k) {
    std::fill(basis.begin(), basis.end(), cd(0.0, 0.0));
    fillBasisRow(s[k], poles, markers, N, N, basis.data());
    double* re = A2.data() + k * cols;
    double* im = A2.data() + (Ns + k) * cols;
    for (int m = 0; m < N; ++m) {
      re[m] = basis[m].real();
      im[m] = basis[m].imag();
    }
    if (offs > 0)
      re[N] = 1.0;
  }
  QVector<double> norms(cols);
  for (int j = 0; j < cols; ++j) {
    double sum = 0.0;
    for (int i = 0; i < rows; ++i) sum += A2[i * cols + j] * A2[i * cols + j];
    norms[j] = std::sqrt(sum);
    for (int i = 0; i < rows; ++i) A2[i * cols + j] /= norms[j];
  }

  QVector<double> rhs(rows * Nc);
  for (int n = 0; n < Nc; ++n)
    for (int k = 0; k < Ns; ++k) {
      rhs[n * rows + k] = f[n * Ns + k].real();
      rhs[n * rows + Ns + k] = f[n * Ns + k].imag();
    }
  Detail::solveLinearSystems(A2, rows, cols, rhs.data(), Nc);

  for (int n = 0; n < Nc; ++n) {
    const double* x = rhs.constData() + n * rows;
    cd* res = residues.data() + n * N;
    for (int m = 0; m < N; ++m) {
      if (markers[m] == PairFirst && m + 1 < N) {
        const double r1 = x[m] / norms[m];
        const double r2 = x[m + 1] / norms[m + 1];
        res[m] = cd(r1, r2);
        res[m + 1] = cd(r1, -r2);
        ++m;
      } else {
        res[m] = cd(x[m] / norms[m], 0.0);
      }
    }
    constantTerms[n] = offs > 0 ? x[N] / norms[N] : 0.0;
  }
}

}  // namespace

void vectfit3(const ComplexVector& f, const ComplexVector& s, ComplexVector& poles,
              ComplexVector& newPoles, ComplexVector& residues, QVector<double>& constantTerms,
              int N, int Ns, int Nc, bool fitConstantTerm) {
  std::map<QString, int> opts = {
      {"relax", 1},     {"stable", 1},   {"asymp", fitConstantTerm ? 2 : 1},
      {"skip_pole", 0}, {"skip_res", 0}, {"cmplx_ss", 1},
      {"spy1", 0},      {"spy2", 1},     {"logx", 1},
      {"logy", 1},      {"errplot", 1},  {"phaseplot", 0},
      {"legend", 1}};
  UTILITIES_HARD_ASSERT(f.size() >= Nc * Ns && s.size() >= Ns && poles.size() >= N && N >= 1);

  if (Ns > 0 && isZero(s[0]) && N >= 2) {
    if (isZero(poles[0]) && !isZero(poles[1]))
      poles[0] = -1.0;
    else if (isZero(poles[1]) && !isZero(poles[0]))
      poles[1] = -1.0;
    else if (isZero(poles[0]) && isZero(poles[1])) {
      poles[0] = cd(-1.0, 10.0);
      poles[1] = cd(-1.0, -10.0);
    }
  }
  checkOptions(opts);

  const int offs = opts["asymp"] == 1 ? 0 : 1;
  // The pole identification factors 2·Ns real rows (one more for the last
  // element) against 2·N + 1 + offs unknowns; with fewer rows its triangular
  // factor would be incomplete.
  const int fewestRows = 2 * Ns + (Nc == 1 ? 1 : 0);
  if (fewestRows < 2 * N + 1 + offs)
    UTILITIES_THROW_RUNTIME_ERROR(
        tr("Vector fitting: %1 frequency points are too few for %2 poles.").arg(Ns).arg(N));
  residues.fill(cd(0.0, 0.0), Nc * N);
  constantTerms.fill(0.0, Nc);

  const ComplexVector start = poles.mid(0, N);
  const Detail::SerialLapackScope serial;
  const ComplexVector relocated =
      identifyPoles(f, s, start, N, Ns, Nc, offs, serial.savedThreads());
  identifyResidues(f, s, relocated, N, Ns, Nc, offs, residues, constantTerms);
  newPoles = relocated;
}

void fitResidues(const ComplexVector& f, const ComplexVector& s, const ComplexVector& poles, int N,
                 int Ns, int Nc, ComplexVector& residues) {
  UTILITIES_HARD_ASSERT(f.size() >= Nc * Ns && s.size() >= Ns && poles.size() >= N && N >= 1);
  residues.fill(cd(0.0, 0.0), Nc * N);
  QVector<double> constantTerms(Nc, 0.0);
  const Detail::SerialLapackScope serial;
  identifyResidues(f, s, poles, N, Ns, Nc, 0, residues, constantTerms);
}

}  // namespace Utilities
}  // namespace Core
