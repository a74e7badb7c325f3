#pragma once
// Small networks for the envelope tests: mixed-mode 4-ports with chosen components, and their
// single-ended form as a file or a network would hold it.

#include "core/port_network/port_network.h"
#include "testing/synthetic_networks.h"

#include <complex>
#include <functional>
#include <vector>

namespace cat_test {

using Element = std::function<std::complex<double>(int row, int col, double f)>;

// A mixed-mode 4-port (rows and columns: D1, D2, C1, C2) with the given elements.
inline PortNetworkPtr mixedNetwork(const std::vector<double>& freqs, const Element& element,
                                   const QString& name = QString("net")) {
  PelzoParameterMatrix matrix = orim_test::makeMatrix(4, freqs, element);
  matrix.setRefImpedance(ImpedanceValue(50.0, Ohm));
  matrix.setPortDefinitionType(PortDefinitionHybrid);
  matrix.setPortDefinitionMappings(orim_test::allPairsMixedModeMappings(4));
  PortNetworkPtr network(new Core::PortNetwork());
  network->setMatrix(std::move(matrix), true);
  network->setName(name);
  return network;
}

// The same network in single-ended form with sequential port order: converting it back with
// port order 1 gives the mixed-mode values.
inline PortNetworkPtr singleEnded(const PortNetworkPtr& mixed) {
  PortNetworkPtr copy = mixed->clone();
  copy->setPortOrder(Core::PortNetwork::PortOrderSequential);
  copy->convertMatrixToSingleEnded();
  return copy;
}

// dB value as a magnitude.
inline double fromDb(double db) {
  return std::pow(10.0, db / 20.0);
}

}  // namespace cat_test
