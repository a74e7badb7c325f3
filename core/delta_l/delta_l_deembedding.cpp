#include "core/delta_l/delta_l_deembedding.h"

#include "core/matrix_operations/parameter_matrix_ext.h"
#include "core/port_network/finite_values_check.h"
#include "core/port_network/port_order_check.h"
#include "core/port_network/reference_impedance_check.h"
#include "core/port_network/scattering_reference.h"
#include "libraries/math/pelzo_math.h"
#include "libraries/support/errors.h"

#include <QCoreApplication>

#include <vector>

namespace Core {

namespace {

const char kSource[] = "core/delta_l";

QString tr(const char* text) {
  return QCoreApplication::translate("Core::DeltaL", text);
}

[[noreturn]] void refuse(const QString& message, const char* function, int line) {
  reportErrorQString(message, function, kSource, line);
  throw ELogicError(message, function, kSource, line);
}

// The math library's calls report and throw in the processes' error mode;
// outside it (a plain caller) a refusal must still not pass as a result.
void invertOrThrow(int n, const pelzo_complex* in, pelzo_complex* out) {
  if (!pelzoMatrixInverseComplex(n, in, out))
    PELZO_THROW_RUNTIME_ERROR(tr("Cannot calculate inverse complex matrix."));
}

DeltaLTwoPortMatrix twoPortAt(const PelzoParameterMatrix& matrix, pelzo_uint64 point) {
  DeltaLTwoPortMatrix m;
  for (int k = 0; k < 4; ++k)
    m.values[k] = {matrix.getRe(k / 2, k % 2, point), matrix.getIm(k / 2, k % 2, point)};
  return m;
}

// The differential-to-differential block of a 4-port, as the single-ended
// 2-port the two-port path reads.
PortNetworkPtr differentialBlock(const PortNetworkPtr& input, const QString& block_name,
                                 const QString& two_port_name) {
  PortNetworkPtr block(new PortNetwork());
  block->setName(block_name);
  block->setPortOrder(input->getPortOrder());
  block->setMatrix(input->getMatrix(), true);
  block->convertMatrixToDifferentialWithDefaultMapping(true);
  const PelzoParameterMatrix& converted = block->getMatrix();
  const pelzo_uint64 points = converted.getNumFreqs();
  std::vector<double> re(4 * points), im(4 * points);
  for (pelzo_uint64 k = 0; k < points; ++k)
    for (int e = 0; e < 4; ++e) {
      re[4 * k + e] = converted.getRe(e / 2, e % 2, k);
      im[4 * k + e] = converted.getIm(e / 2, e % 2, k);
    }
  PelzoParameterMatrix reduced = converted;
  reduced.setPortDefinitionMappings({});
  reduced.setNumPorts(2);
  reduced.setReIm(std::move(re), std::move(im));
  reduced.setPortDefinitionType(PortDefinitionSingleEnded);
  PortNetworkPtr two_port(new PortNetwork());
  two_port->setName(two_port_name);
  two_port->setMatrix(reduced, true);
  return two_port;
}

}  // namespace

DeltaLTwoPortMatrix deltaLTwoPortStoT(const DeltaLTwoPortMatrix& s) {
  const std::complex<double>& s11 = s.values[0];
  const std::complex<double>& s12 = s.values[1];
  const std::complex<double>& s21 = s.values[2];
  const std::complex<double>& s22 = s.values[3];
  pelzo_complex inverse;
  invertOrThrow(1, &s21, &inverse);
  DeltaLTwoPortMatrix t;
  t.values[0] = inverse;
  t.values[1] = -s22 * inverse;
  t.values[2] = s11 * inverse;
  t.values[3] = s12 - s11 * s22 * inverse;
  return t;
}

void deltaLCalculateTwoPort(PortNetworkPtr total, PortNetworkPtr twoXThru, PortNetworkPtr& result) {
  PelzoParameterMatrix total_matrix = total->getMatrix();
  PelzoParameterMatrix thru_matrix = twoXThru->getMatrix();
  if (total_matrix.getNumFreqs() != thru_matrix.getNumFreqs()) {
    double start = 0.0, stop = 0.0, step = 0.0;
    QVector<double> grid_values;
    ParameterMatrixExt::getFittedFrequencies({&total_matrix, &thru_matrix}, start, stop, step,
                                             grid_values);
    const std::vector<double> grid(grid_values.begin(), grid_values.end());
    total_matrix.interpolate(grid);
    thru_matrix.interpolate(grid);
  }
  const pelzo_uint64 points = total_matrix.getNumFreqs();
  std::vector<double> re(points), im(points);
  for (pelzo_uint64 k = 0; k < points; ++k) {
    const DeltaLTwoPortMatrix t_total = deltaLTwoPortStoT(twoPortAt(total_matrix, k));
    const DeltaLTwoPortMatrix t_thru = deltaLTwoPortStoT(twoPortAt(thru_matrix, k));
    pelzo_complex thru_inverse[4];
    invertOrThrow(2, t_thru.values, thru_inverse);
    pelzo_complex product[4];
    complexMatrixMultiply(2, 2, 2, t_total.values, thru_inverse, product);
    // ZGEEV's eigenvalues, neither sorted nor tracked between points: the
    // second one unless it lies outside the unit circle.
    pelzo_complex left[4], eigenvalues[2], right[4];
    int info = 0;
    if (!pelzoEigenVectorsComplex(2, product, left, eigenvalues, right, &info))
      PELZO_THROW_RUNTIME_ERROR(tr("Cannot find eigenvalues."));
    const pelzo_complex lambda = std::norm(eigenvalues[1]) > 1.0 ? eigenvalues[0] : eigenvalues[1];
    re[k] = lambda.real();
    im[k] = lambda.imag();
  }
  PelzoParameterMatrix matrix;
  matrix.setReIm(std::move(re), std::move(im));
  matrix.setNumPorts(1);
  matrix.setFreq(total_matrix.getFreqValues(FrequencyHz), FrequencyHz);
  result->setMatrix(std::move(matrix), true);
}

void deltaLCalculateFourPort(PortNetworkPtr total, PortNetworkPtr twoXThru,
                             PortNetworkPtr& result) {
  const PortNetworkPtr total_dd = differentialBlock(
      total, QStringLiteral("matrix_total_block_diff"), QStringLiteral("matrix_total_2port_dd"));
  const PortNetworkPtr thru_dd =
      differentialBlock(twoXThru, QStringLiteral("matrix_2xthru_block_diff"),
                        QStringLiteral("matrix_2xthru_2port_dd"));
  deltaLCalculateTwoPort(total_dd, thru_dd, result);
}

void calculateDeltaL2L(PortNetworkPtr total, PortNetworkPtr twoXThru, PortNetworkPtr& result) {
  static const char kFunction[] = "Core::calculateDeltaL2L";
  PELZO_HARD_ASSERT(total && twoXThru && result);
  const int n = total->getNumPorts();
  if (n != 2 && n != 4)
    refuse(tr("Delta-L: Only matrices with 2 or 4 ports are supported."), kFunction, __LINE__);
  // Pairing a differential block with single-ended data (or reading ports
  // a smaller trace lacks) would pass off a wrong number as the line's loss.
  if (twoXThru->getNumPorts() != n)
    refuse(tr("Delta-L: Both matrices must have the same number of ports."), kFunction, __LINE__);
  if (total->getMatrix().getPortDefinitionType() != PortDefinitionSingleEnded ||
      twoXThru->getMatrix().getPortDefinitionType() != PortDefinitionSingleEnded)
    refuse(tr("Delta-L: Supplied matrices must be single-ended, with port order set."), kFunction,
           __LINE__);
  // One value that is not a number makes the point's transfer matrix singular: named here,
  // by trace and point, rather than as the inverse that fails.
  for (const PortNetworkPtr& trace : {total, twoXThru}) {
    const QString problem = nonFiniteValueProblem(*trace);
    if (!problem.isEmpty())
      refuse(tr("Delta-L: the trace \"%1\" %2, so no loss can be computed there. Repair the "
                "file or leave the point out.")
                 .arg(trace->getName(PortNetwork::NameAsStored), problem),
             kFunction, __LINE__);
  }
  // The eigenvalues are those of the traces' transfer matrices, formed from
  // S-parameters: a trace stored as Z, Y, T or ABCD is taken as its S form,
  // and traces of different references would mix two systems in one product.
  requireCommonReferenceImpedance({namedReferenceImpedance(*total, tr("the first trace")),
                                   namedReferenceImpedance(*twoXThru, tr("the second trace"))});
  const PortNetworkPtr total_s = networkScatteringForm(total);
  const PortNetworkPtr thru_s = networkScatteringForm(twoXThru);
  // A port order that misses the through paths leaves the differential block
  // without transmission: name it rather than fail on its inverse.
  if (n == 4) {
    portOrderRequireTransmission(*total_s, total_s->getPortOrder());
    portOrderRequireTransmission(*thru_s, thru_s->getPortOrder());
  }
  if (n == 2)
    deltaLCalculateTwoPort(total_s, thru_s, result);
  else
    deltaLCalculateFourPort(total_s, thru_s, result);
}

}  // namespace Core
