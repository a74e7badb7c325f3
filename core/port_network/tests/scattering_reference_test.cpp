// Networks seen from another reference: closed forms of a line between ports of any
// reference, the stored types of the same line, and what cannot be converted.
#include "core/port_network/scattering_reference.h"

#include "testing/report_capture.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Core::PortNetwork;
using Core::PortNetworkPtr;

double maxDifference(const PelzoParameterMatrix& a, const PelzoParameterMatrix& b) {
  EXPECT_EQ(a.getNumPorts(), b.getNumPorts());
  EXPECT_EQ(a.getNumFreqs(), b.getNumFreqs());
  double worst = 0.0;
  for (pelzo_uint64 p = 0; p < a.getNumFreqs(); ++p)
    for (int r = 0; r < a.getNumPorts(); ++r)
      for (int c = 0; c < a.getNumPorts(); ++c)
        worst = std::max(worst, std::abs(a.getComplex(r, c, p) - b.getComplex(r, c, p)));
  return worst;
}

const std::vector<double> kFreqs = orim_test::linearFreqs(1e7, 2.5e7, 400);

PelzoParameterMatrix line(double impedance, double reference) {
  orim_test::LineSpec spec;
  spec.impedance = impedance;
  spec.reference = reference;
  spec.delay_s = 0.4e-9;
  spec.loss_sqrt = 2e-6;
  spec.loss_linear = 1e-11;
  PelzoParameterMatrix m = orim_test::makeLine(spec, kFreqs);
  m.setRefImpedance(ImpedanceValue(reference, Ohm));
  return m;
}

}  // namespace

// The same line stored at one reference and read at another equals the closed form at the
// other; the stored types Z, Y, T and ABCD give the S values of their own reference first.
TEST(ScatteringReference, ALineReadAtAnotherReferenceIsItsClosedForm) {
  struct Case {
    double impedance, stored_ohms, read_ohms;
    ParameterType type;
  };
  const Case cases[] = {
      {50, 75, 50, ParameterS},    {50, 25, 50, ParameterS}, {90, 50, 75, ParameterS},
      {50, 50, 50, ParameterZ},    {50, 50, 50, ParameterY}, {50, 75, 50, ParameterZ},
      {42, 100, 50, ParameterY},   {50, 50, 75, ParameterT}, {50, 50, 50, ParameterABCD},
      {65, 75, 50, ParameterABCD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.impedance << " ohm line stored as type " << c.type
                                      << " at " << c.stored_ohms << ", read at " << c.read_ohms);
    PelzoParameterMatrix stored = line(c.impedance, c.stored_ohms);
    stored.convertParameterType(c.type);
    const PelzoParameterMatrix read = Core::scatteringAtReference(stored, c.read_ohms);
    EXPECT_EQ(read.getParameterType(), ParameterS);
    EXPECT_EQ(read.getRefImpedanceOhms(), c.read_ohms);
    EXPECT_LT(maxDifference(read, line(c.impedance, c.read_ohms)), 1e-12);
  }
  // A matched 50 ohm load reflects (50 - 75) / (50 + 75) in a 75 ohm system.
  const PelzoParameterMatrix load =
      orim_test::makeMatrix(1, kFreqs, [](int, int, double) { return std::complex<double>(); });
  const PelzoParameterMatrix at75 = Core::scatteringAtReference(load, 75.0);
  for (pelzo_uint64 p = 0; p < at75.getNumFreqs(); ++p)
    EXPECT_EQ(at75.getComplex(0, 0, p), std::complex<double>(-0.2, 0.0));
}

// A mixed-mode matrix of any stored type reads as the modes of its single-ended form read at
// the other reference.
TEST(ScatteringReference, MixedModeMatricesReadAsTheirSingleEndedForm) {
  PelzoParameterMatrix single = orim_test::randomPassive(4, 30, 11);
  single.setRefImpedance(ImpedanceValue(75.0, Ohm));
  PelzoParameterMatrix expected = Core::scatteringAtReference(single, 50.0);
  expected.convertPortDefinitionType(PortDefinitionHybrid, orim_test::allPairsMixedModeMappings(4));
  for (ParameterType type : {ParameterS, ParameterZ, ParameterY, ParameterT, ParameterABCD}) {
    SCOPED_TRACE(type);
    PelzoParameterMatrix mixed = single;
    mixed.convertParameterType(type);
    mixed.convertPortDefinitionType(PortDefinitionHybrid, orim_test::allPairsMixedModeMappings(4));
    const PelzoParameterMatrix read = Core::scatteringAtReference(mixed, 50.0);
    EXPECT_EQ(read.getPortDefinitionType(), PortDefinitionHybrid);
    EXPECT_LT(maxDifference(read, expected), 1e-12);
  }
}

// A network already S at the reference is handed back itself: nothing is copied or
// recomputed. Any other is a converted clone that keeps name, file and port order.
TEST(ScatteringReference, NetworksAtTheReferenceStayThemselves) {
  auto network = PortNetworkPtr::create();
  PelzoParameterMatrix stored = line(50, 50);
  stored.convertDataFormat(FormatDbAngle);
  network->setMatrix(stored, true);
  network->setName("line.s2p");
  network->setPortOrder(PortNetwork::PortOrderOddEven);
  EXPECT_EQ(Core::networkAsScatteringAt(network, 50.0), network);
  EXPECT_EQ(Core::networkAsScatteringAt(PortNetworkPtr(), 50.0), PortNetworkPtr());

  stored.convertParameterType(ParameterZ);
  network->setMatrix(stored, true);
  const PortNetworkPtr read = Core::networkAsScatteringAt(network, 50.0);
  ASSERT_NE(read, network);
  EXPECT_EQ(read->getName(), "line.s2p");
  EXPECT_EQ(read->getPortOrder(), PortNetwork::PortOrderOddEven);
  EXPECT_EQ(network->getMatrix().getParameterType(), ParameterZ);
  EXPECT_LT(maxDifference(read->getMatrix(), line(50, 50)), 1e-12);
  EXPECT_EQ(Core::storedFormText(network->getMatrix()), "Z at 50 ohm");
  stored.convertParameterType(ParameterABCD);
  EXPECT_EQ(Core::storedFormText(stored), "ABCD at 50 ohm");
}

TEST(ScatteringReference, Refusals) {
  orim_test::ReportCapture reports;
  const PelzoParameterMatrix s = line(50, 75);
  for (double ohms : {0.0, -50.0, std::nan("")})
    EXPECT_NE(orim_test::errorText([&] {
                Core::scatteringAtReference(s, ohms);
              }).find("The reference impedance must be a positive number of ohms"),
              std::string::npos)
        << ohms;
  PelzoParameterMatrix h = s;
  h.setParameterType(ParameterH);
  EXPECT_NE(orim_test::errorText([&] { Core::scatteringAtReference(h, 50.0); }), "no error");
}
