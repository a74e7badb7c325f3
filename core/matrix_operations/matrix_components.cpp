/*
 * Copies one real quantity of a parameter matrix's elements into vectors with one entry per point,
 * for a single element or for all elements keyed by name, and interpolates linearly in a sampled
 * curve. Both readers pick the quantity as a pointer to one of the matrix's getters and loop over
 * the points with it. The length comes from pointCount, so time parameters give one entry per time
 * point. Nothing is kept between calls.
 */
#include "core/matrix_operations/matrix_components.h"

#include "core/matrix_operations/matrix_operations_p.h"
#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/support/errors.h"

#include <limits>

namespace Core {

namespace {

using MatrixOperationsDetail::pointCount;

using PointGetter = double (PelzoParameterMatrix::*)(pelzo_uint64, pelzo_uint64,
                                                     pelzo_uint64) const;

QMap<QString, QVector<double>> dataMap(const PelzoParameterMatrix& matrix, PointGetter getter) {
  QMap<QString, QVector<double>> result;
  const int n = matrix.getNumPorts();
  const pelzo_uint64 points = pointCount(matrix);
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      QVector<double> values(static_cast<int>(points));
      for (pelzo_uint64 p = 0; p < points; ++p)
        values[static_cast<int>(p)] = (matrix.*getter)(r, c, p);
      const std::string name = PelzoParameterMatrix::getComponentName(
          matrix.getParameterType(), matrix.getPortDefinitionType(),
          matrix.getPortDefinitionMappings(), n, r, c, true);
      // QMap sorts by key, so iterating the result follows the component names, not rows and
      // columns; an equal name would replace the earlier entry.
      result.insert(QString::fromUtf8(name.c_str()), values);
    }
  }
  return result;
}

}  // namespace

double getInterpolatedYValue(const QVector<double>& x_data, const QVector<double>& y_data,
                             double x) {
  PELZO_HARD_ASSERT(x_data.size() >= 2);
  PELZO_HARD_ASSERT(x_data.size() == y_data.size());
  // Starting at 1 keeps i - 1 valid even when x equals the first sample. For x_data 1, 2, 4 and x
  // = 3 the loop stops at i = 2, and the result lies halfway between y_data[1] and y_data[2].
  int i = 1;
  while (i < x_data.size() && x_data[i] < x) ++i;
  // A NaN x fails both range comparisons and reaches the formula below, which then yields NaN as
  // well.
  if (x < x_data.first() || x > x_data.last() || i == x_data.size())
    return std::numeric_limits<double>::quiet_NaN();
  return y_data[i - 1] +
         (y_data[i] - y_data[i - 1]) * (x - x_data[i - 1]) / (x_data[i] - x_data[i - 1]);
}

QVector<double> getMatrixComponentValues(const PelzoParameterMatrix& matrix, int row, int column,
                                         int value_kind) {
  const pelzo_uint64 points = pointCount(matrix);
  QVector<double> result(static_cast<int>(points), 0.0);
  PointGetter getter = nullptr;
  switch (value_kind) {
    case ComponentDb:
      getter = &PelzoParameterMatrix::getDb;
      break;
    case ComponentAngle:
      getter = &PelzoParameterMatrix::getAngle;
      break;
    case ComponentRe:
      getter = &PelzoParameterMatrix::getRe;
      break;
    case ComponentIm:
      getter = &PelzoParameterMatrix::getIm;
      break;
    default:
      // The codes cannot be combined: ComponentDb | ComponentRe is 5, matches no case and gives
      // zeros at full length.
      return result;
  }
  for (pelzo_uint64 p = 0; p < points; ++p)
    result[static_cast<int>(p)] = (matrix.*getter)(row, column, p);
  return result;
}

QMap<QString, QVector<double>> getMatrixReDataMap(const PelzoParameterMatrix& matrix) {
  return dataMap(matrix, &PelzoParameterMatrix::getRe);
}
QMap<QString, QVector<double>> getMatrixImDataMap(const PelzoParameterMatrix& matrix) {
  return dataMap(matrix, &PelzoParameterMatrix::getIm);
}
QMap<QString, QVector<double>> getMatrixMagnDataMap(const PelzoParameterMatrix& matrix) {
  return dataMap(matrix, &PelzoParameterMatrix::getMagn);
}
QMap<QString, QVector<double>> getMatrixDbDataMap(const PelzoParameterMatrix& matrix) {
  return dataMap(matrix, &PelzoParameterMatrix::getDb);
}
QMap<QString, QVector<double>> getMatrixAngleDataMap(const PelzoParameterMatrix& matrix) {
  return dataMap(matrix, &PelzoParameterMatrix::getAngle);
}

}  // namespace Core
