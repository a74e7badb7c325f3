#include "core/material_characterization/material_characterization_numerics.h"

#include "core/material_characterization/material_characterization_report_p.h"
#include "core/material_characterization/material_characterization_steps_p.h"
#include "core/material_characterization/material_characterization_sweep.h"
#include "libraries/math/complex_acosh.h"
#include "libraries/math/pelzo_math.h"
#include "libraries/math/trust_region_least_squares.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

namespace Core {

namespace {

using cplx = std::complex<double>;
using Solver = TrustRegionLeastSquares;
using namespace MaterialModel;

using MaterialReport::fail;
using MaterialReport::failIn;
using MaterialReport::tr;

QString notGoodForExtraction() {
  return tr("ERROR: Data is not good for extraction!");
}

// ---- The fitting frame ----------------------------------------------------------------------

struct FitRun {
  MaterialFits::FitName name;  // reported with every failure
  int n;
  int max_iterations;
  int max_trial_iterations;
  bool bounded;
};

// Runs one fit from x (n values) and returns the residuals of the loop's last evaluation.
// Sizes that do not fit (x, the bounds or the tolerances) fail as the solver's initialisation.
std::vector<double> runFit(const FitRun& run, const FitSamples& samples,
                           Solver::ResidualFunction residual, std::vector<double>& x,
                           const std::vector<double>& tolerances, double initial_step_bound,
                           double jacobian_step, const std::vector<double>& lower = {},
                           const std::vector<double>& upper = {}) {
  const int n = run.n;
  const int m = samples.series.empty() ? 0 : static_cast<int>(samples.series.front().size());
  std::vector<double> residuals(static_cast<size_t>(std::max(m, 0)), 0.0);
  std::vector<double> jacobian(static_cast<size_t>(std::max(m, 0)) * std::max(n, 0), 0.0);
  Solver::Tolerances limits{};
  const bool sizes_fit =
      n >= 1 && static_cast<int>(x.size()) == n && tolerances.size() == limits.size() &&
      (!run.bounded ||
       (static_cast<int>(lower.size()) == n && static_cast<int>(upper.size()) == n));
  if (tolerances.size() == limits.size())
    std::copy(tolerances.begin(), tolerances.end(), limits.begin());
  const double* lo = run.bounded && sizes_fit ? lower.data() : nullptr;
  const double* hi = run.bounded && sizes_fit ? upper.data() : nullptr;

  Solver solver;
  if (!sizes_fit || solver.init(n, m, x.data(), lo, hi, limits, run.max_iterations,
                                run.max_trial_iterations, initial_step_bound) != Solver::kSuccess)
    failIn(tr("Error initializing the solver of a nonlinear least squares problem."),
           run.name.function, run.name.source, __LINE__);
  if (!solver.check(jacobian.data(), residuals.data(), lo, hi, limits).allValid())
    failIn(run.bounded ? tr("Invalid input matrix (dtrnlspbc_check).")
                       : tr("Invalid input matrix (dtrnlsp_check)."),
           run.name.function, run.name.source, __LINE__);

  void* data = const_cast<FitSamples*>(&samples);
  Solver::Request request = Solver::kContinue;
  while (true) {
    if (solver.solve(x.data(), residuals.data(), jacobian.data(), request) != Solver::kSuccess)
      failIn(tr("Error solving nonlinear least squares problem."), run.name.function,
             run.name.source, __LINE__);
    if (request == Solver::kEvaluateResiduals) {
      residual(m, n, x.data(), residuals.data(), data);
    } else if (request == Solver::kEvaluateJacobian) {
      if (centralDifferenceJacobian(residual, n, m, jacobian.data(), x.data(), jacobian_step,
                                    data) != Solver::kSuccess)
        failIn(tr("Error computing Jacobian matrix."), run.name.function, run.name.source,
               __LINE__);
    } else if (request < 0) {
      break;  // whichever criterion stopped the run, the iteration limit included, x stands
    }
  }
  return residuals;
}

const FitSamples& samplesOf(void* data) {
  return *static_cast<const FitSamples*>(data);
}

// ---- Residual models --------------------------------------------------------------------------

void rawDkResidual(int m, int, const double* x, double* r, void* data) {
  const FitSamples& s = samplesOf(data);
  const double* y = s.series[0].data();
  const double* log_term = s.derived[0].data();  // ln(1e24 / f / f + 1)
  for (int i = 0; i < m; ++i) r[i] = y[i] - (x[0] + (x[1] / 2.0) * log_term[i]);
}

void alphaCResidual(int m, int, const double* x, double* r, void* data) {
  const FitSamples& s = samplesOf(data);
  const double* y = s.series[0].data();
  const double* f = s.series[1].data();
  for (int i = 0; i < m; ++i) r[i] = y[i] - x[0] * std::pow(f[i], x[1]);
}

void betaRatioResidual(int m, int, const double* x, double* r, void* data) {
  const FitSamples& s = samplesOf(data);
  const double* y = s.series[0].data();
  const double* f = s.series[1].data();
  for (int i = 0; i < m; ++i) r[i] = y[i] - x[0] * std::pow(f[i], x[1]) - x[2];
}

void withBoundaryResidual(int m, int, const double* x, double* r, void* data) {
  const FitSamples& s = samplesOf(data);
  const double* y = s.series[0].data();
  const double* u = s.series[1].data();
  const double* omega = s.derived[0].data();
  const double* log_term = s.derived[1].data();  // ln((ω² + ω2²) / (ω² + ω1²))
  const double a = s.constants[0];
  const double sqrt_dk = std::sqrt(x[0]);
  const double base = 1.0 - (x[1] / kTheta) * kLr;
  const double slope = x[1] / (2.0 * kTheta);
  for (int i = 0; i < m; ++i) {
    const double d = base + slope * log_term[i];
    const double b = sqrt_dk * std::sqrt(d) * omega[i] / kSpeedOfLight;
    const double ratio = a != 0.0 ? a : x[4] - x[2] * std::pow(omega[i], x[3]);
    r[i] = ratio * u[i] - (ratio - 1.0) * b - y[i];
  }
}

void insertionLossResidual(int m, int, const double* x, double* r, void* data) {
  const FitSamples& s = samplesOf(data);
  const double* y = s.series[0].data();
  const double* t = s.series[1].data();
  const double* w = s.series[2].data();
  for (int i = 0; i < m; ++i) {
    const double delta = t[i] - t[0];
    r[i] =
        (x[0] * delta * delta + x[1] * delta + x[2] * std::pow(delta, x[3]) + y[0] - y[i]) * w[i];
  }
}

void dkDfNResidual(int m, int, const double* x, double* r, void* data) {
  const FitSamples& s = samplesOf(data);
  const double* y = s.series[1].data();
  const double* alpha_smooth = s.series[3].data();
  const double* ell = s.derived[0].data();            // ln((S / √ω + 1) / E)
  const double* roughness_den = s.derived[1].data();  // 2 / √(ω/ωg) + 2 + 1 / (ω/ωg)
  const double* half_omega_c = s.derived[2].data();   // ω·0.5 / c
  const double two_t = s.constants[0];
  const double h = s.constants[1];
  for (int i = 0; i < m; ++i) {
    const double spread = 1.0 + (x[0] / two_t) * ell[i];
    const double dk = x[1] * spread;
    const double df = x[0] / spread;
    const double k = 1.0 + 2.0 * h * x[2] / roughness_den[i];
    r[i] = y[i] - k * alpha_smooth[i] - std::sqrt(dk) * half_omega_c[i] * df;
  }
}

std::vector<double> omegaOf(const std::vector<double>& f) {
  std::vector<double> omega(f.size());
  for (size_t i = 0; i < f.size(); ++i) omega[i] = 2.0 * f[i] * kPi;
  return omega;
}

}  // namespace

// ---- The six fits -----------------------------------------------------------------------------

namespace MaterialFits {

void rawDk(const FitName& name, std::vector<double> y, double initial_step_bound,
           double jacobian_step, const std::vector<double>& tolerances, std::vector<double>& x,
           std::vector<double> f) {
  FitSamples samples;
  std::vector<double> log_term(f.size());
  for (size_t i = 0; i < f.size(); ++i) log_term[i] = std::log(1e24 / f[i] / f[i] + 1.0);
  samples.series = {std::move(y), std::move(f)};
  samples.derived = {std::move(log_term)};
  x = {3.778, 0.03918};
  runFit({name, 2, 1000, 600, false}, samples, rawDkResidual, x, tolerances, initial_step_bound,
         jacobian_step);
}

void alphaC(const FitName& name, std::vector<double> y, double initial_step_bound,
            double jacobian_step, const std::vector<double>& tolerances, std::vector<double>& x,
            std::vector<double> f) {
  FitSamples samples;
  samples.series = {std::move(y), std::move(f)};
  x = {1.8e-5, 0.5};
  runFit({name, 2, 1000, 600, false}, samples, alphaCResidual, x, tolerances, initial_step_bound,
         jacobian_step);
}

}  // namespace MaterialFits

void NonlinearFitting_RawDk(std::vector<double> y, double initial_step_bound, double jacobian_step,
                            std::vector<double> tolerances, std::vector<double>& x,
                            std::vector<double> f) {
  MaterialFits::rawDk({"Core::NonlinearFitting_RawDk", MaterialReport::kAlgoSource}, std::move(y),
                      initial_step_bound, jacobian_step, tolerances, x, std::move(f));
}

void NonlinearFitting_alphaC(std::vector<double> y, double initial_step_bound, double jacobian_step,
                             std::vector<double> tolerances, std::vector<double>& x,
                             std::vector<double> f) {
  MaterialFits::alphaC({"Core::NonlinearFitting_alphaC", MaterialReport::kAlgoSource}, std::move(y),
                       initial_step_bound, jacobian_step, tolerances, x, std::move(f));
}

void NonlinearFitting_betaRatio(std::vector<double> y, double initial_step_bound,
                                double jacobian_step, std::vector<double> tolerances,
                                std::vector<double>& x, std::vector<double> f) {
  FitSamples samples;
  samples.series = {std::move(y), std::move(f)};
  x = {1.8e-5, 0.5, 1.0};
  runFit({{"Core::NonlinearFitting_betaRatio", MaterialReport::kAlgoSource}, 3, 1000, 400, false},
         samples, betaRatioResidual, x, tolerances, initial_step_bound, jacobian_step);
}

void NonlinearFitting_Withboundary(double a, double& error_sum, std::vector<double> y,
                                   std::vector<double> u, int n, int max_iterations,
                                   int max_trial_iterations, double initial_step_bound,
                                   double jacobian_step, std::vector<double> tolerances,
                                   std::vector<double>& x, std::vector<double> f,
                                   std::vector<double> upper, std::vector<double> lower) {
  // The ratio model reads five parameters; refuse fewer as the solver refuses a bad size.
  if (a == 0.0 && n < 5)
    n = -1;
  FitSamples samples;
  std::vector<double> omega = omegaOf(f);
  std::vector<double> log_term(omega.size());
  constexpr double kOmega2Squared = kOmega2 * kOmega2;
  for (size_t i = 0; i < omega.size(); ++i) {
    const double w2 = omega[i] * omega[i];
    log_term[i] = std::log((w2 + kOmega2Squared) / (w2 + kOmega1Squared));
  }
  const std::vector<double> measured = y;
  samples.series = {std::move(y), std::move(u), std::move(f)};
  samples.derived = {std::move(omega), std::move(log_term)};
  samples.constants = {a};
  const std::vector<double> last =
      runFit({{"Core::NonlinearFitting_Withboundary", MaterialReport::kAlgoSource},
              n,
              max_iterations,
              max_trial_iterations,
              true},
             samples, withBoundaryResidual, x, tolerances, initial_step_bound, jacobian_step, lower,
             upper);
  error_sum = 0.0;
  for (size_t i = 0; i < last.size(); ++i) error_sum += std::abs(last[i] / measured[i]);
}

void NonlinearFitting_InsertionLoss(std::vector<double> y, double initial_step_bound,
                                    double jacobian_step, std::vector<double> tolerances,
                                    std::vector<double>& x, std::vector<double> t,
                                    std::vector<double> upper, std::vector<double> lower,
                                    std::vector<double> w) {
  FitSamples samples;
  samples.series = {std::move(y), std::move(t), std::move(w)};
  runFit(
      {{"Core::NonlinearFitting_InsertionLoss", MaterialReport::kAlgoSource}, 4, 1000, 100, true},
      samples, insertionLossResidual, x, tolerances, initial_step_bound, jacobian_step, lower,
      upper);
}

void MaterialFits::dkDfN(const FitName& name, std::vector<double> omega, std::vector<double> y,
                         std::vector<double> unused, std::vector<double> alpha_smooth, int n,
                         double initial_step_bound, double jacobian_step,
                         const std::vector<double>& tolerances, std::vector<double>& x,
                         const std::vector<double>& upper, const std::vector<double>& lower) {
  // The model reads Df, Dk and the sphere count.
  if (n < 3)
    n = -1;
  const double two_t = 2.0 * std::atan2(kOmega2, kOmegaRef);
  const double e = std::sqrt(kOmega2) / std::sqrt(kOmegaRef) + 1.0;
  const double s = std::sqrt(kOmega2);
  constexpr double kOmegaG = 109762029718.5485;
  constexpr double kH = 0.053331699642198846;
  std::vector<double> ell(omega.size()), roughness_den(omega.size()), half_omega_c(omega.size());
  for (size_t i = 0; i < omega.size(); ++i) {
    ell[i] = std::log((s / std::sqrt(omega[i]) + 1.0) / e);
    const double ratio = omega[i] / kOmegaG;
    roughness_den[i] = 2.0 / std::sqrt(ratio) + 2.0 + 1.0 / ratio;
    half_omega_c[i] = omega[i] * 0.5 / kSpeedOfLight;
  }
  FitSamples samples;
  samples.series = {std::move(omega), std::move(y), std::move(unused), std::move(alpha_smooth)};
  samples.derived = {std::move(ell), std::move(roughness_den), std::move(half_omega_c)};
  samples.constants = {two_t, kH};
  // Every series indexed like ω: a shorter one would be read past its end.
  for (const std::vector<double>& series : samples.series)
    if (series.size() != samples.series[0].size())
      n = -1;
  runFit({name, n, 1000, 100, true}, samples, dkDfNResidual, x, tolerances, initial_step_bound,
         jacobian_step, lower, upper);
}

void NonlinearFitting_DkDf_N(std::vector<double> omega, std::vector<double> y,
                             std::vector<double> unused, std::vector<double> alpha_smooth, int n,
                             double initial_step_bound, double jacobian_step,
                             std::vector<double> tolerances, std::vector<double>& x,
                             std::vector<double> upper, std::vector<double> lower) {
  MaterialFits::dkDfN({"Core::NonlinearFitting_DkDf_N", MaterialReport::kAlgoSource},
                      std::move(omega), std::move(y), std::move(unused), std::move(alpha_smooth), n,
                      initial_step_bound, jacobian_step, tolerances, x, upper, lower);
}

// ---- The insertion-loss fit range ---------------------------------------------------------------

int findInsertionLossFitRange(const std::vector<double>& t, const std::vector<double>& s,
                              std::vector<double>& model, int start) {
  static const char kFunction[] = "Core::findInsertionLossFitRange";
  const int count = static_cast<int>(std::min(s.size(), t.size()));
  const int b0 = count - start;
  // The model has four parameters: a shorter window cannot be fitted.
  constexpr int kMinWindow = 4;
  if (start < 0 || b0 < kMinWindow || static_cast<int>(model.size()) < count)
    fail(notGoodForExtraction(), kFunction, __LINE__);
  std::copy(s.begin(), s.begin() + b0, model.begin());
  const std::vector<double> lower = {-10.0, 0.0, 0.0, 0.2};
  const std::vector<double> upper = {0.0, 100.0, 100.0, 0.8};
  const std::vector<double> tolerances = {1e-10, 1e-16, 1e-10, 1e-10, 1e-10, 1e-16};
  const auto model_at = [&](const std::vector<double>& x, int i) {
    const double delta = t[i] - t[start];
    return x[0] * delta * delta + x[1] * delta + x[2] * std::pow(delta, x[3]) + s[start];
  };

  int b = b0;
  int recorded = 0;
  int passes = 0;
  std::vector<double> x, best;
  int i = start;
  do {
    x = {-2.5e-4, 0.0, 0.0, 0.5};
    NonlinearFitting_InsertionLoss(std::vector<double>(s.begin() + start, s.begin() + start + b),
                                   0.0, 1e-8, tolerances, x,
                                   std::vector<double>(t.begin() + start, t.begin() + start + b),
                                   upper, lower, std::vector<double>(b, 1.0));
    // The tolerance is 27 % at 0 GHz and tends to 2 % at high frequency.
    for (i = start; i < count; ++i) {
      const double m = model_at(x, i);
      model[i] = m;
      if (std::abs(m / s[i] - 1.0) > 0.25 / (t[i] / 5.0 + 1.0) + 0.02)
        break;
    }
    if (i == count)
      break;
    ++passes;
    const int step = b0 >> passes;
    if (i < start + b) {
      b = std::max(kMinWindow, b - step);  // the model failed inside its own window
    } else {
      b += step;  // it held past its window
      best = x;
      recorded = i - 1;
    }
  } while (passes < 6);
  if (recorded == 0) {
    best = x;
    recorded = i - 1;
  }
  for (int k = start; k < count; ++k) model[k] = model_at(best, k);
  return recorded;
}

// ---- Moving average and the suggested cut-off frequency -----------------------------------------

void movingAverage(const double* in, int n, double* out, int w) {
  const int half = w % 2 != 0 ? (w - 1) / 2 : (w - 2) / 2;
  const auto one = [&](int i) {
    // Narrowed at both ends alike, so that the window never leaves the data.
    const int k = std::min(std::min(i, n - 1 - i), half);
    double sum = 0.0;
    for (int j = i - k; j <= i + k; ++j) sum += in[j];
    out[i] = sum / (2 * k + 1);
  };
  // Where every window is whole, eight neighbouring sums run side by side: each is still summed
  // in its own order, so the results are those of one sum at a time, without its wait on
  // every addition.
  constexpr int kLanes = 8;
  const int first_whole = std::min(half, n);
  const int end_whole = std::max(first_whole, n - half);
  int i = 0;
  for (; i < first_whole; ++i) one(i);
  for (; i + kLanes <= end_whole; i += kLanes) {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0, s4 = 0.0, s5 = 0.0, s6 = 0.0, s7 = 0.0;
    const double* p = in + i - half;
    for (int j = 0; j <= 2 * half; ++j, ++p) {
      s0 += p[0];
      s1 += p[1];
      s2 += p[2];
      s3 += p[3];
      s4 += p[4];
      s5 += p[5];
      s6 += p[6];
      s7 += p[7];
    }
    const double count = 2 * half + 1;
    const double sums[kLanes] = {s0, s1, s2, s3, s4, s5, s6, s7};
    for (int lane = 0; lane < kLanes; ++lane) out[i + lane] = sums[lane] / count;
  }
  for (; i < n; ++i) one(i);
}

namespace {

// Loss in dB of the symmetric line (a, b) with transmission (c, a) read as S11 (row a, col a),
// S12 (a, b) and S21 (b, a), through cosh(γℓ) and its acosh.
std::vector<double> lineLossDb(const PelzoParameterMatrix& matrix, int a, int b, double length) {
  const int points = static_cast<int>(matrix.getNumFreqs());
  std::vector<double> loss(points);
  for (int i = 0; i < points; ++i) {
    const cplx s11 = matrix.getComplex(a, a, i);
    matrix.getComplex(b, b, i);  // read, enters no formula
    const cplx s12 = matrix.getComplex(a, b, i);
    const cplx s21 = matrix.getComplex(b, a, i);
    const cplx x = ((1.0 + s11) * (1.0 - s11) + s12 * s21) / s21 / 2.0;
    const cplx gamma = complexAcosh(x) / length;
    loss[i] = std::abs(20.0 * std::log10(std::exp(-length * gamma.real())));
  }
  return loss;
}

}  // namespace

FrequencyValue materialCharacterizationGetSuggestedCutFreq(
    const PelzoParameterMatrix& matrix, MaterialCharacterizationSettings& settings) {
  static const char kFunction[] = "Core::materialCharacterizationGetSuggestedCutFreq";
  const double truncation = settings.truncationFreq_.valueIn(FrequencyGHz);
  const double length = settings.dutLength_.valueIn(LengthM);
  if (!(length > 0.0) || !std::isfinite(length))
    fail(tr("The DUT length must be greater than zero."), kFunction, __LINE__);
  // The loss is averaged over a count of points: across a change of step that would be
  // off-centre in frequency.
  const PelzoParameterMatrix uniform = materialCharacterizationUniformSweep(matrix);
  const std::vector<double> f = uniform.getFreqValues(FrequencyGHz);
  const int points = static_cast<int>(f.size());
  if (points == 0)
    fail(notGoodForExtraction(), kFunction, __LINE__);
  const bool dual = settings.mode_ == MaterialCharacterizationMode::Dual;

  int start = 0;
  while (start < points && !(f[start] >= 0.2)) ++start;
  if (start == points)
    start = 0;

  const std::vector<double> loss_dd = lineLossDb(uniform, 0, 1, length);
  std::vector<double> smooth_dd(points);
  movingAverage(loss_dd.data(), points, smooth_dd.data(), 101);
  std::vector<double> scratch = loss_dd;
  int cut = findInsertionLossFitRange(f, smooth_dd, scratch, start);

  if (dual) {
    const std::vector<double> loss_cc = lineLossDb(uniform, 2, 3, length);
    std::vector<double> smooth_cc(points);
    movingAverage(loss_cc.data(), points, smooth_cc.data(), 101);
    scratch = loss_cc;
    cut = std::min(cut, findInsertionLossFitRange(f, smooth_cc, scratch, start));
    double sum = 0.0;
    for (int k = start; k < cut; ++k) sum += std::abs(smooth_dd[k] / smooth_cc[k] - 1.0);
    const double r = sum / (cut - start);
    emitMessageOutput(
        MessageLevel::Info,
        tr("The relative difference between differential and common modes is %1%.").arg(100.0 * r));
    if (r < 0.02)
      emitMessageOutput(
          MessageLevel::Warning,
          tr("WARNING: The differential trace is NOT tightly coupled and is not good for "
             "extraction!"));
  }

  const double cutoff = std::trunc(f[cut]);
  emitMessageOutput(MessageLevel::Info, tr("Suggested cutoff frequency is %1GHz.").arg(cutoff));
  if (cutoff < 10.0)
    fail(notGoodForExtraction(), kFunction, __LINE__);
  const double effective = truncation == 0.0 ? std::max(10.0, cutoff) : truncation;
  settings.truncationFreq_ = {std::min(f.back(), effective), FrequencyGHz};
  return {cutoff, FrequencyGHz};
}

// ---- Line constants
// -------------------------------------------------------------------------------

namespace {

// Element access on copies of a matrix's real and imaginary parts.
struct SValues {
  explicit SValues(const PelzoParameterMatrix& matrix)
      : re(matrix.getReValues()), im(matrix.getImValues()), ports(matrix.getNumPorts()) {}
  cplx at(int row, int col, int point) const {
    const size_t index =
        static_cast<size_t>(col) + ports * (row + static_cast<size_t>(ports) * point);
    return {re[index], im[index]};
  }
  std::vector<double> re, im;
  size_t ports;
};

// α and the phase φ = β ℓ of the line (a, b) at one point: γ = acosh(x) / ℓ of the averaged
// chain terms A and D (equal, since S22 is not used).
void propagation(const SValues& s, int a, int b, int k, double length, double& alpha,
                 double& phase) {
  const cplx s11 = s.at(a, a, k);
  const cplx s12 = s.at(a, b, k);
  const cplx s21 = s.at(b, a, k);
  // A = ((1 − S11)(1 + S11) + S21 S12) / S21 / 2 and D, the same with the factors swapped, are
  // equal to the last bit (complex products commute exactly), so (A + D) / 2 is A.
  const cplx a_term = ((1.0 - s11) * (1.0 + s11) + s21 * s12) / s21 / 2.0;
  const cplx gamma = complexAcosh(a_term) / length;
  alpha = gamma.real();
  phase = gamma.imag() * length;
}

// α (window 101) and the unwrapped β (window 221) into the caller's outputs; `offset` is the
// multiple of 2π the phase at the first point lacks.
void smoothAlphaBeta(const std::vector<double>& alpha, const std::vector<double>& phase,
                     double length, double offset, std::vector<double>& alpha_out,
                     std::vector<double>& beta_out, std::vector<double>& unwrapped_beta) {
  const int n = static_cast<int>(alpha.size());
  std::vector<double> unwrapped(n);
  unwrapPhase(n, phase.data(), unwrapped.data());
  unwrapped_beta.resize(n);
  for (int k = 0; k < n; ++k) unwrapped_beta[k] = (unwrapped[k] + offset) / length;
  movingAverage(alpha.data(), n, alpha_out.data(), 101);
  movingAverage(unwrapped_beta.data(), n, beta_out.data(), 221);
}

// The conductor attenuation of the line between ports 1 and 2. The imaginary part of γE is the
// unwrapped phase constant: the principal logarithm would fold β back once βℓ passes π, and R
// would lose the share β·Im Zc.
void conductorAttenuation(const SValues& s, const std::vector<double>& f_hz,
                          const std::vector<double>& unwrapped_beta, double length,
                          std::vector<double>& alpha_c) {
  constexpr double kTwoPi = 6.283185307179586;
  const int n = static_cast<int>(f_hz.size());
  std::vector<double> r(n), l(n), c(n);
  for (int k = 0; k < n; ++k) {
    const cplx s11 = s.at(0, 0, k);
    const cplx s12 = s.at(0, 1, k);
    const cplx s21 = s.at(1, 0, k);
    const cplx two_s11 = 2.0 * s11;
    const cplx inverse = 1.0 / (2.0 * s21);
    const cplx s11_2 = s11 * s11;
    const cplx s21_2 = s21 * s21;
    const cplx big_k = std::sqrt(
        ((1.0 + s11_2 - s21_2) * (1.0 + s11_2 - s21_2) - two_s11 * two_s11) * (inverse * inverse));
    const cplx z = (1.0 - s11_2 + s21_2) * inverse + big_k;
    // |Re log(1/z)| = |ln |z||.
    const cplx gamma_e(std::abs(std::log(std::abs(z))) / length, unwrapped_beta[k]);
    const cplx zc = 50.0 * std::sqrt(((1.0 + s11) * (1.0 + s11) - s12 * s21) /
                                     ((1.0 - s11) * (1.0 - s11) - s21 * s21));
    const cplx series = gamma_e * zc;
    const cplx shunt = gamma_e / zc;
    const double w = kTwoPi * f_hz[k];
    r[k] = series.real();
    l[k] = series.imag() / w;
    c[k] = shunt.imag() / w;
  }
  std::vector<double> rs(n), ls(n), cs(n), raw(n);
  movingAverage(r.data(), n, rs.data(), 201);
  movingAverage(l.data(), n, ls.data(), 201);
  movingAverage(c.data(), n, cs.data(), 201);
  for (int k = 0; k < n; ++k) raw[k] = ((rs[k] / 2.0) * std::sqrt(cplx(cs[k] / ls[k], 0.0))).real();
  movingAverage(raw.data(), n, alpha_c.data(), 201);
}

}  // namespace

double materialCharacterizationLeadingGroupDelay(const std::vector<double>& f,
                                                 const std::vector<double>& unwrapped) {
  constexpr double kTwoPi = 2.0 * kPi;
  constexpr int kDelayPoints = 32;
  // The least-squares slope of the phase over ω.
  const int used =
      std::min<int>(static_cast<int>(std::min(f.size(), unwrapped.size())), kDelayPoints);
  if (used < 2)
    return 0.0;
  double mean_w = 0.0, mean_p = 0.0;
  for (int i = 0; i < used; ++i) {
    mean_w += kTwoPi * f[i] / used;
    mean_p += unwrapped[i] / used;
  }
  double sxy = 0.0, sxx = 0.0;
  for (int i = 0; i < used; ++i) {
    const double dw = kTwoPi * f[i] - mean_w;
    sxy += dw * (unwrapped[i] - mean_p);
    sxx += dw * dw;
  }
  return sxx > 0.0 ? sxy / sxx : 0.0;
}

namespace {

// The share by which a lossy line's phase at `f0` exceeds the group delay's ω0 τ (radians), from
// its loss there: a causal line whose loss grows as f^p has the excess phase of a minimum-phase
// response, and φ − ω φ′ = (1 − p) tan(p π / 2) × the loss in nepers; 1/2 for a skin loss
// (p = 1/2), 2/π for a dielectric one (p = 1). p is the slope of ln(loss) over ln f of the first
// points, held between those two. `spread` receives how far the share may lie off for a p
// the points leave uncertain: half the range between those two bounds.
double excessPhaseOfLoss(const std::vector<double>& f, const std::vector<double>& loss, int used,
                         double& spread) {
  spread = 0.0;
  if (static_cast<int>(loss.size()) < used || used < 1 || !(loss.front() > 0.0))
    return 0.0;
  double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
  int n = 0;
  for (int i = 0; i < used; ++i) {
    if (!(loss[i] > 0.0) || !(f[i] > 0.0))
      continue;
    const double x = std::log(f[i]), y = std::log(loss[i]);
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
    ++n;
  }
  double p = 0.75;
  const double d = n * sxx - sx * sx;
  if (n >= 2 && d > 0.0)
    p = (n * sxy - sx * sy) / d;
  p = std::min(1.0, std::max(0.5, p));
  const double factor = p < 1.0 - 1e-9 ? (1.0 - p) * std::tan(p * kPi / 2.0) : 2.0 / kPi;
  spread = 0.5 * (2.0 / kPi - 0.5) * loss.front();
  return factor * loss.front();
}

}  // namespace

namespace {

// How the turns at a sweep's first point (above 0 Hz) came out.
struct TurnCount {
  enum Verdict { Counted, Inverted, Uncertain } verdict = Counted;
  double turns = 0.0;
  double length_turns = 0.0;    // the line's length in turns at the first point
  double expected_turns = 0.0;  // the turns a line's phase lacks there, not rounded
  double spread_turns = 0.0;    // how far those may lie off for the loss share's uncertainty
};

TurnCount countTurnsAtStart(const std::vector<double>& f, const std::vector<double>& unwrapped,
                            const std::vector<double>& loss) {
  constexpr double kTwoPi = 2.0 * kPi;
  constexpr int kDelayPoints = 32;
  TurnCount count;
  // The turns are counted at every start: the phase delay of the first point is the group delay
  // of the first points plus the share a lossy line's phase has above it, which its loss tells.
  const double delay = materialCharacterizationLeadingGroupDelay(f, unwrapped);
  const double first_f = f.front();
  const int used =
      std::min<int>(static_cast<int>(std::min(f.size(), unwrapped.size())), kDelayPoints);
  double spread = 0.0;
  const double share = excessPhaseOfLoss(f, loss, used, spread);
  const double expected = delay * kTwoPi * first_f + share;
  count.expected_turns = (expected - unwrapped.front()) / kTwoPi;
  count.spread_turns = spread / kTwoPi;
  count.turns = std::round(count.expected_turns);
  count.length_turns = delay * first_f;
  const double off = std::abs(expected - unwrapped.front() - kTwoPi * count.turns);
  // A count is given only where the share's own uncertainty cannot carry it a quarter turn.
  if (!(off + spread > kPi / 2.0))
    return count;
  // Half a turn off on a line far shorter than half a turn is no lost turn: the through path is
  // inverted, as one end's pair swapped or the ports out of order give.
  count.verdict =
      count.length_turns < 0.25 && off > kPi / 2.0 ? TurnCount::Inverted : TurnCount::Uncertain;
  return count;
}

QString invertedThroughPathText(double first_f, double length_turns, MeasuredLine line) {
  return tr("The phase of the %3's through path is half a turn from that of a line at %1 GHz, "
            "where the line is only about %2 turns long: its through path is inverted. Check the "
            "polarity of the %3 (a P/N pair swapped at one end) and its port order.")
      .arg(first_f / 1e9, 0, 'g', 4)
      .arg(length_turns, 0, 'g', 2)
      .arg(measuredLineName(line));
}

}  // namespace

QString measuredLineName(MeasuredLine line) {
  switch (line) {
    case MeasuredLine::Thru:
      return tr("THRU");
    case MeasuredLine::EulStructure:
      return tr("EUL structure");
    case MeasuredLine::Dut:
      break;
  }
  return tr("DUT");
}

QString materialCharacterizationInvertedThroughPath(const std::vector<double>& f,
                                                    const std::vector<double>& unwrapped,
                                                    const std::vector<double>& loss,
                                                    MeasuredLine line, QString* unknown) {
  constexpr double kTwoPi = 2.0 * kPi;
  if (unknown)
    unknown->clear();
  const auto notTold = [unknown, line](double first_f, double length_turns) {
    if (unknown)
      *unknown = tr("The polarity of the %3's through path cannot be told from its phase: at %1 "
                    "GHz, its first point above 0 Hz, the line is already about %2 turns long, "
                    "and its phase there does not tell whole turns from half a turn.")
                     .arg(first_f / 1e9, 0, 'g', 4)
                     .arg(length_turns, 0, 'g', 2)
                     .arg(measuredLineName(line));
    return QString();
  };
  if (std::min(f.size(), unwrapped.size()) < 2)
    return QString();
  if (f.front() > 0.0) {
    const TurnCount count = countTurnsAtStart(f, unwrapped, loss);
    if (count.verdict == TurnCount::Uncertain)
      return notTold(f.front(), count.length_turns);
    return count.verdict == TurnCount::Inverted
               ? invertedThroughPathText(f.front(), count.length_turns, line)
               : QString();
  }
  // At 0 Hz a line's transmission is real and positive: its phase there is whole turns. Half a
  // turn there is either a stray DC point, which the points above it then show (they count as
  // a line's), or an inverted through path.
  const std::vector<double> above_f(f.begin() + 1, f.end());
  const std::vector<double> above(unwrapped.begin() + 1, unwrapped.end());
  const std::vector<double> above_loss(loss.size() > 1 ? loss.begin() + 1 : loss.end(), loss.end());
  const bool judged = above_f.size() >= 2 && above.size() >= 2 && above_f.front() > 0.0;
  const TurnCount count =
      judged ? countTurnsAtStart(above_f, above, above_loss) : TurnCount{TurnCount::Uncertain};
  if (!(std::abs(std::remainder(unwrapped.front(), kTwoPi)) > kPi / 2.0)) {
    // A DC point real and positive says nothing of the polarity when a tool made it from the
    // magnitude, or from a DC resistance: half a turn off on a line far shorter than half a
    // turn, the data above are an inverted line's, which the DC point does not show.
    const double apart = count.expected_turns - std::round(-unwrapped.front() / kTwoPi);
    if (judged && std::abs(apart) > 0.25 + count.spread_turns && count.length_turns < 0.25 &&
        std::abs(std::remainder(apart, 1.0)) > 0.25)
      return invertedThroughPathText(above_f.front(), count.length_turns, line) + QLatin1Char(' ') +
             tr("Its DC point, real and positive as a line's, does not show it: a DC point "
                "added from the magnitude or from a DC resistance carries no polarity.");
    // The points above disagree with the DC point in another way: which of the two holds, and
    // with it the polarity, is not known.
    if (judged && std::abs(apart) > 0.25 + count.spread_turns)
      return notTold(above_f.front(), count.length_turns);
    return QString();
  }
  if (count.verdict == TurnCount::Counted)
    return QString();
  if (count.verdict == TurnCount::Inverted)
    return invertedThroughPathText(above_f.front(), count.length_turns, line);
  return tr("The phase of the %1's through path is half a turn from that of a line at 0 Hz, "
            "where a line's transmission is real and positive: its through path is inverted. "
            "Check the polarity of the %1 (a P/N pair swapped at one end) and its port order.")
      .arg(measuredLineName(line));
}

double materialCharacterizationTurnsAtSweepStart(const std::vector<double>& f,
                                                 const std::vector<double>& unwrapped,
                                                 const std::vector<double>& loss,
                                                 MeasuredLine line) {
  static const char kFunction[] = "Core::extractLineConstants";
  constexpr double kTwoPi = 2.0 * kPi;
  if (std::min(f.size(), unwrapped.size()) < 2)
    return 0.0;
  const QString inverted = materialCharacterizationInvertedThroughPath(f, unwrapped, loss, line);
  if (!inverted.isEmpty())
    fail(inverted, kFunction, __LINE__);
  if (!(f.front() > 0.0)) {
    // Followed from the DC point, which a line holds at whole turns; one at half a turn is a
    // stray point that the points above it outweigh (they count as a line's).
    const std::vector<double> above_f(f.begin() + 1, f.end());
    const std::vector<double> above(unwrapped.begin() + 1, unwrapped.end());
    const std::vector<double> above_loss(loss.size() > 1 ? loss.begin() + 1 : loss.end(),
                                         loss.end());
    const bool judged = above_f.size() >= 2 && above.size() >= 2 && above_f.front() > 0.0;
    const TurnCount count =
        judged ? countTurnsAtStart(above_f, above, above_loss) : TurnCount{TurnCount::Uncertain};
    if (std::abs(std::remainder(unwrapped.front(), kTwoPi)) > kPi / 2.0)
      return count.turns;
    const double dc_turns = std::round(-unwrapped.front() / kTwoPi);
    // Where the points above lie within a quarter turn (and the loss share's uncertainty) of a
    // line followed from the DC point, the DC point holds; otherwise only the disagreement is
    // certain.
    const double apart = count.expected_turns - dc_turns;
    if (!judged || !(std::abs(apart) > 0.25 + count.spread_turns))
      return dc_turns;
    fail(tr("The phase of the %4's through path at %1 GHz, where the line is already about %2 "
            "turns long, lies %3 turns from that of its DC point, where a line's transmission "
            "is real and positive: the DC point disagrees with the data above it. Either the "
            "through path is inverted or the DC point was not measured (one added from the "
            "magnitude or from a DC resistance carries no phase): check the polarity of the %4 "
            "(a P/N pair swapped at one end) and how its DC point was made, or leave the DC "
            "point out.")
             .arg(above_f.front() / 1e9, 0, 'g', 4)
             .arg(count.length_turns, 0, 'g', 2)
             .arg(std::abs(apart), 0, 'g', 2)
             .arg(measuredLineName(line)),
         kFunction, __LINE__);
  }
  const TurnCount count = countTurnsAtStart(f, unwrapped, loss);
  if (count.verdict == TurnCount::Counted)
    return count.turns;
  // Under ten turns the length is named to two digits (0.48 turns, not about 0).
  const double length_turns = count.length_turns;
  fail(tr("The phase of the %3 cannot be followed to DC: the sweep starts at %1 GHz, where "
          "the line is already about %2 turns long. Measure from a lower frequency.")
           .arg(f.front() / 1e9, 0, 'g', 4)
           .arg(length_turns, 0, length_turns < 10.0 ? 'g' : 'f', length_turns < 10.0 ? 2 : 0)
           .arg(measuredLineName(line)),
       kFunction, __LINE__);
}

namespace {

// The leading phase of a line, φ(f) = a + b f + c √f (radians, f in hertz): a delay with the
// excess phase of its conductor's skin loss, which grows as √f and bends the phase most toward
// DC. Fitted by least squares to the first points of a followed phase.
struct LeadingPhase {
  double a = 0.0, b = 0.0, c = 0.0;
  double at(double f) const { return a + b * f + c * std::sqrt(f); }
};

bool fitLeadingPhase(const std::vector<double>& f, const std::vector<double>& unwrapped, int used,
                     LeadingPhase& shape) {
  if (used < 4)
    return false;
  // Normal equations on scaled regressors (1, f / f_s, √(f / f_s)), solved by Cramer's rule.
  const double scale = f[used - 1];
  double m[3][3] = {}, v[3] = {};
  for (int i = 0; i < used; ++i) {
    const double x[3] = {1.0, f[i] / scale, std::sqrt(f[i] / scale)};
    for (int r = 0; r < 3; ++r) {
      v[r] += x[r] * unwrapped[i];
      for (int c = 0; c < 3; ++c) m[r][c] += x[r] * x[c];
    }
  }
  const auto det = [](const double(&a)[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  const double d = det(m);
  if (!(std::abs(d) > 1e-14))
    return false;
  double solution[3];
  for (int k = 0; k < 3; ++k) {
    double mk[3][3];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) mk[r][c] = c == k ? v[r] : m[r][c];
    solution[k] = det(mk) / d;
  }
  shape = {solution[0], solution[1] / scale, solution[2] / std::sqrt(scale)};
  // Only a phase that the shape follows within a twentieth of a turn is taken as the line's.
  for (int i = 0; i < used; ++i)
    if (!(std::abs(shape.at(f[i]) - unwrapped[i]) < 2.0 * kPi / 20.0))
      return false;
  return shape.b > 0.0 && std::isfinite(shape.c);
}

// Whether a uniform sweep of `step` hertz from `f0` passes the checks below on a line of the
// phase `shape`: the group delay of its first points over its steps, and each step's own turn.
bool shapeFollowedAt(const LeadingPhase& shape, double f0, double step, int points,
                     double most_turns) {
  constexpr double kTwoPi = 2.0 * kPi;
  std::vector<double> f(points), phase(points);
  for (int i = 0; i < points; ++i) {
    f[i] = f0 + step * i;
    phase[i] = shape.at(f[i]);
    if (i > 0 && !((phase[i] - phase[i - 1]) / kTwoPi <= most_turns))
      return false;
  }
  return materialCharacterizationLeadingGroupDelay(f, phase) * step <= most_turns;
}

// The largest step the checks accept, with the margin of one in a hundred for the line's phase
// beyond its leading shape: found on the shape of the first points where it follows them, else
// from the highest rate of turn the sweep shows, with a tenth more for steps that may hide part
// of their turn. Printed rounded down, it is accepted too.
double acceptedStepLimit(const std::vector<double>& f, const std::vector<double>& unwrapped,
                         double rate, double most_turns) {
  constexpr int kShapePoints = 32;
  const int used = std::min<int>(static_cast<int>(f.size()), kShapePoints);
  LeadingPhase shape;
  if (!fitLeadingPhase(f, unwrapped, used, shape))
    return 0.9 * most_turns / rate;
  double low = 0.0, high = most_turns / (shape.b / (2.0 * kPi));
  if (!(rate > 0.0))
    rate = shape.b / (2.0 * kPi);
  high = std::max(high, most_turns / rate);
  for (int k = 0; k < 60; ++k) {
    const double mid = 0.5 * (low + high);
    if (shapeFollowedAt(shape, f.front(), mid, kShapePoints, most_turns) &&
        mid * rate <= most_turns)
      low = mid;
    else
      high = mid;
  }
  return low > 0.0 ? 0.99 * low : 0.9 * most_turns / rate;
}

// A step and the limit it exceeds, in MHz: the limit rounded down, both with the digits that
// tell them apart (at least four).
QString stepLimitText(double step_hz, double at_hz, double limit_hz, MeasuredLine line) {
  int digits = 4;
  const auto floored = [](double value, int d) {
    const double scale = std::pow(10.0, d - 1 - std::floor(std::log10(value)));
    return std::floor(value * scale) / scale;
  };
  while (digits < 12 && QString::number(step_hz / 1e6, 'g', digits) ==
                            QString::number(floored(limit_hz / 1e6, digits), 'g', digits))
    ++digits;
  return tr("The frequency step of %1 MHz at %2 GHz is too coarse to follow the phase of the "
            "%4: steps must stay below %3 MHz.")
      .arg(step_hz / 1e6, 0, 'g', digits)
      .arg(at_hz / 1e9, 0, 'g', 4)
      .arg(floored(limit_hz / 1e6, digits), 0, 'g', digits)
      .arg(measuredLineName(line));
}

}  // namespace

namespace {

// The phase of the line (a, b) at the band's first point as a multiple of 2π above its principal
// value. The phase is followed from the first measured point, whose own turns are those that
// bring its phase delay nearest the group delay of the first points, as a line's β/ω is
// continuous toward DC.
double bandPhaseOffset(const SValues& s, const std::vector<double>& f, int a, int b,
                       const AnalysisBand& band, double length, MeasuredLine line) {
  static const char kFunction[] = "Core::extractLineConstants";
  constexpr double kTwoPi = 2.0 * kPi;
  constexpr int kDelayPoints = 32;  // the first points that give the group delay
  const int n = static_cast<int>(f.size());
  const int last = std::min(n - 1, std::max(band.first, kDelayPoints - 1));
  // Non-finite points are passed over; the chain joins the finite ones.
  std::vector<int> index;
  std::vector<double> principal, unwrapped, loss;
  for (int k = 0; k <= last; ++k) {
    double alpha = 0.0, phase = 0.0;
    propagation(s, a, b, k, length, alpha, phase);
    if (!std::isfinite(phase) || !std::isfinite(f[k]))
      continue;
    if (!index.empty()) {
      // Even in vacuum the phase turns by half a turn over c / (2 ℓ): no step may be as large.
      const double step = f[k] - f[index.back()];
      const double limit = kSpeedOfLight / (2.0 * length);
      if (!(step < limit))
        fail(stepLimitText(step, f[k], limit, line), kFunction, __LINE__);
    }
    const double turn = unwrapped.empty()
                            ? phase
                            : unwrapped.back() + std::remainder(phase - principal.back(), kTwoPi);
    index.push_back(k);
    principal.push_back(phase);
    unwrapped.push_back(turn);
    loss.push_back(alpha * length);
  }
  if (index.empty() || index.back() < band.first)
    return 0.0;

  std::vector<double> followed_f(index.size());
  for (size_t i = 0; i < index.size(); ++i) followed_f[i] = f[index[i]];
  const double turns = materialCharacterizationTurnsAtSweepStart(followed_f, unwrapped, loss, line);
  const auto at_first = std::find(index.begin(), index.end(), band.first);
  if (at_first == index.end())
    return 0.0;  // not a number there: the band's own values show it
  const size_t i = static_cast<size_t>(at_first - index.begin());
  return kTwoPi * std::round((unwrapped[i] + kTwoPi * turns - principal[i]) / kTwoPi);
}

}  // namespace

double materialCharacterizationNoiseEdge(const PelzoParameterMatrix& matrix, int a, int b) {
  constexpr double kTwoPi = 2.0 * kPi;
  constexpr int kWindow = 41;  // points of the running median
  // The median of |D|² over complex Gaussian noise of power σ² on a smooth S21 is
  // 6 ln 2 σ² / |S21|².
  const double threshold = kNoiseEdgeRatio * kNoiseEdgeRatio * 6.0 * std::log(2.0);
  const SValues s(matrix);
  const std::vector<double> f = matrix.getFreqValues(FrequencyHz);
  const int n = static_cast<int>(f.size());
  if (n < kWindow)
    return std::numeric_limits<double>::infinity();
  // Second differences of log S21 over the points: about 0 for a line, whose log S21 bends
  // slowly, but of the order of the noise-to-signal ratio where noise is added.
  std::vector<cplx> log_s21(n);
  for (int k = 0; k < n; ++k) log_s21[k] = std::log(s.at(b, a, k));
  const auto step = [&](int k) {
    const cplx d = log_s21[k] - log_s21[k - 1];
    return cplx(d.real(), std::remainder(d.imag(), kTwoPi));
  };
  std::vector<double> bend(n, 0.0);
  for (int k = 1; k + 1 < n; ++k) {
    const cplx d = step(k + 1) - step(k);
    const cplx wrapped(d.real(), std::remainder(d.imag(), kTwoPi));
    const double value = std::norm(wrapped);
    // A point without a finite transmission is as good as lost.
    bend[k] = std::isfinite(value) ? value : std::numeric_limits<double>::infinity();
  }
  bend[0] = bend[1];
  bend[n - 1] = bend[n - 2];
  // A running median passes over single steps, such as the joins of bands with different
  // frequency steps.
  const int half = kWindow / 2;
  std::vector<double> window;
  for (int k = half; k + half < n; ++k) {
    window.assign(bend.begin() + (k - half), bend.begin() + (k + half + 1));
    std::nth_element(window.begin(), window.begin() + half, window.end());
    if (window[half] > threshold)
      return f[k];
  }
  return std::numeric_limits<double>::infinity();
}

LinePhaseOffsets materialCharacterizationBandPhaseOffsets(const PelzoParameterMatrix& matrix,
                                                          const AnalysisBand& band, double length,
                                                          bool two_lines, MeasuredLine line) {
  const SValues s(matrix);
  const std::vector<double> f = matrix.getFreqValues(FrequencyHz);
  LinePhaseOffsets offsets;
  offsets.line12 = bandPhaseOffset(s, f, 0, 1, band, length, line);
  if (two_lines)
    offsets.line34 = bandPhaseOffset(s, f, 2, 3, band, length, line);
  return offsets;
}

double materialCharacterizationThroughGainDb(const PelzoParameterMatrix& matrix, int a, int b,
                                             double edge_hz, double& at_hz) {
  const SValues s(matrix);
  const std::vector<double> f = matrix.getFreqValues(FrequencyHz);
  double largest = -std::numeric_limits<double>::infinity();
  at_hz = f.empty() ? 0.0 : f.front();
  for (size_t k = 0; k < f.size() && (k == 0 || f[k - 1] < edge_hz); ++k) {
    const double magnitude = std::max(std::abs(s.at(b, a, static_cast<int>(k))),
                                      std::abs(s.at(a, b, static_cast<int>(k))));
    const double db = 20.0 * std::log10(magnitude);
    if (db > largest) {
      largest = db;
      at_hz = f[k];
    }
  }
  return largest;
}

void materialCharacterizationRequireLoss(const PelzoParameterMatrix& matrix, int a, int b,
                                         const char* function, const char* source,
                                         MeasuredLine line) {
  // A thousandth of a dB: far below any line's loss, far above the rounding of a file's values.
  constexpr double kNoLossNepers = 0.001 / 8.685889638065037;
  const SValues s(matrix);
  const size_t n = matrix.getNumFreqs();
  std::vector<double> losses;
  for (size_t k = 0; k < n; ++k) {
    double loss = 0.0, phase = 0.0;
    propagation(s, a, b, static_cast<int>(k), 1.0, loss, phase);
    if (std::isfinite(loss))
      losses.push_back(loss);
  }
  if (losses.empty())
    return;
  std::nth_element(losses.begin(), losses.begin() + losses.size() / 2, losses.end());
  if (losses[losses.size() / 2] > kNoLossNepers)
    return;
  // γℓ = acosh(x) tells βℓ from −βℓ only by its loss: on a lossless line x is real up to
  // rounding, and the sign of the phase flips from point to point whatever the steps.
  MaterialReport::failIn(
      tr("The through path of the %2 shows no loss up to %1 GHz: a line's loss is what gives Df "
         "and the direction of its phase, so a lossless %2 gives neither: measure or simulate "
         "it with its conductor and dielectric losses.")
          .arg(matrix.getFreqValues(FrequencyGHz).back(), 0, 'g', 4)
          .arg(measuredLineName(line)),
      function, source, __LINE__);
}

void materialCharacterizationRequireFollowablePhase(const PelzoParameterMatrix& matrix, int a,
                                                    int b, double edge_hz, double length,
                                                    const char* function, const char* source,
                                                    MeasuredLine line) {
  constexpr double kTwoPi = 2.0 * kPi;
  // Half a turn per step cannot be told from half a turn back; the phase of a line bends a
  // little with frequency, so the steps keep a margin below it.
  constexpr double kMostTurnsPerStep = 0.45;
  const SValues s(matrix);
  const std::vector<double> f = matrix.getFreqValues(FrequencyHz);
  std::vector<double> followed_f, principal, unwrapped, loss;
  std::vector<double> turns;  // how far the phase turns over the step to each point, in turns
  for (size_t k = 0; k < f.size() && (k == 0 || f[k - 1] < edge_hz); ++k) {
    double alpha = 0.0, phase = 0.0;
    propagation(s, a, b, static_cast<int>(k), length, alpha, phase);
    if (!std::isfinite(phase) || !std::isfinite(f[k]))
      continue;
    const double change =
        principal.empty() ? 0.0 : std::remainder(phase - principal.back(), kTwoPi);
    turns.push_back(std::abs(change) / kTwoPi);
    unwrapped.push_back(unwrapped.empty() ? phase : unwrapped.back() + change);
    followed_f.push_back(f[k]);
    principal.push_back(phase);
    loss.push_back(alpha * length);
  }
  if (followed_f.size() < 2)
    return;
  // A DC point's phase may be a tool's (one made from the magnitude, or from a DC resistance),
  // not the line's: the steps are judged on the points above it, and the DC point on them after.
  const size_t first = !(followed_f.front() > 0.0) && followed_f.size() >= 3 ? 1 : 0;
  const std::vector<double> above_f(followed_f.begin() + first, followed_f.end());
  const std::vector<double> above(unwrapped.begin() + first, unwrapped.end());
  double coarsest = 0.0, coarsest_at = 0.0;
  // The step over which the phase moves farthest, in turns.
  double widest_turn = 0.0, widest_step = 0.0, widest_at = 0.0;
  for (size_t i = 1; i < above_f.size(); ++i) {
    const double step = above_f[i] - above_f[i - 1];
    if (step > coarsest) {
      coarsest = step;
      coarsest_at = above_f[i];
    }
    const double turn = turns[first + i];
    if (turn > widest_turn) {
      widest_turn = turn;
      widest_step = step;
      widest_at = above_f[i];
    }
  }
  double delay = materialCharacterizationLeadingGroupDelay(above_f, above);
  if (delay < 0.0)
    MaterialReport::failIn(
        tr("The phase of the %2's through path turns back as the frequency rises over its "
           "first points, as no line's does: its frequency steps of %1 MHz are too coarse to "
           "follow the phase (or its ports are out of order). Measure with finer steps.")
            .arg((above_f[1] - above_f[0]) / 1e6, 0, 'g', 4)
            .arg(measuredLineName(line)),
        function, source, __LINE__);
  // The step from a DC point turns a line's phase by its length at the first point above.
  if (first == 1 && above_f.front() > coarsest) {
    coarsest = above_f.front();
    coarsest_at = above_f.front();
  }
  // Steps of nearly half a turn whose phase seems to move now forward, now back hide from the
  // group delay, which averages them: each step's own turn shows them.
  double step = coarsest, step_at = coarsest_at;
  if (!(delay * coarsest > kMostTurnsPerStep)) {
    if (!(widest_turn > kMostTurnsPerStep)) {
      // Names an inverted through path, or a DC point that the points above disagree with.
      if (first == 1)
        materialCharacterizationTurnsAtSweepStart(followed_f, unwrapped, loss, line);
      return;
    }
    step = widest_step;
    step_at = widest_at;
    delay = std::max(delay, widest_turn / widest_step);
  }
  // The limit named is one these checks accept: the group delay of coarse first points spans
  // GHz, where a line is faster than over its first fine steps.
  const double limit = std::min(step, acceptedStepLimit(above_f, above, delay, kMostTurnsPerStep));
  MaterialReport::failIn(stepLimitText(step, step_at, limit, line), function, source, __LINE__);
}

void extractLineConstants(PelzoParameterMatrix matrix, double length, std::vector<double>& alpha,
                          std::vector<double>& beta, std::vector<double>& alpha_c,
                          const LinePhaseOffsets& offsets) {
  const SValues s(matrix);
  const std::vector<double> f_hz = matrix.getFreqValues(FrequencyHz);
  const int n = static_cast<int>(f_hz.size());
  std::vector<double> raw_alpha(n), phase(n), unwrapped_beta;
  for (int k = 0; k < n; ++k) propagation(s, 0, 1, k, length, raw_alpha[k], phase[k]);
  smoothAlphaBeta(raw_alpha, phase, length, offsets.line12, alpha, beta, unwrapped_beta);
  conductorAttenuation(s, f_hz, unwrapped_beta, length, alpha_c);
}

void extractLineConstantsFourPort(PelzoParameterMatrix matrix, double length,
                                  std::vector<double>& alpha12, std::vector<double>& beta12,
                                  std::vector<double>& alpha34, std::vector<double>& beta34,
                                  std::vector<double>& alpha_c12, const LinePhaseOffsets& offsets) {
  const SValues s(matrix);
  const std::vector<double> f_hz = matrix.getFreqValues(FrequencyHz);
  const int n = static_cast<int>(f_hz.size());
  std::vector<double> alpha_a(n), phase_a(n), alpha_b(n), phase_b(n), beta_a, beta_b;
  for (int k = 0; k < n; ++k) {
    propagation(s, 0, 1, k, length, alpha_a[k], phase_a[k]);
    propagation(s, 2, 3, k, length, alpha_b[k], phase_b[k]);
  }
  smoothAlphaBeta(alpha_a, phase_a, length, offsets.line12, alpha12, beta12, beta_a);
  smoothAlphaBeta(alpha_b, phase_b, length, offsets.line34, alpha34, beta34, beta_b);
  conductorAttenuation(s, f_hz, beta_a, length, alpha_c12);
}

}  // namespace Core
