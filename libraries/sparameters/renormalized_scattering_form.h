#pragma once
// The S form of a parameter matrix at a chosen reference impedance. Readers
// that join or compare networks need their S values at one reference: the
// same network seen from another reference has other S values, and a Z, Y,
// T or ABCD matrix holds no S values at all.

#include "libraries/sparameters/parameter_matrix.h"

// scatteringForm(matrix), referred on every port to `reference_ohm` exactly:
// S' = (S - g I)(I - g S)^-1 with g = (to - from) / (to + from), `from` the
// matrix's own reference; the result carries `reference_ohm` (in ohms). When
// the two references are equal this is scatteringForm(matrix), value for
// value. A matrix for which I - g S is singular (only possible for an active
// network) is refused with an ERuntimeError; so is a reference that is not
// finite and above 0, of the matrix or the target.
PelzoParameterMatrix scatteringFormAt(const PelzoParameterMatrix& matrix, double reference_ohm);
