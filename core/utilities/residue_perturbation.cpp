#include "core/utilities/residue_perturbation.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

#include "core/utilities/expanded_model_p.h"
#include "core/utilities/lapack_p.h"
#include "core/utilities/linear_solve_p.h"
#include "core/utilities/passivity_violation.h"
#include "core/utilities/pole_markers_p.h"
#include "libraries/math/algebra_operations.h"
#include "libraries/support/errors.h"

namespace Core {
namespace Utilities {

using cd = std::complex<double>;
using Detail::PairFirst;
using Detail::PairSecond;

namespace {

constexpr double kTargetSingularValue = 0.999999;

QString tr(const char* text) {
  return QCoreApplication::translate("Core::Utilities", text);
}

// Eigenvectors of the real P × P matrix R as the columns of V (row-major) and
// W = V⁻¹. Symmetric matrices (the normal case of a reciprocal model) get an
// orthonormal V with W = Vᵀ.
void eigenBasis(const QVector<double>& R, int P, QVector<double>& V, QVector<double>& W) {
  V.resize(P * P);
  W.resize(P * P);
  if (Detail::isSymmetric(R.constData(), P)) {
    QVector<double> a(R), values(P);
    double query = 0.0;
    lapack_int info =
        LAPACKE_dsyev_work(LAPACK_COL_MAJOR, 'V', 'U', P, a.data(), P, values.data(), &query, -1);
    if (info == 0) {
      QVector<double> work(std::max(1, static_cast<int>(query)));
      info = LAPACKE_dsyev_work(LAPACK_COL_MAJOR, 'V', 'U', P, a.data(), P, values.data(),
                                work.data(), work.size());
    }
    if (info > 0)
      UTILITIES_THROW_RUNTIME_ERROR(tr("Eigen Vector: The eigenvalue iteration did not converge."));
    if (info != 0)
      UTILITIES_THROW_RUNTIME_ERROR(Detail::illegalParameterText("Eigen Vector", info));
    for (int r = 0; r < P; ++r)
      for (int i = 0; i < P; ++i) {
        V[r * P + i] = a[r + i * P];
        W[i * P + r] = a[r + i * P];
      }
    return;
  }
  // The eigenvalue routine reads its matrix column-major: hand it R itself.
  ComplexVector columnMajor(P * P), right, left, values;
  for (int i = 0; i < P; ++i)
    for (int j = 0; j < P; ++j) columnMajor[i + j * P] = R[i * P + j];
  AlgebraOperations::EigenVector2(right, left, values, columnMajor, P);
  for (int r = 0; r < P; ++r)
    for (int k = 0; k < P; ++k) V[r * P + k] = right[r + k * P].real();
  matrInverse(V, P, W);
}

// Frequency basis of the variables of pole m at s.
cd frequencyBasis(const QVector<int>& markers, const ComplexVector& poles, int m, cd s) {
  const cd j(0.0, 1.0);
  if (markers[m] == PairFirst) {
    const cd a = poles[m];
    return 1.0 / (s - a) + 1.0 / (s - std::conj(a));
  }
  if (markers[m] == PairSecond) {
    // The imaginary part ΔIm of the pair's first residue changes the
    // response by ΔIm·(j/(s − a) − j/(s − conj a)).
    const cd a = poles[m - 1];
    return j / (s - a) - j / (s - std::conj(a));
  }
  return 1.0 / (s - poles[m]);
}

// Block m (P × P, row-major) of a P × (N·P) side-by-side matrix.
QVector<double> block(const QVector<double>& side, int P, int N, int m) {
  QVector<double> out(P * P);
  for (int r = 0; r < P; ++r)
    for (int c = 0; c < P; ++c) out[r * P + c] = side[r * (N * P) + m * P + c];
  return out;
}

// Γ_i = V(:, i)·W(i, :) on the upper triangle (r ≤ c, row-major), entries
// off the diagonal multiplied by offDiagonal.
void upperTriangleColumns(const QVector<double>& V, const QVector<double>& W, int P,
                          double offDiagonal, double factor, int firstColumn, int columns,
                          QVector<double>& U) {
  int t = 0;
  for (int r = 0; r < P; ++r)
    for (int c = r; c < P; ++c, ++t) {
      const double weight = factor * (r == c ? 1.0 : offDiagonal);
      for (int i = 0; i < P; ++i)
        U[t * columns + firstColumn + i] = weight * V[r * P + i] * W[i * P + c];
    }
}

// Re(ΨᴴΨ) of the Ns × blocks complex matrix Ψ (row-major), blocks square.
QVector<double> realGram(const ComplexVector& psi, int rows, int blocks) {
  QVector<double> re(rows * blocks), im(rows * blocks);
  for (int i = 0; i < rows * blocks; ++i) {
    re[i] = psi[i].real();
    im[i] = psi[i].imag();
  }
  QVector<double> S(blocks * blocks, 0.0);
  if (rows == 0)
    return S;
  cblas_dgemm(CblasRowMajor, CblasTrans, CblasNoTrans, blocks, blocks, rows, 1.0, re.constData(),
              blocks, re.constData(), blocks, 0.0, S.data(), blocks);
  cblas_dgemm(CblasRowMajor, CblasTrans, CblasNoTrans, blocks, blocks, rows, 1.0, im.constData(),
              blocks, im.constData(), blocks, 1.0, S.data(), blocks);
  return S;
}

// First-order change of a singular value with singular vectors l, r for the
// symmetrised change (Γ + Γᵀ)/2, Γ = v·w.
double symmetricSensitivity(const cd* l, const cd* r, const double* v, int vStride, const double* w,
                            int P) {
  cd lv = 0.0, wr = 0.0, lw = 0.0, vr = 0.0;
  double ll = 0.0, rr = 0.0;
  for (int a = 0; a < P; ++a) {
    lv += std::conj(l[a]) * v[a * vStride];
    wr += w[a] * r[a];
    lw += std::conj(l[a]) * w[a];
    vr += v[a * vStride] * r[a];
    ll += std::norm(l[a]);
    rr += std::norm(r[a]);
  }
  return (0.5 * (lv * wr).real() + 0.5 * (lw * vr).real()) / ((ll + rr) / 2.0);
}

// Left and right singular vectors of the P × P matrix A, descending σ:
// column j of L is l_j, column j of R is r_j (both row-major P × P).
void singularVectors(const ComplexVector& A, int P, QVector<double>& sigma, ComplexVector& L,
                     ComplexVector& R) {
  sigma.resize(P);
  ComplexVector U(P * P), VT(P * P);
  SVD(P, A, sigma, U, VT);
  // Read row-major the outputs give A = VT·Σ·U.
  L = VT;
  R.resize(P * P);
  for (int i = 0; i < P; ++i)
    for (int j = 0; j < P; ++j) R[i * P + j] = std::conj(U[j * P + i]);
}

}  // namespace

void decomposeResidues(int N, int P, const QVector<int>& markers, const ComplexVector& C,
                       QVector<double>& V, QVector<double>& W) {
  const int width = N * P;
  V.fill(0.0, P * width);
  W.fill(0.0, P * width);
  QVector<double> R(P * P), Vm, Wm;
  for (int m = 0; m < N; ++m) {
    const bool imaginary = markers[m] == PairSecond;
    for (int i = 0; i < P; ++i)
      for (int j = 0; j < P; ++j) {
        const cd c = C[(i * P + j) * N + m];
        R[i * P + j] = imaginary ? c.imag() : c.real();
      }
    eigenBasis(R, P, Vm, Wm);
    for (int r = 0; r < P; ++r)
      for (int c = 0; c < P; ++c) {
        V[r * width + m * P + c] = Vm[r * P + c];
        W[r * width + m * P + c] = Wm[r * P + c];
      }
  }
}

void calcPerturbationScaling(int N, int Ns, int P, int blocks, int Dflag,
                             const QVector<int>& markers, const ComplexVector& poles,
                             const ComplexVector& s, QVector<double>& e, QVector<double>& scale) {
  e.fill(0.0, blocks);
  scale.fill(0.0, P * blocks);
  for (int m = 0; m < N; ++m) {
    double sum = 0.0;
    for (int k = 0; k < Ns; ++k) sum += std::norm(frequencyBasis(markers, poles, m, s[k]));
    e[m] = 1.0 / std::sqrt(sum);
  }
  if (Dflag)
    e[N] = 1.0 / std::sqrt(static_cast<double>(Ns));
  for (int b = 0; b < blocks; ++b)
    for (int i = 0; i < P; ++i) scale[b * P + i] = e[b];
}

void buildPerturbationSystem(double weight, int N, int P, int Ns, int Dflag,
                             const QVector<double>& V, const QVector<double>& VD,
                             const QVector<double>& WD, const ComplexVector& s,
                             const ComplexVector& poles, const QVector<double>& e,
                             const QVector<int>& markers, QVector<double>& H) {
  // Every sample contributes M_kᵀM_k, whose entry for variables (b, i) and
  // (b', i') factors into Re(ψ_b·conj ψ_b') (frequency part, ψ = φ·e) times
  // the dot product of the two upper-triangle patterns Γ. Summing the two
  // factors separately gives the same H without forming any M_k.
  const int blocks = N + Dflag;
  const int n = P * blocks;
  const int T = P * (P + 1) / 2;
  const double extraWeight = 0.001 * weight;

  // An off-diagonal element stands for two entries of the symmetric response,
  // so it weighs sqrt(2) in the fitting samples (2 in the extra ones) in
  // every column alike: weighting the D columns differently from the pole
  // columns hid that a change of D can be cancelled by the residues, and a
  // D step then moved the whole band.
  QVector<double> Ufit(T * n, 0.0), Uextra(T * n, 0.0), Wm(P * P);
  for (int m = 0; m < N; ++m) {
    const QVector<double> Vm = block(V, P, N, m);
    matrInverse(Vm, P, Wm);
    upperTriangleColumns(Vm, Wm, P, M_SQRT2, 1.0, m * P, n, Ufit);
    upperTriangleColumns(Vm, Wm, P, 2.0, extraWeight, m * P, n, Uextra);
  }
  if (Dflag) {
    upperTriangleColumns(VD, WD, P, M_SQRT2, 1.0, N * P, n, Ufit);
    upperTriangleColumns(VD, WD, P, 2.0, extraWeight, N * P, n, Uextra);
  }

  double highest = -INFINITY, lowest = INFINITY;
  for (int k = 0; k < Ns; ++k) {
    highest = std::max(highest, s[k].imag());
    lowest = std::min(lowest, s[k].imag());
  }
  ComplexVector extraSamples;
  for (int m = 0; m < N; ++m) {
    double omega = -1.0;
    if (markers[m] == Detail::RealPole)
      omega = std::abs(poles[m]);
    else if (markers[m] == PairFirst)
      omega = std::abs(poles[m].imag());
    if (omega >= 0.0 && (omega > highest || omega < lowest))
      extraSamples.append(cd(0.0, omega));
  }

  const auto frequencyParts = [&](const ComplexVector& samples) {
    ComplexVector psi(samples.size() * blocks);
    for (int k = 0; k < samples.size(); ++k) {
      for (int m = 0; m < N; ++m)
        psi[k * blocks + m] = frequencyBasis(markers, poles, m, samples[k]) * e[m];
      if (Dflag)
        psi[k * blocks + N] = e[N];
    }
    return realGram(psi, samples.size(), blocks);
  };
  const QVector<double> Sfit = frequencyParts(s.mid(0, Ns));
  const QVector<double> Sextra = frequencyParts(extraSamples);

  QVector<double> Gfit(n * n, 0.0), Gextra(n * n, 0.0);
  cblas_dsyrk(CblasRowMajor, CblasUpper, CblasTrans, n, T, 1.0, Ufit.constData(), n, 0.0,
              Gfit.data(), n);
  cblas_dsyrk(CblasRowMajor, CblasUpper, CblasTrans, n, T, 1.0, Uextra.constData(), n, 0.0,
              Gextra.data(), n);

  H.resize(n * n);
  for (int a = 0; a < n; ++a)
    for (int b = a; b < n; ++b) {
      const int ba = a / P, bb = b / P;
      const double value =
          Sfit[ba * blocks + bb] * Gfit[a * n + b] + Sextra[ba * blocks + bb] * Gextra[a * n + b];
      H[a * n + b] = H[b * n + a] = value;
    }
}

void buildPassivityConstraints(int N, int P, int blocks, int count, int Dflag,
                               const QVector<int>& markers, const QVector<double>& VD,
                               const QVector<double>& WD, const QVector<double>& V,
                               const ComplexVector& omegas, const ComplexVector& poles,
                               const ComplexVector& C, const QVector<double>& D, QVector<double>& c,
                               QVector<double>& G) {
  const int n = P * blocks;
  const int width = N * P;
  QVector<double> sigma;
  ComplexVector L, R, S;

  // Row entries of the D variables for singular vectors l, r.
  const auto addDColumns = [&](const cd* l, const cd* r, double* row) {
    for (int i = 0; i < P; ++i)
      row[N * P + i] = symmetricSensitivity(l, r, VD.constData() + i, P, WD.constData() + i * P, P);
  };

  const Detail::ExpandedModel model(P, N, poles, C, D);
  ComplexVector l(P), r(P);
  for (int w = 0; w < count; ++w) {
    const cd jw = omegas[w];
    model.response(jw, S);
    singularVectors(S, P, sigma, L, R);
    if (!(sigma[0] > 1.0))
      continue;
    for (int j = 0; j < P && sigma[j] > 1.0; ++j) {
      for (int a = 0; a < P; ++a) {
        l[a] = L[a * P + j];
        r[a] = R[a * P + j];
      }
      QVector<double> row(n, 0.0);
      for (int m = 0; m < N; ++m) {
        const cd phi = frequencyBasis(markers, poles, m, jw);
        for (int i = 0; i < P; ++i) {
          cd lv = 0.0, vr = 0.0;
          for (int a = 0; a < P; ++a) {
            const double v = V[a * width + m * P + i];
            lv += std::conj(l[a]) * v;
            vr += v * r[a];
          }
          row[m * P + i] = (phi * lv * vr).real();
        }
      }
      if (Dflag)
        addDColumns(l.constData(), r.constData(), row.data());
      G += row;
      c.append(kTargetSingularValue - sigma[j]);
    }
  }

  if (Dflag) {
    ComplexVector Dc(P * P);
    for (int i = 0; i < P * P; ++i) Dc[i] = D[i];
    singularVectors(Dc, P, sigma, L, R);
    for (int j = 0; j < P && sigma[j] > 1.0; ++j) {
      for (int a = 0; a < P; ++a) {
        l[a] = L[a * P + j];
        r[a] = R[a * P + j];
      }
      QVector<double> row(n, 0.0);
      addDColumns(l.constData(), r.constData(), row.data());
      G += row;
      c.append(kTargetSingularValue - sigma[j]);
    }
  }
}

void solveConstrainedLeastSquares(int n, int m, const QVector<double>& H, const QVector<double>& G,
                                  const QVector<double>& c, QVector<double>& y) {
  UTILITIES_HARD_ASSERT(H.size() == n * n && G.size() == m * n && c.size() == m);
  y.fill(0.0, n);
  if (m == 0)
    return;
  // Z = H⁻¹·(−Gᵀ): one factorisation of H for all rows.
  QVector<double> Z(m * n);
  for (int i = 0; i < m * n; ++i) Z[i] = -G[i];
  Detail::solveLinearSystems(H, n, n, Z.data(), m);
  // K = (−G)·Z, with Z stored one solution per row.
  QVector<double> K(m * m);
  cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasTrans, m, m, n, -1.0, G.constData(), n,
              Z.constData(), n, 0.0, K.data(), m);
  QVector<double> lambda(m);
  for (int i = 0; i < m; ++i) lambda[i] = -c[i];
  calcLinearSystem(K, lambda, m, m);
  cblas_dgemv(CblasRowMajor, CblasTrans, m, n, 1.0, Z.constData(), n, lambda.constData(), 1, 0.0,
              y.data(), 1);
}

void perturbResidues(double weight, int P, int N, int Ns, const ComplexVector& poles,
                     const ComplexVector& C, const QVector<double>& D, const ComplexVector& s,
                     const ComplexVector& omegas, int count, ComplexVector& Cout,
                     QVector<double>& Dout) {
  Cout = C;
  Dout = D;

  ComplexVector Dc(P * P);
  for (int i = 0; i < P * P; ++i) Dc[i] = D[i];
  const int Dflag = largestSingularValue(P, Dc) > 1.0 ? 1 : 0;
  QVector<double> VD, WD;
  if (Dflag)
    eigenBasis(D, P, VD, WD);

  QVector<int> markers;
  classifyPoles(N, poles, markers);
  QVector<double> V, W, e, scale, H, G, c;
  decomposeResidues(N, P, markers, C, V, W);
  const int blocks = N + Dflag;
  calcPerturbationScaling(N, Ns, P, blocks, Dflag, markers, poles, s, e, scale);
  buildPerturbationSystem(weight, N, P, Ns, Dflag, V, VD, WD, s, poles, e, markers, H);
  buildPassivityConstraints(N, P, blocks, count, Dflag, markers, VD, WD, V, omegas, poles, C, D, c,
                            G);
  const int rows = c.size();
  if (rows == 0)
    return;

  const int n = P * blocks;
  for (int i = 0; i < rows; ++i)
    for (int v = 0; v < n; ++v) G[i * n + v] *= scale[v];
  QVector<double> y;
  solveConstrainedLeastSquares(n, rows, H, G, c, y);
  for (int v = 0; v < n; ++v) y[v] *= scale[v];

  // V·diag(δ)·W of block m of a side-by-side basis.
  const int width = N * P;
  const auto change = [&](const QVector<double>& Vs, const QVector<double>& Ws, int stride, int m,
                          const double* delta) {
    QVector<double> out(P * P, 0.0);
    for (int r = 0; r < P; ++r)
      for (int cc = 0; cc < P; ++cc) {
        double sum = 0.0;
        for (int i = 0; i < P; ++i)
          sum += Vs[r * stride + m * P + i] * delta[i] * Ws[i * stride + m * P + cc];
        out[r * P + cc] = sum;
      }
    return out;
  };

  for (int m = 0; m < N; ++m) {
    if (markers[m] == Detail::RealPole) {
      const QVector<double> dRe = change(V, W, width, m, y.constData() + m * P);
      for (int i = 0; i < P * P; ++i) Cout[i * N + m] += dRe[i];
    } else if (markers[m] == PairFirst) {
      const QVector<double> dRe = change(V, W, width, m, y.constData() + m * P);
      const bool partner = m + 1 < N;
      const QVector<double> dIm = partner ? change(V, W, width, m + 1, y.constData() + (m + 1) * P)
                                          : QVector<double>(P * P, 0.0);
      for (int i = 0; i < P * P; ++i) {
        Cout[i * N + m] += cd(dRe[i], dIm[i]);
        if (partner)
          Cout[i * N + m + 1] = std::conj(Cout[i * N + m]);
      }
    }
  }
  if (Dflag) {
    const QVector<double> dD = change(VD, WD, P, 0, y.constData() + N * P);
    for (int i = 0; i < P * P; ++i) Dout[i] += dD[i];
  }

  for (int m = 0; m < N; ++m)
    for (int i = 0; i < P; ++i)
      for (int j = i + 1; j < P; ++j) {
        cd& a = Cout[(i * P + j) * N + m];
        cd& b = Cout[(j * P + i) * N + m];
        const cd mean((a.real() + b.real()) / 2.0, (a.imag() + b.imag()) / 2.0);
        a = b = mean;
      }
}

}  // namespace Utilities
}  // namespace Core
