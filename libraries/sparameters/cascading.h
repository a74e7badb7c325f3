#pragma once
// Chaining and un-chaining of two-sided S-parameter networks.
//
// A 2n-port has its ports 1..n on the left side and n+1..2n on the right;
// cascading A then B connects port n+k of A to port k of B. All inputs are
// taken as S-parameters with a common reference impedance and handled
// single-ended. Results are new matrices owned by the caller
// (deleteParameterMatrix): a single-ended copy of the first argument (the
// total for de-embedding) with new real/imaginary values.
//
// Plain functions in the frame of pelzo_sparameters_algo.h. Matrices with an
// odd port count, or whose port or point counts differ, are refused. A
// singular step at any frequency point (for example a fixture that does not
// transmit) is an error ("Cannot calculate inverse complex matrix."), never a
// result with non-finite values.

#include "libraries/sparameters/parameter_matrix.h"

// A cascaded with B.
PelzoParameterMatrix* pelzoCascadeTwoParameterMatrices(const PelzoParameterMatrix* first,
                                                       const PelzoParameterMatrix* second);

// The list cascaded left to right; a copy for one matrix; null without a
// report for a count below 1.
PelzoParameterMatrix* pelzoCascadeParameterMatrixSequence(
    const PelzoParameterMatrix* const* matrices, pelzo_int32 count);

// D with total = fixture cascaded with D (the fixture on the device's left).
PelzoParameterMatrix* pelzoRightDeembedding(const PelzoParameterMatrix* total,
                                            const PelzoParameterMatrix* fixture);

// D with total = D cascaded with fixture (the fixture on the device's right).
PelzoParameterMatrix* pelzoLeftDeembedding(const PelzoParameterMatrix* total,
                                           const PelzoParameterMatrix* fixture);

// D with total = left, D, right cascaded.
PelzoParameterMatrix* pelzoCenterDeembedding(const PelzoParameterMatrix* total,
                                             const PelzoParameterMatrix* left,
                                             const PelzoParameterMatrix* right);

// D with total = fixtures[0..position-1], D, fixtures[position..count-1]
// cascaded (0 <= position <= count).
PelzoParameterMatrix* pelzoSequentialDeembedding(const PelzoParameterMatrix* total,
                                                 const PelzoParameterMatrix* const* fixtures,
                                                 pelzo_int32 count, pelzo_int32 position);
