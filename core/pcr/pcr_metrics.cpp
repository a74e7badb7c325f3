// Frequency-domain metrics of the PCR check: largest singular value per
// point, the passivity, reciprocity and causality percentages.

#include "core/pcr/pcr_algo_p.h"
#include "libraries/math/dense_kernels.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace Core {
namespace PcrImpl {

namespace {

constexpr double kPassivityThreshold = 1.00001;
constexpr double kReciprocityThreshold = 1e-6;
constexpr double kWeightScale = 0.1;

// The largest singular value of n x n matrices loaded element by element,
// with the dense kernels' buffers reused from one matrix to the next.
class SingularValueKernel {
 public:
  explicit SingularValueKernel(int n)
      : n_(n),
        svd_(std::max(n, 0)),
        a_(size_t(std::max(n, 0)) * std::max(n, 0)),
        s_(std::max(1, n)) {}

  // `values(r, c)` gives element (r, c); LAPACK takes the matrix column by column.
  template <class Get>
  double largest(Get values) {
    if (n_ < 1)
      return 0.0;
    for (int c = 0; c < n_; ++c)
      for (int r = 0; r < n_; ++r) a_[size_t(c) * n_ + r] = values(r, c);
    if (svd_.values(a_.data(), s_.data()) != 0)
      PCR_THROW_RUNTIME_ERROR(QCoreApplication::translate(
          "Core::PcrImpl", "Cannot compute the singular value decomposition."));
    return s_[0];
  }

