#include "core/delta_l/delta_l_impedance.h"

#include "core/matrix_operations/parameter_matrix_operations.h"
#include "testing/delta_l_traces.h"
#include "testing/network_stored_forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Core::PortNetwork;
using Core::PortNetworkPtr;

PortNetworkPtr network(const PelzoParameterMatrix& matrix, int port_order) {
  PortNetworkPtr n(new PortNetwork());
  n->setMatrix(matrix, true);
  n->setPortOrder(port_order);
  return n;
}

}  // namespace

TEST(DeltaLImpedance, WindowStatisticsAroundTheReadingTime) {
  // One sample per ns; the largest value at 10, the smallest at 60, and a
  // gentle slope after it whose mean over 84..116 is 41.
  std::vector<double> time, z;
  for (int i = 0; i < 200; ++i) {
    time.push_back(i);
    z.push_back(i == 10 ? 70.0 : i == 60 ? 30.0 : i > 60 ? 40.0 + 0.01 * i : 50.0);
  }
  double maximum = 0, minimum = 0, mean = 0;
  Core::deltaLImpedanceWindowStatistics(time, z, 100.0, maximum, minimum, mean);
  EXPECT_EQ(maximum, 70.0);
  EXPECT_EQ(minimum, 30.0);
  EXPECT_NEAR(mean, 41.0, 1e-12);

  // Cut at the last sample: 84 .. 109.
  time.resize(110);
  z.resize(110);
  Core::deltaLImpedanceWindowStatistics(time, z, 100.0, maximum, minimum, mean);
  EXPECT_NEAR(mean, 40.0 + 0.01 * (84 + 109) / 2.0, 1e-12);

  // A reading time past the end puts b at the last sample (109).
  Core::deltaLImpedanceWindowStatistics(time, z, 1e6, maximum, minimum, mean);
  EXPECT_NEAR(mean, 40.0 + 0.01 * (89 + 109) / 2.0, 1e-12);  // half = 0.4 * 49 = 19.6

  // b = 1: nothing lies before 0.9 b, so the first sample is the maximum.
  Core::deltaLImpedanceWindowStatistics({0.0, 1.0, 2.0}, {55.0, 80.0, 20.0}, 0.5, maximum, minimum,
                                        mean);
  EXPECT_EQ(maximum, 55.0);
  EXPECT_EQ(minimum, 55.0);
  EXPECT_EQ(mean, (55.0 + 80.0) / 2.0);
}

TEST(DeltaLImpedance, MiddleOfALineReadsItsImpedance) {
  const std::vector<double> hz = orim_test::evenlySpacedHz(1e7, 40e9, 4000);
  orim_test::DeltaLLineModel lossless;
  lossless.skinLoss = lossless.dielectricLoss = 0.0;
  lossless.launchInches = 0.0;
  lossless.lineOhm = 42.5;
  const PortNetworkPtr line =
      network(orim_test::deltaLTwoPortTrace(lossless, 5.0, hz), PortNetwork::PortOrderSequential);
  EXPECT_NEAR(Core::DeltaLGetTraceImpedance(line, PortNetworkPtr()), 42.5, 0.3);

  // A lossy pair with launches: the differential impedance, twice the odd
  // mode's, from a time network that the call converts in place.
  const orim_test::DeltaLLineModel model;
  const PortNetworkPtr pair =
      network(orim_test::deltaLFourPortTrace(model, 5.0, hz, true), PortNetwork::PortOrderOddEven);
  PelzoParameterMatrix time_matrix;
  Core::ParameterMatrixOperations::convertFreqParametersToTime(
      pair->getMatrix(), time_matrix, TimeValue{std::numeric_limits<double>::quiet_NaN(), TimePs},
      TimeValue{0.0, TimePs});
  const PortNetworkPtr time = network(time_matrix, PortNetwork::PortOrderOddEven);
  const double from_time = Core::DeltaLGetTraceImpedance(pair, time);
  EXPECT_NEAR(from_time, 2.0 * model.lineOhm, 0.6);
  EXPECT_EQ(time->getMatrix().getPortDefinitionType(), PortDefinitionHybrid);
  EXPECT_EQ(pair->getMatrix().getPortDefinitionType(), PortDefinitionSingleEnded);
  EXPECT_NEAR(Core::DeltaLGetTraceImpedance(pair, PortNetworkPtr()), from_time, 1e-3);
}

TEST(DeltaLImpedance, TraceReadsItsImpedanceAtEveryReference) {
  // The lossy pair with launches (90 ohm differential) referred to another
  // reference: its reflections change, its impedance does not.
  const std::vector<double> hz = orim_test::evenlySpacedHz(1e7, 40e9, 4000);
  for (const double reference : {25.0, 50.0, 75.0, 100.0}) {
    orim_test::DeltaLLineModel model;
    model.referenceOhm = reference;
    PelzoParameterMatrix matrix = orim_test::deltaLFourPortTrace(model, 5.0, hz, true);
    matrix.setRefImpedance(ImpedanceValue(reference, Ohm));
    const PortNetworkPtr pair = network(matrix, PortNetwork::PortOrderOddEven);
    // The band edge's ringing grows with the reflection: the trace is read
    // within 0.6 ohm at 50 ohm and within 1.2 % at the far references.
    EXPECT_NEAR(Core::DeltaLGetTraceImpedance(pair, PortNetworkPtr()), 2.0 * model.lineOhm,
                std::max(0.6, 0.012 * 2.0 * model.lineOhm))
        << reference;
  }
}

TEST(DeltaLImpedance, EveryStoredFormReadsTheImpedanceOfItsSForm) {
  // The lossy pair with launches stored as Z or Y (whose elements have poles
  // at the line's resonances): its profile and its delay are those of the S
  // form, alone or with the time network the tool's job makes of that form.
  const std::vector<double> hz = orim_test::evenlySpacedHz(1e7, 40e9, 4000);
  const orim_test::DeltaLLineModel model;
  const PelzoParameterMatrix s = orim_test::deltaLFourPortTrace(model, 5.0, hz, true);
  const double expected =
      Core::DeltaLGetTraceImpedance(network(s, PortNetwork::PortOrderOddEven), PortNetworkPtr());
  PelzoParameterMatrix time_matrix;
  Core::ParameterMatrixOperations::convertFreqParametersToTime(
      s, time_matrix, TimeValue{std::numeric_limits<double>::quiet_NaN(), TimePs},
      TimeValue{0.0, TimePs});
  const double expected_with_time =
      Core::DeltaLGetTraceImpedance(network(s, PortNetwork::PortOrderOddEven),
                                    network(time_matrix, PortNetwork::PortOrderOddEven));
  for (const orim_test::StoredForm form : {orim_test::StoredForm::Z, orim_test::StoredForm::Y}) {
    SCOPED_TRACE(orim_test::storedFormName(form));
    const PortNetworkPtr pair =
        network(orim_test::storedAs(s, form), PortNetwork::PortOrderOddEven);
    EXPECT_NEAR(Core::DeltaLGetTraceImpedance(pair, PortNetworkPtr()), expected, 1e-6);
    const PortNetworkPtr time = network(time_matrix, PortNetwork::PortOrderOddEven);
    EXPECT_NEAR(Core::DeltaLGetTraceImpedance(pair, time), expected_with_time, 1e-6);
    EXPECT_EQ(pair->getMatrix().getParameterType(),
              form == orim_test::StoredForm::Z ? ParameterZ : ParameterY);
  }
}
