#pragma once
// The numeric steps of the material characterization method, for the pipeline
// (material_characterization_algo.h) and its tests:
//  - the trust-region fitting frame and the six curve fits of the Dk/Df and roughness
//    extractions, with the insertion-loss fit range;
//  - the suggested cut-off frequency of a DUT and the centred moving average;
//  - the line constants (attenuation, phase constant, conductor attenuation) of a line's
//    S-parameters.
//
// Fits update x in place and fail only with ERuntimeError carrying one of the frame's fixed
// messages ("Error initializing the solver of a nonlinear least squares problem.",
// "Invalid input matrix (dtrnlsp_check).", "Invalid input matrix (dtrnlspbc_check).",
// "Error solving nonlinear least squares problem.", "Error computing Jacobian matrix.");
// a reached iteration limit is not reported. Frequencies f are in hertz, ω in rad/s, line
// quantities per metre.

#include "core/material_characterization/material_characterization.h"
#include "core/material_characterization/material_characterization_warnings.h"
#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/support/units.h"

#include <vector>

namespace Core {

// The constants the models share.
namespace MaterialModel {
constexpr double kPi = 3.141592653589793;
constexpr double kOmegaRef = 6283185307.179586;       // 1 GHz
constexpr double kOmega2 = 6283185307179.586;         // upper corner, 1 THz
constexpr double kOmega1Squared = 39.47841760435743;  // lower corner 1 Hz, squared
constexpr double kTheta = 1.5697963271282298;         // atan2(ω2, ωref)
constexpr double kLr = 6.907755778981887;             // ln(sqrt(ω2² + ωref²) / ωref)
constexpr double kSpeedOfLight = 2.99792e8;           // m/s, as every Dk formula uses it
}  // namespace MaterialModel

// The samples a fit hands to its residual function: copies of its sample vectors (the
// measured values first) and values derived once from them. Read-only during the fit.
struct FitSamples {
  std::vector<std::vector<double>> series;
  std::vector<std::vector<double>> derived;
  std::vector<double> constants;
};

// y ≈ x0 + (x1 / 2) ln(1e24 / f² + 1): a raw Dk curve. Start (3.778, 0.03918).
void NonlinearFitting_RawDk(std::vector<double> y, double initial_step_bound, double jacobian_step,
                            std::vector<double> tolerances, std::vector<double>& x,
                            std::vector<double> f);
// y ≈ x0 f^x1: the conductor attenuation. Start (1.8e-5, 0.5).
void NonlinearFitting_alphaC(std::vector<double> y, double initial_step_bound, double jacobian_step,
                             std::vector<double> tolerances, std::vector<double>& x,
                             std::vector<double> f);
// y ≈ x0 f^x1 + x2: the ratio of two modes' excess phase constants. Start (1.8e-5, 0.5, 1).
void NonlinearFitting_betaRatio(std::vector<double> y, double initial_step_bound,
                                double jacobian_step, std::vector<double> tolerances,
                                std::vector<double>& x, std::vector<double> f);
// y − b = R (u − b), b the Djordjevic–Sarkar phase constant of (Dk x0, Df x1) and R = a, or for
// a = 0 R = x4 − x2 ω^x3 (n = 5). Bounded; error_sum receives Σ |r_i / y_i| of the last
// residuals.
void NonlinearFitting_Withboundary(double a, double& error_sum, std::vector<double> y,
                                   std::vector<double> u, int n, int max_iterations,
                                   int max_trial_iterations, double initial_step_bound,
                                   double jacobian_step, std::vector<double> tolerances,
                                   std::vector<double>& x, std::vector<double> f,
                                   std::vector<double> upper, std::vector<double> lower);
// (x0 Δ² + x1 Δ + x2 Δ^x3 + y0 − y) w with Δ = t − t0: the insertion loss above its first
// point. Bounded, n = 4.
void NonlinearFitting_InsertionLoss(std::vector<double> y, double initial_step_bound,
                                    double jacobian_step, std::vector<double> tolerances,
                                    std::vector<double>& x, std::vector<double> t,
                                    std::vector<double> upper, std::vector<double> lower,
                                    std::vector<double> w);
// y ≈ K(x2) αs + αd(Df x0, Dk x1): the measured attenuation as the smooth conductor loss
// scaled by the snowball factor of x2 spheres plus the dielectric loss. Bounded; `unused` is
// carried along, not read.
void NonlinearFitting_DkDf_N(std::vector<double> omega, std::vector<double> y,
                             std::vector<double> unused, std::vector<double> alpha_smooth, int n,
                             double initial_step_bound, double jacobian_step,
                             std::vector<double> tolerances, std::vector<double>& x,
                             std::vector<double> upper, std::vector<double> lower);

// The last index from `start` on at which a smooth insertion-loss model still follows the
// smoothed loss s (t in GHz), tuning the fitted window in up to six passes; `model` (as long
// as t) receives s below N − start and the best model from `start` on. Fewer than four points
// from `start` to the end: "ERROR: Data is not good for extraction!".
int findInsertionLossFitRange(const std::vector<double>& t, const std::vector<double>& s,
                              std::vector<double>& model, int start);

// Centred moving average of window w (half width (w − 1) / 2, or (w − 2) / 2 for even w),
// narrowing symmetrically at both ends; each output sums its window directly. in != out.
void movingAverage(const double* in, int n, double* out, int w);

// The suggested cut-off frequency of a DUT (a 2-port, or a mixed-mode 4-port D1 D2 C1 C2 of
// which dual mode also reads the common mode), in whole GHz. Emits the cut-off message (and in
// dual mode the coupling message and warning), then sets `truncationFreq_` (0 becomes the
// cut-off, values above the sweep its last frequency). Fails, before touching the settings,
// with "The DUT length must be greater than zero." or, below 10 GHz, "ERROR: Data is not good
// for extraction!".
FrequencyValue materialCharacterizationGetSuggestedCutFreq(
    const PelzoParameterMatrix& matrix, MaterialCharacterizationSettings& settings);

// Index range [first, end) of a band of frequency points.
struct AnalysisBand {
  int first = 0;
  int end = 0;
  int size() const { return end - first; }
};

// The phase of each line at the first point of a band copy, in whole turns (radians, a multiple
// of 2π) above the principal value that the copy alone gives: a line whose phase at the band's
// start is past π would otherwise lose 2π/ℓ from every β.
struct LinePhaseOffsets {
  double line12 = 0.0;
  double line34 = 0.0;
};

// The structure whose line a refusal of the phase or the loss names: the DUT of the material
// characterization, or the THRU or the EUL structure of EUL FEXT.
enum class MeasuredLine { Dut, Thru, EulStructure };

// "DUT", "THRU" or "EUL structure", as the refusals name it.
QString measuredLineName(MeasuredLine line);

// The whole turns that a line's phase `unwrapped` (radians, followed from the first of the
// frequencies `f`, hertz) lacks there: those that bring the phase of the first point nearest
// the group delay of the first points times ω plus the share a lossy line's phase lies above
// that, which its loss `loss` (nepers along the line at each point; empty: none) gives. Fails in
// words when those turns stay uncertain (within that share's uncertainty of a quarter turn from
// a whole count), and names an inverted through path where the line is far shorter than half a
// turn at its first point but its phase half a turn off. A sweep from 0 Hz is followed from its
// DC point, whose phase a line holds at whole turns; half a turn there is judged on the points
// above it: they either count as a line's (a stray DC point) or name the through path inverted.
// A DC point at whole turns is judged on them too: where they lie more than a quarter turn from
// it, an inverted through path is named (a line under a quarter turn there, half a turn off), or
// else the DC point's disagreement with them. The words name `line`.
double materialCharacterizationTurnsAtSweepStart(const std::vector<double>& f,
                                                 const std::vector<double>& unwrapped,
                                                 const std::vector<double>& loss = {},
                                                 MeasuredLine line = MeasuredLine::Dut);

// The words that name the through path of `line` inverted where the turns at its sweep's start
// show it (the verdicts of materialCharacterizationTurnsAtSweepStart that name it so), else an
// empty text. Where they leave the polarity open (turns that are only uncertain above 0 Hz, or a
// DC point that disagrees with the points above it in another way), `unknown` receives words
// that say so; otherwise it is emptied.
QString materialCharacterizationInvertedThroughPath(const std::vector<double>& f,
                                                    const std::vector<double>& unwrapped,
                                                    const std::vector<double>& loss,
                                                    MeasuredLine line, QString* unknown = nullptr);

// The group delay (seconds) of the first points of a phase `unwrapped` (radians, rising as the
// line's βℓ does) over the frequencies `f` (hertz): its least-squares slope over ω. 0 for fewer
// than two points.
double materialCharacterizationLeadingGroupDelay(const std::vector<double>& f,
                                                 const std::vector<double>& unwrapped);

// The largest |S21| or |S12| (dB) of the line between ports a and b of `matrix` over its points
// up to the first at or above `edge_hz`, and in `at_hz` where it lies: above 0 dB the through
// path gains, which no line does.
double materialCharacterizationThroughGainDb(const PelzoParameterMatrix& matrix, int a, int b,
                                             double edge_hz, double& at_hz);

// Fails in words, reported under `function` and `source`, when the line of `matrix` between
// ports a and b shows no loss (less than 0.001 dB on half its points or more): a lossless line
// gives no Df, and the sign of the phase that the line constants read from it is not known.
void materialCharacterizationRequireLoss(const PelzoParameterMatrix& matrix, int a, int b,
                                         const char* function, const char* source,
                                         MeasuredLine line = MeasuredLine::Dut);

// Fails in words, reported under `function` and `source`, when the frequency steps of `matrix`
// up to the first point at or above `edge_hz` are too coarse to follow the phase of its line
// between ports a and b of length `length` (metres): when that phase falls over the first
// points (turns lost from step to step), when it moves by more than 0.45 of a turn over a step,
// or when the group delay of the first points turns it by more than that over the coarsest
// step. A sweep from 0 Hz has its steps judged above the DC point and the DC point on them
// (materialCharacterizationTurnsAtSweepStart). The words name `line`.
void materialCharacterizationRequireFollowablePhase(const PelzoParameterMatrix& matrix, int a,
                                                    int b, double edge_hz, double length,
                                                    const char* function, const char* source,
                                                    MeasuredLine line = MeasuredLine::Dut);

// The offsets of the band of `matrix` (whose ports 1–2, and with `two_lines` 3–4, are the lines
// of length `length` metres), its phase followed from the first measured point, with the turns
// before that point that bring its phase delay nearest the group delay of the first points.
// Fails in words when a frequency step is too coarse to follow any line of that length, or when
// the turns at the sweep's start stay uncertain, naming `line`.
LinePhaseOffsets materialCharacterizationBandPhaseOffsets(const PelzoParameterMatrix& matrix,
                                                          const AnalysisBand& band, double length,
                                                          bool two_lines,
                                                          MeasuredLine line = MeasuredLine::Dut);

// The noise-to-signal ratio of the transmission at which a line's phase is no longer followed
// from point to point (6 dB of signal above the noise).
constexpr double kNoiseEdgeRatio = 0.5;

// The first frequency (hertz) at which the transmission S(b, a) of the line between ports a and
// b sinks into the measurement's noise: where the running median of its bend from point to point
// (second differences of log S21) says the noise is kNoiseEdgeRatio of the signal. Infinity
// when it never does, or for fewer points than the median's window.
double materialCharacterizationNoiseEdge(const PelzoParameterMatrix& matrix, int a, int b);

// α (window 101), β (the unwrapped phase constant, window 221) and the conductor attenuation
// αc (window 201) of the line between ports 1 and 2 of length `length` (metres); the outputs
// are sized by the caller (at least the point count) and not resized. `offsets` adds the turns
// the first point's phase lacks.
void extractLineConstants(PelzoParameterMatrix matrix, double length, std::vector<double>& alpha,
                          std::vector<double>& beta, std::vector<double>& alpha_c,
                          const LinePhaseOffsets& offsets = {});
// The same for the two lines of a 4-port (ports 1–2 and 3–4); αc of ports 1–2 only.
void extractLineConstantsFourPort(PelzoParameterMatrix matrix, double length,
                                  std::vector<double>& alpha12, std::vector<double>& beta12,
                                  std::vector<double>& alpha34, std::vector<double>& beta34,
                                  std::vector<double>& alpha_c12,
                                  const LinePhaseOffsets& offsets = {});

// ---- Dk/Df searches on the Djordjevic–Sarkar model ---------------------------------------------

// The model's Dk(ω) and Df(ω) of a dielectric with dk and df at 1 GHz.
struct DjordjevicSarkarPoint {
  double dk = 0.0;
  double df = 0.0;
};
DjordjevicSarkarPoint djordjevicSarkarAt(double dk, double df, double omega);

// Lowers Df from 0.02 in steps of 1e-4 (at most 1000) until α − αc − αd keeps at least
// 0.3 Np/m over the top tenth of the band (the whole band when that tenth rounds to no point).
// The curves receive the model's Dk(ω) and Df(ω) on the band of the last pass evaluated. `beta`
// is not read. True when the search moved Df from its start value; false when the first pass
// already met the margin, so that the Df returned is the start value and no fitted one.
bool searchDfByLossBalance(std::vector<double> alpha, std::vector<double> alpha_c,
                           std::vector<double> beta, std::vector<double> f, double dk, double& df,
                           std::vector<double>& dk_curve, std::vector<double>& df_curve);

// The dual-mode search: Df by loss balance, the trend of the two modes' excess phase constants,
// a bounded fit of Dk, Df and that trend, for a small Df with a rising trend the fixed-ratio
// scan (which fits the mode of the larger excess), then both curves over the full grid `full_f`.
// Dk and Df come out with four decimals. Refuses in words a negative Df of the loss balance and
// modes whose excess ratio stays below the fit's lowest ratio offset of 0.8. With
// `df_from_search_start`, whether the loss balance left Df at its start value, from which the
// bounded fits then take theirs.
void searchDkDfByPhaseRatio(std::vector<double> alpha, std::vector<double> alpha_c,
                            std::vector<double> beta1, std::vector<double> beta2,
                            std::vector<double> f, double& dk, double& df,
                            std::vector<double>& dk_curve, std::vector<double>& df_curve,
                            std::vector<double> full_f, bool* df_from_search_start = nullptr);

// ---- Dk/Df extraction and the roughness level ---------------------------------------------------

// Index range [first, end) of the analysis band of `freqs_ghz` up to `edge_ghz`: from the first
// point at or above 0.1 GHz up to, not including, the first at or above the edge. Fewer than
// five points, or an edge below 0.1 GHz: "The band from 0.1 GHz to %1 GHz holds %2 frequency
// points; at least 5 are needed.".
AnalysisBand materialCharacterizationAnalysisBand(const std::vector<double>& freqs_ghz,
                                                  double edge_ghz);

// With `df_from_search_start`, whether the Df comes from the loss balance's start value (see
// searchDfByLossBalance) rather than from a loss it balanced.
void materialCharacterizationCalculateDkDfSingleMode(
    const PelzoParameterMatrix& input, const MaterialCharacterizationSettings& settings,
    MaterialCharacterizationResult& result, bool* df_from_search_start = nullptr);
void materialCharacterizationCalculateDkDfDualMode(const PelzoParameterMatrix& input,
                                                   const MaterialCharacterizationSettings& settings,
                                                   MaterialCharacterizationResult& result,
                                                   bool* df_from_search_start = nullptr);

// α (window 101), β (window 221) of the smooth band copy's S-parameters and the conductor
// attenuation (R / 2) sqrt(C / L) of the RLGC data interpolated onto its points (the
// differential mode of a two-conductor record, else the first conductor), not averaged.
void materialCharacterizationSmoothConductorLossFromRlgc(PelzoParameterMatrix smooth_band,
                                                         double length, Mesh::RlgcData rlgc,
                                                         std::vector<double>& alpha,
                                                         std::vector<double>& beta,
                                                         std::vector<double>& alpha_c,
                                                         const LinePhaseOffsets& offsets = {});

void materialCharacterizationCalculateRoughnessSingleMode(
    const PelzoParameterMatrix& input, const PelzoParameterMatrix& smooth,
    const MaterialCharacterizationSettings& settings, MaterialCharacterizationResult& result);
void materialCharacterizationCalculateRoughnessDualMode(
    const PelzoParameterMatrix& input, const PelzoParameterMatrix& smooth,
    const MaterialCharacterizationSettings& settings, MaterialCharacterizationResult& result);

// Rounding to `decimals` places, halves away from zero.
double materialRound(double value, int decimals);

}  // namespace Core