 private:
  int n_;
  DenseKernels::SingularValues svd_;
  ComplexVector a_;
  RealVector s_;
};

double matrixNorm2AtPoint(const PelzoParameterMatrix& matrix, std::uint64_t point,
                          SingularValueKernel& kernel) {
  const std::uint64_t n = std::uint64_t(matrix.getNumPorts());
  return kernel.largest([&](int r, int c) { return matrix.getComplex(c + n * (r + n * point)); });
}

}  // namespace

void pcrMatrixNorm2Complex(const PelzoParameterMatrix& matrix, RealVector& out) {
  const std::int64_t F = std::int64_t(matrix.getNumFreqs());
  const int n = matrix.getNumPorts();
  PCR_HARD_ASSERT(out.size() >= size_t(F));
  // Points are independent, so any thread count gives the same numbers.
  // Inside the parallel region OpenBLAS runs serially.
  const bool parallel = pcrWorthParallel(double(F) * n * n * n * 20);
  const std::int64_t threads = parallel ? pcrLoopThreads(F) : 1;
  const std::int64_t block = (F + threads - 1) / threads;
  pcrParallelLoop(
      threads,
      [&](std::int64_t t) {
        SingularValueKernel kernel(n);
        const std::int64_t end = std::min(F, (t + 1) * block);
        for (std::int64_t i = t * block; i < end; ++i)
          out[size_t(i)] = matrixNorm2AtPoint(matrix, std::uint64_t(i), kernel);
      },
      parallel);
}

double pcrMatrixNorm2ComplexAtFrequencyPoint(const PelzoParameterMatrix& matrix) {
  SingularValueKernel kernel(matrix.getNumPorts());
  return matrixNorm2AtPoint(matrix, 0, kernel);
}

double pcrMatrixNorm2Real(const RealVector& a, int n) {
  PCR_HARD_ASSERT(a.size() >= size_t(n) * size_t(std::max(n, 0)));
  SingularValueKernel kernel(n);
  return kernel.largest([&](int r, int c) { return Complex(a[size_t(r) * n + c], 0.0); });
}

namespace {

// Where a trajectory turns on nothing but its last bits. At a point whose two steps are below
// kStillStep of the element's largest magnitude it stands still, as a constant element does;
// at a point whose turn is below what kStraightBits of that magnitude, moved along its steps,
// can make, it moves straight. Such points count, in proportion to how far they lie inside these
// bounds, as the constant (rated 100) or the straight trajectory (rated 0) the element is, so
// that a constant element does not read 100 or about 50 by the rounding of the file it came
// from. The points of a measured or simulated response, which move and turn far beyond both
// bounds, leave the rating as it is.
constexpr double kStillStep = 1e-8;
constexpr double kStraightBits = 1e-9;

// How consistently the trajectory of one element turns clockwise, 0 .. 100.
double elementCausality(const ComplexVector& s) {
  const size_t F = s.size();
  if (F <= 2)
    return 0.0;
  double largest_norm = 0.0;
  for (const Complex& v : s) largest_norm = std::max(largest_norm, std::norm(v));
  const double still_steps = kStillStep * kStillStep * largest_norm;
  const double straight_bits = kStraightBits * std::sqrt(largest_norm);
  double pos = 0.0;
  double tot = 0.0;
  double still = 0.0;
  double straight = 0.0;
  double step = std::sqrt(std::norm(s[1] - s[0]));
  for (size_t j = 1; j + 1 < F; ++j) {
    const Complex a = s[j] - s[j - 1];
    const Complex b = s[j + 1] - s[j];
    const double cross = a.imag() * b.real() - b.imag() * a.real();
    if (cross > 0.0)
      pos += cross;
    tot += std::fabs(cross);
    // A value moved by d changes the cross product by up to d (|a| + |b|).
    const double next = std::sqrt(std::norm(b));
    still += std::max(0.0, still_steps - step * next);
    straight += std::max(0.0, straight_bits * (step + next) - std::fabs(cross));
    step = next;
  }
  // No turn at all: a constant element (an ideal matched or isolated port) has nothing acausal
  // about it; a straight moving trajectory stays 0.
  const double weight = tot + still + straight;
  if (weight == 0.0)
    return 100.0;  // zero everywhere
  return std::max(0.0, (pos + still) / weight) * 100.0;
}

}  // namespace

void pcrCalculateFrequencyDomainMetrics(const PelzoParameterMatrix& matrix, std::uint64_t F, int N,
                                        double& causality_percentage, RealVector& element_causality,
                                        double& reciprocity_percentage,
                                        double& passivity_percentage, RealVector& norms) {
  const std::uint64_t points = matrix.getNumFreqs();
  const std::uint64_t n = std::uint64_t(std::max(N, 0));
  RealVector s(points);
  pcrMatrixNorm2Complex(matrix, s);

  // Per-point weights first, then summed in point order: the same sums on any
  // thread count.
  RealVector reciprocity_weights(points, 0.0);
  const double pairs = double(N * (N - 1));
  pcrParallelLoop(
      std::int64_t(points),
      [&](std::int64_t i) {
        double sum = 0.0;
        for (std::uint64_t j = 0; j < n; ++j)
          for (std::uint64_t k = 0; k < n; ++k)
            sum += std::abs(matrix.getComplex(j + n * (k + n * std::uint64_t(i))) -
                            matrix.getComplex(k + n * (j + n * std::uint64_t(i))));
        const double g = sum / pairs;  // NaN for one port: weight 0
        reciprocity_weights[size_t(i)] =
            g > kReciprocityThreshold ? (g - kReciprocityThreshold) / kWeightScale : 0.0;
      },
      pcrWorthParallel(double(points) * n * n * 4));
  double passivity_sum = 0.0;
  double reciprocity_sum = 0.0;
  for (std::uint64_t i = 0; i < points; ++i) {
    if (s[i] > kPassivityThreshold)
      passivity_sum += (s[i] - kPassivityThreshold) / kWeightScale;
    reciprocity_sum += reciprocity_weights[i];
  }
  const double count = double(F);
  passivity_percentage = std::max(0.0, count - passivity_sum) / count * 100.0;
  reciprocity_percentage = std::max(0.0, count - reciprocity_sum) / count * 100.0;

  element_causality.assign(n * n, 0.0);
  pcrParallelLoop(
      std::int64_t(n * n),
      [&](std::int64_t e) {
        const std::uint64_t r = std::uint64_t(e) / n;
        const std::uint64_t c = std::uint64_t(e) % n;
        ComplexVector values(points);
        for (std::uint64_t k = 0; k < points; ++k)
          values[k] = matrix.getComplex(c + n * (r + n * k));
        element_causality[r + c * n] = elementCausality(values);
      },
      pcrWorthParallel(double(points) * n * n * 8));
  causality_percentage = element_causality.empty() ? 0.0
                                                   : *std::min_element(element_causality.begin(),
                                                                       element_causality.end());
  norms = std::move(s);
}

}  // namespace PcrImpl
}  // namespace Core
