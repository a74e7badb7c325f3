/*
 * Minimises the norm of a residual vector under box bounds as a state machine that asks its caller
 * for residuals and Jacobians. init() must succeed first; solve() then acts on phase_, moving from
 * initial residuals to a Jacobian and then through trial points. A Jacobian or a rejected trial
 * leads into prepareTrialStep(), which picks the free parameters, finds a damped step, clips it
 * and predicts its gain. x_, f_ and f_norm_ describe the accepted point, trial_x_ the proposed
 * one, while delta_ and lambda_ carry the region size and damping from step to step.
 */
#include "libraries/math/trust_region_least_squares.h"

#include "libraries/math/dense_kernels.h"

#include <complex>

#ifndef lapack_complex_float
// Both macros have to be set before lapacke.h is included, since that header otherwise supplies
// its own complex types.
#define lapack_complex_float std::complex<float>
#endif
#ifndef lapack_complex_double
#define lapack_complex_double std::complex<double>
#endif
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A trial step is accepted when it achieves this fraction of the decrease the
// linear model predicted (Moré's ratio test).
constexpr double kAcceptRatio = 1e-4;
// Below this reciprocal condition number the Gauss-Newton step is not tried:
// the damped step alone is defined.
constexpr double kSingularRcond = 1e-14;

// The squares are summed without rescaling, so a NaN, an infinity or an overflowing square makes
// the result non-finite. solve() relies on this to detect bad residuals from their norm alone.
double euclideanNorm(const double* v, int count) {
  double sum = 0.0;
  for (int i = 0; i < count; ++i) sum += v[i] * v[i];
  return std::sqrt(sum);
}

bool allFinite(const double* v, int count) {
  for (int i = 0; i < count; ++i)
    if (!std::isfinite(v[i]))
      return false;
  return true;
}

// The damped linear least-squares problem of one step on the free columns:
// min || [R; sqrt(lambda) D] s + [Q^T f; 0] || for the triangular factor R of
// the free Jacobian columns.
class DampedStep {
 public:
  // r, qtf and d are held by reference, so they must outlive this object and stay unchanged
  // between solve() and derivative().
  DampedStep(int k, const std::vector<double>& r, const std::vector<double>& qtf,
             const std::vector<double>& d)
      : k_(k), r_(r), qtf_(qtf), d_(d), b_(4 * k * k), rhs_(2 * k), tau_(k) {}

  // Solves for lambda > 0 into s; r_lambda (k x k, leading dimension 2k in
  // b_) stays for derivative(). False when LAPACK refused.
  bool solve(double lambda, std::vector<double>& s) {
    const int rows = 2 * k_;
    // The previous factorisation overwrote b_ with R and its reflectors, and the previous
    // right-hand side was transformed in place, so both are rebuilt for every lambda.
    std::fill(b_.begin(), b_.end(), 0.0);
    std::fill(rhs_.begin(), rhs_.end(), 0.0);
    const double root = std::sqrt(lambda);
    for (int j = 0; j < k_; ++j) {
      for (int i = 0; i <= j; ++i) b_[i + j * rows] = r_[i + j * k_];
      // The scaling entries form a diagonal below R. For k = 2 there are 4 rows, and column 1 puts
      // its entry at index 2 + 1 + 1*4 = 7, the last row. With lambda and d positive, the columns
      // stay independent even where R is singular.
      b_[k_ + j + j * rows] = root * d_[j];
      rhs_[j] = qtf_[j];
    }
    if (LAPACKE_dgeqrf(LAPACK_COL_MAJOR, rows, k_, b_.data(), rows, tau_.data()) != 0)
      return false;
    if (LAPACKE_dormqr(LAPACK_COL_MAJOR, 'L', 'T', rows, 1, k_, b_.data(), rows, tau_.data(),
                       rhs_.data(), rows) != 0)
      return false;
    s.assign(k_, 0.0);
    // The problem minimises ||B s + rhs||, so the triangular system is solved for the negated
    // right-hand side. Just the first k transformed entries matter; the others cannot be reduced
    // by s.
    for (int j = 0; j < k_; ++j) s[j] = -rhs_[j];
    return LAPACKE_dtrtrs(LAPACK_COL_MAJOR, 'U', 'N', 'N', k_, 1, b_.data(), rows, s.data(), k_) ==
           0;
  }

