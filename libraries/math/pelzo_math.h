#pragma once
// Dense math kernels over flat arrays: small complex matrix algebra, LAPACK
// inverses, eigenvectors and least squares, real FFTs and the spectral helpers
// of the time-domain displays.
//
// Matrices are row-major (element (r, c) of an m x n matrix at r*n + c) unless
// a function says it hands its arrays to LAPACK as they are (column-major).
// Complex values are std::complex<double>: two contiguous doubles, real first.
// Functions named pelzo... follow the error mode of pelzo_error_mode.h; their
// reports name the function and the source "libraries/math/pelzo_math".
// Arrays belong to the caller and must have the sizes given.

#include "libraries/math/pelzo_error_mode.h"

#include <complex>
#include <cstdint>

using pelzo_complex = std::complex<double>;

// --- matrix algebra (no reports) ---------------------------------------------
// out = alpha*A + beta*B element by element.
void complexMatrixLinearCombination(int rows, int cols, const pelzo_complex* A,
                                    const pelzo_complex* B, pelzo_complex alpha, pelzo_complex beta,
                                    pelzo_complex* out);
void complexMatrixScale(int rows, int cols, const pelzo_complex* A, pelzo_complex c,
                        pelzo_complex* out);
void complexMatrixScaleInPlace(int rows, int cols, pelzo_complex* A, pelzo_complex c);
// C (m x n) = A (m x k) * B (k x n); C is overwritten and must not alias A or B.
void realMatrixMultiply(int m, int k, int n, const double* A, const double* B, double* C);
void complexMatrixMultiply(int m, int k, int n, const pelzo_complex* A, const pelzo_complex* B,
                           pelzo_complex* C);
// out (cols x rows) = conjugate transpose of A (rows x cols).
void complexMatrixConjugateTranspose(int rows, int cols, const pelzo_complex* A,
                                     pelzo_complex* out);
// A (rows x cols) replaced by its conjugate transpose (cols x rows).
void pelzoMatrixTransposeSelfComplex(int rows, int cols, pelzo_complex* A);
double complexMatrixFrobeniusNorm(int n, const pelzo_complex* A);
// Inverse hyperbolic cosine with non-negative real part.
void complexArcCosh(pelzo_complex z, pelzo_complex* out);

// --- LAPACK-based ---------------------------------------------------------------
// Inverse of an n x n matrix (LU); `out` is untouched on failure ("Cannot
// calculate inverse matrix." / "Cannot calculate inverse complex matrix.").
// Row-major in gives row-major out.
bool pelzoMatrixInverse(int n, const double* in, double* out);
bool pelzoMatrixInverseComplex(int n, const pelzo_complex* in, pelzo_complex* out);
// ZGEEV with left and right eigenvectors on column-major arrays (leading
// dimension n); A is overwritten. info receives the LAPACK status.
bool pelzoEigenVectorsComplex(int n, pelzo_complex* A, pelzo_complex* VL, pelzo_complex* W,
                              pelzo_complex* VR, int* info);
// Least-squares coefficients c_i of y_j ~ sum_i c_i * x_j^p_i (DGELS). Fewer
// points than terms gives info -2.
bool pelzoPolynomialFitting(int m, const double* x, const double* y, int n, const double* p,
                            double* coefficients, int* info);

// --- spectra and signals ---------------------------------------------------------
// Forward real transform of n samples into n/2+1 values, unscaled; err 0 or -1.
bool pelzoUseMklFft(const double* in, pelzo_complex* out, std::uint64_t n, int* err);
// Backward real transform of n/2+1 values into n samples, scaled by 1/n.
bool pelzoUseMklIfft(const pelzo_complex* in, double* out, std::uint64_t n);
// N = 2*(count - 1). direction -1: the real parts of the first N values of `in`
// transformed forward into `count` values. Otherwise the `count` one-sided
// values transformed backward into N values (time samples, imaginary 0).
// err is 0 on success and -1 when the transform failed.
void pelzoFftWrapper(std::uint64_t count, const pelzo_complex* in, pelzo_complex* out,
                     double direction, int* err);
// -|sigma| * exp(-w^2 sigma^2 / 2) * exp(-j w delay), w = 2 pi f.
void gaussianPulseSpectrum(std::uint64_t count, const double* frequencies, double delay,
                           double sigma, pelzo_complex* out);
// Step (step true) or impulse response of a one-sided spectrum at N = 2*(count-1)
// times t_i = i*0.5/F_max, filtered by a Gaussian edge of the rise time (an
// ideal step for rise time 0) and delayed; with `impedance` the step is
// turned into z0*(1 + v)/(1 - v). Needs count >= 3. False and err -1 when the
// transform failed.
bool pelzoCalculateStepTdr(std::uint64_t count, const pelzo_complex* spectrum,
                           const double* frequencies, double* times, pelzo_complex* response,
                           double rise_time, double delay, double reference_impedance,
                           bool impedance, int* err, bool step);
// Output of sum_k R_k/(s - p_k) driven by a piecewise-linear input sampled at
// time_step, added to `output` from sample 1 on. The delay (rounded down to
// whole steps) delays the input.
void pelzoRecursiveConvolutionComplex(const pelzo_complex* poles, const pelzo_complex* residues,
                                      int K, const double* input, std::uint64_t N, double time_step,
                                      double delay, double* output);
// Trapezoidal Fourier integral of a uniformly sampled spectrum at arbitrary
// times; mode 1 gives the real signal 2*Re I(t), other modes I(t).
void inverseDftAtPoints(const double* frequencies, const pelzo_complex* spectrum,
                        std::uint64_t frequency_count, const double* times, pelzo_complex* out,
                        int time_count, int mode);
// Trapezoidal integral with the first spacing; count < 2 gives err 1 and 0.
double integrateTrapezoidUniform(const double* x, const double* y, int count, int* err);
// Linear interpolation of (x, y) at new_x (both ascending), clamped at the ends.
void interpolateLinearClamped(int n, int m, const double* x, const double* y, const double* new_x,
                              double* out);
// Unwraps radians so that successive differences lie in [-pi, pi].
void unwrapPhase(int n, const double* in, double* out);
// The offset step of an unwrapping that follows a phase decreasing with frequency, between two
// principal arguments (radians): 2 pi where the phase wraps downward (from below -pi/3 to above
// pi/3), -2 pi where it crosses the cut upward by less than a sixth of a turn (from just below
// pi to just above -pi), 0 otherwise.
double downwardUnwrapStep(double previous, double current);
// Principal arguments, unwrapped for a phase that decreases with frequency.
void complexArgumentUnwrapped(int n, const pelzo_complex* z, double* out);
// |(phi_last - phi_first) / (F_last - F_first)| / (2 pi) of the unwrapped phase.
double pelzoGetLinearDelay(int n, const pelzo_complex* z, const double* frequencies);
