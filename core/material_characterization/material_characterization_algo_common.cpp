// The FEXT step response, the effective Dk and the THRU pipeline of the EUL FEXT method.
#include "core/material_characterization/material_characterization_algo_common.h"

#include "core/material_characterization/material_characterization_numerics.h"
#include "core/material_characterization/material_characterization_report_p.h"
#include "core/material_characterization/material_characterization_steps_p.h"
#include "core/material_characterization/material_characterization_sweep.h"
#include "libraries/math/complex_acosh.h"
#include "libraries/math/pelzo_math.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

namespace Core {

namespace {

using cplx = std::complex<double>;
using namespace MaterialModel;
using namespace MaterialSteps;
using MaterialReport::failIn;
using MaterialReport::tr;

constexpr char kSource[] = "core/material_characterization/material_characterization_algo_common";
constexpr MaterialFits::FitName kAlphaCFit{"Core::NonlinearFitting_alphaC_common", kSource};
constexpr MaterialFits::FitName kRawDkFit{"Core::NonlinearFitting_RawDk_common", kSource};
constexpr MaterialFits::FitName kDkDfNFit{"Core::NonlinearFitting_DkDf_N_common", kSource};

// The step response's spectrum stops here at the latest; a finer step would need more memory
// than a workstation has (10 million points take 160 MB per complex vector).
constexpr double kMaxStepResponsePoints = 1e7;

// x of a symmetric line between ports a and b: the chain terms A and D, both from S(a, a).
cplx lineTransmission(const PelzoParameterMatrix& m, int a, int b, pelzo_uint64 k) {
  const cplx saa(m.getRe(a, a, k), m.getIm(a, a, k));
  const cplx sab(m.getRe(a, b, k), m.getIm(a, b, k));
  const cplx sba(m.getRe(b, a, k), m.getIm(b, a, k));
  const cplx x = ((1.0 + saa) * (1.0 - saa) + sab * sba) / sba / 2.0;
  return std::exp(-complexAcosh(x));
}

// Half the model's FEXT spectrum, 0.5 (T_B − T_A), at its own points, resampled onto the grid.
std::vector<cplx> modelFextOnGrid(const PelzoParameterMatrix& m, const std::vector<double>& f,
                                  const std::vector<double>& grid) {
  const size_t p = f.size();
  std::vector<double> re(p), im(p);
  for (size_t k = 0; k < p; ++k) {
    const cplx v = 0.5 * (lineTransmission(m, 2, 3, k) - lineTransmission(m, 0, 1, k));
    re[k] = v.real();
    im[k] = v.imag();
  }
  const std::vector<double> re_grid = interpolated(f, re, grid);
  const std::vector<double> im_grid = interpolated(f, im, grid);
  std::vector<cplx> out(grid.size());
  for (size_t i = 0; i < grid.size(); ++i) out[i] = cplx(re_grid[i], im_grid[i]);
  return out;
}

// The measured FEXT element (victim far end from aggressor near end) alone, as a 1-port on
// the matrix's own points, so that only that element is resampled.
PelzoParameterMatrix measuredFextElement(PelzoParameterMatrix m) {
  static const char kFunction[] = "Core::calculateFextStepResponse";
  if (m.getPortDefinitionType() != PortDefinitionSingleEnded)
    m.convertPortDefinitionType(PortDefinitionSingleEnded,
                                PelzoParameterMatrix::PortDefinitionMappings());
  const int ports = m.getNumPorts();
  if (ports != 2 && ports != 4)
    failIn(tr("Parameter matrix not supported."), kFunction, kSource, __LINE__);
  const int row = ports == 4 ? 3 : 1;
  const pelzo_uint64 p = m.getNumFreqs();
  std::vector<double> re(p), im(p);
  for (pelzo_uint64 k = 0; k < p; ++k) {
    re[k] = m.getRe(row, 0, k);
    im[k] = m.getIm(row, 0, k);
  }
  std::vector<double> f = m.getFreqValues(FrequencyHz);
  // Far-end crosstalk vanishes toward DC. A sweep that starts well above it (more than its own
  // first steps) would otherwise hold its first value down to DC, which lifts the whole step
  // response; the resampling then runs from 0 at DC to the first measured point.
  if (f.size() >= 3 && f[0] > 2.0 * (f[2] - f[1])) {
    f.insert(f.begin(), 0.0);
    re.insert(re.begin(), 0.0);
    im.insert(im.begin(), 0.0);
  }
  PelzoParameterMatrix element = m;
  element.setNumPorts(1);
  element.setFreq(std::move(f), FrequencyHz);
  element.setReIm(std::move(re), std::move(im));
  return element;
}

// Dk of the Djordjevic–Sarkar model's dielectric attenuation, 0 where its Dk(ω) is negative.
double dielectricLossClamped(double dk, double df, double omega) {
  const DjordjevicSarkarPoint point = djordjevicSarkarAt(dk, df, omega);
  return point.dk >= 0.0 ? std::sqrt(point.dk) * (omega * 0.5 / kSpeedOfLight) * point.df : 0.0;
}

double thruLength(const EulFextSettings& settings, const char* function) {
  const double length = settings.thruDutLength_.valueIn(LengthM);
  if (!(length > 0.0))
    failIn(tr("The THRU DUT length must be greater than zero."), function, kSource, __LINE__);
  return length;
}

// The THRU's band edge: its last frequency, at most 20 GHz, and below the frequency where its
// through path sinks into the noise, past which its phase loses turns.
double thruBandEdgeGhz(const PelzoParameterMatrix& thru, double* noise_edge_ghz = nullptr) {
  const double edge = std::min(thru.getFreqValues(FrequencyGHz).back(), 20.0);
  const double noise = materialCharacterizationNoiseEdge(thru, 0, 1) / 1e9;
  if (noise_edge_ghz)
    *noise_edge_ghz = noise;
  return std::min(edge, noise);
}

}  // namespace

// ---- FEXT step response and effective Dk ---------------------------------------------------

void calculateFextStepResponse(PelzoParameterMatrix matrix, double rise_time,
                               std::vector<double>& time, std::vector<double>& response,
                               bool use_model, double delay) {
  static const char kFunction[] = "Core::calculateFextStepResponse";
  const std::vector<double> f = matrix.getFreqValues(FrequencyHz);
  const QString too_few =
      tr("The S-parameters need at least three increasing frequency points "
         "for the FEXT step response.");
  if (f.size() < 3 || !(f[2] > f[1]))
    failIn(too_few, kFunction, kSource, __LINE__);
  const double df = f[2] - f[1];
  if (std::max(f.back(), 2.5e11) / df > kMaxStepResponsePoints)
    failIn(tr("The frequency step of %1 Hz is too fine for the FEXT step response.").arg(df),
           kFunction, kSource, __LINE__);

  // The grid from 0 Hz by repeated addition of df up to the first value at or above f_last;
  // room for the roll-off to 250 GHz is made at once.
  const size_t extended = static_cast<size_t>(std::max(f.back(), 2.5e11) / df) + 3;
  std::vector<double> grid(1, 0.0);
  grid.reserve(extended);
  while (grid.back() < f.back()) grid.push_back(grid.back() + df);
  if (grid.size() < 3)
    failIn(too_few, kFunction, kSource, __LINE__);

  std::vector<cplx> w;
  if (use_model) {
    if (matrix.getNumPorts() != 4)
      failIn(tr("Parameter matrix not supported."), kFunction, kSource, __LINE__);
    w = modelFextOnGrid(matrix, f, grid);
    for (cplx& v : w) v *= 0.5;
  } else {
    PelzoParameterMatrix element = measuredFextElement(std::move(matrix));
    element.interpolate(grid);
    w.resize(grid.size());
    for (size_t i = 0; i < grid.size(); ++i)
      w[i] = 0.5 * cplx(element.getRe(0, 0, i), element.getIm(0, 0, i));
  }
  w[0] = std::abs(w[0]) * cplx(std::cos(kPi / 4.0), std::sin(kPi / 4.0));

  // Roll-off to at least 250 GHz.
  w.reserve(extended);
  const double f_g = grid.back();
  const cplx w_g = w.back();
  while (2.0 * grid.back() < 5e11) {
    const double next = grid.back() + df;
    grid.push_back(next);
    w.push_back(w_g * std::exp(-(next - f_g) / next));
  }

  // Written into the caller's vectors, so that a caller reusing them saves their allocation.
  const size_t n = grid.size();
  time.resize(2 * n - 2);
  std::vector<cplx> out(2 * n - 2);
  int status = 0;
  if (!pelzoCalculateStepTdr(n, w.data(), grid.data(), time.data(), out.data(), rise_time, delay,
                             50.0, false, &status, true))
    failIn(tr("The FEXT step response could not be calculated."), kFunction, kSource, __LINE__);
  response.resize(out.size());
  for (size_t i = 0; i < out.size(); ++i) response[i] = out[i].real();
}

void findFextPeak(std::vector<double> time, std::vector<double> response, double limit,
                  double& peak, double& peak_time) {
  const auto reached =
      std::find_if(time.begin(), time.end(), [limit](double t) { return t >= limit; });
  const size_t end = reached == time.end() ? 0 : static_cast<size_t>(reached - time.begin());
  peak = 0.0;
  for (size_t k = 0; k < end && k < response.size(); ++k) {
    if (std::abs(response[k]) > std::abs(peak)) {
      peak = response[k];
      peak_time = time[k];
    }
  }
}

void calculateEffectiveDkAt1GHz(PelzoParameterMatrix matrix, double length, double& effective_dk) {
  static const char kFunction[] = "Core::calculateEffectiveDkAt1GHz";
  if (!(length > 0.0))
    failIn(tr("The THRU DUT length must be greater than zero."), kFunction, kSource, __LINE__);
  const std::vector<double> f = matrix.getFreqValues(FrequencyHz);
  if (f.empty())
    return;
  const auto above = std::find_if(f.begin(), f.end(), [](double v) { return v > 1e9; });
  const size_t j = above == f.end() ? 0 : static_cast<size_t>(above - f.begin());
  // The phase is followed over the points where it is a number (a line's S21 at 0 Hz may be
  // none), so that one such point does not spoil all that follow it.
  std::vector<double> followed_f, phase, loss;
  size_t j_followed = f.size();
  for (size_t k = 0; k < f.size(); ++k) {
    const double angle = matrix.getAngle(1, 0, k) * kPi / 180.0;
    if (!std::isfinite(angle) || !std::isfinite(f[k]))
      continue;
    if (k == j)
      j_followed = phase.size();
    followed_f.push_back(f[k]);
    phase.push_back(angle);
    loss.push_back(-std::log(std::abs(matrix.getComplex(1, 0, k))));
  }
  if (j_followed == f.size()) {
    effective_dk = std::numeric_limits<double>::quiet_NaN();
    return;
  }
  const int n = static_cast<int>(phase.size());
  std::vector<double> unwrapped(n);
  unwrapPhase(n, phase.data(), unwrapped.data());
  // The phase falls as the line's βℓ rises; a sweep that starts past half a turn lacks the
  // turns before its first point.
  std::vector<double> rising(n);
  for (int k = 0; k < n; ++k) rising[k] = -unwrapped[k];
  const double turns =
      materialCharacterizationTurnsAtSweepStart(followed_f, rising, loss, MeasuredLine::Thru);
  const double beta = (rising[j_followed] + 2.0 * kPi * turns) / length;
  effective_dk = beta * beta * 0.25 / kPi / kPi / f[j] / f[j] * kSpeedOfLight * kSpeedOfLight;
}

// ---- The THRU pipeline ----------------------------------------------------------------------

void calculateDkDfCommon(const PelzoParameterMatrix& measured, const EulFextSettings& settings,
                         EulFextResult& result, QStringList* df_warnings) {
  const double length = thruLength(settings, "Core::calculateDkDfCommon");
  materialCharacterizationRequireLoss(measured, 0, 1, "Core::calculateDkDfCommon", kSource,
                                      MeasuredLine::Thru);
  double noise_edge = 0.0;
  // The noise shows in the bend from measured point to measured point.
  const double edge = thruBandEdgeGhz(measured, &noise_edge);
  if (noise_edge == edge)
    emitMessageOutput(MessageLevel::Warning,
                      tr("The through path of the THRU sinks into the noise floor at %1 GHz: its "
                         "Dk and Df are taken from the band below it.")
                          .arg(noise_edge, 0, 'g', 4));
  // Steps that turn the phase by about half a turn lose turns unseen, each of which shifts β.
  materialCharacterizationRequireFollowablePhase(
      measured, 0, 1, edge * 1e9, length, "Core::calculateDkDfCommon", kSource, MeasuredLine::Thru);
  const SweepSteps steps = materialCharacterizationSweepSteps(measured.getFreqValues(FrequencyHz));
  if (!steps.uniform())
    emitMessageOutput(MessageLevel::Info, materialCharacterizationSweepNote(steps));
  // The line constants are averaged over counts of points, which must stand for equal spans.
  const PelzoParameterMatrix thru_matrix = materialCharacterizationUniformSweep(measured);
  const AnalysisBand band =
      materialCharacterizationAnalysisBand(thru_matrix.getFreqValues(FrequencyGHz), edge);
  const PelzoParameterMatrix copy = bandCopy(thru_matrix, band);
  const int m = band.size();
  std::vector<double> alpha(m), beta(m), alpha_c(m);
  extractLineConstants(copy, length, alpha, beta, alpha_c,
                       materialCharacterizationBandPhaseOffsets(thru_matrix, band, length, false,
                                                                MeasuredLine::Thru));
  const std::vector<double> f = copy.getFreqValues(FrequencyHz);
  const double dk = fitConductorLossAndRawDk(f, alpha, beta, alpha_c, kAlphaCFit, kRawDkFit);
  refuseImpossibleDk(dk, "Core::calculateDkDfCommon", kSource, MeasuredLine::Thru);
  double df = 0.0;
  std::vector<double> dk_curve(m), df_curve(m);
  const bool moved = searchDfByLossBalance(alpha, alpha_c, beta, f, dk, df, dk_curve, df_curve);
  if (df_warnings) {
    df_warnings->clear();
    if (!moved)
      *df_warnings << materialCharacterizationDfAtSearchStartWarning();
    else if (const QString low_df = eulFextLowDfWarning(df, dk, edge); !low_df.isEmpty())
      *df_warnings << low_df;
    double at_hz = 0.0;
    const QString active = eulFextActiveWarning(
        at_hz / 1e9, materialCharacterizationThroughGainDb(measured, 0, 1, edge * 1e9, at_hz));
    if (!active.isEmpty())
      *df_warnings << active;
  }
  result.dkPrepregAt1GHz_ = dk;
  result.dkCoreAt1GHz_ = dk;
  result.dfAt1GHz_ = df;
}

void calculateRoughnessLevelCommon(const PelzoParameterMatrix& measured,
                                   const PelzoParameterMatrix& smooth_model,
                                   const EulFextSettings& settings, EulFextResult& result) {
  const double length = thruLength(settings, "Core::calculateRoughnessLevelCommon");
  const double edge = thruBandEdgeGhz(measured);
  const PelzoParameterMatrix thru_matrix = materialCharacterizationUniformSweep(measured);
  const PelzoParameterMatrix smooth_matrix = materialCharacterizationUniformSweep(smooth_model);
  const AnalysisBand thru_range =
      materialCharacterizationAnalysisBand(thru_matrix.getFreqValues(FrequencyGHz), edge);
  const AnalysisBand smooth_range =
      materialCharacterizationAnalysisBand(smooth_matrix.getFreqValues(FrequencyGHz), edge);
  const PelzoParameterMatrix thru_band = bandCopy(thru_matrix, thru_range);
  PelzoParameterMatrix smooth_band = bandCopy(smooth_matrix, smooth_range);
  smooth_band.setFreq(smooth_band.getFreqValues(FrequencyHz), FrequencyHz);

  const std::vector<double> f = thru_band.getFreqValues(FrequencyHz);
  const std::vector<double> smooth_f = smooth_band.getFreqValues(FrequencyHz);
  const int w = static_cast<int>(f.size());
  const int ws = static_cast<int>(smooth_f.size());
  std::vector<double> alpha_m(w), beta_m(w), unused_m(w);
  extractLineConstants(thru_band, length, alpha_m, beta_m, unused_m,
                       materialCharacterizationBandPhaseOffsets(thru_matrix, thru_range, length,
                                                                false, MeasuredLine::Thru));
  std::vector<double> alpha_s(ws), unused_beta(ws), unused_c(ws);
  extractLineConstants(smooth_band, length, alpha_s, unused_beta, unused_c,
                       materialCharacterizationBandPhaseOffsets(smooth_matrix, smooth_range, length,
                                                                false, MeasuredLine::Thru));
  const std::vector<double> alpha_s_band = interpolated(smooth_f, alpha_s, f);

  const double dk = result.dkCoreAt1GHz_;
  const double df = result.dfAt1GHz_;
  std::vector<double> omega(w), alpha_c_smooth(w), ratio(w), s(w);
  for (int i = 0; i < w; ++i) {
    omega[i] = omegaOf(f[i]);
    const double alpha_d = dielectricLossClamped(dk, df, omega[i]);
    alpha_c_smooth[i] = alpha_s_band[i] - alpha_d;
    ratio[i] = (alpha_m[i] - alpha_d) / alpha_c_smooth[i];
    s[i] = snowball(omega[i]);
  }
  const double n0 = leastSquaresSphereCount(ratio, s);
  std::vector<double> x = {0.9 * df, 1.004 * dk, n0};
  NonlinearFitting_DkDf_N_common(
      omega, alpha_m, beta_m, alpha_c_smooth, x, {0.85 * df, 1.004 * dk, n0 - 10.0},
      {0.95 * df, 1.01 * dk, n0 + 10.0}, kRoughnessTolerances, 0.1, 1e-12);
  const double rounded_dk = materialRound(x[1], 2);
  result.dkPrepregAt1GHz_ = rounded_dk;
  result.dkCoreAt1GHz_ = rounded_dk;
  result.dfAt1GHz_ = materialRound(x[0], 4);
  result.roughnessLevel_ = roughnessLevelOf(x[2]);
  emitMessageOutput(MessageLevel::Info, tr("Roughness level calculated successfully."));
}

// ---- The three fits -------------------------------------------------------------------------

void NonlinearFitting_alphaC_common(std::vector<double> y, std::vector<double> f,
                                    std::vector<double>& x, std::vector<double> tolerances,
                                    double initial_step_bound, double jacobian_step) {
  MaterialFits::alphaC(kAlphaCFit, std::move(y), initial_step_bound, jacobian_step, tolerances, x,
                       std::move(f));
}

void NonlinearFitting_RawDk_common(std::vector<double> y, std::vector<double> f,
                                   std::vector<double>& x, std::vector<double> tolerances,
                                   double initial_step_bound, double jacobian_step) {
  MaterialFits::rawDk(kRawDkFit, std::move(y), initial_step_bound, jacobian_step, tolerances, x,
                      std::move(f));
}

void NonlinearFitting_DkDf_N_common(std::vector<double> omega, std::vector<double> alpha_m,
                                    std::vector<double> beta_m, std::vector<double> alpha_c_smooth,
                                    std::vector<double>& x, std::vector<double> lower,
                                    std::vector<double> upper, std::vector<double> tolerances,
                                    double initial_step_bound, double jacobian_step) {
  MaterialFits::dkDfN(kDkDfNFit, std::move(omega), std::move(alpha_m), std::move(beta_m),
                      std::move(alpha_c_smooth), 3, initial_step_bound, jacobian_step, tolerances,
                      x, upper, lower);
}

}  // namespace Core
