#pragma once
// The measured structure of the material tests: a 10 in coupled pair (two uncoupled RLGC test
// lines, odd/even ports) between 1 in fixture halves, and its 2x-thru, on `points` frequencies
// 20 MHz apart.

#include "core/port_network/port_network.h"
#include "testing/synthetic_networks.h"

#include <utility>

inline std::pair<PortNetworkPtr, PortNetworkPtr> fixturedPair(int points) {
  const std::vector<double> f = orim_test::linearFreqs(2e7, 2e7, points);
  orim_test::RlgcLineSpec half_spec;
  half_spec.length_m = 0.0254;
  const PelzoParameterMatrix half = orim_test::makeRlgcLine(half_spec, f);
  const PelzoParameterMatrix line = orim_test::cascade(
      orim_test::cascade(half, orim_test::makeRlgcLine(orim_test::RlgcLineSpec(), f)),
      orim_test::reversed(half));
  const PelzoParameterMatrix thru_line = orim_test::makeTwoXThru(half);
  PortNetworkPtr total(new Core::PortNetwork());
  total->setMatrix(orim_test::uncoupledPair(line, line, true), true);
  total->setPortOrder(Core::PortNetwork::PortOrderOddEven);
  total->setName("total");
  PortNetworkPtr thru(new Core::PortNetwork());
  thru->setMatrix(orim_test::uncoupledPair(thru_line, thru_line, true), true);
  thru->setPortOrder(Core::PortNetwork::PortOrderOddEven);
  return {total, thru};
}
