#pragma once
// The same network stored another way, as a Touchstone file can hold it: as Z or Y at its
// reference, or as S at another reference. The readers must take each as the S network it is.
// Header only: the targets that use it link the port-network module.

#include "core/port_network/port_network.h"
#include "core/port_network/scattering_reference.h"

#include <QString>

namespace orim_test {

// "Z", "Y", "T", "ABCD", "S at 75 ohm" or "S at 25 ohm" (anything else: as it is). A mixed-mode
// matrix is stored so in its single-ended form and brought back to its modes, as a tool
// converts a file it read.
inline PelzoParameterMatrix storedForm(const PelzoParameterMatrix& m, const QString& form) {
  PelzoParameterMatrix single = m;
  if (m.getPortDefinitionType() == PortDefinitionHybrid)
    single.convertToSingleEnded();
  if (form == "Z")
    single.convertParameterType(ParameterZ);
  else if (form == "Y")
    single.convertParameterType(ParameterY);
  else if (form == "T")
    single.convertParameterType(ParameterT);
  else if (form == "ABCD")
    single.convertParameterType(ParameterABCD);
  else if (form == "S at 75 ohm")
    single = Core::scatteringAtReference(single, 75.0);
  else if (form == "S at 25 ohm")
    single = Core::scatteringAtReference(single, 25.0);
  if (m.getPortDefinitionType() == PortDefinitionHybrid)
    single.convertPortDefinitionType(PortDefinitionHybrid, m.getPortDefinitionMappings());
  return single;
}

// A clone of the network (name, file, port order kept) holding storedForm of its matrix.
inline Core::PortNetworkPtr storedAs(const Core::PortNetworkPtr& network, const QString& form) {
  Core::PortNetworkPtr stored = network->clone();
  stored->setMatrix(storedForm(network->getMatrix(), form), true);
  return stored;
}

}  // namespace orim_test
