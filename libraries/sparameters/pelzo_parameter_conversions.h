#pragma once
// Parameter-type conversions of whole matrices, point by point, the
// single-ended/mixed-mode transformation and the reference-impedance check.
// Frame and ownership as in pelzo_sparameters_algo.h: each conversion returns
// a new matrix (a copy of its input with converted values in FormatReIm and
// the target type; an input that already has the target type comes back as a
// plain copy) or null on failure. The input's values are taken as the source
// type whatever its type field says.
//
// Reference impedances z0 are in ohms. The two-sided types split a 2n-port
// into side 1 (ports 1..n) and side 2 (ports n+1..2n):
//   ABCD: [V1; I1] = [A B; C D] [V2; -I2]
//   T:    [a1; b1] = [T11 T12; T21 T22] [b2; a2]   (cascading multiplies T)
// and refuse an odd port count.

#include "libraries/sparameters/pelzo_sparameters_algo.h"

#include <vector>

// Z = z0 (I + S)(I - S)^-1 with the matrix's own z0; a singular I - S gives
// non-finite values (a network without a Z matrix).
PelzoParameterMatrix* pelzoSParameterMatrixToZ(const PelzoParameterMatrix* matrix);
// S = (Z + z0 I)^-1 (Z - z0 I) with the matrix's own z0.
PelzoParameterMatrix* pelzoZParameterMatrixToS(const PelzoParameterMatrix* matrix);
// Y = (1/z0)(I + S)^-1 (I - S). Pass the matrix's own reference impedance
// (getRefImpedanceOhms) unless another one is meant.
PelzoParameterMatrix* pelzoSParameterMatrixToY(const PelzoParameterMatrix* matrix,
                                               double reference_impedance);
// S = (I - z0 Y)(I + z0 Y)^-1 with the matrix's own z0.
PelzoParameterMatrix* pelzoYParameterMatrixToS(const PelzoParameterMatrix* matrix);
PelzoParameterMatrix* pelzoSParameterMatrixToT(const PelzoParameterMatrix* matrix);
PelzoParameterMatrix* pelzoTParameterMatrixToS(const PelzoParameterMatrix* matrix);
// Through Z where the network has one, from S directly (through T) where I - S
// or Z21 is singular (a thru, a series element).
PelzoParameterMatrix* pelzoSParameterMatrixToABCD(const PelzoParameterMatrix* matrix,
                                                  double reference_impedance);
// Through Z where C is invertible, through T otherwise; the matrix's own z0.
PelzoParameterMatrix* pelzoABCDParameterMatrixToS(const PelzoParameterMatrix* matrix);

// The index of the first point of the S-parameter matrix `s` that has no `target` form (Y, T
// and ABCD invert a matrix or block of each point; Z and S always have one), -1 when every point
// has one. Y and ABCD are taken at the matrix's own reference. Reports nothing: a caller whose
// conversion failed names the point in its own words.
long long pelzoFirstPointWithoutForm(const PelzoParameterMatrix& s, ParameterType target);

// In place at every point: real and imaginary parts become Mt R Mt^-1 and
// Mt J Mt^-1 (to mixed mode) or Mt^-1 R Mt and Mt^-1 J Mt (back). The
// port-definition fields are not touched; the matrix ends in FormatReIm.
void pelzoConvertToHybrid(PelzoParameterMatrix* matrix, int pairs, int single_ended);
void pelzoConvertToSingleEnded(PelzoParameterMatrix* matrix, int pairs, int single_ended);

// True when the matrix's reference impedance in ohms equals z0 exactly; any
// real change is refused ("Converting reference impedance is not
// implemented."). Never changes the matrix.
bool pelzoParameterMatrixChangeRefImpedance(const PelzoParameterMatrix* matrix,
                                            double reference_impedance);
