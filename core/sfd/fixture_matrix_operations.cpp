#include "core/sfd/fixture_matrix_operations.h"

#include "libraries/math/pelzo_math.h"
#include "libraries/sparameters/renormalized_scattering_form.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Core {

namespace {

using Complex = std::complex<double>;

const char kSource[] = "core/sfd/fixture_matrix_operations";

// The root with non-negative real part; for a negative real number (imaginary
// part exactly 0) the one with positive imaginary part.
Complex principalRoot(Complex lambda) {
  const double magnitude = plainMagnitude(lambda);
  const double a = lambda.real();
  const double re = std::sqrt(std::max(0.0, (magnitude + a) / 2.0));
  const double im = std::sqrt(std::max(0.0, (magnitude - a) / 2.0));
  return Complex(re, lambda.imag() >= 0.0 ? im : -im);
}

void checked(bool ok, const char* message) {
  // In the throwing error mode the math kernel has already raised; otherwise
  // it reported and returned false.
  if (!ok)
    throwRuntimeError(message, __PRETTY_FUNCTION__, kSource, __LINE__);
}

struct TwoPort {
  Complex s11, s12, s21, s22;
};

// Reads the leading 2 x 2 block of every point straight from the stored
// real/imaginary values, or from one copy converted as getComplex converts,
// instead of one format-checked element at a time. The matrix must not
// change while the reader is in use.
class TwoPortReader {
 public:
  explicit TwoPortReader(const PelzoParameterMatrix& matrix)
      : n_(static_cast<size_t>(std::max(matrix.getNumPorts(), 0))), points_(matrix.getNumFreqs()) {
    const bool stored = matrix.getDataFormat() == FormatReIm;
    if (!stored) {
      converted_re_ = matrix.getReValues();
      converted_im_ = matrix.getImValues();
    }
    const std::vector<double>& re = stored ? matrix.getFirstValues() : converted_re_;
    const std::vector<double>& im = stored ? matrix.getSecondValues() : converted_im_;
    PELZO_HARD_ASSERT(n_ >= 2 && re.size() >= n_ * n_ * points_ && im.size() >= re.size());
    re_ = re.data();
    im_ = im.data();
  }
  TwoPort at(pelzo_uint64 point) const {
    PELZO_HARD_ASSERT(point < points_);
    const size_t base = n_ * n_ * static_cast<size_t>(point);
    return {value(base), value(base + 1), value(base + n_), value(base + n_ + 1)};
  }

 private:
  Complex value(size_t i) const { return {re_[i], im_[i]}; }
  size_t n_;
  pelzo_uint64 points_;
  std::vector<double> converted_re_, converted_im_;
  const double* re_ = nullptr;
  const double* im_ = nullptr;
};

// Writes one 2 x 2 block per point as real/imaginary components.
class TwoPortWriter {
 public:
  explicit TwoPortWriter(pelzo_uint64 points) : re_(4 * points), im_(4 * points) {}
  void set(pelzo_uint64 point, const TwoPort& s) {
    const Complex values[4] = {s.s11, s.s12, s.s21, s.s22};
    for (int k = 0; k < 4; ++k) {
      re_[4 * point + k] = values[k].real();
      im_[4 * point + k] = values[k].imag();
    }
  }
  void store(PelzoParameterMatrix& matrix) { matrix.setReIm(std::move(re_), std::move(im_)); }

