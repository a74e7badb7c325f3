/*
 * Turns insertion loss into loss per inch, smooths it with a bounded least-squares model and rates
 * in per cent how far the measurement departs from that model. The curve search drives the rest:
 * it fits a window of points, evaluates the model over the whole series, passes it to the
 * uncertainty calculation and moves the window's upper end according to the first point that
 * departs too far. The four model parameters carry over from one fit to the next within a search.
 * Refused input is reported first and then thrown, and lookups by frequency rely on ascending
 * series.
 */
#include "core/delta_l/delta_l_fit.h"

#include "libraries/math/trust_region_least_squares.h"
#include "libraries/support/errors.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Core {

namespace {

const char kSource[] = "core/delta_l";

QString tr(const char* text) {
  return QCoreApplication::translate("Core::DeltaL", text);
}

// Never returns, so the code after a failed check can rely on the checked condition.
[[noreturn]] void fail(const QString& message, const char* function, int line) {
  reportErrorQString(message, function, kSource, line);
  throw ERuntimeError(message, function, kSource, line);
}

// Bounds, start point and solver settings of the loss model (a, b, c, p).
const std::vector<double> kLowerBounds = {-10.0, 0.0, 0.0, 0.2};
const std::vector<double> kUpperBounds = {0.0, 100.0, 100.0, 0.8};
// Must lie within the bounds above; b and c start on their lower bound of 0, so the first fit
// begins from the quadratic term alone.
const std::vector<double> kStartValues = {-2.5e-4, 0.0, 0.0, 0.5};
const std::vector<double> kPrecisions = {1e-10, 1e-16, 1e-10, 1e-10, 1e-10, 1e-16};
constexpr double kInitialStepBound = 0.1;
constexpr double kJacobianPrecision = 1e-12;
constexpr int kMaxIterations = 1000;
constexpr int kMaxTrialStepIterations = 100;

// The window search: how bad a point may be before the window ends there,
// and how many times the window may move.
constexpr double kBadUncertaintyPercent = 20.0;
constexpr int kMaxWindowChanges = 15;

// Nearest integer, halves upward.
int roundHalfUp(double value) {
  return static_cast<int>(std::floor(value + 0.5));
}

int firstIndexAtOrAbove(const QVector<double>& f, double value) {
  const auto it = std::lower_bound(f.begin(), f.end(), value);
  // With no such point the result is index 0, not one past the end, so it can be used as an index
  // but does not tell the caller that nothing was found.
  return it == f.end() ? 0 : static_cast<int>(it - f.begin());
}

// Guards the later accesses to the first and last elements. The order of the frequencies is not
// tested; ascending order remains the caller's duty.
void checkSeries(const QVector<double>& frequencies, const QVector<double>& values,
                 const char* function, int line) {
  if (frequencies.isEmpty() || frequencies.size() != values.size())
    fail(tr("The frequency and value series must have the same, non-zero length."), function, line);
}

// The model curve over all points: measured values below index `first`, the
// fitted model from there on, anchored at the measured value at `first`.
void modelCurve(const QVector<double>& f, const QVector<double>& loss, int first,
                const std::vector<double>& x, QVector<double>& curve) {
  const int count = f.size();
  curve.resize(count);
  for (int j = 0; j < first; ++j) curve[j] = loss[j];
  const double f0 = f[first];
  const double y0 = loss[first];
  for (int j = first; j < count; ++j) {
    const double d = f[j] - f0;
    // At d = 0 all three terms vanish because p is at least 0.2, so the curve passes exactly
    // through y0. With a = -0.001, b = 0.01, c = 0.1, p = 0.5 and d = 4 the model adds -0.016 +
    // 0.04 + 0.2 = 0.224.
    curve[j] = y0 + x[0] * d * d + x[1] * d + x[2] * std::pow(d, x[3]);
  }
}

}  // namespace

double DeltaLCheckTraceLength(double inches) {
  // The negated comparison also catches NaN, for which every ordering test is false; the second
  // test is needed for infinity.
  if (!(inches > 0.0) || !std::isfinite(inches))
    fail(tr("The trace length must be greater than zero."), "Core::DeltaLCheckTraceLength",
         __LINE__);
  return inches;
}