  // d/dlambda of ||D s(lambda)|| at the last solve: -||R^-T D^2 s||^2 / ||D s||.
  double derivative(const std::vector<double>& s, double scaled_norm) const {
    std::vector<double> w(k_);
    for (int j = 0; j < k_; ++j) w[j] = d_[j] * d_[j] * s[j];
    // The transposed solve reuses the factor that the last solve() left in b_. A refusal gives
    // slope 0, which makes the caller bisect its interval instead of taking a Newton step.
    if (LAPACKE_dtrtrs(LAPACK_COL_MAJOR, 'U', 'T', 'N', k_, 1, b_.data(), 2 * k_, w.data(), k_) !=
        0)
      return 0.0;
    const double norm = euclideanNorm(w.data(), k_);
    // scaled_norm must not be zero; computeFreeStep() leaves its loop on a zero norm before
    // calling this.
    return -norm * norm / scaled_norm;
  }

 private:
  int k_;
  const std::vector<double>& r_;
  const std::vector<double>& qtf_;
  const std::vector<double>& d_;
  std::vector<double> b_, rhs_, tau_;
};

// The length comes from s, so d needs at least as many entries. It serves both the full parameter
// set and the shorter list of free ones.
double scaledNorm(const std::vector<double>& d, const std::vector<double>& s) {
  double sum = 0.0;
  for (size_t j = 0; j < s.size(); ++j) sum += d[j] * s[j] * d[j] * s[j];
  return std::sqrt(sum);
}

}  // namespace

bool TrustRegionLeastSquares::CheckReport::allValid() const {
  return handle == kValid && jacobian == kValid && residuals == kValid && tolerances == kValid &&
         lowerBounds == kValid && upperBounds == kValid;
}

TrustRegionLeastSquares::Status TrustRegionLeastSquares::init(
    int n, int m, const double* x, const double* lower, const double* upper,
    const Tolerances& tolerances, int max_iterations, int max_trial_step_iterations,
    double initial_step_bound) {
  // Cleared before the checks, so a failed restart leaves the object refusing solve() and
  // results() even if an earlier run had succeeded.
  initialised_ = false;
  if (n < 1 || m < n || !x || max_iterations < 1 || max_trial_step_iterations < 1)
    return kInvalidOption;
  // Written as a negated comparison so that NaN is refused too; the step bound below is tested the
  // same way.
  for (double t : tolerances)
    if (!(t > 0.0))
      return kInvalidOption;
  if (!(initial_step_bound >= 0.0 && initial_step_bound <= 100.0))
    return kInvalidOption;
  n_ = n;
  m_ = m;
  tolerances_ = tolerances;
  max_iterations_ = max_iterations;
  max_trial_step_iterations_ = max_trial_step_iterations;
  step_factor_ = initial_step_bound == 0.0 ? 100.0 : initial_step_bound;
  lower_.assign(n, -kInfinity);
  upper_.assign(n, kInfinity);
  if (lower)
    lower_.assign(lower, lower + n);
  if (upper)
    upper_.assign(upper, upper + n);
  x_.assign(x, x + n);
  // The start is moved into the box, for example 5 in [0, 3] becomes 3. A crossed or NaN pair
  // fails the comparison and leaves the value as given; check() is what reports such pairs.
  for (int j = 0; j < n; ++j)
    if (lower_[j] <= upper_[j])
      x_[j] = std::min(std::max(x_[j], lower_[j]), upper_[j]);
  f_.assign(m, 0.0);
  // This size is also the number of values solve() later copies from the caller's Jacobian array.
  jacobian_.assign(static_cast<size_t>(m) * n, 0.0);
  scale_.assign(n, 0.0);
  gradient_.assign(n, 0.0);
  trial_x_ = x_;
  results_ = Results();
  phase_ = Phase::kStart;
  // The region size stays 0 until the first Jacobian supplies the column scaling it is measured
  // in. A zero lambda_ makes the first damped search choose its own starting value.
  delta_ = 0.0;
  lambda_ = 0.0;
  initialised_ = true;
  return kSuccess;
}

