// Private to libraries/sparameters: the form most algorithms read a matrix in.
#pragma once

#include "libraries/sparameters/parameter_matrix.h"

// The matrix as single-ended real/imaginary data: the input itself when it
// already is, else a converted copy kept in `storage`.
inline const PelzoParameterMatrix& singleEndedReIm(const PelzoParameterMatrix& matrix,
                                                   PelzoParameterMatrix& storage) {
  if (matrix.getPortDefinitionType() == PortDefinitionSingleEnded &&
      matrix.getDataFormat() == FormatReIm)
    return matrix;
  storage = matrix;
  storage.convertToSingleEnded();
  storage.convertDataFormat(FormatReIm);
  return storage;
}
