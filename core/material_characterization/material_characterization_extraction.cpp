// Dk/Df searches, the Dk/Df extraction of both modes and the roughness level.
#include "core/material_characterization/material_characterization_numerics.h"

#include "core/material_characterization/material_characterization_report_p.h"
#include "core/material_characterization/material_characterization_steps_p.h"
#include "core/material_characterization/material_characterization_sweep.h"
#include "libraries/math/pelzo_math.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <complex>
#include <exception>
#include <limits>

namespace Core {

namespace {

using namespace MaterialModel;

using MaterialReport::fail;
using MaterialReport::tr;
using namespace MaterialSteps;

// Used where β is divided by ω in fitConductorLossAndRawDk; omegaOf builds ω from kPi instead.
constexpr double kTwoPi = 6.283185307179586;
// Snowball shape and amplitude: g/ω = (skin depth / nodule radius)².
constexpr double kSnowballG = 109762029718.5485;
// The value s(ω) approaches at high frequency, so a count N raises the conductor loss by at most
// the factor 1 + N × 0.0533.
constexpr double kSnowballH = 0.053331699642198846;

// ε′ and ε″ / ε′ of the wideband model as the roughness step writes them (no clamp).
DjordjevicSarkarPoint wideband(double dk, double df, double omega) {
  // k sets both the loss and the slope of ε′ over frequency. With a Df of 0 it vanishes, and the
  // model returns the given Dk at every frequency with no loss.
  const double k = df * dk / kTheta;
  const double w2 = omega * omega;
  // A large product of Dk and Df can push this to zero or below, since nothing limits it here.
  // Callers that take its square root must allow for that, as searchModelAt does.
  const double eps =
      dk - k * kLr + (k / 2.0) * std::log((w2 + kOmega2 * kOmega2) / (w2 + kOmega1Squared));
  // ε″ is k × π / 2 at every frequency, so the returned loss ratio varies only through ε′ in the
  // denominator.
  return {eps, k * kPi / 2.0 / eps};
}

// Dielectric attenuation of the roughness step (a negative ε′ gives NaN).
double dielectricLoss(double dk, double df, double omega) {
  const DjordjevicSarkarPoint p = wideband(dk, df, omega);
  // α = √ε′ × ω / (2c) × tan δ, in nepers per metre for ω in rad/s. It is the low-loss form, in
  // which attenuation is proportional to the loss ratio.
  return std::sqrt(p.dk) * (omega * 0.5 / kSpeedOfLight) * p.df;
}

}  // namespace

namespace MaterialSteps {

// Shared by both fits in fitConductorLossAndRawDk, so a change here moves the conductor loss and
// the Dk together.
const std::vector<double> kUnboundedTolerances = {1e-5, 1e-14, 1e-5, 1e-5, 1e-5, 1e-14};
const std::vector<double> kRoughnessTolerances = {1e-10, 1e-16, 1e-10, 1e-10, 1e-10, 1e-16};

double omegaOf(double f) {
  return 2.0 * f * kPi;
}

// Inverse of the snowball count formula, 46.778 + 3.222 × level, and must change with it. A count
// of 62.888 gives 16.11 / 3.222 = 5.0; a count of 46.778 gives level 0, and a smaller one a
// negative level.
double roughnessLevelOf(double count) {
  return materialRound((count - 46.778) / 3.222, 2);
}

// The roughness factor of the conductor loss is 1 + N × s(ω) for N snowballs, and this returns s.
// It grows with ω from 0 towards kSnowballH. At ω = kSnowballG, about 17.5 GHz, the denominator is
// 1 + 1 + 0.5 and s is 0.0213.
double snowball(double omega) {
  return kSnowballH / (1.0 + std::sqrt(kSnowballG / omega) + kSnowballG / (2.0 * omega));
}

double leastSquaresSphereCount(const std::vector<double>& ratio, const std::vector<double>& s) {
  double numerator = 0.0;
  double denominator = 0.0;
  // The last sample stays out of both sums. Fewer than two samples leave 0 / 0, a NaN that
  // determinedSphereCount refuses.
  for (size_t i = 0; i + 1 < ratio.size(); ++i) {
    numerator += s[i] * (ratio[i] - 1.0);
    denominator += s[i] * s[i];
  }
  return numerator / denominator;
}

// Cuts a matrix down to the points from band.first up to, but not including, band.end. Starting
// from a full copy keeps whatever else the matrix carries; just the frequencies and the values are
// replaced.
PelzoParameterMatrix bandCopy(const PelzoParameterMatrix& matrix, const AnalysisBand& band) {
  PelzoParameterMatrix copy = matrix;
  const std::vector<double> f = matrix.getFreqValues(FrequencyGHz);
  // Values per frequency. The value arrays run frequency by frequency, so with 4 ports a band
  // starting at point 10 starts at value 160.
  const size_t block = static_cast<size_t>(matrix.getNumPorts()) * matrix.getNumPorts();
  const std::vector<double> re = matrix.getReValues();
  const std::vector<double> im = matrix.getImValues();
  copy.setFreq(std::vector<double>(f.begin() + band.first, f.begin() + band.end), FrequencyGHz);
  copy.setReIm(std::vector<double>(re.begin() + block * band.first, re.begin() + block * band.end),
               std::vector<double>(im.begin() + block * band.first, im.begin() + block * band.end));
  return copy;
}

// Resamples y(x) onto new_x. The sizes come from x and new_x, so y must hold at least as many
// values as x, and both axes must be in the same unit.
std::vector<double> interpolated(const std::vector<double>& x, const std::vector<double>& y,
                                 const std::vector<double>& new_x) {
  std::vector<double> out(new_x.size());
  interpolateLinearClamped(static_cast<int>(x.size()), static_cast<int>(new_x.size()), x.data(),
                           y.data(), new_x.data(), out.data());
  return out;
}

// (β − α): the phase constant less the excess the conductor's internal inductance adds.
double fitConductorLossAndRawDk(const std::vector<double>& f, const std::vector<double>& alpha,
                                const std::vector<double>& beta, std::vector<double>& alpha_c,
                                const MaterialFits::FitName& alpha_c_fit,
                                const MaterialFits::FitName& raw_dk_fit) {
  // Both fits below write into this one vector, so the power law must be evaluated before the
  // second fit replaces its coefficients.
  std::vector<double> x(2);
  MaterialFits::alphaC(alpha_c_fit, alpha_c, 0.1, 1e-8, kUnboundedTolerances, x, f);
  // From here on the conductor loss is the fitted curve x0 × f^x1 in place of the extracted
  // points. The caller's vector is overwritten, and the Df search then subtracts this smooth
  // curve.
  for (size_t i = 0; i < f.size(); ++i) alpha_c[i] = x[0] * std::pow(f[i], x[1]);
  std::vector<double> raw_dk(f.size());
  for (size_t i = 0; i < f.size(); ++i) {
    // v is the speed of light over the phase velocity, that is √Dk, because β = ω √Dk / c.
    // Dividing by f means the band must not contain 0 Hz, which its start at 0.1 GHz ensures.
    const double v = (beta[i] - alpha[i]) / (kTwoPi * f[i]) * 2.99792 * 1e8;
    raw_dk[i] = v * v;
  }
  MaterialFits::rawDk(raw_dk_fit, raw_dk, 0.1, 1e-8, kUnboundedTolerances, x, f);
  // Evaluates the fitted logarithmic curve at one point: ln(1000001) / 2 is about 6.908, so x0 =
  // 3.5 and x1 = 0.02 give a Dk of 3.638.
  return x[0] + (x[1] / 2.0) * std::log(1000001.0);
}

// A Dk below 1 belongs to no material: the DUT is longer than its length says, or its ports are
// not in the order the settings give.
void refuseImpossibleDk(double dk, const char* function, const char* source, MeasuredLine line) {
  // The finite test separates the two messages: NaN and infinity get the one without a value, and
  // a finite Dk below 1 is quoted. A Dk of exactly 1 passes.
  if (std::isfinite(dk) && dk >= 1.0)
    return;
  // The function and source come from the caller, so the report names the extraction that ran and
  // not this shared check.
  MaterialReport::failIn(
      std::isfinite(dk)
          ? tr("The extracted Dk of %1 is below 1, which no material has: check the %2 length "
               "and the port order of the %2.")
                .arg(dk, 0, 'f', 3)
                .arg(measuredLineName(line))
          : tr("The extracted Dk is not a number: check the %1 length and the port order of "
               "the %1.")
                .arg(measuredLineName(line)),
      function, source, __LINE__);
}

}  // namespace MaterialSteps

namespace {

// Everything that forms ω or interpolates here works in Hz, while the analysis bands are chosen in
// GHz.
std::vector<double> hertzOf(const PelzoParameterMatrix& matrix) {
  return matrix.getFreqValues(FrequencyHz);
}

// The fits of the material characterization, under their own names.
double fitConductorLossAndRawDk(const std::vector<double>& f, const std::vector<double>& alpha,
                                const std::vector<double>& beta, std::vector<double>& alpha_c) {
  return MaterialSteps::fitConductorLossAndRawDk(
      f, alpha, beta, alpha_c, {"Core::NonlinearFitting_alphaC", MaterialReport::kAlgoSource},
      {"Core::NonlinearFitting_RawDk", MaterialReport::kAlgoSource});
}

}  // namespace

// Halves round away from zero, as std::round does. With 2 decimals 3.6789 becomes 367.89, then
// 368, then 3.68.
double materialRound(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

// Exposes the same unclamped model as the searches use, so values computed elsewhere agree with
// the stored curves.
DjordjevicSarkarPoint djordjevicSarkarAt(double dk, double df, double omega) {
  return wideband(dk, df, omega);
}

// ---- Searches
// -------------------------------------------------------------------------------------

namespace {

// αd and βd of the search, 0 where the model's Dk is negative.
void searchModelAt(double dk, double df, double omega, DjordjevicSarkarPoint& point,
                   double& alpha_d, double& beta_d) {
  point = wideband(dk, df, omega);
  // The comparison is false for NaN as well, so the square roots below see neither a negative nor
  // a NaN. `point` still carries the model's own values, whatever their sign.
  const bool positive = point.dk >= 0.0;
  alpha_d = positive ? std::sqrt(point.dk) * (omega * 0.5 / kSpeedOfLight) * point.df : 0.0;
  beta_d = positive ? std::sqrt(point.dk) * omega / kSpeedOfLight : 0.0;
}

}  // namespace

// Keeps Dk fixed and lowers Df in steps of 0.0001 from kLossBalanceDfStart until the measured loss
// exceeds conductor plus dielectric loss by at least 0.3 at each point of the top tenth of the
// band; 250 points are judged on the last 25. The unnamed phase constant plays no part. Both
// curves must already hold as many values as `f`. Returns whether Df left its start value.
bool searchDfByLossBalance(std::vector<double> alpha, std::vector<double> alpha_c,
                           std::vector<double>, std::vector<double> f, double dk, double& df,
                           std::vector<double>& dk_curve, std::vector<double>& df_curve) {
  const int n = static_cast<int>(f.size());
  // The top tenth of the band; a band too short for a tenth is judged whole.
  int top = static_cast<int>(std::round(n * 0.1));
  if (top < 1)
    top = n;
  double value = kLossBalanceDfStart;
  int pass = 0;
  // The pass limit bounds the walk: a band that never reaches the balance ends with Df 0.1 below
  // the start value.
  for (; pass < 1000; ++pass) {
    double smallest = std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; ++i) {
      DjordjevicSarkarPoint point;
      double alpha_d = 0.0, beta_d = 0.0;
      searchModelAt(dk, value, omegaOf(f[i]), point, alpha_d, beta_d);
      // Rewritten on each pass, so after a successful search the curves belong to the Df that is
      // returned: the loop breaks before the next decrement.
      dk_curve[i] = point.dk;
      df_curve[i] = point.df;
      if (i >= n - top)
        smallest = std::min(smallest, alpha[i] - alpha_c[i] - alpha_d);
    }
    if (smallest >= 0.3)
      break;
    value -= 1e-4;
  }
  df = value;
  // False means that the start value already met the balance. Df is then the start value itself
  // and not something the measurement determined, which the extractions pass on through
  // df_from_search_start.
  return pass > 0;
}

namespace {

const std::vector<double> kWithBoundaryTolerances = {1e-8, 1e-12, 1e-8, 1e-8, 1e-8, 1e-12};

// `x` holds Dk, then Df. An untouched trial has error 0 and would win the scan, but runTrials
// rethrows the failure before its caller can read one.
struct Trial {
  double error = 0.0;
  std::vector<double> x;
};

// One fixed-ratio fit of (Dk, Df): y = the phase constant of the mode with the larger excess,
// u = the other's.
Trial fixedRatioTrial(double a, double dk, double df, const std::vector<double>& smaller,
                      const std::vector<double>& larger, const std::vector<double>& f,
                      int max_iterations, int max_trial_iterations) {
  Trial trial;
  // Dk starts on its lower bound and Df inside its range. For Dk 4 and Df 0.005 the start is 3.96
  // and 0.001, within 3.96 to 4 and 0.0004 to 0.015.
  trial.x = {0.99 * dk, 0.2 * df};
  double error_sum = 0.0;
  // The upper bounds come before the lower ones. The larger-excess mode is passed first here, the
  // reverse of the five-parameter call in searchDkDfByPhaseRatio.
  NonlinearFitting_Withboundary(a, error_sum, larger, smaller, 2, max_iterations,
                                max_trial_iterations, 0.1, 1e-6, kWithBoundaryTolerances, trial.x,
                                f, {dk, 3.0 * df}, {0.99 * dk, 0.08 * df});
  // Squaring drops the sign, so trials are ranked by the size of their error sum.
  trial.error = error_sum * error_sum;
  return trial;
}

// The trials of one scan stage, run in parallel with their own samples; the first failure
// (in index order) is rethrown after the loop.
std::vector<Trial> runTrials(const std::vector<double>& ratios, double dk, double df,
                             const std::vector<double>& smaller, const std::vector<double>& larger,
                             const std::vector<double>& f) {
  const int count = static_cast<int>(ratios.size());
  // Sized before the loop so that each iteration writes to its own slot alone and the threads need
  // no lock.
  std::vector<Trial> trials(count);
  std::vector<std::exception_ptr> errors(count);
#pragma omp parallel for schedule(dynamic)
  for (int k = 0; k < count; ++k) {
    // An exception must not leave the body of an OpenMP loop, or the program ends. Each one is
    // kept under its index instead, which also makes the reported failure independent of thread
    // timing.
    try {
      trials[k] = fixedRatioTrial(ratios[k], dk, df, smaller, larger, f, 300, 3000);
    } catch (...) {
      errors[k] = std::current_exception();
    }
  }
  for (const std::exception_ptr& error : errors)
    if (error)
      std::rethrow_exception(error);
  return trials;
}

// On a tie the lowest index wins, so the scan's result does not depend on the order in which
// trials finished.
int firstSmallest(const std::vector<double>& values) {
  return static_cast<int>(std::min_element(values.begin(), values.end()) - values.begin());
}

}  // namespace

// `dk` goes in as the extracted value and comes out refined; `df` is output only. The loss balance
// gives a first Df, the ratio of the modes' excess phase sets the limits of a five-parameter fit,
// and a scan over fixed ratios may then replace its result. The curves must hold as many values as
// the longer of `f` and `full_f`.
void searchDkDfByPhaseRatio(std::vector<double> alpha, std::vector<double> alpha_c,
                            std::vector<double> beta1, std::vector<double> beta2,
                            std::vector<double> f, double& dk, double& df,
                            std::vector<double>& dk_curve, std::vector<double>& df_curve,
                            std::vector<double> full_f, bool* df_from_search_start) {
  static const char kFunction[] = "Core::searchDkDfByPhaseRatio";
  const int n = static_cast<int>(f.size());
  // The curves serve as working space here; the loop at the end writes them again for the final Dk
  // and Df over `full_f`.
  const bool moved = searchDfByLossBalance(alpha, alpha_c, beta1, f, dk, df, dk_curve, df_curve);
  if (df_from_search_start)
    *df_from_search_start = !moved;
  // A negative Df would reverse the bounds of the fit below.
  if (df < 0.0)
    fail(tr("Bad data or unreasonable settings lead to a wrong result!"), kFunction, __LINE__);

  // Excess ratio of the two modes' phase constants over the dielectric one.
  std::vector<double> ratio(n);
  double mean = 0.0;
  for (int i = 0; i < n; ++i) {
    DjordjevicSarkarPoint point;
    double alpha_d = 0.0, beta_d = 0.0;
    searchModelAt(dk, df, omegaOf(f[i]), point, alpha_d, beta_d);
    // Both excesses are taken over the same dielectric β, so the ratio compares what the
    // conductors add to each mode.
    ratio[i] = (beta1[i] - beta_d) / (beta2[i] - beta_d);
    mean += ratio[i];
  }
  mean /= n;
  // Turns the ratio into smaller over larger excess, so a mean of 1.25 leaves values near 0.8.
  // `mean` itself is not inverted, because it decides further down which mode has the larger
  // excess.
  if (mean > 1.0)
    for (double& r : ratio) r = 1.0 / r;

  std::vector<double> trend(3);
  NonlinearFitting_betaRatio(ratio, 0.1, 1e-8, {1e-5, 1e-16, 1e-5, 1e-5, 1e-5, 1e-16}, trend, f);
  // The second fitted coefficient selects the range for the exponent of the five-parameter fit
  // and, when above 1, allows the scan.
  const double p = trend[1];

  // The three lines belong together and must split p at the same places: up to 0.5 the range is
  // 0.1 to 0.5, below 1 it is 0.5 to 1, and from 1 up it is 1 to 1.5. For p = 0.7 the fit starts
  // at 0.5, the lower end.
  const double exponent_low = p <= 0.5 ? 0.1 : p < 1.0 ? 0.5 : 1.0;
  const double exponent_high = p <= 0.5 ? 0.5 : p < 1.0 ? 1.0 : 1.5;
  const double exponent_start = p <= 0.5 ? 0.5 : p < 1.0 ? 0.5 : 1.0;
  const double ratio_max = *std::max_element(ratio.begin(), ratio.end());
  // Dk, Df, an amplitude, the exponent and the ratio offset, in the order both bound vectors
  // follow. For Dk 3.5 and Df 0.01 the bounds allow 3.514 to 3.535 and 0.0085 to 0.0095.
  std::vector<double> x = {1.004 * dk, 0.9 * df, 0.1, exponent_start, 0.8};
  const std::vector<double> lower = {1.004 * dk, 0.85 * df, 0.0, exponent_low, 0.8};
  // The offset's limit is the largest ratio rounded up to a tenth: 0.87 gives 0.9, and 0.74 gives
  // 0.8, which just passes the check below, while 0.65 gives 0.7 and is refused.
  const std::vector<double> upper = {1.01 * dk, 0.95 * df, 1.0, exponent_high,
                                     std::ceil(10.0 * ratio_max) / 10.0};
  // The ratio offset starts at 0.8: modes whose excesses differ more leave it no room.
  if (!(upper[4] >= lower[4]))
    fail(tr("The smaller excess phase constant of the two modes is at most %1 times the larger, "
            "below the 0.8 the dual-mode fit allows: the pair does not suit the dual mode; use "
            "the single mode.")
             .arg(ratio_max, 0, 'f', 2),
         kFunction, __LINE__);
  // With a mean of exactly 1 neither mode has the larger excess. The fit is skipped and the start
  // values, 1.004 × Dk and 0.9 × Df, go on to the rounding.
  if (mean != 1.0) {
    const bool first_smaller = mean < 1.0;
    double error_sum = 0.0;
    // The smaller-excess mode goes first and the larger second; `mean` below 1 means that beta1 is
    // the smaller.
    NonlinearFitting_Withboundary(0.0, error_sum, first_smaller ? beta1 : beta2,
                                  first_smaller ? beta2 : beta1, 5, 3000, 1200, 0.1, 1e-12,
                                  kWithBoundaryTolerances, x, f, upper, lower);
  }
  // Rounded before the scan, so the bounds of the scan's trials derive from the four-decimal
  // values.
  dk = materialRound(x[0], 4);
  df = materialRound(x[1], 4);

  if (df < 0.007 && p > 1.0) {
    // The scan's ratios from 1 up relate the larger excess to the smaller: the larger-excess mode
    // is the one fitted. With the modes the other way round every ratio above 1 would fit worse
    // than 1 itself, where the model no longer holds the dielectric at all.
    const std::vector<double>& larger = mean > 1.0 ? beta1 : beta2;
    const std::vector<double>& smaller = mean > 1.0 ? beta2 : beta1;
    std::vector<double> coarse(201);
    // 201 ratios from 1.000 to 2.000 in steps of 0.005.
    for (int k = 0; k <= 200; ++k) coarse[k] = 1.0 + 0.005 * k;
    const std::vector<Trial> coarse_trials = runTrials(coarse, dk, df, smaller, larger, f);
    std::vector<double> errors(coarse_trials.size());
    for (size_t k = 0; k < errors.size(); ++k) errors[k] = coarse_trials[k].error;
    const int best = firstSmallest(errors);
    // Masks the winner so that the same search finds the runner-up. Its true error is lost here,
    // so `best` must be taken first.
    errors[best] = 1e8;
    const int runner_up = firstSmallest(errors);
    const double from = coarse[best];
    const double to = coarse[runner_up];
    std::vector<double> refined(21);
    // 21 ratios from the best to the runner-up, both included. The step is negative when the
    // runner-up lies below. Between 1.100 and 1.105 it is 0.00025.
    for (int j = 0; j <= 20; ++j) refined[j] = from + j * (to - from) / 20.0;
    const std::vector<Trial> refined_trials = runTrials(refined, dk, df, smaller, larger, f);
    std::vector<double> refined_errors(refined_trials.size());
    for (size_t j = 0; j < refined_errors.size(); ++j) refined_errors[j] = refined_trials[j].error;
    const double best_ratio = refined[firstSmallest(refined_errors)];
    // At a ratio of 1 the model holds no dielectric: its fit returns its start values, which are
    // no result, and the values before the scan stand.
    if (best_ratio != 1.0) {
      // The two iteration limits are the reverse of the scan's: 3000 and 300 here against 300 and
      // 3000 there.
      const Trial final_fit = fixedRatioTrial(best_ratio, dk, df, smaller, larger, f, 3000, 300);
      dk = materialRound(final_fit.x[0], 4);
      df = materialRound(final_fit.x[1], 4);
    }
  }

  // Evaluated from the rounded Dk and Df, so the curves agree with the two values handed back.
  for (size_t i = 0; i < full_f.size(); ++i) {
    const DjordjevicSarkarPoint point = wideband(dk, df, omegaOf(full_f[i]));
    dk_curve[i] = point.dk;
    df_curve[i] = point.df;
  }
}

// ---- Dk/Df extraction
// -----------------------------------------------------------------------------

AnalysisBand materialCharacterizationAnalysisBand(const std::vector<double>& freqs_ghz,
                                                  double edge_ghz) {
  static const char kFunction[] = "Core::materialCharacterizationAnalysisBand";
  // Returns 0 when no point reaches the limit. An edge beyond the last measured point thus gives a
  // band ending at 0, which the check below refuses.
  const auto first_at_or_above = [&freqs_ghz](double limit) {
    const auto it =
        std::find_if(freqs_ghz.begin(), freqs_ghz.end(), [limit](double f) { return f >= limit; });
    return it == freqs_ghz.end() ? 0 : static_cast<int>(it - freqs_ghz.begin());
  };
  // The end is exclusive: the point at the edge is left out. On a sweep from 0 Hz in 0.1 GHz steps
  // with an edge of 10 GHz the band is points 1 to 99.
  AnalysisBand band{first_at_or_above(0.1), first_at_or_above(edge_ghz)};
  // The edge test is needed beside the count: with a sweep that ends below 0.1 GHz the first index
  // falls back to 0, and a still lower edge could then yield a positive count. Written negated, it
  // refuses a NaN edge too.
  if (!(edge_ghz >= 0.1) || band.size() < 5)
    fail(tr("The band from 0.1 GHz to %1 GHz holds %2 frequency points; at least 5 are needed.")
             .arg(edge_ghz)
             .arg(std::max(0, band.size())),
         kFunction, __LINE__);
  return band;
}

// Cuts the band, derives α and β, fits conductor loss and Dk, then searches Df with that Dk held.
// It stores dk_ and df_ as they are; the roughness step reads them at this precision and rounds
// them afterwards.
void materialCharacterizationCalculateDkDfSingleMode(
    const PelzoParameterMatrix& measured, const MaterialCharacterizationSettings& settings,
    MaterialCharacterizationResult& result, bool* df_from_search_start) {
  // The line constants are averaged over counts of points, which must stand for equal spans.
  const PelzoParameterMatrix input = materialCharacterizationUniformSweep(measured);
  const AnalysisBand band = materialCharacterizationAnalysisBand(
      input.getFreqValues(FrequencyGHz), settings.truncationFreq_.valueIn(FrequencyGHz));
  const PelzoParameterMatrix copy = bandCopy(input, band);
  const int m = band.size();
  const double length = settings.dutLength_.valueIn(LengthM);
  std::vector<double> alpha(m), beta(m), alpha_c(m);
  // The phase offsets are derived from the whole sweep, because the band copy no longer holds the
  // points below 0.1 GHz.
  extractLineConstants(copy, length, alpha, beta, alpha_c,
                       materialCharacterizationBandPhaseOffsets(input, band, length, false));
  const std::vector<double> f = hertzOf(copy);
  const double dk = fitConductorLossAndRawDk(f, alpha, beta, alpha_c);
  refuseImpossibleDk(dk, "Core::materialCharacterizationCalculateDkDfSingleMode",
                     MaterialReport::kAlgoSource);
  double df = 0.0;
  // Working space for the search. The single mode stores no curves here; its roughness step does.
  std::vector<double> dk_curve(std::max<size_t>(input.getNumFreqs(), m));
  std::vector<double> df_curve(dk_curve.size());
  const bool moved = searchDfByLossBalance(alpha, alpha_c, beta, f, dk, df, dk_curve, df_curve);
  if (df_from_search_start)
    *df_from_search_start = !moved;
  result.dk_ = dk;
  result.df_ = df;
}

// Takes the same path as the single mode up to Dk, then uses the phase constants of both modes to
// settle Dk and Df together. It also fills dkVector_ and dfVector_.
void materialCharacterizationCalculateDkDfDualMode(const PelzoParameterMatrix& measured,
                                                   const MaterialCharacterizationSettings& settings,
                                                   MaterialCharacterizationResult& result,
                                                   bool* df_from_search_start) {
  const PelzoParameterMatrix input = materialCharacterizationUniformSweep(measured);
  const AnalysisBand band = materialCharacterizationAnalysisBand(
      input.getFreqValues(FrequencyGHz), settings.truncationFreq_.valueIn(FrequencyGHz));
  const PelzoParameterMatrix copy = bandCopy(input, band);
  const int m = band.size();
  const double length = settings.dutLength_.valueIn(LengthM);
  // alpha_cd is the conductor loss that the fit smooths and the search subtracts; alpha_c is one
  // mode's attenuation and is not used further.
  std::vector<double> alpha_d(m), beta_d(m), alpha_c(m), beta_c(m), alpha_cd(m);
  extractLineConstantsFourPort(copy, length, alpha_d, beta_d, alpha_c, beta_c, alpha_cd,
                               materialCharacterizationBandPhaseOffsets(input, band, length, true));
  const std::vector<double> f = hertzOf(copy);
  double dk = fitConductorLossAndRawDk(f, alpha_d, beta_d, alpha_cd);
  refuseImpossibleDk(dk, "Core::materialCharacterizationCalculateDkDfDualMode",
                     MaterialReport::kAlgoSource);
  double df = 0.0;
  // The curves belong to the measured points.
  const std::vector<double> full_f = hertzOf(measured);
  // Must hold the longer of the two grids: the loss balance writes one value per band point, the
  // final curves one per measured point.
  std::vector<double> dk_curve(std::max<size_t>(full_f.size(), m), 0.0);
  std::vector<double> df_curve(dk_curve.size(), 0.0);
  searchDkDfByPhaseRatio(alpha_d, alpha_cd, beta_d, beta_c, f, dk, df, dk_curve, df_curve, full_f,
                         df_from_search_start);
  // Drops the surplus when the band has more points than the measurement, so that the curves pair
  // with the measured frequencies.
  dk_curve.resize(full_f.size());
  df_curve.resize(full_f.size());
  result.dkVector_ = QVector<double>(dk_curve.begin(), dk_curve.end());
  result.dfVector_ = QVector<double>(df_curve.begin(), df_curve.end());
  result.dk_ = dk;
  result.df_ = df;
}

// ---- Roughness level
// ------------------------------------------------------------------------------

void materialCharacterizationSmoothConductorLossFromRlgc(PelzoParameterMatrix smooth_band,
                                                         double length, Mesh::RlgcData rlgc,
                                                         std::vector<double>& alpha,
                                                         std::vector<double>& beta,
                                                         std::vector<double>& alpha_c,
                                                         const LinePhaseOffsets& offsets) {
  const std::vector<double> f = hertzOf(smooth_band);
  const int n = static_cast<int>(f.size());
  // α and β exactly as the line constants give them; their αc is replaced below.
  std::vector<double> unused(n);
  extractLineConstants(smooth_band, length, alpha, beta, unused, offsets);

  // Four ports are two coupled conductors; otherwise only the first conductor's own elements are
  // read.
  const bool pair = rlgc.portCount == 4;
  const int points = rlgc.freq.size();
  const std::vector<double> grid(rlgc.freq.begin(), rlgc.freq.end());
  // One element's pair component over the RLGC grid, interpolated onto f.
  const auto element = [&](const QVector<Mesh::RlgcData::Matrix>& set, int i, int j, bool second) {
    std::vector<double> values(points);
    for (int p = 0; p < points; ++p) {
      const std::complex<double> v = set[p][i][j];
      // Each element packs two quantities: for `rl` the real part is L and the imaginary part R,
      // and for `gc` the real part is C.
      values[p] = second ? v.imag() : v.real();
    }
    // The RLGC frequencies must be in Hz like f, since the two are matched by value.
    return interpolated(grid, values, f);
  };
  const std::vector<double> l11 = element(rlgc.rl, 0, 0, false);
  const std::vector<double> r11 = element(rlgc.rl, 0, 0, true);
  const std::vector<double> c11 = element(rlgc.gc, 0, 0, false);
  std::vector<double> l12(n, 0.0), r12(n, 0.0), c12(n, 0.0);
  if (pair) {
    l12 = element(rlgc.rl, 0, 1, false);
    r12 = element(rlgc.rl, 0, 1, true);
    c12 = element(rlgc.gc, 0, 1, false);
  }
  for (int k = 0; k < n; ++k) {
    // The differential mode of a pair, else the first conductor.
    const double r = pair ? 2.0 * (r11[k] - r12[k]) : r11[k];
    // Only the first row of the matrices is used, which treats the two conductors of the pair as
    // alike.
    const double l = pair ? 2.0 * (l11[k] - l12[k]) : l11[k];
    const double c = pair ? (c11[k] - c12[k]) / 2.0 : c11[k];
    // αc = R / 2 × √(C / L), the low-loss form: 10 Ω/m, 350 nH/m and 140 pF/m give 5 × 0.02 = 0.1
    // Np/m. The complex root turns a negative C / L into a loss of 0 instead of NaN.
    alpha_c[k] = ((r / 2.0) * std::sqrt(std::complex<double>(c / l, 0.0))).real();
  }
}

namespace {

[[noreturn]] void refuseUnmatchedSmoothModel() {
  fail(tr("The roughness level could not be determined: the smooth model does not match the "
          "measurement."),
       "Core::materialCharacterizationCalculateRoughnessLevel", __LINE__);
}

// A sphere count that is not a number: the smooth model's loss does not explain the measured one
// (for instance the model of another line, or a conductor loss of zero).
double determinedSphereCount(double count) {
  if (!std::isfinite(count))
    refuseUnmatchedSmoothModel();
  return count;
}

// Nor does a count whose roughness factor 1 + N s(ω) turns negative inside the band: it says that
// the measured conductor loss is negative there, the smooth model's copper losing more than the
// whole measured line (a model of another, lossier or shorter line). `s` holds s(ω) of the band.
double matchingSphereCount(double count, const std::vector<double>& s) {
  // Must come first: a NaN would compare false below and slip through.
  determinedSphereCount(count);
  // A negative count lowers the factor most where s is largest, so testing that one point covers
  // the band. With s at most 0.02, a count of −40 leaves 0.2 and passes, while −60 gives −0.2 and
  // is refused.
  const double s_max = s.empty() ? 0.0 : *std::max_element(s.begin(), s.end());
  if (1.0 + count * s_max < 0.0)
    refuseUnmatchedSmoothModel();
  return count;
}

// The two bands of the roughness step: the input's and the smooth model's, to the same edge.
struct RoughnessBands {
  // The order of the members matters: roughnessBands fills them by position. Each set of offsets
  // is valid only with the band it was derived for.
  PelzoParameterMatrix input;
  PelzoParameterMatrix smooth;
  LinePhaseOffsets input_offsets;
  LinePhaseOffsets smooth_offsets;
};

RoughnessBands roughnessBands(const PelzoParameterMatrix& measured,
                              const PelzoParameterMatrix& smooth_model,
                              const MaterialCharacterizationSettings& settings) {
  static const char kFunction[] = "Core::materialCharacterizationCalculateRoughnessLevel";
  // As for the Dk and Df: the averages over points need equal steps.
  const PelzoParameterMatrix input = materialCharacterizationUniformSweep(measured);
  const PelzoParameterMatrix smooth = materialCharacterizationUniformSweep(smooth_model);
  const std::vector<double> input_f = input.getFreqValues(FrequencyGHz);
  const std::vector<double> smooth_f = smooth.getFreqValues(FrequencyGHz);
  // Without the lower of the two, a truncation frequency above the measurement would find no end
  // point and be refused. Measured to 20 GHz with a truncation at 40 GHz, the band ends just
  // before the 20 GHz point.
  const double edge = std::min(input_f.back(), settings.truncationFreq_.valueIn(FrequencyGHz));
  // The smooth band ends before the first smooth point at or above the edge: it must exist.
  if (smooth_f.empty() || smooth_f.back() < edge)
    fail(tr("The smooth model ends at %1 GHz, below the band edge of %2 GHz.")
             .arg(smooth_f.empty() ? 0.0 : smooth_f.back())
             .arg(edge),
         kFunction, __LINE__);
  const AnalysisBand input_band = materialCharacterizationAnalysisBand(input_f, edge);
  const AnalysisBand smooth_band = materialCharacterizationAnalysisBand(smooth_f, edge);
  const double length = settings.dutLength_.valueIn(LengthM);
  const bool dual = settings.mode_ == MaterialCharacterizationMode::Dual;
  RoughnessBands bands{bandCopy(input, input_band), bandCopy(smooth, smooth_band),
                       materialCharacterizationBandPhaseOffsets(input, input_band, length, dual),
                       materialCharacterizationBandPhaseOffsets(smooth, smooth_band, length, dual)};
  bands.smooth.setFreq(bands.smooth.getFreqValues(FrequencyHz), FrequencyHz);
  return bands;
}

}  // namespace

// Needs dk_ and df_ from the extraction and keeps them fixed; only the sphere count is solved for,
// directly by least squares.
void materialCharacterizationCalculateRoughnessDualMode(
    const PelzoParameterMatrix& input, const PelzoParameterMatrix& smooth,
    const MaterialCharacterizationSettings& settings, MaterialCharacterizationResult& result) {
  const RoughnessBands bands = roughnessBands(input, smooth, settings);
  const double length = settings.dutLength_.valueIn(LengthM);
  const std::vector<double> f = hertzOf(bands.input);
  const std::vector<double> smooth_f = hertzOf(bands.smooth);
  const int w = static_cast<int>(f.size());
  const int ws = static_cast<int>(smooth_f.size());
  std::vector<double> alpha_m(w), beta(w), alpha_cm(w), beta_cm(w), alpha_c(w);
  extractLineConstantsFourPort(bands.input, length, alpha_m, beta, alpha_cm, beta_cm, alpha_c,
                               bands.input_offsets);
  std::vector<double> alpha_s(ws), beta_s(ws), alpha_cs(ws), beta_cs(ws), alpha_c_s(ws);
  extractLineConstantsFourPort(bands.smooth, length, alpha_s, beta_s, alpha_cs, beta_cs, alpha_c_s,
                               bands.smooth_offsets);
  // The model and the measurement have different frequency grids, so the model's loss is brought
  // onto the measured points before the two are divided.
  const std::vector<double> alpha_s_band = interpolated(smooth_f, alpha_s, f);

  const double dk = result.dk_;
  const double df = result.df_;
  std::vector<double> ratio(w), s(w);
  for (int i = 0; i < w; ++i) {
    const double omega = omegaOf(f[i]);
    const double alpha_d = dielectricLoss(dk, df, omega);
    // The conductor loss of the measured line over that of the smooth model, the same dielectric
    // loss being taken off both. Losses of 5 and 4 with a dielectric part of 2 give 3 / 2 = 1.5.
    ratio[i] = (alpha_m[i] - alpha_d) / (alpha_s_band[i] - alpha_d);
    s[i] = snowball(omega);
  }
  // The count is checked before the assignment, so a refused model leaves the result as it was.
  result.roughnessLevel_ =
      roughnessLevelOf(matchingSphereCount(leastSquaresSphereCount(ratio, s), s));
  result.dk_ = materialRound(dk, 2);
  result.df_ = materialRound(df, 4);
  emitMessageOutput(MessageLevel::Info, tr("Roughness level calculated successfully."));
}

// Unlike the dual mode, this fits Df, Dk and the sphere count together, so it replaces the
// extracted Dk and Df and also writes the curves. The least-squares count only supplies the start
// value.
void materialCharacterizationCalculateRoughnessSingleMode(
    const PelzoParameterMatrix& input, const PelzoParameterMatrix& smooth,
    const MaterialCharacterizationSettings& settings, MaterialCharacterizationResult& result) {
  const RoughnessBands bands = roughnessBands(input, smooth, settings);
  const double length = settings.dutLength_.valueIn(LengthM);
  const std::vector<double> f = hertzOf(bands.input);
  const std::vector<double> smooth_f = hertzOf(bands.smooth);
  const int w = static_cast<int>(f.size());
  const int ws = static_cast<int>(smooth_f.size());
  std::vector<double> alpha_m(w), beta_m(w), alpha_c_m(w);
  extractLineConstants(bands.input, length, alpha_m, beta_m, alpha_c_m, bands.input_offsets);
  std::vector<double> alpha_s(ws), beta_s(ws), alpha_cs(ws);
  // Decides where the smooth conductor loss comes from: R, L and C of the field solver when they
  // are stored, otherwise the model's S-parameters.
  const bool with_rlgc = result.smoothRlgcData_.has_value();
  if (with_rlgc)
    materialCharacterizationSmoothConductorLossFromRlgc(bands.smooth, length,
                                                        *result.smoothRlgcData_, alpha_s, beta_s,
                                                        alpha_cs, bands.smooth_offsets);
  else
    extractLineConstants(bands.smooth, length, alpha_s, beta_s, alpha_cs, bands.smooth_offsets);
  const std::vector<double> alpha_s_band = interpolated(smooth_f, alpha_s, f);
  const std::vector<double> alpha_cs_band =
      with_rlgc ? interpolated(smooth_f, alpha_cs, f) : std::vector<double>();

  const double dk = result.dk_;
  const double df = result.df_;
  std::vector<double> omega(w), a_c(w), ratio(w), s(w);
  for (int i = 0; i < w; ++i) {
    omega[i] = omegaOf(f[i]);
    const double alpha_d = dielectricLoss(dk, df, omega[i]);
    // Without RLGC data the conductor loss is the smooth model's total loss less the dielectric
    // part, so it depends on the extracted Dk and Df.
    a_c[i] = with_rlgc ? alpha_cs_band[i] : alpha_s_band[i] - alpha_d;
    ratio[i] = (alpha_m[i] - alpha_d) / a_c[i];
    s[i] = snowball(omega[i]);
  }
  // Checked before the fit because it is both the start value and the centre of the bounds.
  const double n0 = determinedSphereCount(leastSquaresSphereCount(ratio, s));
  // Df comes first here and Dk second, the opposite of the dual-mode fits; the third value may
  // move 10 either way, so a start of 60 allows 50 to 70.
  std::vector<double> x = {0.9 * df, 1.004 * dk, n0};
  NonlinearFitting_DkDf_N(omega, alpha_m, beta_m, a_c, 3, 0.1, 1e-12, kRoughnessTolerances, x,
                          {0.95 * df, 1.01 * dk, n0 + 10.0}, {0.85 * df, 1.004 * dk, n0 - 10.0});
  for (const double value : x) determinedSphereCount(value);
  // The fit can move the count away from n0, so the sign of the roughness factor is judged on the
  // final value.
  matchingSphereCount(x[2], s);

  const std::vector<double> full_f = hertzOf(input);
  QVector<double> dk_curve(static_cast<int>(full_f.size()));
  QVector<double> df_curve(dk_curve.size());
  for (int i = 0; i < dk_curve.size(); ++i) {
    // Uses the fitted values before rounding. The curves can therefore differ slightly from what
    // the stored dk_ and df_ would give.
    const DjordjevicSarkarPoint point = wideband(x[1], x[0], omegaOf(full_f[i]));
    dk_curve[i] = point.dk;
    df_curve[i] = point.df;
  }
  result.dkVector_ = dk_curve;
  result.dfVector_ = df_curve;
  result.dk_ = materialRound(x[1], 2);
  result.df_ = materialRound(x[0], 4);
  result.roughnessLevel_ = roughnessLevelOf(x[2]);
  emitMessageOutput(MessageLevel::Info, tr("Roughness level calculated successfully."));
}

}  // namespace Core
