#pragma once
// Reading one quantity of the elements of a parameter matrix over all its
// points, and linear look-up in a sampled curve.

#include <QMap>
#include <QString>
#include <QVector>

class PelzoParameterMatrix;

namespace Core {

// Quantity codes of getMatrixComponentValues.
enum MatrixComponentValue {
  ComponentDb = 1,     // magnitude in dB
  ComponentAngle = 2,  // angle in degrees
  ComponentRe = 4,     // real part
  ComponentIm = 8,     // imaginary part
};

// Linear interpolation of (x_data, y_data) at x; x_data ascending with at
// least two points and as many as y_data (hard assertions). NaN outside
// [x_data.first(), x_data.last()]: the curve is never extrapolated.
double getInterpolatedYValue(const QVector<double>& x_data, const QVector<double>& y_data,
                             double x);

// One value of element (row, column) per point (time points for time data,
// frequency points otherwise) in the quantity `value_kind`; zeros for any
// other code.
QVector<double> getMatrixComponentValues(const PelzoParameterMatrix& matrix, int row, int column,
                                         int value_kind);

// Every element's values over all points, keyed by its component name
// ("S21", "SDD21", "S0102" for 10 to 99 ports).
QMap<QString, QVector<double>> getMatrixReDataMap(const PelzoParameterMatrix& matrix);
QMap<QString, QVector<double>> getMatrixImDataMap(const PelzoParameterMatrix& matrix);
QMap<QString, QVector<double>> getMatrixMagnDataMap(const PelzoParameterMatrix& matrix);
QMap<QString, QVector<double>> getMatrixDbDataMap(const PelzoParameterMatrix& matrix);
QMap<QString, QVector<double>> getMatrixAngleDataMap(const PelzoParameterMatrix& matrix);

}  // namespace Core
