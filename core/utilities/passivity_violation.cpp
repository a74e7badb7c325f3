/*
 * Finds where the largest singular value of a pole/residue model exceeds 1 along the frequency
 * axis. findViolationBands builds a real matrix whose negative real eigenvalues give the crossing
 * frequencies, then samples the response once in each interval they bound to decide which ones
 * violate. findViolationExtrema takes such bands and scans them for their worst points. Both
 * evaluate the response through ExpandedModel, which repeats the pole list for each port and calls
 * calcModelResponse. Frequencies here are angular, in radians per second.
 */
#include "core/utilities/passivity_violation.h"

#include <QCoreApplication>

#include <cmath>

#include "core/utilities/expanded_model_p.h"
#include "core/utilities/lapack_p.h"
#include "core/utilities/pole_markers_p.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"

namespace Core {
namespace Utilities {

using cd = std::complex<double>;

namespace {

// Stands for infinity as the end of the band above the last crossing; findViolationExtrema
// recognises it by value.
constexpr double kInfiniteBandEnd = 1e16;

QString tr(const char* text) {
  return QCoreApplication::translate("Core::Utilities", text);
}

}  // namespace

namespace Detail {

// State j*N + k belongs to input port j and pole k, and C must order its columns the same way.
// With P = 2 and N = 3, state 4 is pole 1 of port 1, so row 4 of B_ has its single 1 in column 1.
ExpandedModel::ExpandedModel(int P, int N, const ComplexVector& poles, const ComplexVector& C,
                             const QVector<double>& D)
    : P_(P), N_(N), C_(C), D_(D) {
  const int H = P * N;
  poles_.resize(H);
  B_.fill(cd(0.0, 0.0), H * P);
  for (int j = 0; j < P; ++j)
    for (int k = 0; k < N; ++k) {
      poles_[j * N + k] = poles[k];
      B_[(j * N + k) * P + j] = 1.0;
    }
}

void ExpandedModel::response(std::complex<double> s, ComplexVector& S) const {
  calcModelResponse(S, s, poles_, B_, C_, D_, N_, P_);
}

double ExpandedModel::largestSingularValueAt(double omega, ComplexVector& work) const {
  response(cd(0.0, omega), work);
  return largestSingularValue(P_, work);
}

}  // namespace Detail

void calcModelResponse(ComplexVector& result, std::complex<double> s, const ComplexVector& poles,
                       const ComplexVector& B, const ComplexVector& C, const QVector<double>& D,
                       int n, int P) {
  const int H = n * P;
  // The state matrix is diagonal, so scaling column h of C by 1/(s - pole h) replaces a linear
  // solve. s must not coincide with a pole.
  ComplexVector scaled(P * H);
  for (int h = 0; h < H; ++h) {
    const cd d = 1.0 / (s - poles[h]);
    for (int i = 0; i < P; ++i) scaled[i * H + h] = C[i * H + h] * d;
  }
  result.resize(P * P);
  const cd one(1.0, 0.0), zero(0.0, 0.0);
  cblas_zgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, P, P, H, &one, scaled.constData(), H,
              B.constData(), P, &zero, result.data(), P);
  for (int i = 0; i < P * P; ++i) result[i] += D[i];
}

void classifyPoles(int N, const ComplexVector& poles, QVector<int>& markers) {
  bool lone = false;
  markers = Detail::markPoles(poles, N, N, &lone);
  if (lone)
    emitMessageOutput(MessageLevel::Warning, tr("Last pole is complex without pair"));
}

int findViolationBands(int P, int N, const ComplexVector& poles, const ComplexVector& C,
                       const QVector<double>& D, FrequencyBandList& bands) {
  bands.clear();
  const int H = P * N;
  if (H == 0)
    return 0;
  QVector<int> markers;
  classifyPoles(N, poles, markers);

  // Real state space: a pair α ± jβ becomes the block [α β; −β α]; its input
  // rows become 2·Re and −2·Im of the first row (2 and 0 for the unit input)
  // and its output columns Re and Im of the first column.
  QVector<double> A(H * H, 0.0);
  QVector<double> b(H, 1.0);  // the one non-zero of each input row, at column h / N
  QVector<double> Cr(P * H);
  for (int i = 0; i < P; ++i)
    for (int h = 0; h < H; ++h) Cr[i * H + h] = C[i * H + h].real();
  for (int h = 0; h < H; ++h) A[h * H + h] = poles[h % N].real();
  for (int h = 0; h < H; ++h) {
    const int k = h % N;
    // The first entry of a pair fills both of its rows, so the second is skipped here. The bound
    // on k keeps a block from reaching into the next port's states.
    if (markers[k] != Detail::PairFirst || k + 1 >= N)
      continue;
    const double alpha = poles[k].real(), beta = poles[k].imag();
    A[h * H + h] = A[(h + 1) * H + h + 1] = alpha;
    A[h * H + h + 1] = beta;
    A[(h + 1) * H + h] = -beta;
    b[h] = 2.0;
    b[h + 1] = 0.0;
    for (int i = 0; i < P; ++i) Cr[i * H + h + 1] = C[i * H + h].imag();
  }

  // M∓ = A − B·(D ∓ I)⁻¹·C; B only copies row h / N of (D ∓ I)⁻¹·C, scaled.
  const auto halfMatrix = [&](double sign) {
    QVector<double> shifted(D);
    // The inverse exists only if D has no eigenvalue at 1 (for sign -1) or at -1 (for sign +1).
    for (int i = 0; i < P; ++i) shifted[i * P + i] += sign;
    QVector<double> inverse(P * P);
    matrInverse(shifted, P, inverse);
    QVector<double> X(P * H);
    cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, P, H, P, 1.0, inverse.constData(), P,
                Cr.constData(), H, 0.0, X.data(), H);
    QVector<double> M(A);
    for (int h = 0; h < H; ++h) {
      if (b[h] == 0.0)
        continue;
      const double* x = X.constData() + (h / N) * H;
      double* row = M.data() + h * H;
      for (int c = 0; c < H; ++c) row[c] -= b[h] * x[c];
    }
    return M;
  };
  // For a symmetric model, an eigenvalue -w^2 of the product M1*M2 marks a frequency w at which a
  // singular value equals 1. The product has order H, half that of the full Hamiltonian test
  // matrix.
  const QVector<double> M1 = halfMatrix(-1.0);
  const QVector<double> M2 = halfMatrix(1.0);
  QVector<double> F(H * H);
  cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, H, H, H, 1.0, M1.constData(), H,
              M2.constData(), H, 0.0, F.data(), H);

  // Only the eigenvalues of the real matrix F are needed.
  const Detail::SerialLapackScope serial;
  QVector<double> wr(H), wi(H);
  const int info = DenseKernels::realEigenValues(H, F.data(), wr.data(), wi.data());
  if (info == DenseKernels::kNonFiniteInput)
    UTILITIES_THROW_RUNTIME_ERROR(
        tr("Passivity violation search: the model holds non-finite values."));
  if (info > 0)
    UTILITIES_THROW_RUNTIME_ERROR(tr("Eigen Values: The eigenvalue iteration did not converge."));
  if (info != 0)
    UTILITIES_THROW_RUNTIME_ERROR(Detail::illegalParameterText("Eigen Values", info));

  QVector<double> crossings;
  for (int h = 0; h < H; ++h) {
    const cd lambda(wr[h], wi[h]);
    // An eigenvalue of -4e18 gives a crossing at 2e9 rad/s; positive and complex ones belong to no
    // real frequency.
    if (isRealPole(lambda) && lambda.real() < 0.0)
      crossings.append(std::sqrt(std::abs(lambda.real())));
  }
  if (crossings.isEmpty())
    return 0;
  for (int i = 0; i < crossings.size(); ++i)
    for (int k = i + 1; k < crossings.size(); ++k)
      if (crossings[i] > crossings[k])
        std::swap(crossings[i], crossings[k]);

  const int count = crossings.size();
  QVector<double> tests;
  // No singular value passes through 1 between neighbouring crossings, so one sample decides a
  // whole interval. Crossings 2 and 6 give the samples 1, 4 and 12 for the intervals 0 to 2, 2 to
  // 6 and 6 to the infinite end.
  tests.append(0.5 * crossings[0]);
  for (int i = 0; i + 1 < count; ++i) tests.append((crossings[i] + crossings[i + 1]) / 2.0);
  tests.append(2.0 * crossings[count - 1]);

  const Detail::ExpandedModel model(P, N, poles, C, D);
  ComplexVector work;
  FrequencyBandList found;
  for (int t = 0; t < tests.size(); ++t) {
    if (model.largestSingularValueAt(tests[t], work) > 1.0) {
      const double start = t == 0 ? 0.0 : crossings[t - 1];
      const double end = t == count ? kInfiniteBandEnd : crossings[t];
      found.append({start, end});
    }
  }
  for (const FrequencyBand& band : found) {
    // Neighbouring intervals copy the same crossing value, so exact equality is reliable: 2 to 6
    // and 6 to 9 become 2 to 9.
    if (!bands.isEmpty() && band.first == bands.last().second)
      bands.last().second = band.second;
    else
      bands.append(band);
  }
  return bands.size();
}