TrustRegionLeastSquares::CheckReport TrustRegionLeastSquares::check(
    const double* jacobian, const double* residuals, const double* lower, const double* upper,
    const Tolerances& tolerances) const {
  CheckReport report;
  // Without a successful init() the sizes are unknown, so the arrays are not touched and the other
  // fields keep kValid.
  if (!initialised_) {
    report.handle = kMissing;
    return report;
  }
  const size_t jacobian_size = static_cast<size_t>(m_) * n_;
  // The contents are examined as well as the pointers, so both arrays must already hold finite
  // numbers when this is called.
  if (!jacobian)
    report.jacobian = kMissing;
  else if (!allFinite(jacobian, static_cast<int>(jacobian_size)))
    report.jacobian = kInvalidValue;
  if (!residuals)
    report.residuals = kMissing;
  else if (!allFinite(residuals, m_))
    report.residuals = kInvalidValue;
  for (double t : tolerances)
    if (!(t > 0.0) || !std::isfinite(t))
      report.tolerances = kInvalidValue;
  // Null bound arrays are the unbounded form; NaN is never a bound.
  for (int j = 0; j < n_; ++j) {
    const double lo = lower ? lower[j] : -kInfinity;
    const double hi = upper ? upper[j] : kInfinity;
    // A NaN overwrites an earlier kInconsistent, while the crossed-bounds test below replaces
    // nothing but kValid. The invalid value therefore wins whatever the order of the parameters.
    if (std::isnan(lo))
      report.lowerBounds = kInvalidValue;
    if (std::isnan(hi))
      report.upperBounds = kInvalidValue;
    if (lo > hi) {
      if (report.lowerBounds == kValid)
        report.lowerBounds = kInconsistent;
      if (report.upperBounds == kValid)
        report.upperBounds = kInconsistent;
    }
  }
  return report;
}

double TrustRegionLeastSquares::residualNorm(const double* f) const {
  return euclideanNorm(f, m_);
}

// Hands back the accepted point, not the last trial. The caller's residual array is not touched
// here, so a stop after a rejected trial has to restore it first.
TrustRegionLeastSquares::Request TrustRegionLeastSquares::stop(Request request, double* x) {
  std::copy(x_.begin(), x_.end(), x);
  results_.stopRequest = request;
  results_.finalResidualNorm = f_norm_;
  phase_ = Phase::kStopped;
  return request;
}