QVector<double>& DeltaLGetLossPerInch(QVector<double>& out, const QVector<double>& values,
                                      double length) {
  // Equal trace lengths would turn every value into NaN or infinity.
  if (length == 0.0 || !std::isfinite(length))
    fail(tr("The length difference of the traces must not be zero."), "Core::DeltaLGetLossPerInch",
         __LINE__);
  // No transmission (-inf dB) would be an infinite loss per inch, and NaN none at all; both
  // would be fitted and reported as numbers.
  for (int i = 0; i < values.size(); ++i)
    if (!std::isfinite(values[i]))
      fail(tr("The insertion loss at point %1 is %2: it gives no loss per inch.")
               .arg(i + 1)
               .arg(std::isnan(values[i]) ? tr("not a number")
                    : values[i] < 0.0     ? tr("-\u221e dB")
                                          : tr("+\u221e dB")),
           "Core::DeltaLGetLossPerInch", __LINE__);
  // Resized only after all checks, so a refusal leaves out as it was. For example, -1.5 dB over 3
  // inches becomes 0.5 per inch; a negative length is accepted and flips the sign.
  out.resize(values.size());
  for (int i = 0; i < values.size(); ++i) out[i] = -(values[i] / length);
  return out;
}

void deltaLFittingResidual(int m, int, const double* x, double* residuals, void* data) {
  auto* fit = static_cast<DeltaLFittingData*>(data);
  const double f0 = fit->frequencies[0];
  const double y0 = fit->measured[0];
  // The derived series are used only when both match m; data holding just the three input series
  // takes the slower pow and sqrt route to the same residuals.
  const bool cached = static_cast<int>(fit->logDistances.size()) == m &&
                      static_cast<int>(fit->rootWeights.size()) == m;
  // The stored exponent starts as NaN, which equals nothing, so the first call always fills the
  // powers.
  if (cached && !(fit->powersExponent == x[3])) {
    fit->powers.resize(m);
    // At the first point the log distance is -inf and p is positive, so exp yields 0, the same as
    // pow(0, p).
    for (int i = 0; i < m; ++i) fit->powers[i] = std::exp(x[3] * fit->logDistances[i]);
    fit->powersExponent = x[3];
  }
  for (int i = 0; i < m; ++i) {
    const double d = fit->frequencies[i] - f0;
    const double power = cached ? fit->powers[i] : std::pow(d, x[3]);
    const double r = x[2] * power + (x[0] * d * d + x[1] * d) + y0 - fit->measured[i];
    // The solver minimizes the sum of squared residuals, so the root of the weight goes in here to
    // make each squared error count by the weight itself.
    residuals[i] = (cached ? fit->rootWeights[i] : std::sqrt(fit->weights[i])) * r;
  }
}

// Runs the solver by reverse communication: it never calls the model itself but returns a request,
// and the loop below supplies residuals or the Jacobian at the current x. The series are taken by
// value and moved into the data the residual reads, while x is updated in place.
void DeltaLFitting_InsertionLoss(std::vector<double> measured, double initialStepBound,
                                 double jacobianPrecision, std::vector<double> precisions,
                                 std::vector<double>& x, std::vector<double> frequencies,
                                 std::vector<double> upperBounds, std::vector<double> lowerBounds,
                                 std::vector<double> weights) {
  static const char kFunction[] = "Core::DeltaLFitting_InsertionLoss";
  using Solver = TrustRegionLeastSquares;
  constexpr int n = 4;
  const int m = static_cast<int>(measured.size());
  // A mismatch is only recorded here; it skips the derived series and then fails at the solver's
  // initialization, before any array is read with a wrong length.
  const bool sizes_fit = x.size() == n && upperBounds.size() == n && lowerBounds.size() == n &&
                         precisions.size() == 6 && frequencies.size() == measured.size() &&
                         weights.size() == measured.size();

  DeltaLFittingData data;
  data.measured = std::move(measured);
  data.frequencies = std::move(frequencies);
  data.weights = std::move(weights);
  if (sizes_fit) {
    data.rootWeights.resize(m);
    data.logDistances.resize(m);
    for (int i = 0; i < m; ++i) {
      data.rootWeights[i] = std::sqrt(data.weights[i]);
      data.logDistances[i] = std::log(data.frequencies[i] - data.frequencies[0]);
    }
  }
  std::vector<double> residuals(m, 0.0);
  // The cast makes the product a size_t, so a long series cannot overflow int.
  std::vector<double> jacobian(static_cast<size_t>(n) * m, 0.0);

  Solver::Tolerances tolerances{};
  if (precisions.size() == tolerances.size())
    std::copy(precisions.begin(), precisions.end(), tolerances.begin());
  Solver solver;
  // The size test comes first so that init is not reached with arrays shorter than n or m.
  if (!sizes_fit ||
      solver.init(n, m, x.data(), lowerBounds.data(), upperBounds.data(), tolerances,
                  kMaxIterations, kMaxTrialStepIterations, initialStepBound) != Solver::kSuccess)
    fail(tr("Error initializing the solver of a nonlinear least squares problem."), kFunction,
         __LINE__);
  if (!solver
           .check(jacobian.data(), residuals.data(), lowerBounds.data(), upperBounds.data(),
                  tolerances)
           .allValid())
    fail(tr("Invalid input matrix (dtrnlspbc_check)."), kFunction, __LINE__);

  Solver::Request request = Solver::kContinue;
  while (true) {
    if (solver.solve(x.data(), residuals.data(), jacobian.data(), request) != Solver::kSuccess)
      fail(tr("Error solving nonlinear least squares problem."), kFunction, __LINE__);
    if (request == Solver::kEvaluateResiduals) {
      deltaLFittingResidual(m, n, x.data(), residuals.data(), &data);
    } else if (request == Solver::kEvaluateJacobian) {
      if (centralDifferenceJacobian(deltaLFittingResidual, n, m, jacobian.data(), x.data(),
                                    jacobianPrecision, &data) != Solver::kSuccess)
        fail(tr("Error computing Jacobian matrix."), kFunction, __LINE__);
    } else if (request < 0) {
      break;  // whichever criterion stopped the run, x is the answer
    }
  }
}

