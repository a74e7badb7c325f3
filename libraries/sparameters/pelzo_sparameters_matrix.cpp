/*
 * Checked access to a parameter matrix through plain functions: cloning it, reading or writing one
 * element, one element over all points, or the whole port matrix of one point, and mapping
 * parameter types to letters and back. The matrix functions test pointer and indices first, report
 * a bad argument and return null or false, and only then touch data inside a try block whose catch
 * macro names the fallback result. Whole-point arrays are row-major, with column c of row r at c +
 * n * r.
 */
#include "libraries/sparameters/pelzo_sparameters_matrix.h"

#include "libraries/sparameters/matrix_points_p.h"

#include <algorithm>

namespace {

const char kSource[] = "libraries/sparameters/pelzo_sparameters_matrix";

// The sign test must come before the cast: a negative port count would turn into a huge unsigned
// number and let any index through.
bool inPorts(const PelzoParameterMatrix& matrix, pelzo_uint64 index) {
  return matrix.getNumPorts() > 0 && index < static_cast<pelzo_uint64>(matrix.getNumPorts());
}

}  // namespace

// The copy is returned as a raw pointer, so the caller has to release it.
PelzoParameterMatrix* pelzoParameterMatrixClone(const PelzoParameterMatrix* matrix) {
  const char* function = "pelzoParameterMatrixClone";
  if (matrix == nullptr) {
    pelzoArgumentFailure("Cannot clone matrix: No matrix given.", function, kSource, __LINE__);
    return nullptr;
  }
  try {
    return matrix->clone();
  }
  PELZO_CATCH_STD(function, kSource, nullptr)
}

bool pelzoParameterMatrixSetElementValues(PelzoParameterMatrix* matrix, pelzo_uint64 row,
                                          pelzo_uint64 column, pelzo_uint64 point, double first,
                                          double second) {
  const char* function = "pelzoParameterMatrixSetElementValues";
  // The null test stands first because the later operands dereference the matrix; short-circuiting
  // keeps them from running.
  if (matrix == nullptr || point >= matrixPointCount(*matrix) || !inPorts(*matrix, row) ||
      !inPorts(*matrix, column)) {
    pelzoArgumentFailure("Cannot set element value in a matrix: Invalid matrix or index given.",
                         function, kSource, __LINE__);
    return false;
  }
  try {
    // Test both components before writing either, so a failure changes nothing.
    (void)matrix->getDataFirst(row, column, point);
    (void)matrix->getDataSecond(row, column, point);
    // Writing goes through the first and second stored components, while the getters below read
    // getRe and getIm. Do not count on reading back the same pair unless the matrix is in
    // FormatReIm.
    matrix->setDataFirst(row, column, point, first);
    matrix->setDataSecond(row, column, point, second);
    return true;
  }
  PELZO_CATCH_STD(function, kSource, false)
}

// Fills re and im with one value per point, so each array needs room for the matrix's point count.
// Either pointer may be null to skip that part.
bool pelzoParameterMatrixGetComponentValues(const PelzoParameterMatrix* matrix, pelzo_uint64 row,
                                            pelzo_uint64 column, double* re, double* im) {
  const char* function = "pelzoParameterMatrixGetComponentValues";
  if (matrix == nullptr || !inPorts(*matrix, row) || !inPorts(*matrix, column)) {
    pelzoArgumentFailure(
        "Cannot get component value in a matrix: Invalid matrix or row / column given.", function,
        kSource, __LINE__);
    return false;
  }
  try {
    const pelzo_uint64 points = matrixPointCount(*matrix);
    for (pelzo_uint64 i = 0; i < points; ++i) {
      if (re != nullptr)
        re[i] = matrix->getRe(row, column, i);
      if (im != nullptr)
        im[i] = matrix->getIm(row, column, i);
    }
    return true;
  }
  PELZO_CATCH_STD(function, kSource, false)
}

