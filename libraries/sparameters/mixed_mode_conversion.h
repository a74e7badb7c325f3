#pragma once
// The conversion of a single-ended matrix to mixed mode in one pass.

#include "libraries/sparameters/parameter_matrix.h"

#include <vector>

// Renumbers the ports of a single-ended frequency matrix as
// reorderPorts(new_order) does (an empty order keeps the ports) and converts it
// to the hybrid port definition of `mappings`, with the values that those two
// steps followed by convertPortDefinitionType give, as real/imaginary data.
// Each stored value is read once and each result written once, straight into
// the new storage, so large matrices cost no intermediate copies.
//
// Returns false, leaving the matrix untouched, when it is not in a form this
// pass takes (hybrid, time parameters, an unknown format, value vectors that
// do not match ports and points): the caller then takes the step-by-step path.
// An order that is not a permutation of 1..N throws std::runtime_error and a
// mapping list of the wrong size a logic error, before anything changes.
bool reorderPortsToMixedMode(PelzoParameterMatrix& matrix,
                             const std::vector<pelzo_int32>& new_order,
                             const PelzoParameterMatrix::PortDefinitionMappings& mappings);