// The step to run follows from phase_; the incoming value of request is not read. The caller must
// have filled the requested array before calling again.
TrustRegionLeastSquares::Status TrustRegionLeastSquares::solve(double* x, double* residuals,
                                                               double* jacobian, Request& request) {
  if (!initialised_)
    return kNotInitialised;
  if (!x || !residuals || !jacobian)
    return kInvalidOption;
  // Lives until solve() returns, so it spans the LAPACK calls made while computing a step.
  DenseKernels::SerialBlasScope serial;
  Status status = kSuccess;
  switch (phase_) {
    case Phase::kStopped:
      request = results_.stopRequest;
      std::copy(x_.begin(), x_.end(), x);
      std::copy(f_.begin(), f_.end(), residuals);
      return kSuccess;

    case Phase::kStart:
      std::copy(x_.begin(), x_.end(), x);
      phase_ = Phase::kAwaitInitialResiduals;
      request = kEvaluateResiduals;
      return kSuccess;

    case Phase::kAwaitInitialResiduals:
      f_.assign(residuals, residuals + m_);
      f_norm_ = residualNorm(residuals);
      // phase_ is unchanged on this failure, so another call reads the initial residuals again.
      if (!std::isfinite(f_norm_))
        return kNumericalFailure;  // no step can be measured from there
      results_.initialResidualNorm = f_norm_;
      results_.finalResidualNorm = f_norm_;
      if (f_norm_ < tolerances_[1]) {
        request = stop(kStopResidualNorm, x);
        return kSuccess;
      }
      // Written out again because the caller's evaluation may have altered its x array.
      std::copy(x_.begin(), x_.end(), x);
      phase_ = Phase::kAwaitJacobian;
      request = kEvaluateJacobian;
      return kSuccess;

    case Phase::kAwaitJacobian: {
      jacobian_.assign(jacobian, jacobian + jacobian_.size());
      if (!allFinite(jacobian_.data(), static_cast<int>(jacobian_.size())))
        return kNumericalFailure;
      // prepareTrialStep() raises the count before it computes anything, so zero identifies the
      // first Jacobian of the run.
      const bool first = results_.iterations == 0;
      bool all_small = true;
      for (int j = 0; j < n_; ++j) {
        const double norm = euclideanNorm(&jacobian_[static_cast<size_t>(j) * m_], m_);
        if (norm >= tolerances_[2])
          all_small = false;
        // Moré's scaling: the largest column norm seen so far, 1 for a column
        // that has always been zero.
        if (first)
          scale_[j] = norm > 0.0 ? norm : 1.0;
        else
          scale_[j] = std::max(scale_[j], norm);
        // Column j times f_ is the derivative of half the squared norm. Its sign later tells
        // whether descent would push parameter j out through a bound, so f_ and the Jacobian must
        // belong to the same x_.
        double g = 0.0;
        const double* column = &jacobian_[static_cast<size_t>(j) * m_];
        for (int i = 0; i < m_; ++i) g += column[i] * f_[i];
        gradient_[j] = g;
      }
      if (all_small) {
        request = stop(kStopSingularJacobian, x);
        return kSuccess;
      }
      if (first) {
        // With scales (2, 4) and x = (3, 2) the scaled vector is (6, 8) with norm 10, and a factor
        // of 0.1 gives a first region of 1.
        const double norm = scaledNorm(scale_, x_);
        delta_ = norm > 0.0 ? step_factor_ * norm : step_factor_;
      }
      // status must be tested before next, because a failed step computation also returns
      // kContinue.
      const Request next = prepareTrialStep(status);
      if (status != kSuccess)
        return status;
      if (next != kContinue) {
        request = stop(next, x);
        return kSuccess;
      }
      std::copy(trial_x_.begin(), trial_x_.end(), x);
      phase_ = Phase::kAwaitTrialResiduals;
      request = kEvaluateResiduals;
      return kSuccess;
    }

    case Phase::kAwaitTrialResiduals: {
      const double trial_norm = residualNorm(residuals);
      // A trial with non-finite residuals counts as an infinite increase, so it is rejected and
      // the region shrinks instead of the run failing.
      const double actual =
          std::isfinite(trial_norm) ? f_norm_ * f_norm_ - trial_norm * trial_norm : -kInfinity;
      // Both terms are differences of squared norms. Going from norm 10 to 8 gains 36; against a
      // prediction of 40 the ratio is 0.9.
      const double ratio = predicted_ > 0.0 ? actual / predicted_ : -1.0;
      // The step norm enters the shrink because a step may lie well inside the region: with delta
      // 10 and step 3, halving delta alone gives 5 and the same step would return, while this
      // gives 1.5. A damped step with a ratio from 0.25 to 0.75 leaves the region as it is.
      if (ratio < 0.25)
        delta_ = 0.5 * std::min(delta_, step_norm_);
      else if (ratio > 0.75 || lambda_ == 0.0)
        delta_ = std::max(delta_, 2.0 * step_norm_);
      // The point, its residuals and its norm move together. The stored Jacobian and gradient
      // still belong to the old point, so a new Jacobian is requested before another step.
      if (ratio > kAcceptRatio) {
        x_ = trial_x_;
        f_.assign(residuals, residuals + m_);
        f_norm_ = trial_norm;
        results_.finalResidualNorm = f_norm_;
        if (f_norm_ < tolerances_[1]) {
          request = stop(kStopResidualNorm, x);
          return kSuccess;
        }
        if (delta_ < tolerances_[0]) {
          request = stop(kStopTrustRegionSize, x);
          return kSuccess;
        }
        std::copy(x_.begin(), x_.end(), x);
        phase_ = Phase::kAwaitJacobian;
        request = kEvaluateJacobian;
        return kSuccess;
      }
      // Rejected: the Jacobian at x_ still holds, try a shorter step.
      if (delta_ < tolerances_[0]) {
        // The caller's array holds the residuals of the rejected trial; they are replaced so that
        // they match the x that stop() returns.
        std::copy(f_.begin(), f_.end(), residuals);
        request = stop(kStopTrustRegionSize, x);
        return kSuccess;
      }
      const Request next = prepareTrialStep(status);
      if (status != kSuccess)
        return status;
      if (next != kContinue) {
        std::copy(f_.begin(), f_.end(), residuals);
        request = stop(next, x);
        return kSuccess;
      }
      // phase_ stays at kAwaitTrialResiduals, so the next call judges this shorter step.
      std::copy(trial_x_.begin(), trial_x_.end(), x);
      request = kEvaluateResiduals;
      return kSuccess;
    }
  }
  return kSuccess;
}