// Each non-null array needs room for n * n values, n being the port count. A null array is
// skipped.
bool pelzoParameterMatrixGetFrequencyValues(const PelzoParameterMatrix* matrix, pelzo_uint64 point,
                                            double* re, double* im) {
  const char* function = "pelzoParameterMatrixGetFrequencyValues";
  if (matrix == nullptr || point >= matrixPointCount(*matrix)) {
    pelzoArgumentFailure("Cannot get frequency values in a matrix: Invalid matrix or index given.",
                         function, kSource, __LINE__);
    return false;
  }
  try {
    // A negative port count is clamped to 0 before the cast, so the loops do not run and the call
    // succeeds without writing.
    const pelzo_uint64 n = static_cast<pelzo_uint64>(std::max(matrix->getNumPorts(), 0));
    for (pelzo_uint64 r = 0; r < n; ++r) {
      for (pelzo_uint64 c = 0; c < n; ++c) {
        // With 3 ports, row 1 and column 2 land at index 2 + 3 * 1 = 5.
        if (re != nullptr)
          re[c + n * r] = matrix->getRe(r, c, point);
        if (im != nullptr)
          im[c + n * r] = matrix->getIm(r, c, point);
      }
    }
    return true;
  }
  PELZO_CATCH_STD(function, kSource, false)
}

// Takes the same layout that the getter above fills, but both arrays are required here.
bool pelzoParameterMatrixSetFrequencyValues(PelzoParameterMatrix* matrix, pelzo_uint64 point,
                                            const double* first, const double* second) {
  const char* function = "pelzoParameterMatrixSetFrequencyValues";
  if (matrix == nullptr || first == nullptr || second == nullptr ||
      point >= matrixPointCount(*matrix)) {
    pelzoArgumentFailure("Cannot set frequency values in a matrix: Invalid matrix or index given.",
                         function, kSource, __LINE__);
    return false;
  }
  try {
    const pelzo_uint64 n = static_cast<pelzo_uint64>(std::max(matrix->getNumPorts(), 0));
    // Without this return, n - 1 below would wrap around to the largest unsigned value.
    if (n == 0)
      return true;
    // The point's last element has the largest index: test it first so that a
    // failure leaves the point as it was.
    (void)matrix->getDataFirst(n - 1, n - 1, point);
    (void)matrix->getDataSecond(n - 1, n - 1, point);
    for (pelzo_uint64 r = 0; r < n; ++r) {
      for (pelzo_uint64 c = 0; c < n; ++c) {
        matrix->setDataFirst(r, c, point, first[c + n * r]);
        matrix->setDataSecond(r, c, point, second[c + n * r]);
      }
    }
    return true;
  }
  PELZO_CATCH_STD(function, kSource, false)
}

// ParameterT and ParameterTime share the letter T, so the letter alone cannot tell them apart. An
// unlisted value gives a null string.
QString getParameterTypeLetter(int parameter_type) {
  switch (parameter_type) {
    case ParameterS:
      return QStringLiteral("S");
    case ParameterY:
      return QStringLiteral("Y");
    case ParameterZ:
      return QStringLiteral("Z");
    case ParameterH:
      return QStringLiteral("H");
    case ParameterG:
      return QStringLiteral("G");
    case ParameterT:
    case ParameterTime:
      return QStringLiteral("T");
    case ParameterABCD:
      return QStringLiteral("A");
    default:
      return QString();
  }
}

// Matching is case-sensitive and takes exactly one character. Other input falls back to ParameterS
// without a report: "z", "ABCD" and an empty string all give ParameterS.
ParameterType parseParameterTypeLetter(const QString& letter) {
  // This test also protects at(0), which needs a non-empty string.
  if (letter.size() != 1)
    return ParameterS;
  switch (letter.at(0).unicode()) {
    case 'S':
      return ParameterS;
    case 'Y':
      return ParameterY;
    case 'Z':
      return ParameterZ;
    case 'H':
      return ParameterH;
    case 'G':
      return ParameterG;
    case 'T':
      return ParameterT;
    case 'A':
      return ParameterABCD;
    default:
      return ParameterS;
  }
}

// ParameterTime is left out, so every type listed here survives the trip through its letter and
// back.
QVector<ParameterType> getAllParameterTypes() {
  return {ParameterS, ParameterY, ParameterZ, ParameterH, ParameterG, ParameterT, ParameterABCD};
}
