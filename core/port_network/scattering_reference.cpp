/*
 * Brings a matrix or a whole network to S-parameters, either at a requested reference or at its
 * own. The network functions hand back the same pointer when nothing has to change and otherwise
 * put the converted matrix into a clone, so the network passed in is not written to. The exact
 * comparison in isScatteringAtReference decides between the two for a requested reference.
 */
#include "core/port_network/scattering_reference.h"

#include "libraries/sparameters/renormalized_scattering_form.h"
#include "libraries/sparameters/scattering_form.h"
#include "libraries/support/errors.h"
#include "libraries/support/text_helpers.h"

#include <QCoreApplication>

#include <cmath>

namespace Core {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("Core::PortNetwork", text);
}

}  // namespace

bool isScatteringAtReference(const PelzoParameterMatrix& matrix, double ohms) {
  return matrix.getParameterType() == ParameterS && matrix.getRefImpedanceOhms() == ohms;
}

PelzoParameterMatrix scatteringAtReference(const PelzoParameterMatrix& matrix, double ohms) {
  // The negated comparison also refuses NaN, which fails every ordering test; positive infinity
  // gets past it and is caught by isfinite.
  if (!(ohms > 0.0) || !std::isfinite(ohms))
    PELZO_THROW_RUNTIME_ERROR(
        tr("The reference impedance must be a positive number of ohms (%1 given).")
            .arg(numberToRoundTripString(ohms)));
  // A mixed-mode matrix of another type holds the values of its modal S form's type: its S
  // form is the modal S matrix itself.
  return scatteringFormAt(matrix, ohms);
}

PortNetworkPtr networkAsScatteringAt(const PortNetworkPtr& network, double ohms) {
  // The null test has to come first, since the other operand dereferences the pointer. Asked for
  // 50 ohm, both S at 75 ohm and Z at 50 ohm go on to the conversion.
  if (!network || isScatteringAtReference(network->getMatrix(), ohms))
    return network;
  PortNetworkPtr converted = network->clone();
  converted->setMatrix(scatteringAtReference(network->getMatrix(), ohms), true);
  return converted;
}

PortNetworkPtr networkScatteringForm(const PortNetworkPtr& network) {
  if (!network || network->getMatrix().getParameterType() == ParameterS)
    return network;
  PortNetworkPtr converted = network->clone();
  converted->setMatrix(scatteringForm(network->getMatrix()), true);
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