// Repeats with a smaller region until the clipped step promises a decrease. On failure it returns
// kContinue with status set, so callers look at status first.
TrustRegionLeastSquares::Request TrustRegionLeastSquares::prepareTrialStep(Status& status) {
  std::vector<double> step;
  while (true) {
    if (results_.iterations >= max_iterations_)
      return kStopIterationLimit;
    // Counts rounds of this loop, including those whose step is discarded here without an
    // evaluation.
    ++results_.iterations;
    if (!computeStep(delta_, step, status))
      return kContinue;
    for (int j = 0; j < n_; ++j)
      trial_x_[j] = std::min(std::max(x_[j] + step[j], lower_[j]), upper_[j]);
    std::vector<double> projected(n_);
    // Clipping can shorten the step: from x = 1 with lower bound 0, a step of -3 becomes -1. The
    // norms and the prediction use this actual move.
    for (int j = 0; j < n_; ++j) projected[j] = trial_x_[j] - x_[j];
    step_norm_ = scaledNorm(scale_, projected);
    // This norm is unscaled, unlike step_norm_. When every parameter is held at a bound the step
    // is zero, so the run ends here.
    if (euclideanNorm(projected.data(), n_) < tolerances_[3])
      return kStopTrialStep;
    // The linear model's residual f + J s for the step actually taken.
    double model = 0.0;
    for (int i = 0; i < m_; ++i) {
      double r = f_[i];
      for (int j = 0; j < n_; ++j) r += jacobian_[i + static_cast<size_t>(j) * m_] * projected[j];
      model += r * r;
    }
    const double model_norm = std::sqrt(model);
    // The prediction is in squared norms to match the ratio test, while the stopping test below
    // compares plain norms. For norm 5 and model norm 4 these are 9 and 1.
    predicted_ = f_norm_ * f_norm_ - model;
    const double norm_decrease = f_norm_ - model_norm;
    if (std::abs(norm_decrease) < tolerances_[4])
      return kStopPredictedDecrease;
    if (predicted_ > 0.0)
      return kContinue;
    // Clipping at the bounds turned the step uphill: shrink the region.
    delta_ = 0.5 * std::min(delta_, step_norm_);
    // Each retry at least halves delta_, so this test or the iteration limit ends the loop.
    if (delta_ < tolerances_[0])
      return kStopTrustRegionSize;
  }
}

bool TrustRegionLeastSquares::computeStep(double delta, std::vector<double>& step, Status& status) {
  // A parameter on a bound whose descent direction leaves the box stays; so
  // does one whose step would leave it, or clipping would bend the step off
  // the model's minimum and the region would shrink for nothing.
  std::vector<int> free;
  // A positive gradient means descent lowers the parameter, so it is held at its lower bound; the
  // upper bound mirrors this.
  for (int j = 0; j < n_; ++j) {
    const bool held =
        (x_[j] <= lower_[j] && gradient_[j] > 0.0) || (x_[j] >= upper_[j] && gradient_[j] < 0.0);
    if (!held)
      free.push_back(j);
  }
  // Dropping a parameter changes the step of the others, so the step is computed again. Each
  // repeat has fewer free parameters, and an empty list yields a zero step, so the loop ends.
  while (true) {
    if (!computeFreeStep(free, delta, step, status))
      return false;
    std::vector<int> kept;
    for (int j : free) {
      const bool outward =
          (x_[j] <= lower_[j] && step[j] < 0.0) || (x_[j] >= upper_[j] && step[j] > 0.0);
      if (!outward)
        kept.push_back(j);
    }
    if (kept.size() == free.size())
      return true;
    free.swap(kept);
  }
}

