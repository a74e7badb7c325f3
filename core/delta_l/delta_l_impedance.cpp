#include "core/delta_l/delta_l_impedance.h"

#include "core/matrix_operations/parameter_matrix_operations.h"
#include "libraries/math/pelzo_math.h"
#include "libraries/sparameters/scattering_form.h"
#include "libraries/support/errors.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Core {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kTwoPi = 6.283185307179586;
// Past the launch: the profile is read 50 ps after the trace's one-way delay.
constexpr double kReadingOffsetNs = 0.05;

// A clone of `network` holding its S form in the same port definitions
// (formed on the single-ended ports, where the conversion is plain).
PortNetworkPtr scatteringClone(const PortNetworkPtr& network) {
  const PelzoParameterMatrix::PortDefinitionMappings mappings =
      network->getMatrix().getPortDefinitionMappings();
  PelzoParameterMatrix matrix = network->getMatrix();
  matrix.convertPortDefinitionType(PortDefinitionSingleEnded, {});
  matrix = scatteringForm(matrix);
  if (network->getMatrix().getPortDefinitionType() != PortDefinitionSingleEnded)
    matrix.convertPortDefinitionType(mappings);
  PortNetworkPtr copy = network->clone();
  copy->setMatrix(std::move(matrix), true);
  return copy;
}

}  // namespace

void deltaLImpedanceWindowStatistics(const std::vector<double>& time,
                                     const std::vector<double>& impedance, double t,
                                     double& maximum, double& minimum, double& mean) {
  const int n = static_cast<int>(std::min(time.size(), impedance.size()));
  if (n == 0) {
    maximum = minimum = mean = 0.0;
    return;
  }
  int b = n - 1;
  for (int i = 0; i < n; ++i)
    if (time[i] >= t) {
      b = i;
      break;
    }
  const int e = static_cast<int>(0.9 * b);
  int i_max = 0;
  maximum = impedance[0];
  for (int i = 1; i < e; ++i)
    if (impedance[i] > maximum) {
      maximum = impedance[i];
      i_max = i;
    }
  int i_min = i_max;
  minimum = impedance[i_max];
  for (int i = i_max + 1; i < b; ++i)
    if (impedance[i] < minimum) {
      minimum = impedance[i];
      i_min = i;
    }
  const double half = 0.4 * (b - i_min);
  const int lo = static_cast<int>(b - half);
  const int hi = std::min(static_cast<int>(b + half), n - 1);
  if (hi < lo) {
    mean = 0.0;
    return;
  }
  double sum = 0.0;
  for (int i = lo; i <= hi; ++i) sum += impedance[i];
  mean = sum / (hi - lo + 1);
}

void DeltaLGetImpedanceStatistics(PortNetworkPtr network, const PelzoParameterMatrix& timeMatrix,
                                  double& maximum, double& minimum, double& mean) {
  PELZO_HARD_ASSERT(network);
  // The delay is read from the phase of the transmission S21, which a Z or Y
  // element's phase is not.
  if (network->getMatrix().getParameterType() != ParameterS)
    network = scatteringClone(network);
  std::vector<double> time, impedance;
  timeMatrix.getTimeResponse(time, impedance, 0, 0, TimeValue{0.0, TimePs}, false, std::nullopt,
                             true, false);
  const PelzoParameterMatrix& matrix = network->getMatrix();
  const std::vector<double> degrees = matrix.getAngle(1, 0);
  const std::vector<double> ghz = matrix.getFreqValues(FrequencyGHz);
  // A profile longer than the phase series reads only the points both have.
  const size_t points = std::min({time.size(), degrees.size(), ghz.size()});
  std::vector<double> phase(points), unwrapped(points);
  for (size_t j = 0; j < points; ++j) phase[j] = degrees[j] * kDegreesToRadians;
  unwrapPhase(static_cast<int>(points), phase.data(), unwrapped.data());
  double delay = 0.0;
  if (points > 1) {
    double sum = 0.0;
    for (size_t j = 1; j < points; ++j) sum += std::abs(unwrapped[j] / (kTwoPi * ghz[j]));
    delay = sum / static_cast<double>(points - 1);
  }
  deltaLImpedanceWindowStatistics(time, impedance, delay + kReadingOffsetNs, maximum, minimum,
                                  mean);
}

double DeltaLGetTraceImpedance(PortNetworkPtr network, PortNetworkPtr timeNetwork) {
  PELZO_HARD_ASSERT(network);
  // The profile is the step response of the S form: Z and Y of a line have
  // poles that the resampling onto the time grid's points would bend.
  if (network->getMatrix().getParameterType() != ParameterS)
    network = scatteringClone(network);
  if (network->getMatrix().getPortDefinitionType() == PortDefinitionSingleEnded) {
    network = network->clone();
    network->convertMatrixToDifferentialWithDefaultMapping(true);
  }
  PelzoParameterMatrix time_matrix;
  if (timeNetwork) {
    timeNetwork->convertMatrixToDifferentialWithDefaultMapping(true);
    time_matrix = timeNetwork->getMatrix();
  } else {
    ParameterMatrixOperations::convertFreqParametersToTime(
        network->getMatrix(), time_matrix,
        TimeValue{std::numeric_limits<double>::quiet_NaN(), TimePs}, TimeValue{0.0, TimePs});
  }
  double maximum = 0.0, minimum = 0.0, mean = 0.0;
  DeltaLGetImpedanceStatistics(network, time_matrix, maximum, minimum, mean);
  return mean;
}

}  // namespace Core
