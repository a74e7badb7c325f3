#pragma once
// Passivity of S-parameter data: the matrix 2-norm, the check of a whole
// matrix with its violation intervals, and the enforcement that clips the
// singular values of one frequency point at 1.
//
// Plain functions in the frame of pelzo_sparameters_algo.h (error mode of
// pelzoThrowOnError, reports as the function's name). A NaN norm counts as a
// violation: a matrix with NaN values is never passive.

#include "libraries/math/pelzo_math.h"
#include "libraries/sparameters/parameter_matrix.h"

namespace SPMath {

// Largest singular value of the n x n complex matrix (row-major), truncated
// toward zero to a whole multiple of 1e-9. NaN for non-finite values. A failed
// decomposition reports "Cannot calculate singular value decomposition." and
// throws ERuntimeError in throw mode, else returns NaN.
double norm2(int n, const pelzo_complex* values);

}  // namespace SPMath

// Strictly above the threshold, or NaN.
inline bool isPassivityViolation(double sigma, double threshold) {
  return !(sigma <= threshold);
}

// Largest singular value of every frequency point of the single-ended
// S-matrix into sigma_max (one entry per point), passive = 1 when none is a
// violation, num_intervals = number of maximal runs of violating points.
// error_code (may be null): 0 done, -1 no matrix, 1 a decomposition failed
// (outputs written up to that point).
void pelzoPassivityCheck(const PelzoParameterMatrix* matrix, double threshold, pelzo_int32* passive,
                         double* sigma_max, pelzo_int32* num_intervals, pelzo_int32* error_code);

// Start and stop frequency of every violation interval counted by the check:
// the start is the frequency of the first violating point, the stop that of
// the first point after the run (the last frequency when the run reaches the
// end). starts and stops hold one entry per interval. error_code: 0, or -1 for
// a missing array.
void collectViolationIntervals(double threshold, pelzo_uint64 num_points, const double* sigma_max,
                               const double* frequencies, double* starts, double* stops,
                               pelzo_int32* error_code);

// In place: converts the matrix to single-ended and clips the singular values
// of the point's S-matrix at 1; a point without a value above 1 is left as it
// was. error_code (may be null): 0 done, -1 no matrix, 1 decomposition failed
// (nothing written).
void pelzoPassivityEnforceByFrequencySVD(PelzoParameterMatrix* matrix, pelzo_uint64 frequency_index,
                                         pelzo_int32* error_code);

// Clips the singular values of the n x n row-major matrix at 1 in place and
// sets *clipped; values are rewritten only when one was clipped. Returns the
// ZGESVD status (nothing is rewritten unless it is 0); non-finite input
// gives -1 without a decomposition.
int svdClipSingularValues(int n, pelzo_complex* values, bool* clipped);