// Reduces the free columns to a small triangular problem once, then tries the undamped step. If
// that is too long or undefined, it searches for the lambda whose scaled step length lies within a
// tenth of delta.
bool TrustRegionLeastSquares::computeFreeStep(const std::vector<int>& free, double delta,
                                              std::vector<double>& step, Status& status) {
  // Held parameters keep this zero, since the results are written back through free.
  step.assign(n_, 0.0);
  const int k = static_cast<int>(free.size());
  if (k == 0)
    return true;

  // LAPACK factors in place, so it works on copies. The stored Jacobian and residuals are still
  // needed for the model and for retries after a rejection.
  std::vector<double> a(static_cast<size_t>(m_) * k);
  for (int c = 0; c < k; ++c)
    std::copy_n(&jacobian_[static_cast<size_t>(free[c]) * m_], m_, &a[static_cast<size_t>(c) * m_]);
  std::vector<double> tau(k);
  std::vector<double> qtf = f_;
  // The _work forms: solve() has seen that the Jacobian and residuals are
  // finite, and the NaN scans of the plain forms cost as much as the
  // factorisation itself.
  double query = 0.0;
  // A work length of -1 makes LAPACK return the wanted buffer size in query without factoring
  // anything.
  if (LAPACKE_dgeqrf_work(LAPACK_COL_MAJOR, m_, k, a.data(), m_, tau.data(), &query, -1) != 0) {
    status = kNumericalFailure;
    return false;
  }
  std::vector<double> work(std::max(static_cast<size_t>(query), static_cast<size_t>(m_)));
  if (LAPACKE_dgeqrf_work(LAPACK_COL_MAJOR, m_, k, a.data(), m_, tau.data(), work.data(),
                          static_cast<lapack_int>(work.size())) != 0 ||
      LAPACKE_dormqr_work(LAPACK_COL_MAJOR, 'L', 'T', m_, 1, k, a.data(), m_, tau.data(),
                          qtf.data(), m_, work.data(), static_cast<lapack_int>(work.size())) != 0) {
    status = kNumericalFailure;
    return false;
  }
  // The entries after the first k are the part of the residual that no step in these columns can
  // change.
  qtf.resize(k);
  std::vector<double> r(static_cast<size_t>(k) * k, 0.0);
  for (int j = 0; j < k; ++j)
    for (int i = 0; i <= j; ++i) r[i + j * k] = a[i + static_cast<size_t>(j) * m_];
  std::vector<double> d(k);
  for (int c = 0; c < k; ++c) d[c] = scale_[free[c]];

  // Gauss-Newton first: taken when it is defined and fits in the region.
  double rcond = 0.0;
  const bool regular =
      LAPACKE_dtrcon(LAPACK_COL_MAJOR, '1', 'U', 'N', k, r.data(), k, &rcond) == 0 &&
      rcond > kSingularRcond;
  std::vector<double> s(k);
  double lower_lambda = 0.0;
  if (regular) {
    for (int j = 0; j < k; ++j) s[j] = -qtf[j];
    if (LAPACKE_dtrtrs(LAPACK_COL_MAJOR, 'U', 'N', 'N', k, 1, r.data(), k, s.data(), k) == 0) {
      const double norm = scaledNorm(d, s);
      const double phi = norm - delta;
      // An overshoot of a tenth is tolerated: with delta 2 a step of norm 2.15 is taken. The zero
      // lambda_ then lets solve() widen the region at a ratio of 0.25 or more.
      if (phi <= 0.1 * delta) {
        lambda_ = 0.0;
        for (int c = 0; c < k; ++c) step[free[c]] = s[c];
        return true;
      }
      // Newton's lower bound on lambda from the convex shape of phi.
      std::vector<double> w(k);
      // For one column with R = 2, d = 1, Q^T f = 8 and delta = 1, s is -4, phi is 3 and the
      // solved w is -0.5, so the lower bound is 3 / 0.25 = 12.
      for (int j = 0; j < k; ++j) w[j] = d[j] * d[j] * s[j] / norm;
      if (LAPACKE_dtrtrs(LAPACK_COL_MAJOR, 'U', 'T', 'N', k, 1, r.data(), k, w.data(), k) == 0) {
        const double wn = euclideanNorm(w.data(), k);
        if (wn > 0.0)
          lower_lambda = phi / delta / (wn * wn);
      }
    }
  }
  // Upper bound: ||D^-1 g|| / delta with g = R^T Q^T f on the free columns.
  double gnorm = 0.0;
  for (int j = 0; j < k; ++j) {
    double g = 0.0;
    for (int i = 0; i <= j; ++i) g += r[i + j * k] * qtf[i];
    gnorm += (g / d[j]) * (g / d[j]);
  }
  gnorm = std::sqrt(gnorm);
  // In the same one-column case g is 16, so the upper bound is 16.
  double upper_lambda = gnorm / delta;
  // A zero gradient would leave an empty interval, so a tiny positive bound replaces it.
  if (!(upper_lambda > 0.0))
    upper_lambda = std::numeric_limits<double>::min() / std::min(delta, 0.1);

  DampedStep damped(k, r, qtf, d);
  // The damping of the previous step is the first guess if it lies inside the interval. Otherwise
  // the geometric mean is used, sqrt(12 * 16) = 13.86 in the example, or a thousandth of the upper
  // bound when the lower one is 0.
  double lambda = lambda_;
  if (!(lambda > lower_lambda && lambda < upper_lambda))
    lambda = std::max(1e-3 * upper_lambda, std::sqrt(lower_lambda * upper_lambda));
  bool have_step = false;
  for (int iteration = 0; iteration < max_trial_step_iterations_; ++iteration) {
    if (!(lambda > 0.0))
      lambda = std::max(1e-3 * upper_lambda, std::numeric_limits<double>::min());
    if (!damped.solve(lambda, s)) {
      status = kNumericalFailure;
      return false;
    }
    have_step = true;
    const double norm = scaledNorm(d, s);
    const double phi = norm - delta;
    if (std::abs(phi) <= 0.1 * delta || norm == 0.0)
      break;
    // More damping shortens the step, so a step that is too long raises the lower bound and one
    // that is too short reduces the upper.
    if (phi > 0.0)
      lower_lambda = std::max(lower_lambda, lambda);
    else
      upper_lambda = std::min(upper_lambda, lambda);
    if (upper_lambda - lower_lambda <= tolerances_[5] * upper_lambda)
      break;
    const double slope = damped.derivative(s, norm);
    // The factor norm / delta makes this Newton's method on the reciprocal of the norm, which is
    // nearly linear in lambda. In the example, lambda 13.86 has norm 0.896 and slope -0.0502, and
    // the formula gives 12, where the norm equals delta.
    double next =
        slope < 0.0 ? lambda - (norm / delta) * (phi / slope) : 0.5 * (lower_lambda + upper_lambda);
    // A Newton value outside the interval is replaced by the geometric mean, or by a point just
    // above the lower bound when that is larger.
    if (!(next > lower_lambda && next < upper_lambda))
      next = std::max(lower_lambda + 1e-3 * (upper_lambda - lower_lambda),
                      std::sqrt(lower_lambda * upper_lambda));
    lambda = next;
  }
  // Running out of iterations is not a failure: the last step solved is used as long as it is
  // finite.
  if (!have_step || !allFinite(s.data(), k)) {
    status = kNumericalFailure;
    return false;
  }
  // Kept as the first guess of the next search; a nonzero value also tells solve() that the step
  // was damped.
  lambda_ = lambda;
  for (int c = 0; c < k; ++c) step[free[c]] = s[c];
  return true;
}

