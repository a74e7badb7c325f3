#pragma once
// The networks the fixture de-embedding tests and benchmarks share: a fixture
// half A (a 55 ohm line of 150 ps), a device D (a 45 ohm line of 300 ps,
// optionally with a 0.1 pF shunt), the total A D reversed-A and the 2x-thru A
// reversed-A, all with the same skin and dielectric loss.

#include "libraries/sparameters/parameter_matrix.h"

#include <vector>

namespace orim_test {

struct FixtureExample {
  PelzoParameterMatrix half, device, total, thru;
};

// loss_sqrt and loss_linear as in LineSpec, for both lines.
FixtureExample makeFixtureExample(const std::vector<double>& freqs_hz, double loss_sqrt,
                                  double loss_linear, bool shunt_capacitor);

}  // namespace orim_test
