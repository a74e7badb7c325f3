#pragma once
// One network in the stored forms a Touchstone file can give it: S at its own
// reference, Z, Y, T or ABCD, or S referred to another impedance. Readers
// that honour the stored type and reference give the same result for all of
// them (or refuse in words); the forms are made with the matrix library's own
// conversions, which the Touchstone tests check against an outside reference.

#include "libraries/sparameters/parameter_matrix.h"

#include <QByteArray>

namespace orim_test {

enum class StoredForm { S, Z, Y, T, ABCD, S75 };

// "S", "Z", "Y", "T", "ABCD", "S at 75 ohm".
const char* storedFormName(StoredForm form);

// `s` (a single-ended S matrix) in `form`; S75 is the same network seen from
// 75 ohm (through its Z matrix, which no reference changes).
PelzoParameterMatrix storedAs(const PelzoParameterMatrix& s, StoredForm form);

// `s` referred to `ohms` the same way.
PelzoParameterMatrix renormalized(const PelzoParameterMatrix& s, double ohms);

// The Touchstone text of `s` in `form`, as the project writes such files.
QByteArray storedTouchstone(const PelzoParameterMatrix& s, StoredForm form);

// The largest |a - b| over every element and point of two S matrices of one
// grid and port count.
double largestSDifference(const PelzoParameterMatrix& a, const PelzoParameterMatrix& b);

}  // namespace orim_test
