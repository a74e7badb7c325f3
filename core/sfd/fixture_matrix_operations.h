#pragma once
// Numeric operations the fixture characterisation and correction share: a
// square root of a complex matrix that follows a frequency sweep without sign
// jumps, the renormalisation of a fixture half's inner port, the two S21
// corrections of a pair of extracted halves and the integrated time response
// of a spectrum.
//
// Complex matrices are row-major n x n arrays. Fixture matrices are 2-ports;
// their data leave in real/imaginary form, every other member unchanged.
// Failures of the eigen-decomposition or an inverse raise the math library's
// errors.

#include "libraries/sparameters/parameter_matrix.h"

#include <cmath>
#include <complex>
#include <vector>

namespace Core {

// a / b and |a| without the guards of the library's complex division and
// hypot for infinite, tiny or huge operands, which the fixture quantities
// (finite, far from the limits of double) never need; they differ from the
// guarded forms by rounding only and cost a fraction in the loops over every
// point of an extended band.
inline std::complex<double> plainQuotient(std::complex<double> a, std::complex<double> b) {
  const double d = b.real() * b.real() + b.imag() * b.imag();
  return {(a.real() * b.real() + a.imag() * b.imag()) / d,
          (a.imag() * b.real() - a.real() * b.imag()) / d};
}

inline double plainMagnitude(std::complex<double> a) {
  return std::sqrt(a.real() * a.real() + a.imag() * a.imag());
}

// A square root C of A (C * C = A) written to `out`. At the first point of a
// sweep (`first_point`) the principal root for n = 1 and the root with every
// eigenvalue root negated for n > 1; otherwise, of the 2^n roots from the
// eigenvalue roots' signs, the one nearest `reference` (Frobenius norm), the
// earliest in sign-counting order on a tie. Callers pass the previous point's
// root as reference, so the branch follows the sweep.
void complexMatrixSquareRoot(int n, const std::complex<double>* A,
                             const std::complex<double>* reference, std::complex<double>* out,
                             bool first_point);

// Renormalises port 2 of a 2-port S matrix from `from_ohm` to `to_ohm` in
// place: X = (S - G)(I - G S)^-1 with G = diag(0, g), g = (to - from) /
// (to + from); both transmissions get the geometric mean of |X12| and |X21|
// with their own phase (both 0 when either is 0). Emits one info line.
void renormalizeFixtureImpedance(PelzoParameterMatrix& matrix, double from_ohm, double to_ohm);

// renormalizeFixtureImpedance of one 2 x 2 block s (row-major) into `out`, with
// g = (to - from) / (to + from), for callers that hold the values of a half
// themselves; renormalizeFixtureReflections gives the two reflections alone,
// and reportFixtureRenormalization emits the info line of such a
// renormalisation.
void renormalizeFixtureBlock(const std::complex<double>* s, double g, std::complex<double>* out);
void renormalizeFixtureReflections(const std::complex<double>* s, double g,
                                   std::complex<double>& s11, std::complex<double>& s22);
void reportFixtureRenormalization(double from_ohm, double to_ohm);

// Refers every port of a single-ended n-port S matrix to `to_ohm` in place:
// S' = (S - g I)(I - g S)^-1 with g = (to - from) / (to + from), `from` the
// matrix's own reference, which then becomes `to_ohm`. The same network seen
// from another reference; nothing changes when the two are equal.
void renormalizeReference(PelzoParameterMatrix& matrix, double to_ohm);

// Replaces S12 and S21 of both halves by sqrt(t (1 - q_left q_right)), t the
// 2x-thru's S21 and q the halves' S22, each clamped in magnitude to
// min(6 |t|, 0.9).
void correctFixtureS21(const PelzoParameterMatrix& two_x_thru, PelzoParameterMatrix& left,
                       PelzoParameterMatrix& right);

// Replaces S22, S12 and S21 of both halves: q_left = (T11 - L11) / t,
// q_right = (T22 - R11) / t, transmissions sqrt(t (1 - q_left q_right)).
void correctFixtureS21AndS22(const PelzoParameterMatrix& two_x_thru, PelzoParameterMatrix& left,
                             PelzoParameterMatrix& right);

// The running trapezoid integral of the inverse transform of a half spectrum
// of n_freq points, scaled by the frequency step (frequencies[2] -
// frequencies[1]) and n_time: n_time samples into `out` (which must hold
// 2 n_freq - 2 values), imaginary parts 0.
void calculateFixtureTimeResponse(int n_freq, int n_time,
                                  const std::vector<std::complex<double>>& spectrum,
                                  std::vector<std::complex<double>>& out,
                                  std::vector<double> time_axis, std::vector<double> frequencies);

// The integration step of calculateFixtureTimeResponse on the n_time samples
// of an inverse transform: out[0] = 0, out[k] the trapezoid sum up to sample k
// with step dt, scaled by df and n_time. `samples` and `out` may be one array.
void integrateFixtureTimeResponse(const double* samples, int n_time, double dt, double df,
                                  double* out);

// True when every point of `grid` is one of `own`'s points (both ascending, in
// hertz), to 1e-12 of the larger top frequency; `source` then holds the index
// in `own` of each grid point.
bool findFixtureGridPoints(const std::vector<double>& own, const std::vector<double>& grid,
                           std::vector<size_t>& source);

// Resamples a fixture onto `grid` (hertz). Points of the grid that are the
// matrix's own points (to 1e-12 of the top frequency) take the values there as
// they are: resampling between the same points would cost two delay rotations
// of every value and change nothing but the rounding. The other points (such
// as a 0 Hz point before the first) are resampled. As after any resampling, a
// real network is real at 0 Hz.
void resampleFixtureOnto(PelzoParameterMatrix& matrix, const std::vector<double>& grid);

}  // namespace Core
