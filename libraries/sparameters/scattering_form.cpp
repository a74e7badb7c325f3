/*
 * Copies the input and converts that copy unless it already holds S.
 */
#include "libraries/sparameters/scattering_form.h"

PelzoParameterMatrix scatteringForm(const PelzoParameterMatrix& matrix) {
  PelzoParameterMatrix s = matrix;
  if (s.getParameterType() != ParameterS)
    s.convertParameterType(ParameterS);
  return s;
}
