#pragma once
// Helpers shared by the matrix operations; not part of the public interface.

#include "core/records/frequency_sweeper.h"
#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/sparameters/scattering_form.h"
#include "libraries/support/errors.h"
#include "libraries/support/units.h"

#include <QCoreApplication>
#include <QString>

#include <deque>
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

inline QString trOperations(const char* text) {
  return QCoreApplication::translate("Core::ParameterMatrixOperations", text);
}

// Most complex values of a matrix sampled on a sweep (2^28, 4 GiB for both
// value vectors): a sweep given by the user can ask for billions of points.
constexpr double kMaxSweepValues = 268435456.0;

// The sweep's points in hertz, for a matrix of `ports` ports on them; a sweep
// whose matrix would exceed kMaxSweepValues is refused before anything is
// allocated.
inline std::vector<double> sweepFrequenciesHz(const FrequencySweeper& sweeper, int ports) {
  const int count = sweeper.getNumPoints();
  const double per_point = ports > 1 ? static_cast<double>(ports) * ports : 1.0;
  if (count * per_point > kMaxSweepValues)
    PELZO_THROW_LOGIC_ERROR(
        trOperations("The frequency sweep has too many points: %1 for %2 ports (at most %3).")
            .arg(count)
            .arg(ports)
            .arg(static_cast<qint64>(kMaxSweepValues / per_point)));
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

// The chain of `matrices` as S-parameters at each one's own reference: the
// chain arithmetic joins waves, which Z, Y, T and ABCD values are not. S
// matrices are used as they are (not copied, so an S chain computes exactly
// as before); the others point into `storage`, whose entries stay put.
inline std::vector<const PelzoParameterMatrix*> scatteringChain(
    const std::vector<const PelzoParameterMatrix*>& matrices,
    std::deque<PelzoParameterMatrix>& storage) {
  std::vector<const PelzoParameterMatrix*> chain;
  for (const PelzoParameterMatrix* matrix : matrices) {
    if (matrix == nullptr || matrix->getParameterType() == ParameterS) {
      chain.push_back(matrix);
      continue;
    }
    storage.push_back(scatteringForm(*matrix));
    chain.push_back(&storage.back());
  }
  return chain;
}

}  // namespace MatrixOperationsDetail
}  // namespace Core
