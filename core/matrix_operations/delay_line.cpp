#include "core/matrix_operations/matrix_operations_p.h"
#include "core/matrix_operations/parameter_matrix_operations.h"
#include "core/utilities/utilities.h"
#include "libraries/math/algebra_operations.h"
#include "libraries/support/errors.h"

#include <cmath>
#include <complex>

namespace Core {
namespace ParameterMatrixOperations {

using namespace MatrixOperationsDetail;

PelzoParameterMatrix buildDelayLineMatrix(TimeValue delay, const ImpedanceValue& port_impedance,
                                          const ImpedanceValue& line_impedance,
                                          const FrequencySweeper& sweeper, int num_ports) {
  using Complex = std::complex<double>;
  using AlgebraOperations::ComplexMatrix;
  const double tau = toSeconds(delay);
  const double z0 = port_impedance.ohms();
  const double z = line_impedance.ohms();
  const std::vector<double> frequencies = sweepFrequenciesHz(sweeper, num_ports);
  const int n = num_ports;
  const int size = n * n;

  // The line seen from its own impedance is P; the port reflection Gamma
  // renormalises it to the port reference: S = (P - Gamma) (I - Gamma P)^-1.
  const double rho = (z0 - z) / (z + z0);
  // Both impedances 0 (or an unknown unit) would fill the matrix with NaN.
  if (!std::isfinite(rho))
    PELZO_THROW_LOGIC_ERROR(
        trOperations("Invalid impedances for the delay line: reference %1 ohm, line %2 ohm.")
            .arg(z0)
            .arg(z));

  PelzoParameterMatrix result;
  result.setNumPorts(n);
  // The values are referred to the port impedance; say so, or a reference
  // other than 50 ohm would be read as 50 ohm.
  result.setRefImpedance(port_impedance);
  ComplexMatrix gamma(size, 0.0), identity(size, 0.0), P(size), inverse(size);
  for (int i = 0; i < n; ++i) {
    gamma[i * n + i] = rho;
    identity[i * n + i] = 1.0;
  }

  std::vector<double> re, im;
  re.reserve(frequencies.size() * size);
  im.reserve(frequencies.size() * size);
  for (const double f : frequencies) {
    const double phase = -2.0 * M_PI * f * tau;
    const Complex transmission(std::cos(phase), std::sin(phase));
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) P[r * n + c] = r == c ? Complex(1e-10, 0.0) : transmission;
    const ComplexMatrix denominator = AlgebraOperations::MatrLinComb(
        n, identity, AlgebraOperations::MatrProdComplex(n, gamma, P), 1.0, -1.0);
    Utilities::matrInverse(denominator, n, inverse);
    const ComplexMatrix S = AlgebraOperations::MatrProdComplex(
        n, AlgebraOperations::MatrLinComb(n, P, gamma, 1.0, -1.0), inverse);
    for (const Complex& value : S) {
      re.push_back(value.real());
      im.push_back(value.imag());
    }
  }
  result.setFreq(frequencies, 0);
  result.setReIm(std::move(re), std::move(im));
  return result;
}

}  // namespace ParameterMatrixOperations
}  // namespace Core