bool findViolationExtrema(int P, int N, int count, const FrequencyBandList& bands,
                          const ComplexVector& poles, const ComplexVector& C,
                          const QVector<double>& D, QVector<double>& extrema, double& maxValue,
                          double& maxOmega) {
  extrema.clear();
  maxValue = 0.0;
  maxOmega = 0.0;
  if (count <= 0)
    return true;
  const Detail::ExpandedModel model(P, N, poles, C, D);
  ComplexVector work;
  bool first = true;
  for (int band = 0; band < count && band < bands.size(); ++band) {
    const double a = bands[band].first;
    double b = bands[band].second;
    if (b >= kInfiniteBandEnd)
      b = 2.0 * M_PI * kInfiniteBandEnd;
    double worst = -1.0, worstOmega = a;
    // Takes 21 evenly spaced samples including both ends: a band from 2 to 6 is read every 0.2.
    // The result is the best sample, not a refined maximum.
    for (int i = 0; i <= 20; ++i) {
      const double omega = a + i * (b - a) / 20.0;
      const double value = model.largestSingularValueAt(omega, work);
      if (value > worst) {
        worst = value;
        worstOmega = omega;
      }
    }
    // Bands whose samples all stay at or below 1 add no entry, so extrema can be shorter than
    // bands.
    if (worst > 1.0)
      extrema.append(worstOmega);
    if (first || worst > maxValue) {
      maxValue = worst;
      maxOmega = worstOmega;
      first = false;
    }
  }
  return true;
}

}  // namespace Utilities
}  // namespace Core
