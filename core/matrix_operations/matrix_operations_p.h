#pragma once
// Helpers shared by the matrix operations; not part of the public interface.

#include "core/records/frequency_sweeper.h"
#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/support/units.h"

#include <QCoreApplication>
#include <QString>

#include <vector>

namespace Core {
namespace MatrixOperationsDetail {

// Seconds per unit for ps, ns, us, ms, s and fs; 0 for any other code.
inline double secondsPerTimeUnit(int unit) {
  static const double kFactors[] = {1e-12, 1e-9, 1e-6, 1e-3, 1.0, 1e-15};
  return unit >= 0 && unit < 6 ? kFactors[unit] : 0.0;
}

inline double toSeconds(const TimeValue& value) {
  return value.value * secondsPerTimeUnit(value.unit);
}

// Hertz per unit for Hz, kHz, MHz and GHz; 0 for any other code.
inline double hertzPerFrequencyUnit(int unit) {
  static const double kFactors[] = {1.0, 1e3, 1e6, 1e9};
  return unit >= 0 && unit < 4 ? kFactors[unit] : 0.0;
}

// The sweep's points in hertz.
inline std::vector<double> sweepFrequenciesHz(const FrequencySweeper& sweeper) {
  const int count = sweeper.getNumPoints();
  std::vector<double> result(count > 0 ? static_cast<size_t>(count) : 0);
  for (int i = 0; i < count; ++i) {
    const FrequencyValue point = sweeper.getFrequency(i);
    result[static_cast<size_t>(i)] = point.value * hertzPerFrequencyUnit(point.unit);
  }
  return result;
}

// The matrix's frequency points in hertz.
inline std::vector<double> frequenciesHz(const PelzoParameterMatrix& matrix) {
  std::vector<double> result = matrix.getFreq();
  const double factor = hertzPerFrequencyUnit(matrix.getFreqUnit());
  for (double& f : result) f *= factor;
  return result;
}

// Points of a matrix: time points for time parameters, frequencies otherwise.
inline size_t pointCount(const PelzoParameterMatrix& matrix) {
  return matrix.getParameterType() == ParameterTime ? matrix.getTimePoints().size()
                                                    : matrix.getNumFreqs();
}

inline QString trOperations(const char* text) {
  return QCoreApplication::translate("Core::ParameterMatrixOperations", text);
}

}  // namespace MatrixOperationsDetail
}  // namespace Core