 private:
  std::vector<double> re_, im_;
};

// sqrt(a) continued from the previous point's root.
Complex followedRoot(Complex a, Complex& previous, bool first) {
  Complex root;
  complexMatrixSquareRoot(1, &a, &previous, &root, first);
  previous = root;
  return root;
}

// The 2 x 2 case without an eigen solver: with eigenvalue roots r1, r2 every
// root is (A + r1 r2 I) / (r1 + r2) (Cayley-Hamilton), the same matrix the
// eigenvector route builds. False when the eigenvalues (nearly) coincide,
// where that form breaks down; the caller then takes the general route.
bool squareRoot2x2(const Complex* A, const Complex* reference, Complex* out, bool first_point) {
  const Complex half_trace = 0.5 * (A[0] + A[3]);
  const Complex det = A[0] * A[3] - A[1] * A[2];
  const Complex d = std::sqrt(half_trace * half_trace - det);
  Complex lambda1 = half_trace + d;
  Complex lambda2 = half_trace - d;
  // The smaller one from the product, free of cancellation.
  if (std::abs(lambda1) >= std::abs(lambda2)) {
    if (lambda1 != 0.0)
      lambda2 = det / lambda1;
  } else {
    lambda1 = det / lambda2;
  }
  const double scale = std::abs(lambda1) + std::abs(lambda2);
  if (!(std::abs(lambda1 - lambda2) > 1e-8 * scale))
    return false;
  const Complex roots[2] = {principalRoot(lambda1), principalRoot(lambda2)};
  double best_error = 0.0;
  bool have_best = false;
  // Sign vectors in counting order: (-,-), (-,+), (+,-), (+,+).
  for (int code = 0; code < 4; ++code) {
    const Complex r1 = (code & 2) ? roots[0] : -roots[0];
    const Complex r2 = (code & 1) ? roots[1] : -roots[1];
    const Complex product = r1 * r2;
    const Complex sum = r1 + r2;
    const Complex candidate[4] = {(A[0] + product) / sum, A[1] / sum, A[2] / sum,
                                  (A[3] + product) / sum};
    if (first_point) {
      std::copy(candidate, candidate + 4, out);
      return true;
    }
    double error = 0.0;
    for (int k = 0; k < 4; ++k) error += std::norm(candidate[k] - reference[k]);
    error = std::sqrt(error);
    if (!have_best || error < best_error) {
      have_best = true;
      best_error = error;
      std::copy(candidate, candidate + 4, out);
    }
  }
  return true;
}

}  // namespace

void complexMatrixSquareRoot(int n, const Complex* A, const Complex* reference, Complex* out,
                             bool first_point) {
  if (n == 1) {
    const Complex root = principalRoot(A[0]);
    if (first_point) {
      out[0] = root;
      return;
    }
    // Sign order -1 then +1: the positive root only when strictly nearer.
    out[0] = std::norm(root - reference[0]) < std::norm(-root - reference[0]) ? root : -root;
    return;
  }
  if (n == 2 && squareRoot2x2(A, reference, out, first_point))
    return;
  const size_t nn = static_cast<size_t>(n) * n;
  // The eigen solver works on column-major arrays.
  std::vector<Complex> a(nn), vl(nn), vr(nn), w(n), v(nn), v_inv(nn);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      a[r + static_cast<size_t>(n) * c] = A[c + static_cast<size_t>(n) * r];
  int info = 0;
  checked(pelzoEigenVectorsComplex(n, a.data(), vl.data(), w.data(), vr.data(), &info),
          "Cannot find eigenvalues.");
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      v[c + static_cast<size_t>(n) * r] = vr[r + static_cast<size_t>(n) * c];
  checked(pelzoMatrixInverseComplex(n, v.data(), v_inv.data()),
          "Cannot calculate inverse complex matrix.");
  std::vector<Complex> roots(n);
  for (int i = 0; i < n; ++i) roots[i] = principalRoot(w[i]);

  std::vector<int> sign(n, -1);
  std::vector<Complex> scaled(nn), candidate(nn), difference(nn), best(nn);
  auto build = [&]() {
    // V * diag(sign * root) * V^-1
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c)
        scaled[c + static_cast<size_t>(n) * r] =
            v[c + static_cast<size_t>(n) * r] * (static_cast<double>(sign[c]) * roots[c]);
    complexMatrixMultiply(n, n, n, scaled.data(), v_inv.data(), candidate.data());
  };
  build();
  if (first_point) {
    std::copy(candidate.begin(), candidate.end(), out);
    return;
  }
  best = candidate;
  complexMatrixLinearCombination(n, n, candidate.data(), reference, 1.0, -1.0, difference.data());
  double best_error = complexMatrixFrobeniusNorm(n, difference.data());
  for (;;) {
    int last = -1;
    for (int i = n - 1; i >= 0; --i) {
      if (sign[i] != 1) {
        last = i;
        break;
      }
    }
    if (last < 0)
      break;
    sign[last] = 1;
    for (int i = last + 1; i < n; ++i) sign[i] = -1;
    build();
    complexMatrixLinearCombination(n, n, candidate.data(), reference, 1.0, -1.0, difference.data());
    const double error = complexMatrixFrobeniusNorm(n, difference.data());
    if (error < best_error) {
      best_error = error;
      best = candidate;
    }
  }
  std::copy(best.begin(), best.end(), out);
}

