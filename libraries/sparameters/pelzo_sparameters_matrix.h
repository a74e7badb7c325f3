#pragma once
// Plain-function access to the elements of a PelzoParameterMatrix through
// pointers and flat arrays, for the numerical kernels. Every function accepts
// null arguments and follows the error mode of pelzoThrowOnError
// (libraries/math/pelzo_error_mode.h): invalid arguments give false or null
// (in throw mode: one report and ERuntimeError).
//
// A point index counts time points for ParameterTime matrices and frequency
// points otherwise. The getters always deliver real and imaginary parts; the
// setters store the numbers as given, in the matrix's current data format.
// Buffers of one point hold n*n values, entry c + n*r for element (r, c).

#include "libraries/math/pelzo_error_mode.h"
#include "libraries/sparameters/parameter_matrix.h"

#include <QString>
#include <QVector>

// A new heap copy owned by the caller (release with deleteParameterMatrix).
PelzoParameterMatrix* pelzoParameterMatrixClone(const PelzoParameterMatrix* matrix);

// Stores the two components of element (row, column) at the point.
bool pelzoParameterMatrixSetElementValues(PelzoParameterMatrix* matrix, pelzo_uint64 row,
                                          pelzo_uint64 column, pelzo_uint64 point, double first,
                                          double second);

// Real and imaginary parts of element (row, column) at every point; either
// array may be null (one entry per point).
bool pelzoParameterMatrixGetComponentValues(const PelzoParameterMatrix* matrix, pelzo_uint64 row,
                                            pelzo_uint64 column, double* re, double* im);

// Real and imaginary parts of every element at the point; either array may be
// null (n*n entries).
bool pelzoParameterMatrixGetFrequencyValues(const PelzoParameterMatrix* matrix, pelzo_uint64 point,
                                            double* re, double* im);

// Stores both components of every element at the point (both arrays required).
bool pelzoParameterMatrixSetFrequencyValues(PelzoParameterMatrix* matrix, pelzo_uint64 point,
                                            const double* first, const double* second);

// "S", "Y", "Z", "H", "G", "T" (ParameterT and ParameterTime), "A" (ABCD);
// empty for other codes.
QString getParameterTypeLetter(int parameter_type);

// Exactly one upper-case letter of the list above; anything else gives S.
ParameterType parseParameterTypeLetter(const QString& letter);

// Codes 0..6 in order (time data excluded).
QVector<ParameterType> getAllParameterTypes();
