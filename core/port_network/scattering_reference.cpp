#include "core/port_network/scattering_reference.h"

#include "libraries/math/pelzo_math.h"
#include "libraries/sparameters/scattering_form.h"
#include "libraries/support/errors.h"
#include "libraries/support/text_helpers.h"

#include <QCoreApplication>

#include <cmath>
#include <complex>
#include <utility>
#include <vector>

namespace Core {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("Core::PortNetwork", text);
}

using Complex = std::complex<double>;

}  // namespace

bool isScatteringAtReference(const PelzoParameterMatrix& matrix, double ohms) {
  return matrix.getParameterType() == ParameterS && matrix.getRefImpedanceOhms() == ohms;
}

PelzoParameterMatrix scatteringAtReference(const PelzoParameterMatrix& matrix, double ohms) {
  if (!(ohms > 0.0) || !std::isfinite(ohms))
    PELZO_THROW_RUNTIME_ERROR(
        tr("The reference impedance must be a positive number of ohms (%1 given).")
            .arg(numberToRoundTripString(ohms)));
  PelzoParameterMatrix s;
  if (matrix.getParameterType() != ParameterS &&
      matrix.getPortDefinitionType() == PortDefinitionHybrid) {
    // T and ABCD split the ports into an input and an output half, which the modes do not
    // keep: the S form is taken of the single-ended matrix, then the same modes are formed.
    PelzoParameterMatrix single = matrix;
    single.convertToSingleEnded();
    s = scatteringForm(single);
    s.convertPortDefinitionType(PortDefinitionHybrid, matrix.getPortDefinitionMappings());
  } else {
    s = scatteringForm(matrix);
  }
  const double own = s.getRefImpedanceOhms();
  if (own == ohms)
    return s;
  if (!(own > 0.0) || !std::isfinite(own))
    PELZO_THROW_RUNTIME_ERROR(
        tr("The network's reference impedance of %1 ohm cannot be changed to %2 ohm.")
            .arg(numberToRoundTripString(own), numberToRoundTripString(ohms)));
  const double g = (ohms - own) / (ohms + own);
  const int n = s.getNumPorts();
  const size_t nn = static_cast<size_t>(n) * static_cast<size_t>(n);
  const pelzo_uint64 points = s.getNumFreqs();
  std::vector<double> re = s.getReValues();
  std::vector<double> im = s.getImValues();
  std::vector<Complex> numerator(nn), denominator(nn), inverse(nn);
  for (pelzo_uint64 p = 0; p < points && re.size() >= nn * (p + 1); ++p) {
    const size_t base = nn * p;
    for (size_t e = 0; e < nn; ++e) {
      const Complex value(re[base + e], im[base + e]);
      const double identity = e % (static_cast<size_t>(n) + 1) == 0 ? 1.0 : 0.0;
      numerator[e] = value - g * identity;
      denominator[e] = identity - g * value;
    }
    if (!pelzoMatrixInverseComplex(n, denominator.data(), inverse.data()))
      PELZO_THROW_RUNTIME_ERROR(tr("Cannot calculate inverse complex matrix."));
    for (int r = 0; r < n; ++r) {
      for (int c = 0; c < n; ++c) {
        Complex sum = 0.0;
        for (int k = 0; k < n; ++k) sum += numerator[r * n + k] * inverse[k * n + c];
        re[base + r * n + c] = sum.real();
        im[base + r * n + c] = sum.imag();
      }
    }
  }
  s.setReIm(std::move(re), std::move(im));
  s.setRefImpedance(ImpedanceValue(ohms, Ohm));
  return s;
}

PortNetworkPtr networkAsScatteringAt(const PortNetworkPtr& network, double ohms) {
  if (!network || isScatteringAtReference(network->getMatrix(), ohms))
    return network;
  PortNetworkPtr converted = network->clone();
  converted->setMatrix(scatteringAtReference(network->getMatrix(), ohms), true);
  return converted;
}

QString storedFormText(const PelzoParameterMatrix& matrix) {
  const ParameterType type = matrix.getParameterType();
  const QString letter =
      type == ParameterABCD
          ? QStringLiteral("ABCD")
          : QString::fromLatin1(PelzoParameterMatrix::getParameterTypeLetter(type));
  return tr("%1 at %2 ohm").arg(letter, numberToRoundTripString(matrix.getRefImpedanceOhms()));
}

}  // namespace Core
