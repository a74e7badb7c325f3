#pragma once
// One complex value in one of five representations, and the parameter-type
// letters shown to users.

#include <QString>

// Representation codes of convertComplexRepresentation.
enum ComplexRepresentation {
  ComplexReIm = 0,         // real and imaginary part
  ComplexMagnDegrees = 1,  // magnitude, angle in degrees
  ComplexMagnRadians = 2,  // magnitude, angle in radians
  ComplexDbDegrees = 3,    // 20*log10(magnitude), angle in degrees
  ComplexDbRadians = 4,    // 20*log10(magnitude), angle in radians
};

// Converts (x, y) from representation `from` to representation `to` and writes
// the two components to first and second. Magnitudes below 1e-20 become
// -200 dB and -200 dB or less becomes magnitude 0. A code outside 0..4 writes
// nothing; equal codes copy the pair.
void convertComplexRepresentation(int from, double x, double y, int to, double& first,
                                  double& second);

// The first component convertComplexRepresentation gives for a polar target (magnitude or dB),
// without the angle it would also compute; NaN for a code outside 0..4 or a real/imaginary
// target.
double convertComplexMagnitude(int from, double x, double y, int to);

// "S", "Y", "Z", "H", "G", "T" (types 5 and 7), "ABCD" (6); empty otherwise.
QString getParameterTypeName(int parameter_type);