void reportFixtureRenormalization(double from_ohm, double to_ohm) {
  emitMessageOutput(MessageLevel::Info,
                    QCoreApplication::translate("FixtureCharacterization",
                                                "Renormalizing impedance from %1 Ω to %2 Ω.")
                        .arg(from_ohm, 0, 'g', 6)
                        .arg(to_ohm, 0, 'g', 6));
}

namespace {

// X = (S - G)(I - G S)^-1 with G = diag(0, g). I - G S = [[1, 0], [-g S21,
// 1 - g S22]] has the inverse [[1, 0], [g S21 r, r]] with r = 1 / (1 - g S22),
// so the block needs one complex division. A singular or non-finite I - G S
// is refused as the inverse of the general route refuses it.
struct Renormalized {
  Complex x11, x12, x21, x22;
};

Renormalized renormalizedBlock(const Complex* s, double g) {
  const Complex det = 1.0 - g * s[3];
  if (det == 0.0 || !std::isfinite(det.real()) || !std::isfinite(det.imag()) ||
      !std::isfinite(s[2].real()) || !std::isfinite(s[2].imag()))
    checked(false, "Cannot calculate inverse complex matrix.");
  const Complex r = plainQuotient(1.0, det);
  const Complex c = g * s[2] * r;
  return {s[0] + s[1] * c, s[1] * r, s[2] + (s[3] - g) * c, (s[3] - g) * r};
}

}  // namespace

void renormalizeFixtureBlock(const Complex* s, double g, Complex* out) {
  const Renormalized x = renormalizedBlock(s, g);
  out[0] = x.x11;
  out[1] = 0.0;
  out[2] = 0.0;
  out[3] = x.x22;
  const double m12 = plainMagnitude(x.x12);
  const double m21 = plainMagnitude(x.x21);
  // A zero transmission has no phase: both stay 0 rather than 0/0.
  if (m12 > 0.0 && m21 > 0.0) {
    const double mean = std::sqrt(m12 * m21);
    out[1] = (mean / m12) * x.x12;
    out[2] = (mean / m21) * x.x21;
  }
}

void renormalizeFixtureReflections(const Complex* s, double g, Complex& s11, Complex& s22) {
  const Renormalized x = renormalizedBlock(s, g);
  s11 = x.x11;
  s22 = x.x22;
}

void renormalizeFixtureImpedance(PelzoParameterMatrix& matrix, double from_ohm, double to_ohm) {
  reportFixtureRenormalization(from_ohm, to_ohm);
  const double g = (to_ohm - from_ohm) / (to_ohm + from_ohm);
  const pelzo_uint64 points = matrix.getNumFreqs();
  const TwoPortReader in(matrix);
  TwoPortWriter writer(points);
  for (pelzo_uint64 p = 0; p < points; ++p) {
    const TwoPort s = in.at(p);
    const Complex block[4] = {s.s11, s.s12, s.s21, s.s22};
    Complex x[4];
    renormalizeFixtureBlock(block, g, x);
    writer.set(p, {x[0], x[1], x[2], x[3]});
  }
  writer.store(matrix);
}