// Slides a window over the differences for each report frequency. On a 0.5 GHz grid from 0, e = 5
// gives h at 4.5 GHz (index 9) and end at 6.5 GHz (index 13), so five points and a centre at index
// 11, 5.5 GHz.
void DeltaLGetUncertainty(const QVector<double>& frequencies, const QVector<double>& measured,
                          const QVector<double>& fitted, const QVector<double>& reportFrequencies,
                          QVector<int>& centreIndices, QVector<double>& uncertainties) {
  static const char kFunction[] = "Core::DeltaLGetUncertainty";
  checkSeries(frequencies, measured, kFunction, __LINE__);
  if (fitted.size() < measured.size())
    fail(tr("The frequency and value series must have the same, non-zero length."), kFunction,
         __LINE__);
  const int count = frequencies.size();
  // Prefix sums of the differences and their squares make each window's mean
  // and deviation O(1). The rounding of the variance's cancellation stays
  // near 1e-16 of the squares' total, far below what the percentages show.
  std::vector<double> sum(count + 1, 0.0), squares(count + 1, 0.0);
  for (int i = 0; i < count; ++i) {
    const double d = measured[i] - fitted[i];
    sum[i + 1] = sum[i] + d;
    squares[i + 1] = squares[i] + d * d;
  }
  const int reports = reportFrequencies.size();
  centreIndices.resize(reports);
  uncertainties.resize(reports);
  // The first index above a value: a walk on from the previous answer while
  // the report frequencies ascend (every point, in the window search), a
  // binary search otherwise. count when there is none.
  const auto first_above = [&](int from, int hint, double value) {
    // The hint holds only if every point before it is at or below the value; given ascending
    // frequencies, checking its immediate neighbour proves that.
    if (hint >= from && (hint == 0 || !(frequencies[hint - 1] > value))) {
      int i = hint;
      while (i < count && !(frequencies[i] > value)) ++i;
      return i;
    }
    return static_cast<int>(std::upper_bound(frequencies.begin() + from, frequencies.end(), value) -
                            frequencies.begin());
  };
  int previous_h = 0, previous_end = 0;
  for (int r = 0; r < reports; ++r) {
    const double e = reportFrequencies[r];
    int h = first_above(0, previous_h, e - 1.0);
    // No point lies above e - 1, so the window falls back to the start of the series; its end is
    // then clamped too, and it covers all points.
    if (h == count)
      h = 0;
    int end = first_above(h, std::max(previous_end, h), e + 1.0);
    // The end is inclusive and must stay a valid index near the top of the series.
    if (end == count)
      end = count - 1;
    previous_h = h;
    previous_end = end;
    const double l = end - h + 1;
    const double mean = (sum[end + 1] - sum[h]) / l;
    // Rounding can leave a tiny negative difference when the deviations are nearly equal; the
    // clamp keeps the square root from giving NaN.
    const double variance = std::max((squares[end + 1] - squares[h]) / l - mean * mean, 0.0);
    const double sigma = std::sqrt(variance);
    const int centre = roundHalfUp((h + end) * 0.5);
    centreIndices[r] = centre;
    // With a mean of 0.01, a sigma of 0.02 and a fitted loss of 0.5 this is (0.01 + 0.06) / 0.5 *
    // 100 = 14 per cent.
    uncertainties[r] = (std::abs(mean) + 3.0 * sigma) / std::abs(fitted[centre]) * 100.0;
  }
}

