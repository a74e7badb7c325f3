#pragma once
// The numerical steps of the channel operating margin: the difference-equation filter,
// amplitude distributions, resampling of a transfer function onto the DC-to-Nyquist grid,
// the die-to-die package model, and impulse and pulse responses.
//
// Steps take vectors and records by value and return new ones. Units: Hz, s, V, mm, F.

#include "core/cat/cat_com_amplitude_distribution.h"
#include "core/cat/cat_com_working_records.h"

#include <QtGlobal>

#include <array>
#include <complex>
#include <utility>
#include <vector>

namespace Core {
namespace CatComAlgo {

using Complex = std::complex<double>;
using Reals = std::vector<double>;
using Complexes = std::vector<Complex>;

// Double-precision machine epsilon, the tolerance and floor of several steps.
constexpr double kEpsilon = 2.220446049250313e-16;
// Largest time grid and distribution the calculation builds (points or bins).
constexpr qint64 kMaxGridPoints = qint64(1) << 24;

// ---- Filters ----------------------------------------------------------------------------

// Causal filter with zero initial state: y[n] = sum b[k] x[n-k] - sum_{k>=1} a[k] y[n-k];
// a[0] is taken as 1. As many samples as x. b and a need at least one coefficient.
Reals com_filter(Reals b, Reals a, Reals x);
// The pulse rule: each sample the sum of the last M impulse samples.
Reals pulseResponse(Reals impulse, int samples_per_ui);

// ---- Amplitude distributions ------------------------------------------------------------

CatComAmplitudeDistribution makeDistribution(double bin_size, Reals values, Reals weights);
CatComAmplitudeDistribution convolveDistributions(CatComAmplitudeDistribution a,
                                                  CatComAmplitudeDistribution b);
// Full linear convolution, out[i] = sum_k x[i-k] y[k] in ascending k; exact zero terms are
// skipped, which leaves every sum as it is.
Reals convolve(const Reals& x, const Reals& y);
// Distribution of sum_k h_k s_k for independent symbols of `levels` equally likely values in
// [-1, 1].
CatComAmplitudeDistribution samplesDistribution(Reals samples, int levels, double bin_size);
// Zero-mean Gaussian on the bin grid, cut at +-extent*sigma.
CatComAmplitudeDistribution gaussianDistribution(double sigma, double extent, double bin_size);
// |running sum - 0.5| per entry.
Reals tailCurve(const Reals& probabilities);
// The parts of the tail curve left and right of where it lies below 1e-4; a closed eye (no
// value below 1e-4) gives two empty halves.
std::pair<CatComAmplitudeDistribution, CatComAmplitudeDistribution> splitBathtub(
    const CatComAmplitudeDistribution& distribution);
// Inverse complementary error function in single precision (+inf at 0, -inf at 2).
double erfcInv(double x);
double rss(const Reals& values);
// First index i with level < values[i]; 0 when there is none.
int firstIndexAbove(const Reals& values, double level);

// ---- Interpolation onto the DC-to-Nyquist grid -------------------------------------------

struct CatComPiecewiseCubic {
  Reals coefficient_cubic;
  Reals coefficient_square;
  Reals coefficient_linear;
  Reals coefficient_constant;
  Reals breaks;
  qint32 pieces = 0;
  qint32 order = 4;
  qint32 dimension = 1;
};

// Resamples s(f) onto f2: magnitude mode 0 (straight-line ends), phase mode 3 (group-delay
// ends joined to a shape-preserving cubic). Throws ERuntimeError when f has fewer points than
// the modes need.
Complexes com_interp_Sparam(const Complexes& s, const Reals& f, const Reals& f2,
                            qint32 magnitude_mode, qint32 phase_mode);
// Least-squares line through x[first .. end-1]: {slope, intercept}.
std::array<double, 2> fitLine(const Reals& x, const Reals& y, int first, int end);
Reals differences(const Reals& v);
double median(Reals v);
double standardDeviation(const Reals& v);
// Mean of the members strictly within one standard deviation of the median; the median when
// there is none.
double filteredMean(const Reals& v);
Reals unwrapAngles(const Reals& angles);
Reals interpolateLinear(const Reals& x, const Reals& y, const Reals& xi, bool extrapolate);
Reals pchip(const Reals& x, const Reals& y, const Reals& xi);
Reals pchipSlopes(const Reals& h, const Reals& del, int n);
CatComPiecewiseCubic pchipPolynomial(const Reals& x, const Reals& y, const Reals& d, const Reals& h,
                                     const Reals& del);
Reals evalPiecewiseCubic(const CatComPiecewiseCubic& pp, const Reals& xi);

// ---- Package model ----------------------------------------------------------------------

struct CatComTwoPort {
  Complexes s11;
  Complexes s12;
  Complexes s21;
  Complexes s22;
};

CatComTwoPort transmissionLine(const Reals& frequencies, double zc, double r0,
                               const Reals& gamma_coefficients, double tau, double length);
CatComTwoPort shuntCapacitance(const Reals& frequencies, double capacitance, double r0);
CatComTwoPort packageTwoPort(const Reals& frequencies, double length, double cd, double cp,
                             const CatComParameters& parameters);
CatComTwoPort cascadeTwoPorts(const CatComTwoPort& a, const CatComTwoPort& b);
// {11, 12, 21, 22} in both directions.
std::array<Complex, 4> sToT(const std::array<Complex, 4>& s);
std::array<Complex, 4> tToS(const std::array<Complex, 4>& t);
// Voltage transfer function from transmitter die to receiver die with both packages and
// terminations.
Complexes s21_pkg(Complexes s21, Complexes s11, Complexes s22, Reals frequencies,
                  CatComParameters parameters, qint32 kind);

// ---- Impulse and pulse responses --------------------------------------------------------

// Points of the uniform grid from 0 to 0.5/sample_interval in steps of about delta_f, in the
// order of operations the impulse step uses; -1 when the step gives no usable grid.
double timeGridPoints(double sample_interval, double delta_f);
// Sampled impulse response (impulse_response, time_axis, causality_error_db,
// truncation_error_db) of the transfer function given on freqs.
CatComChannel impulseResponse(Complexes transfer, Reals freqs, double sample_interval,
                              CatComAlgoOptions options, CatComChannel channel);
// Coefficients c0..c3 of the |H|^2-weighted least-squares fit of ln H by
// c0 + c1 sqrt(f) + c2 f + c3 f^2.
std::array<Complex, 4> fitLogPolynomial(const Complexes& h, const Reals& f);
// Sets fitted_transfer_function = exp(fit) and fitted_deviation = H - fit.
CatComChannel fitTransferFunction(Complexes h, Reals f, CatComChannel channel);
// Polynomial with real coefficients, highest power first, at a complex point.
Complex evalPolynomial(const Reals& coefficients, Complex s);
// Fourth-order Butterworth receiver noise filter with its corner at f_r * f_b.
Complex receiverNoiseFilter(double frequency, double f_r, double baud_rate);

}  // namespace CatComAlgo
}  // namespace Core
