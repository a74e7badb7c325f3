// Private to libraries/sparameters: the form in which ports are renumbered, changed to modes
// or split into mode blocks.
#pragma once

#include "libraries/sparameters/parameter_matrix.h"

#include <functional>

namespace SParametersPortForm {

// Whether a port's values move with the port: S, Y and Z (and time responses, which are those
// of S) relate every port to every port, so renumbering the ports permutes rows and columns
// alike and the orthogonal mode transform maps them onto their modal form. T and ABCD relate
// the first half of the ports to the second, and H and G mix the two halves' quantities, so
// their values follow no port.
bool valuesFollowPorts(ParameterType type);

// Whether a block of a mixed-mode matrix, taken or replaced as stored, is the block of the
// network's S form in the same type: only S (and its time responses). A block of Z or Y is
// the network with the other modes open or shorted, not terminated, and T and ABCD blocks do
// not even follow the ports.
bool blocksKeepTheirForm(ParameterType type);

// What a port operation does, for its refusals.
struct PortOperation {
  const char* refused;           // "cannot be reordered"
  const char* result;            // "in the new port order"
  const char* halves = nullptr;  // what the halves are there, when that is known
};

// `operation` applied to the S form of `matrix` and its result brought back to the matrix's
// type. A result that does not give back the S values it came from to 1e-9 of their size (its
// form of that type is singular, or too nearly so to hold the network) is refused with
// ERuntimeError naming the first such frequency; so are H and G, which have no S form here.
// `matrix` is not changed.
PelzoParameterMatrix throughScatteringForm(
    const PelzoParameterMatrix& matrix, const PortOperation& what,
    const std::function<PelzoParameterMatrix(PelzoParameterMatrix)>& operation);

}  // namespace SParametersPortForm