void DeltaLGetFittedCurve(const QVector<double>& frequencies, const QVector<double>& loss,
                          QVector<double>& out) {
  static const char kFunction[] = "Core::DeltaLGetFittedCurve";
  checkSeries(frequencies, loss, kFunction, __LINE__);
  const QVector<double>& F = frequencies;
  const int count = F.size();
  const double fmax = F[count - 1];
  if (fmax < 10.0)
    fail(tr("The maximum frequency needs to be larger than 10GHz."), kFunction, __LINE__);
  // The window never ends below this frequency. It does not exceed fmax, so the three lookups
  // below all find a point.
  const double f_end = fmax < 20.0 ? 10.0 : 20.0;
  const int i02 = firstIndexAtOrAbove(F, 0.2);
  const int i15 = firstIndexAtOrAbove(F, 1.5);
  const int i_end = firstIndexAtOrAbove(F, f_end);
  const int n0 = count - i02;
  // Smallest window, counting both the point at 0.2 GHz and the one at f_end.
  const int n_min = i_end - i02 + 1;
  int n = n0;
  int k = 0;
  // Declared outside the loop so that each refit starts from the previous window's solution.
  std::vector<double> x = kStartValues;
  double q = fmax;
  QVector<double> candidate;
  QVector<double> uncertainties;
  QVector<int> centres;
  std::vector<double> fs, ls, w;
  while (true) {
    fs.assign(F.begin() + i02, F.begin() + i02 + n);
    ls.assign(loss.begin() + i02, loss.begin() + i02 + n);
    w.resize(n);
    const double last = fs.back();
    for (int j = 0; j < n; ++j) {
      // The weight falls from near 1 at the low end to 0 at the window's last point; halfway to
      // the last frequency it is 0.5 cubed, 0.125.
      const double v = 1.0 - fs[j] / last;
      w[j] = v * v * v;
    }
    DeltaLFitting_InsertionLoss(ls, kInitialStepBound, kJacobianPrecision, kPrecisions, x, fs,
                                kUpperBounds, kLowerBounds, w);
    // Evaluated beyond the fitted window as well, so the search can see how far the extrapolated
    // model still holds.
    modelCurve(F, loss, i02, x, candidate);
    DeltaLGetUncertainty(F, loss, candidate, F, centres, uncertainties);
    int bad = count - 1;
    // Points below 1.5 GHz cannot end the window, however large their uncertainty.
    for (int j = i15; j < count; ++j)
      if (uncertainties[j] >= kBadUncertaintyPercent) {
        bad = j;
        break;
      }
    if (bad >= count - 1) {
      q = fmax;
      break;
    }
    ++k;
    // The step halves each round. With n0 = 400 the window goes from 400 to 200 points, then by
    // 100, 50 and so on, subject to the minimum.
    const double s = n0 / std::pow(2.0, k);
    int n_new = 0;
    if (bad < i02 + n - 1) {
      n_new = roundHalfUp(n - s);  // the window runs past a bad point: shrink
    } else {
      n_new = roundHalfUp(n + s);  // the first bad point lies beyond it: grow
    }
    // Stops once the step rounds to nothing (400 / 2^10 is about 0.39) or the window would grow
    // back to the full range. From the second round on, out then keeps the previous round's curve,
    // not the candidate just computed.
    if (n_new == n || n_new >= n0)
      break;
    n = std::max(n_new, n_min);
    // Moves q off fmax, which marks that out already holds a curve and must not be rebuilt after
    // the loop.
    q = F[bad];
    out = candidate;
    if (k >= kMaxWindowChanges)
      break;
  }
  // Reached with fmax when no point before the last was bad or the search stopped in its first
  // round; the curve then comes from the latest parameters.
  if (q == fmax)
    modelCurve(F, loss, i02, x, out);
}

}  // namespace Core
