#pragma once
// Operations on whole parameter matrices: conversion between frequency and
// time parameters, de-embedding of cascaded chains, splitting and joining of
// multi-port matrices and the ideal delay-line matrix.
//
// Inputs are never modified. Failures are reported and thrown as ELogicError
// with a user-facing message (failed hard assertions too); errors of the
// parameter-matrix library propagate unchanged.

#include "core/records/frequency_sweeper.h"
#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/support/units.h"

#include <optional>
#include <vector>

namespace Core {
namespace ParameterMatrixOperations {

// --- frequency <-> time ----------------------------------------------------------
// 3 * sqrt(-2 ln 0.2) / (2 pi f_last) in seconds (unit s): the rise time whose
// Gaussian pulse falls to 0.2 of its DC value at the last frequency.
TimeValue getDefaultRiseTime(const PelzoParameterMatrix& matrix);

// The response of every element of the S form of `matrix` at its own
// reference (Z, Y, T and ABCD are converted first; H, G and unknown types are
// refused in words) to a Gaussian pulse of `rise_time` (NaN: the default rise
// time) centred at 1.2 * rise time + delay + 20 ps. The matrix must be
// uniformly sampled; it is resampled onto e + 1 points from 0 Hz in
// its own first step (e = floor(f_last / df)), giving 2e time points of
// dt = 0.5 / (e df). `result` gets parameter type ParameterTime, the time
// points, the time step, the stimulus (step response of a flat spectrum) as
// reference response and the pulse responses as real parts (element (r, c)
// at time k at index c + n (r + n k)); no frequency points. Components are
// transformed in parallel. A rise time that is neither NaN nor finite and
// above 0, a delay that is not finite and an element whose response is not
// finite are refused.
void convertFreqParametersToTime(const PelzoParameterMatrix& matrix, PelzoParameterMatrix& result,
                                 TimeValue rise_time, TimeValue delay);

// Back from the time parameters of `time_matrix` to network parameters on the
// frequency points of `source`, which also gives every other member of
// `result`: the spectrum of each element divided by the pulse the conversion
// to time applied, that of `rise_time` and `delay`. These are S-parameters at
// the reference of `source`, given back in the type `source` is stored in
// (refused in words when they have no such form); time parameters formed at
// another reference than that of `source` are refused. A NaN rise time stands
// for the default rise time of the last bin (1 / (2 dt)), the one the
// conversion to time gave whatever matrix it converted (an extrapolated copy
// of `source`, say). A rise time whose pulse has fallen below 1e-3 of its DC
// value at the last bin is refused in words: what a gate leaves there would
// come back amplified more than a thousandfold. The result is the same
// whatever is said of it: gated S-parameters materially less passive than
// `source` (largest singular value more than 5 % above the source's, or above
// 1 where the source is passive) are named in a warning with their bands and,
// where it applies, the cause (time parameters that end at the top of
// `source`'s band; a rise time whose pulse is weaker than the default's
// there). A rise time whose pulse falls below the default's 0.2 inside the
// band handed back, where the result stays passive, is told at Info level with
// the band it amplifies.
void convertTimeParametersToFreq(const PelzoParameterMatrix& source,
                                 const PelzoParameterMatrix& time_matrix,
                                 PelzoParameterMatrix& result, TimeValue rise_time,
                                 TimeValue delay);

// --- chains ----------------------------------------------------------------------
// The unknown device of a chain from the measured total and the known
// matrices in chain order: unknown_before_index 0 puts the device before the
// first known matrix, matrices.size() after the last, i between known i - 1
// and known i. All are first brought onto their common grid (largest first
// frequency, smallest last, coarsest mean step) and the known ones made
// single-ended; the result carries that grid in hertz. The chain is undone on
// every matrix's S form at its own reference (callers make sure the
// references agree); the device is given in the total's type.
PelzoParameterMatrix deembed(const std::vector<const PelzoParameterMatrix*>& matrices,
                             const PelzoParameterMatrix& cascaded, int unknown_before_index);

// Resamples single-ended copies of `matrices` into aligned[0 .. size - 1]
// (which the caller sizes) and a copy of *total (port definitions kept) into
// aligned_total, all onto the common grid of the matrices and the total.
void alignMatricesForCascading(std::vector<const PelzoParameterMatrix*> matrices,
                               const PelzoParameterMatrix* total,
                               std::vector<PelzoParameterMatrix>& aligned,
                               PelzoParameterMatrix& aligned_total);

// --- submatrices -------------------------------------------------------------------
// Splits a 4-port into two 2-ports: ports (1, 2) and (3, 4) with odd_even,
// (1, 3) and (2, 4) otherwise. Mixed-mode input is made single-ended first.
// Each 2-port is the sub-block of the S form, the network with the other two
// ports in their reference; a Z, Y, T or ABCD input gets its 2-ports in its
// own type and data format (a sub-block of its Z or Y would leave the other
// ports open or shorted instead).
void extractSubmatrices(PelzoParameterMatrix combined_matrix, PelzoParameterMatrix& first,
                        PelzoParameterMatrix& second, bool odd_even);

// The block-diagonal matrix of all inputs in list order, in the data format,
// parameter type and reference impedance of the first, on the sweep's points
// when `user_frequencies` is given, otherwise on the densest input grid that
// stops at the lowest last frequency. A first matrix of T or ABCD parameters
// is refused when there are others: the parts of a combined network do not
// transmit into each other, so it has no T or ABCD form.
PelzoParameterMatrix combineMatrices(
    std::vector<PelzoParameterMatrix> matrices,
    const std::optional<FrequencySweeper>& user_frequencies = std::nullopt);

// --- delay line ----------------------------------------------------------------------
// S-parameters (reference `port_impedance`) of an ideal n-port in which every
// pair of ports is joined by a lossless line of impedance `line_impedance`
// and delay `delay`, on the points of `sweeper`.
PelzoParameterMatrix buildDelayLineMatrix(TimeValue delay, const ImpedanceValue& port_impedance,
                                          const ImpedanceValue& line_impedance,
                                          const FrequencySweeper& sweeper, int num_ports);

}  // namespace ParameterMatrixOperations
}  // namespace Core
