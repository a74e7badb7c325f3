// Private to libraries/sparameters.
#pragma once

#include "libraries/sparameters/parameter_matrix.h"

// Points of a matrix: time points for time parameters, frequencies otherwise.
inline pelzo_uint64 matrixPointCount(const PelzoParameterMatrix& matrix) {
  return matrix.getParameterType() == ParameterTime ? matrix.getTimePoints().size()
                                                    : matrix.getNumFreqs();
}