void renormalizeReference(PelzoParameterMatrix& matrix, double to_ohm) {
  if (matrix.getRefImpedanceOhms() == to_ohm)
    return;
  matrix = scatteringFormAt(matrix, to_ohm);
}

void correctFixtureS21(const PelzoParameterMatrix& two_x_thru, PelzoParameterMatrix& left,
                       PelzoParameterMatrix& right) {
  const pelzo_uint64 points = two_x_thru.getNumFreqs();
  const TwoPortReader total(two_x_thru), left_in(left), right_in(right);
  TwoPortWriter left_out(points), right_out(points);
  Complex previous = 0.0;
  for (pelzo_uint64 p = 0; p < points; ++p) {
    const Complex t = total.at(p).s21;
    const double limit = 6.0 * plainMagnitude(t) > 0.9 ? 0.9 : 6.0 * plainMagnitude(t);
    auto clamp = [limit](Complex q) {
      const double magnitude = plainMagnitude(q);
      return limit > magnitude ? q : q * (limit / magnitude);
    };
    TwoPort l = left_in.at(p);
    TwoPort r = right_in.at(p);
    const Complex root = followedRoot(t * (1.0 - clamp(l.s22) * clamp(r.s22)), previous, p == 0);
    l.s12 = l.s21 = r.s12 = r.s21 = root;
    left_out.set(p, l);
    right_out.set(p, r);
  }
  left_out.store(left);
  right_out.store(right);
}

void correctFixtureS21AndS22(const PelzoParameterMatrix& two_x_thru, PelzoParameterMatrix& left,
                             PelzoParameterMatrix& right) {
  const pelzo_uint64 points = two_x_thru.getNumFreqs();
  const TwoPortReader total_in(two_x_thru), left_in(left), right_in(right);
  TwoPortWriter left_out(points), right_out(points);
  Complex previous = 0.0;
  for (pelzo_uint64 p = 0; p < points; ++p) {
    const TwoPort total = total_in.at(p);
    const Complex t = total.s21;
    TwoPort l = left_in.at(p);
    TwoPort r = right_in.at(p);
    const Complex q_left = (total.s11 - l.s11) / t;
    const Complex q_right = (total.s22 - r.s11) / t;
    const Complex root = followedRoot(t * (1.0 - q_right * q_left), previous, p == 0);
    l.s12 = l.s21 = r.s12 = r.s21 = root;
    l.s22 = q_left;
    r.s22 = q_right;
    left_out.set(p, l);
    right_out.set(p, r);
  }
  left_out.store(left);
  right_out.store(right);
}

void integrateFixtureTimeResponse(const double* samples, int n_time, double dt, double df,
                                  double* out) {
  if (n_time <= 0)
    return;
  double y = 0.0;
  double previous = samples[0];
  out[0] = 0.0;
  for (int k = 1; k < n_time; ++k) {
    const double x = samples[k];
    y += 0.5 * (previous + x) * dt;
    previous = x;
    out[k] = y * df * n_time;
  }
}

void calculateFixtureTimeResponse(int n_freq, int n_time, const std::vector<Complex>& spectrum,
                                  std::vector<Complex>& out, std::vector<double> time_axis,
                                  std::vector<double> frequencies) {
  int err = 0;
  pelzoFftWrapper(static_cast<std::uint64_t>(n_freq), spectrum.data(), out.data(), 1.0, &err);
  std::vector<double> samples(static_cast<size_t>(std::max(n_time, 0)));
  for (int k = 0; k < n_time; ++k) samples[k] = out[k].real();
  integrateFixtureTimeResponse(samples.data(), n_time, time_axis[1] - time_axis[0],
                               frequencies[2] - frequencies[1], samples.data());
  for (int k = 0; k < n_time; ++k) out[k] = samples[k];
}

