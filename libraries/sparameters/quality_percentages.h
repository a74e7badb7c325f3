#pragma once
// Single numbers rating measured or simulated network data: how causal, how
// passive and how reciprocal it is. Despite the names every function returns
// a fraction (1 = fully), not a value times 100.
//
// Plain functions in the frame of pelzo_sparameters_algo.h; failure value NaN.
// Time points are seconds, taken as uniformly spaced with the first step.

#include "libraries/sparameters/parameter_matrix.h"

// Copies count (>= 1) samples, adds the first to the second (count > 1) and
// sets the first to 0.
void prefixSumFirstTwo(int count, const double* source, double* destination);

// Energy (squared samples, trapezoidal) of the first `split` samples over the
// energy of all `count`. error_code (required): 1 when a range has fewer
// than two samples (that range integrates to 0), else 0.
double pelzoCalculateCausalityPercent(const double* times, int count, const double* values,
                                      int split, pelzo_int32* error_code);

// Mean pre-delay energy fraction of the through components of the matrix:
// component i is S(2i+1, 2i) when pair_order is nonzero, else S(i+P, i), for
// P = ports/2. Its real impulse response is evaluated at the time points, and
// the energy before delays[i] (samples t_k < t_split with t_split the last
// time point not after the delay) is rated. error_code (required): as for
// pelzoCalculateCausalityPercent, -1 for a missing matrix.
double pelzoCalculateTotalCausalityPercent(const PelzoParameterMatrix* matrix, const double* times,
                                           int count, const double* delays, int pair_order,
                                           pelzo_int32* error_code);

// As above for the responses to a trapezoidal pulse of the given rise time
// (seconds) and unit interval 1/bit_rate (bit/s).
double pelzoCalculateTotalPulseCausalityPercent(const PelzoParameterMatrix* matrix,
                                                const double* times, int count,
                                                const double* delays, double rise_time,
                                                double bit_rate, int pair_order,
                                                pelzo_int32* error_code);

// (F - W)/F over the F frequency points, where every point whose largest
// singular value s exceeds the threshold adds (s - threshold)/scale to W (no
// cap, so the result can be negative). A NaN point makes the result NaN.
// error_code may be null; it is written only (-1) for a missing matrix.
double pelzoCalculatePassivityPercent(const PelzoParameterMatrix* matrix, double threshold,
                                      pelzo_int32* error_code, double scale);

// As the passivity fraction, rating the norm of R_ij = |S_ij - S_ji|.
double pelzoCalculateReciprocityPercent(const PelzoParameterMatrix* matrix, double threshold,
                                        pelzo_int32* error_code, double scale);
