#pragma once
// The correction of one fixture half against the total structure: the half
// is built from a 2x-thru in the time domain, its outer reflection replaced
// by the total structure's reflection gated to the same delay, and its inner
// reflection rebuilt from the step responses of the fixture impedance as the
// 2x-thru and as the total structure show it.

#include "libraries/sparameters/parameter_matrix.h"

namespace Core {

// `total`'s S11 is the total structure's reflection at the fixture's outer
// port, and its frequency points become the result's; `two_x_thru` is the
// 2x-thru of the fixture. `result` receives the corrected half and
// `result_copy` a copy of it. Refused (reported and thrown as ERuntimeError,
// the results untouched) with fewer than 10 points in `total`, or when the
// 2x-thru gives no usable delay or impedance estimate.
void smartFixtureCorrectrion(PelzoParameterMatrix total, PelzoParameterMatrix two_x_thru,
                             PelzoParameterMatrix& result, PelzoParameterMatrix& result_copy,
                             const ImpedanceValue& reference);

}  // namespace Core
