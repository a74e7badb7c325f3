#pragma once
// The conversion of a single-ended matrix to mixed mode in one pass.

#include "libraries/sparameters/parameter_matrix.h"

#include <complex>
#include <cstddef>
#include <utility>
#include <vector>

// Renumbers the ports of a single-ended frequency matrix as
// reorderPorts(new_order) does (an empty order keeps the ports) and converts it
// to the hybrid port definition of `mappings`, with the values that those two
// steps followed by convertPortDefinitionType give, as real/imaginary data.
// Each stored value is read once and each result written once, straight into
// the new storage, so large matrices cost no intermediate copies.
//
// Returns false, leaving the matrix untouched, when it is not in a form this
// pass takes (hybrid, time, T, ABCD, H or G parameters, an unknown format, value vectors that
// do not match ports and points): the caller then takes the step-by-step path.
// An order that is not a permutation of 1..N throws std::runtime_error and a
// mapping list of the wrong size a logic error, before anything changes.
bool reorderPortsToMixedMode(PelzoParameterMatrix& matrix,
                             const std::vector<pelzo_int32>& new_order,
                             const PelzoParameterMatrix::PortDefinitionMappings& mappings);

// A few elements (row, col) of the matrix reorderPortsToMixedMode(matrix, new_order, mappings)
// would give, without converting or copying the whole matrix: values[e] holds the real/imaginary
// values of elements[e] at every point, to the last bit those of the whole conversion. Checks
// that read two or three components of many large networks need no converted copies.
//
// Returns false, leaving `values` untouched, where reorderPortsToMixedMode returns false; refuses
// orders and mapping lists as it does, and an element outside the matrix with a logic error.
bool mixedModeElements(const PelzoParameterMatrix& matrix,
                       const std::vector<pelzo_int32>& new_order,
                       const PelzoParameterMatrix::PortDefinitionMappings& mappings,
                       const std::vector<std::pair<size_t, size_t>>& elements,
                       std::vector<std::vector<std::complex<double>>>& values);
