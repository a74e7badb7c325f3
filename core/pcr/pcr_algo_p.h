#pragma once
// The steps of the PCR check behind Core::pcrCalculateAll: frequency-domain
// metrics, the uniform grid from DC, pulse responses, the causal model and
// the time-domain estimate. Private to core/pcr (its tests and benchmarks use
// it too).
//
// Element orders: the parameter matrix's flat index is column + N*(row +
// N*point); the per-element causality vector uses row + column*N; difference
// and delay vectors row*N + column; response arrays (row*N + column) +
// time*N*N. Frequencies are hertz, delays seconds unless counted in samples.

#include "core/pcr/pcr.h"
#include "core/utilities/omp_messages.h"
#include "libraries/math/parallel_threads.h"
#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/support/errors.h"

#include <QStringList>

class RealFftWorkspace;

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

// Reports of the PCR steps name this source, whatever file raised them.
#define PCR_HARD_ASSERT(cond)                                                        \
  do {                                                                               \
    if (!(cond))                                                                     \
      ::hardAssertFailed(#cond, __PRETTY_FUNCTION__, "core/pcr/pcr_algo", __LINE__); \
  } while (false)
#define PCR_THROW_RUNTIME_ERROR(message) \
  ::throwRuntimeError((message), __PRETTY_FUNCTION__, "core/pcr/pcr_algo", __LINE__)

namespace Core {
namespace PcrImpl {

using Complex = std::complex<double>;
using ComplexVector = std::vector<Complex>;
using RealVector = std::vector<double>;

// ---- the element loop ------------------------------------------------------------------------

// How the iterations of an element loop are handed to the threads.
enum class PcrSchedule {
  Contiguous,  // each thread one block of consecutive indices (iterations of equal cost)
  OnDemand,    // the next index to the next free thread (iterations of unequal cost)
};

// The threads a parallel loop of `count` iterations runs on; the memory estimate counts the
// same number.
inline int pcrLoopThreads(std::int64_t count) {
  return ParallelThreads::loopThreads(count);
}

// The iterations of the estimate's element loop: each element with its mirror, the diagonal
// on its own.
inline std::int64_t pcrElementPairCount(int N) {
  return std::int64_t(N) * (std::int64_t(N) + 1) / 2;
}

// Runs body(i) for i in [0, count) on the OpenMP pool. The first exception
// stops the remaining iterations; the last one captured is rethrown after the
// loop, behind the sorted messages the iterations left. Small loops (parallel
// false) run on the calling thread: waking a busy pool costs more than they
// take.
template <class Body>
void pcrParallelLoop(std::int64_t count, Body&& body, bool parallel = true,
                     PcrSchedule schedule = PcrSchedule::Contiguous) {
  std::atomic<bool> stop(false);
  std::exception_ptr captured;
  QStringList messages;
  const auto iteration = [&](std::int64_t i) {
    if (stop.load(std::memory_order_relaxed))
      return;
    try {
      body(i);
    } catch (...) {
      stop.store(true, std::memory_order_relaxed);
#pragma omp critical(pcr_loop_exception)
      captured = std::current_exception();
    }
  };
  const int threads = pcrLoopThreads(count);
  if (schedule == PcrSchedule::OnDemand) {
#pragma omp parallel for schedule(dynamic, 1) if (parallel) num_threads(threads)
    for (std::int64_t i = 0; i < count; ++i) iteration(i);
  } else {
#pragma omp parallel for schedule(static) if (parallel) num_threads(threads)
    for (std::int64_t i = 0; i < count; ++i) iteration(i);
  }
  Core::Utilities::ompFlushMessagesAndRethrow(messages, captured);
}

// floor(last / df), counting `last` itself when it is a whole multiple of df
// that the division rounds just below.
inline std::int64_t pcrGridLastIndex(double last, double df) {
  std::int64_t K = std::int64_t(std::floor(last / df));
  if (double(K + 1) * df == last)
    ++K;
  return K;
}

// Whether a loop of about `work` elementary operations is worth the pool.
inline bool pcrWorthParallel(double work) {
  return work > 2e5;
}

// ---- frequency-domain metrics --------------------------------------------------------------

// The largest singular value at every point of the matrix into `out` (sized
// by the caller to the point count).
void pcrMatrixNorm2Complex(const PelzoParameterMatrix& matrix, RealVector& out);
// The largest singular value at point 0.
double pcrMatrixNorm2ComplexAtFrequencyPoint(const PelzoParameterMatrix& matrix);
// The largest singular value of a real n x n matrix in row order.
double pcrMatrixNorm2Real(const RealVector& a, int n);

// Passivity, reciprocity and causality percentages of the matrix (0 .. 100),
// the causality of every element (row + column*N) and the largest singular
// value per point.
void pcrCalculateFrequencyDomainMetrics(const PelzoParameterMatrix& matrix, std::uint64_t F, int N,
                                        double& causality_percentage, RealVector& element_causality,
                                        double& reciprocity_percentage,
                                        double& passivity_percentage, RealVector& norms);

// ---- the uniform grid from DC --------------------------------------------------------------

// The smallest phase delay of a response (phi = minus its unwrapped phase),
// capped at one second; points at f <= 0 are skipped.
double pcrEstimateDelay(const RealVector& f, const RealVector& phi);
// Minus the unwrapped phase of H, from the first point's principal argument in (-pi, pi]; a
// first value less than kPcrOnNegativeAxis (radians) below the negative real axis counts as on
// it.
RealVector pcrMinusUnwrappedPhase(const ComplexVector& H);
constexpr double kPcrOnNegativeAxis = 1e-6;
// The sign with which a response is continued to DC, from minus its unwrapped phase continued
// as a line through its first two points to DC. A network's DC value is real, its phase there
// 0 or pi, and the delay estimate reads a phase as a delay from 0: the phase of an inverted path
// (near pi at DC) makes the estimate half a period of the first point off, which turns the
// response by half a turn from point to point, and its continuation to DC comes out of nothing
// the data hold; a response that vanishes at DC as +j*f (a quarter turn leading) makes it a
// quarter period off. -1 for a transmission or crosstalk that reaches DC outside [-pi/4,
// 3*pi/4), for a reflection (`reflection`) only more than kPcrInvertedAtDc from 0 (a reflection
// keeps its sign under any ideal transformer, and keeps its continuation as it was); else +1.
// The continuation to DC and the resampling of a response of sign -1 are those of its
// negation, negated: for a transmission or crosstalk, what they make of -H is exactly minus what
// they make of H.
int pcrDcSign(const RealVector& f, const ComplexVector& H, bool reflection = false);
constexpr double kPcrInvertedAtDc = 0.75 * 3.14159265358979323846;
// H continued down to DC by an even real part and an odd imaginary part
// fitted through the first two points, around its delay (of H times its pcrDcSign).
void pcrDcExtrapolation(const RealVector& f, const ComplexVector& H, RealVector& f_out,
                        ComplexVector& H_out, bool reflection = false);
// H resampled linearly onto g (ascending) with its delay (of H times its pcrDcSign, clamped at
// 0) removed first and put back afterwards; `out` must hold g.size() values.
void pcrInterpolateResponse(const RealVector& f, const ComplexVector& H, const RealVector& g,
                            ComplexVector& out, bool reflection = false);
// Full SVD of the n x n matrix `a` (column order): sigma (n x n, singular
// values on the diagonal), U and V in row order with a = U * sigma * V^H.
// ERuntimeError "Cannot compute the singular value decomposition." when
// LAPACK fails.
void pcrSvd(int n, const ComplexVector& a, ComplexVector& sigma, ComplexVector& U,
            ComplexVector& V);
// The matrix on the uniform grid 0, df, ..., K*df with DC extrapolation;
// grid points below the first input frequency get their singular values
// clipped to max(1, the largest singular value at the first point). `grid`
// receives the grid; `out` keeps its other properties.
void pcrDcExtrapolateMatrix(const RealVector& f, const PelzoParameterMatrix& matrix, int N,
                            RealVector& grid, PelzoParameterMatrix& out);
// One element of pcrDcExtrapolateMatrix before the clipping: the response H on f (extended to
// DC when f[0] is not 0, its DC value made real otherwise) resampled onto the grid g.
void pcrDcExtrapolateElement(const RealVector& f, ComplexVector H, const RealVector& g,
                             ComplexVector& out, bool reflection);
// How many leading points of the grid g lie below f[0] (among the first f.size()): the points
// pcrDcExtrapolateMatrix clips.
size_t pcrExtrapolatedPointCount(const RealVector& f, const RealVector& g);
// Clips the singular values of one grid point (its N x N values at re[c + N*r], im[c + N*r])
// to `clip` in place.
void pcrClipExtrapolatedPoint(int N, double clip, double* re, double* im);
// The grid step and last index of the uniform grid of an input frequency
// vector, and the grid itself (the same for every element).
RealVector pcrUniformGrid(const RealVector& f);

// ---- pulse responses -----------------------------------------------------------------------

// Forward (direction -1: real parts of n values in, full conjugate-symmetric
// spectrum out) or inverse (first n/2 + 1 values in, n real samples scaled by
// 1/n out) real transform. ERuntimeError "The FFT of %1 points failed." when
// the library fails. status is set to 0.
void pcrFftWrapper(std::uint64_t n, const ComplexVector& in, ComplexVector& out, double direction,
                   int& status);
// The half spectrum followed by its mirrored conjugates (length 2h - 1).
void pcrMakeHermitianSpectrum(const ComplexVector& half, ComplexVector& out);
void pcrGaussianPulseSpectrum(double dt, double rate, std::uint64_t n, double rise,
                              ComplexVector& out);
void pcrRectangularPulseSpectrum(double dt, double rate, std::uint64_t n, double rise,
                                 ComplexVector& out);
// The band-limiting filter of a pulse shape at the grid frequencies.
ComplexVector pcrPulseFilter(const RealVector& grid, double rate, double rise, int pulse_shape);
// The pulse spectrum (length M) of a pulse shape.
ComplexVector pcrPulseSpectrum(double dt, double rate, std::uint64_t M, double rise,
                               int pulse_shape);
// dt = 1 / (2*g_last + (g[1] - g[0])) of a grid.
double pcrTimeStep(const RealVector& grid);

// The most the part of the test pulse (its spectrum `pulse` times `filter` on the grid) above
// `f_last` can move one sample of the response of an element of magnitude 1 at most, in volts:
// (2 / M) times the sum of |pulse * filter| over the grid points above f_last.
double pcrPulseBeyondBand(const RealVector& grid, double f_last, const ComplexVector& filter,
                          const ComplexVector& pulse);
// The same content for the pulse of a shape and rise time without its spectrum: from the
// closed forms of the sampled pulses' transforms, equal to pcrPulseBeyondBand of that pulse and
// its filter up to rounding, at a small part of its cost.
double pcrPulseBeyondBandOf(const RealVector& grid, double f_last, double rate, double rise,
                            int pulse_shape);
// Beyond-band content up to which a pulse counts as held by the data's band.
constexpr double kPcrPulseBeyondBandLimit = 1e-3;
// Why the responses of the pulse of these settings on the grid are no verdict on data that end
// at f_last (their content beyond the band exceeds the limit), with the rise time or the pulse
// shape that fits; empty when the band holds the pulse. `filter` and `pulse` are the settings'
// own on the grid.
QString pcrPulseBandReason(const RealVector& grid, double f_last, double rate, double rise,
                           int pulse_shape, const ComplexVector& filter,
                           const ComplexVector& pulse);

// What the band beyond the data can move the readings of the estimates by, per unit of the
// level at which the data go on there: the envelope of the test pulse's part above f_last (times
// its filter) summed at points one UI apart, the largest wherever the points lie; `causal` over
// the 31 points of the causal reading, `window` over the 62 of the window reading of passivity
// and reciprocity. It bounds what a continuation of that level with the phase of a delay (as
// both extensions and a response that ends smoothly have) adds at the points read. Zero when
// no grid point lies above f_last.
struct PcrBeyondBandReadings {
  double causal = 0.0;
  double window = 0.0;
};
PcrBeyondBandReadings pcrPulseBeyondBandReadings(const RealVector& grid, double f_last, double rate,
                                                 const ComplexVector& filter,
                                                 const ComplexVector& pulse);
// The same readings of the test pulse's part below f_first (the grid points from DC up to the
// data's first frequency, whose values the extrapolation to DC invents). Zero when no grid point
// lies below f_first.
PcrBeyondBandReadings pcrPulseBelowBandReadings(const RealVector& grid, double f_first, double rate,
                                                const ComplexVector& filter,
                                                const ComplexVector& pulse);
// The most the test pulse's part below f_first (the grid points from DC up to the data's first
// frequency, whose values the extrapolation to DC invents) moves one sample of the response of
// an element of magnitude 1 there, in volts: pcrPulseBeyondBand's measure of the points below
// f_first (DC counted once).
double pcrPulseBelowBand(const RealVector& grid, double f_first, const ComplexVector& filter,
                         const ComplexVector& pulse);
// Why an estimate is no verdict where the band below the data's first frequency `f_first`
// could move it to another level; `below` is pcrPulseBelowBand of the settings' pulse.
QString pcrPulseLowBandReason(double f_first, double below);
// Whether an estimate known to within `bound` (both in volts) could lie at another quality
// level than its own, at the default limits.
bool pcrBoundCrossesLevel(double estimate, double bound);
// Whether estimates from `low` to `high` (volts) span two quality levels, at the same limits.
bool pcrRangeCrossesLevel(double low, double high);
// The share of the band's top (from 90 % of f_last on) whose level the data are taken to keep
// beyond the band.
constexpr double kPcrBandTop = 0.9;

// The grid points at which the causal model of an element (its values H on the uniform grid
// from DC) cannot take the data's magnitude: it vanishes there within the measured band
// (f_first to f_last), where the logarithm of the cepstrum has no value the data define. None
// when the element is negligible everywhere. DC, the points below the band (the extrapolation
// to DC) and the run of vanishing points the band starts with are not judged: reflections and
// crosstalk vanish towards DC, and their models are good (a model that is not is told by its
// reading, pcrCausalModelReadingReason). `level` receives the magnitude below which a point
// vanishes.
std::vector<size_t> pcrCausalVanishingPoints(const RealVector& grid, const ComplexVector& H,
                                             double f_first, double f_last, double& level);
// The words for those points: its causal model cannot be formed; empty for none.
QString pcrCausalVanishingReason(const RealVector& grid, const std::vector<size_t>& points);
// The words for the vanishing points of H (both steps above).
QString pcrCausalModelObstacle(const RealVector& grid, const ComplexVector& H, double f_first,
                               double f_last);
// An element's magnitude counts as vanishing this far below its largest in the band (50 dB).
constexpr double kPcrVanishingMagnitude = 3.1622776601683794e-3;
// Elements whose largest magnitude is below this are left alone: their responses, and any
// model of them, stay within about a millivolt.
constexpr double kPcrNegligibleMagnitude = 1e-3;
// The causal difference reads this many points one UI apart before each response.
constexpr int kPcrCausalReadPoints = 31;
// From this estimate on (volts, the default limit of a Good estimate) an element is asked
// whether the band beyond the data could move it to another level (every check) and, in
// causality, whether its causal model can be formed and the questions below. A smaller
// difference says the data match the model wherever they were read, so it stays a verdict.
constexpr double kPcrCausalJudgedEstimate = 5e-3;
// Why a causal estimate of kPcrCausalJudgedEstimate or more is no verdict: the causal
// difference reads the 31 UI before each response, and a record (1 / df, df being the grid
// step) shorter than that wraps the reading onto the responses themselves. The reason names
// the data rate or the frequency step that gives a record long enough; empty when the record
// holds the 31 UI.
QString pcrCausalRecordReason(double grid_step, double rate);
// Whether a response (n samples of dt) that reads before t = 0 shows its own tail wrapped round
// the record rather than a start before t = 0. A tail grows towards the response it comes from,
// away from t = 0: the reading's far half (the 16th to 31st UI before t = 0) reads at least as
// much as its near half; a response that starts early sits next to t = 0. Where the record
// holds three readings or more, the 31 UI before the reading must read at least half the reading
// too: a tail is still there, an early start further back is quiet.
bool pcrCausalWrappedTail(const double* response, std::int64_t n, double rate, double dt);
// Whether a response's reading before t = 0 (pcrCausalReading at 0) stands out of what the same
// reading gives half a record away, where a response that has ended is quiet: what spreads
// over the whole record (noise, the slow wave of a band that starts far above DC) reads there as
// much as before t = 0, an early start does not. Records of fewer than three readings cannot
// tell, and every reading there stands out.
bool pcrCausalReadingStandsOut(const double* response, std::int64_t n, double rate, double dt);
// Why a causal estimate of kPcrCausalJudgedEstimate or more is no verdict when the data's tail
// wraps round the record into the causal reading (pcrCausalWrappedTail): the record, not the
// data, puts the response there.
QString pcrCausalWrappedTailReason(double grid_step, double rate);
// Why a causal estimate is no verdict: the causal model (minimum phase plus delay) is itself
// not quiet where the difference reads, so the difference measures the reading, not the data.
// A magnitude that falls far towards DC (a reflection or crosstalk that vanishes there, a DC
// value extrapolated to nearly 0) does this: the logarithm's dip aliases over the cepstrum,
// and the model gets a precursor of its own; so does a response's tail that wraps round a
// record only just longer than the reading. `reading` is the model's own (pcrCausalReading,
// halved like an estimate, volts); empty below kPcrCausalJudgedEstimate, and for a model
// advanced (its delay `delay_samples`, from its alignment with the data, negative) with data
// that are not quiet before t = 0 themselves (their own reading there `data_reading`, halved,
// at least kPcrCausalJudgedEstimate): such data start before t = 0, the model follows them, and
// what it shows there is the data's own precursor, which the estimate measures (the data's own
// reading there where that is the larger). An alignment that comes out negative for quiet data
// (a causal reflection) leaves the model to blame.
QString pcrCausalModelReadingReason(double reading, double delay_samples, double data_reading);

// The pulse response (M real samples) of one spectrum on the grid: H times
// the filter, DC made real, completed, times the pulse spectrum, inverted.
// `work` is scratch of the caller.
void pcrSpectrumPulseResponse(const ComplexVector& H, const ComplexVector& filter,
                              const ComplexVector& pulse, RealVector& response,
                              ComplexVector& work);
// The same with the transform in a workspace of length M (one per thread).
void pcrSpectrumPulseResponse(const ComplexVector& H, const ComplexVector& filter,
                              const ComplexVector& pulse, RealVector& response,
                              RealFftWorkspace& fft);
void pcrComponentPulseResponse(int row, int col, std::uint64_t F, const ComplexVector& filter,
                               double dt, const PelzoParameterMatrix& matrix, int N, double rate,
                               double rise, int pulse_shape, RealVector& responses);
void pcrMatrixPulseResponses(const PelzoParameterMatrix& matrix, const RealVector& grid, int N,
                             double rate, double rise, int pulse_shape, RealVector& responses,
                             RealVector& time);

// ---- the causal model ----------------------------------------------------------------------

// The causal model takes the logarithm of an element's magnitude floored here (240 dB below 1):
// a magnitude that vanishes at a point (a lossless line's reflection) has there a value set by
// rounding alone (1e-17 in one stored form of the network, 6e-15 or exactly 0 in another),
// and through the cepstrum that value would move the minimum phase of the whole band.
constexpr double kPcrLogFloor = 1e-12;
// An element zero everywhere, or below the floor everywhere (zero but for rounding), is
// modelled as this constant.
constexpr double kPcrZeroElement = 1e-5;
// Whether every value of a response lies below kPcrLogFloor.
bool pcrNegligibleElement(const ComplexVector& H);
// Makes such a response the constant kPcrZeroElement; whether it was one.
bool pcrReplaceNegligible(ComplexVector& H);

void pcrCircularShift(const RealVector& in, int shift, RealVector& out);
// The shift of `moving` (real parts) that best matches `reference`; errors that agree to
// kPcrTie of the two windows' norms are a tie, and a tie keeps the earlier shift.
int pcrFindBestShift(const RealVector& reference, const RealVector& moving);
// The index of the first maximum of n values: the first value within kPcrTie of their largest
// magnitude below the largest value, so that a plateau, or peaks equal but for their last bits,
// give their first whatever the rounding.
std::int64_t pcrFirstMaximum(const double* values, std::int64_t n);
// The first maximum of the n values times `sign` (+1 or -1), within the same tie.
std::int64_t pcrFirstMaximum(const double* values, std::int64_t n, double sign);
// Values, or errors, that agree to this fraction of their scale are equal for the decisions of
// the estimate: the same data in other last bits (another stored form, another rounding) must
// take the same branch.
constexpr double kPcrTie = 1e-9;
// The delay of the causal model (of the sign that fits, see pcrGetCausalModel).
void pcrGetCausalDelay(const RealVector& grid, const ComplexVector& H, const RealVector& phi_min,
                       double rate, double rise, double& delay);
// The causal model of one response on its uniform grid from DC and its delay
// in samples of dt: its magnitude with its minimum phase and that delay, negated where the
// negation fits the response better (a path behind an ideal 1:-1 transformer is as causal).
void pcrGetCausalModel(const RealVector& f, const ComplexVector& H, double rate, double rise,
                       ComplexVector& model, RealVector& grid, double& delay_samples);
// The same with the delay search's rectangular pulse spectrum (length M of
// the model grid, plain rise time) made once by the caller.
void pcrGetCausalModelWithPulse(const RealVector& f, const ComplexVector& H, double rate,
                                double rise, const ComplexVector& delay_pulse, ComplexVector& model,
                                RealVector& grid, double& delay_samples);
// The same with the transforms in a workspace of length M of the model grid (one per thread);
// f must be the uniform grid from DC. `model_sign`, when given, receives the model's sign (+1,
// or -1 where the negated model fits the response better).
void pcrGetCausalModelWithPulse(const RealVector& f, const ComplexVector& H, double rate,
                                double rise, const ComplexVector& delay_pulse, ComplexVector& model,
                                RealVector& grid, double& delay_samples, RealFftWorkspace& fft,
                                double* model_sign = nullptr);
void pcrCreateCausalComponent(int row, int col, std::uint64_t F, const RealVector& f,
                              const PelzoParameterMatrix& matrix, int N, double rate, double rise,
                              RealVector& grid, RealVector& delays, RealVector& re, RealVector& im);
void pcrCreateCausalMatrix(const RealVector& freq, const PelzoParameterMatrix& matrix,
                           int num_ports, double rate, double rise, RealVector& grid,
                           PelzoParameterMatrix& out, RealVector& delays);

// ---- the time-domain estimate --------------------------------------------------------------

void pcrExtendFrequencyRange(const RealVector& f, const PelzoParameterMatrix& matrix, int N,
                             int method, RealVector& f_out, PelzoParameterMatrix& out);
// The frequencies of pcrExtendFrequencyRange: f continued in steps of f[1] - f[0] to `target`
// points (at least f's own).
RealVector pcrExtendedFrequencies(const RealVector& f, size_t target);
// One element of pcrExtendFrequencyRange: its values at the F = f.size() input points followed
// by the extrapolated ones, `target` values in all.
void pcrExtendElement(const PelzoParameterMatrix& matrix, int N, int row, int col, size_t F,
                      size_t target, int method, ComplexVector& out);
void pcrCreateReciprocalMatrix(const PelzoParameterMatrix& matrix, int N,
                               PelzoParameterMatrix& out);
void pcrCreatePassiveMatrix(const PelzoParameterMatrix& matrix, int N, PelzoParameterMatrix& out);
// The difference measure of one element's responses (each M samples). The window mode reads
// around the first maximum of the model's response times `model_sign` (the sign of the
// element's causal model: an inverted path is read around its main lobe, as its positive twin
// is).
double pcrElementDifference(const double* model, const double* input, std::int64_t n, double rate,
                            double dt, bool causal_mode, double delay, double model_sign = 1.0);
// The least and the largest window difference (as pcrElementDifference reads it, around the
// model's first maximum) of `model` and `input` when a continuation beyond the band is added to
// their difference: level * (a * in_phase + b * quadrature) for any a^2 + b^2 <= 1, i.e. the
// continuation whose responses are `in_phase` and `quadrature` (the same a quarter turn on) at
// any phase of its own and any level up to `level` times its own. The largest is found to
// within, the least below, what the reading moves between the continuations it is evaluated
// at.
std::pair<double, double> pcrContinuedWindowRange(const double* model, const double* input,
                                                  std::int64_t n, double rate, double dt,
                                                  double model_sign, const double* in_phase,
                                                  const double* quadrature, double level);
// The same for the causal-mode difference read before `delay` (samples); a null `model` reads
// `input` alone (the data's own reading before it).
std::pair<double, double> pcrContinuedCausalRange(const double* model, const double* input,
                                                  std::int64_t n, double rate, double dt,
                                                  double delay, const double* in_phase,
                                                  const double* quadrature, double level);
// One response (M samples) at the points the causal-mode difference reads: the largest, over
// the sampling phases, of the sum of its magnitudes there.
double pcrCausalReading(const double* response, std::int64_t n, double rate, double dt,
                        double delay);
// The same over the points first .. first + count - 1 of the reading (0 is the one next to the
// delay).
double pcrCausalReadingOver(const double* response, std::int64_t n, double rate, double dt,
                            double delay, int first, int count);
void pcrTimeDomainDifference(const RealVector& model, const RealVector& input, int N, double rate,
                             const RealVector& time, bool causal_mode, const RealVector& delays,
                             RealVector& out);
void pcrCenterResponses(const RealVector& time, const RealVector& responses,
                        RealVector& centred_time, RealVector& centred, int N);
RealVector pcrGetRowColData(const RealVector& data, const RealVector& time, int num_ports, int row,
                            int col);

// The frequency ranges in which the largest singular value exceeds 1: a
// range starts at its first point above 1 and ends at the next point at or
// below 1, or at the last frequency.
void pcrNonPassiveRanges(const RealVector& norm, const RealVector& pm_freq, QVector<double>& starts,
                         QVector<double>& ends);
// The logged rows of a check's estimates: millivolts with 3 decimals joined
// by two blanks, "N/A" for an element without data.
QStringList pcrEstimateTableLines(const PcrCommonInfo& info);

// ---- memory ------------------------------------------------------------------------------

// The most bytes a check holds at once on a grid of `points` frequencies from DC, for `ports`
// ports and `threads` working threads: the matrices on the grid, the float responses the
// records keep and their encoded form, and each thread's working arrays of one element.
double pcrEstimatedPeakBytes(double points, int ports, int threads);
// What one check may take: half the machine's physical memory (the workbench holds the
// decoded result too), and no more than 80 % of a lower address-space limit of the process.
double pcrMemoryBudgetBytes();

// Fills the three records from the input matrix (its frequencies f in hertz).
void pcrCalculateTimeDomainQuality(const RealVector& f, const PelzoParameterMatrix& matrix, int N,
                                   const DataRateValue& rate, int samples_per_ui, double rise,
                                   int pulse_shape, int extrapolation_method,
                                   PcrPassivityInfo& passivity, PcrCausalityInfo& causality,
                                   PcrReciprocityInfo& reciprocity);

}  // namespace PcrImpl
}  // namespace Core
