#pragma once
// The measured structures of the material tests: a 10 in pair of RLGC test lines (Dk 3.9, Df
// 0.01 at 1 GHz; odd/even ports) as the DUT, and the same pair between 1 in fixture halves
// with its 2x THRU, 20 MHz apart up to points x 20 MHz.

#include "core/port_network/port_network.h"
#include "testing/synthetic_networks.h"

namespace material_characterization_test {

inline PortNetworkPtr named(const PelzoParameterMatrix& matrix, const QString& name) {
  PortNetworkPtr pn(new Core::PortNetwork());
  pn->setMatrix(matrix, true);
  pn->setPortOrder(Core::PortNetwork::PortOrderOddEven);
  pn->setName(name);
  return pn;
}

inline PelzoParameterMatrix tenInchLine(int points) {
  return orim_test::makeRlgcLine(orim_test::RlgcLineSpec(),
                                 orim_test::linearFreqs(2e7, 2e7, points));
}

// The DUT alone: a 4-port pair, or one 2-port line.
inline PortNetworkPtr dutPair(int points = 1000) {
  const PelzoParameterMatrix line = tenInchLine(points);
  return named(orim_test::uncoupledPair(line, line, true), "dut_pair");
}

struct Fixtured {
  PortNetworkPtr total;
  PortNetworkPtr thru;
};

// The pair, or with two_port one of its lines.
inline Fixtured fixturedPair(int points = 1000, bool two_port = false) {
  const std::vector<double> f = orim_test::linearFreqs(2e7, 2e7, points);
  orim_test::RlgcLineSpec half_spec;
  half_spec.length_m = 0.0254;
  const PelzoParameterMatrix half = orim_test::makeRlgcLine(half_spec, f);
  const PelzoParameterMatrix line =
      orim_test::cascade(orim_test::cascade(half, tenInchLine(points)), orim_test::reversed(half));
  const PelzoParameterMatrix thru = orim_test::makeTwoXThru(half);
  if (two_port)
    return {named(line, "total"), named(thru, "thru")};
  return {named(orim_test::uncoupledPair(line, line, true), "total"),
          named(orim_test::uncoupledPair(thru, thru, true), "thru")};
}

}  // namespace material_characterization_test