// Can be read during a run as well; the final norm is then that of the last accepted point.
TrustRegionLeastSquares::Status TrustRegionLeastSquares::results(Results& out) const {
  if (!initialised_)
    return kNotInitialised;
  out = results_;
  return kSuccess;
}

// Calls f twice per parameter and fills one column from the pair. No bounds are passed in, so f
// must accept points slightly outside the box.
TrustRegionLeastSquares::Status centralDifferenceJacobian(
    TrustRegionLeastSquares::ResidualFunction f, int n, int m, double* jacobian, const double* x,
    double step, void* user_data) {
  if (!f || n < 1 || m < 1 || !jacobian || !x || !(step > 0.0))
    return TrustRegionLeastSquares::kInvalidOption;
  std::vector<double> point(x, x + n);
  std::vector<double> plus(m), minus(m);
  for (int j = 0; j < n; ++j) {
    // With step 1e-3, x = 50 moves by 0.05, while x = 0 moves by 1e-3, so the offset cannot vanish
    // at zero.
    const double h = std::abs(x[j]) > step ? std::abs(x[j]) * step : step;
    point[j] = x[j] + h;
    const double up = point[j];
    f(m, n, point.data(), plus.data(), user_data);
    point[j] = x[j] - h;
    const double down = point[j];
    f(m, n, point.data(), minus.data(), user_data);
    // Restored before the next parameter moves, so that its column measures the effect of one
    // parameter alone.
    point[j] = x[j];
    // The width actually represented, not 2h, keeps rounding of x + h out.
    const double width = up - down;
    double* column = jacobian + static_cast<size_t>(j) * m;
    for (int i = 0; i < m; ++i) column[i] = (plus[i] - minus[i]) / width;
  }
  return TrustRegionLeastSquares::kSuccess;
}
