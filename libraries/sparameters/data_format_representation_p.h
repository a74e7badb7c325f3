// Private to libraries/sparameters: the complex representation a stored data
// format holds its values in.
#pragma once

#include "libraries/sparameters/complex_representation.h"
#include "libraries/sparameters/parameter_matrix.h"

// Complex representation code of a stored data format (-1: unknown).
inline int representationOf(DataFormat format) {
  switch (format) {
    case FormatDbAngle:
      return ComplexDbDegrees;
    case FormatMagnAngle:
      return ComplexMagnDegrees;
    case FormatReIm:
      return ComplexReIm;
  }
  return -1;
}
