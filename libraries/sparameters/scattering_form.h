#pragma once
// The S form of a parameter matrix. Passivity, causality and reciprocity are
// properties of the scattering parameters: the singular values or pulse
// responses of a Z, Y, T or ABCD matrix say nothing about them, so every
// check and enforcement rates a matrix of another type through its S form.

#include "libraries/sparameters/parameter_matrix.h"

// A copy of `matrix` converted to S (real/imaginary), or a plain copy when it
// already holds S-parameters. Types without an S form here (H, G, time)
// raise the conversion's ERuntimeError.
PelzoParameterMatrix scatteringForm(const PelzoParameterMatrix& matrix);