namespace {

constexpr size_t kNoOwnPoint = std::numeric_limits<size_t>::max();

// For every point of `grid` the index of the point of `own` it is (to 1e-12 of
// the larger top frequency), or kNoOwnPoint; both ascending.
std::vector<size_t> ownPointsOf(const std::vector<double>& own, const std::vector<double>& grid) {
  std::vector<size_t> source(grid.size(), kNoOwnPoint);
  if (own.empty() || grid.empty())
    return source;
  const double tolerance = 1e-12 * std::max(own.back(), grid.back());
  for (size_t k = 0, j = 0; k < grid.size(); ++k) {
    while (j < own.size() && own[j] < grid[k] - tolerance) ++j;
    if (j < own.size() && std::abs(own[j] - grid[k]) <= tolerance)
      source[k] = j;
  }
  return source;
}

}  // namespace

bool findFixtureGridPoints(const std::vector<double>& own, const std::vector<double>& grid,
                           std::vector<size_t>& source) {
  source = ownPointsOf(own, grid);
  return !grid.empty() && std::find(source.begin(), source.end(), kNoOwnPoint) == source.end();
}

void resampleFixtureOnto(PelzoParameterMatrix& matrix, const std::vector<double>& grid) {
  const std::vector<size_t> source = ownPointsOf(matrix.getFreqValues(0), grid);
  const size_t others = static_cast<size_t>(std::count(source.begin(), source.end(), kNoOwnPoint));
  if (grid.size() <= 2 || others == grid.size()) {
    matrix.interpolate(grid);
    return;
  }
  const size_t elements = static_cast<size_t>(matrix.getNumPorts()) * matrix.getNumPorts();
  const std::vector<double> re = matrix.getReValues();
  const std::vector<double> im = matrix.getImValues();
  std::vector<double> new_re(elements * grid.size()), new_im(new_re.size());
  auto take = [&](size_t k, const std::vector<double>& from_re, const std::vector<double>& from_im,
                  size_t point) {
    std::copy_n(from_re.begin() + static_cast<std::ptrdiff_t>(elements * point), elements,
                new_re.begin() + static_cast<std::ptrdiff_t>(elements * k));
    std::copy_n(from_im.begin() + static_cast<std::ptrdiff_t>(elements * point), elements,
                new_im.begin() + static_cast<std::ptrdiff_t>(elements * k));
  };
  for (size_t k = 0; k < grid.size(); ++k)
    if (source[k] != kNoOwnPoint)
      take(k, re, im, source[k]);
  if (others > 0) {
    // The other points (a 0 Hz point before the first, say) as the resampling
    // gives them: its value at a point does not depend on the other points
    // asked for. It takes at least three, so a few own points may come along.
    std::vector<size_t> asked;
    size_t padding = others < 3 ? 3 - others : 0;
    for (size_t k = 0; k < grid.size(); ++k) {
      if (source[k] == kNoOwnPoint) {
        asked.push_back(k);
      } else if (padding > 0) {
        asked.push_back(k);
        --padding;
      }
    }
    std::vector<double> points(asked.size());
    for (size_t i = 0; i < asked.size(); ++i) points[i] = grid[asked[i]];
    // The own values are taken already: the matrix itself can be resampled.
    matrix.interpolate(points);
    const std::vector<double> resampled_re = matrix.getReValues();
    const std::vector<double> resampled_im = matrix.getImValues();
    for (size_t i = 0; i < asked.size(); ++i)
      if (source[asked[i]] == kNoOwnPoint)
        take(asked[i], resampled_re, resampled_im, i);
  }
  if (grid.front() == 0.0)
    std::fill(new_im.begin(), new_im.begin() + static_cast<std::ptrdiff_t>(elements), 0.0);
  matrix.setFreq(grid, 0);
  matrix.setReIm(std::move(new_re), std::move(new_im));
}

}  // namespace Core
