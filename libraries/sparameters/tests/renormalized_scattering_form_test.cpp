// The S form of a network at another reference, against closed forms of the
// same network seen from that reference.

#include "libraries/sparameters/renormalized_scattering_form.h"
#include "libraries/sparameters/scattering_form.h"
#include "libraries/support/errors.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using orim_test::LineSpec;

// Largest absolute difference between matching complex elements over every frequency point. The
// bounds come from `a`, so `b` needs at least as many ports and points.
double maxDifference(const PelzoParameterMatrix& a, const PelzoParameterMatrix& b) {
  double worst = 0.0;
  const int n = a.getNumPorts();
  for (pelzo_uint64 p = 0; p < a.getNumFreqs(); ++p)
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c)
        worst = std::max(worst, std::abs(a.getComplex(r, c, p) - b.getComplex(r, c, p)));
  return worst;
}

// A lossy 60 ohm line, whose S values depend on the reference it is seen from.
PelzoParameterMatrix line(double reference) {
  LineSpec spec;
  // Differs from every reference used below, so the S values change with the reference: the step
  // into the line reflects (60 - 50) / (60 + 50) = 1/11 seen from 50 ohm, but (60 - 75) / (60 +
  // 75) = -1/9 seen from 75.
  spec.impedance = 60.0;
  spec.reference = reference;
  spec.delay_s = 180e-12;
  spec.loss_sqrt = 2e-6;
  PelzoParameterMatrix m = orim_test::makeLine(spec, orim_test::linearFreqs(50e6, 50e6, 200));
  // Must match the reference the values were made for: scatteringFormAt is passed only the target,
  // so the starting reference has to come from the matrix.
  m.setRefImpedance(ImpedanceValue(reference, Ohm));
  return m;
}

TEST(ScatteringFormAt, EveryStoredTypeGivesTheLineAtTheAskedReference) {
  // Built directly at 75 ohm rather than converted, so a conversion error cannot cancel out. It
  // serves every case because they all target 75; another target would need its own expected
  // matrix.
  const PelzoParameterMatrix at75 = line(75.0);
  struct Case {
    const char* name;
    double stored_reference;
    ParameterType stored_type;
    double target;
  };
  const Case cases[] = {
      {"S 50 to 75", 50.0, ParameterS, 75.0},       {"Z 50 to 75", 50.0, ParameterZ, 75.0},
      {"Y 50 to 75", 50.0, ParameterY, 75.0},       {"T 50 to 75", 50.0, ParameterT, 75.0},
      {"ABCD 50 to 75", 50.0, ParameterABCD, 75.0}, {"S 25 to 75", 25.0, ParameterS, 75.0},
      {"Z 100 to 75", 100.0, ParameterZ, 75.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PelzoParameterMatrix stored = line(c.stored_reference);
    stored.convertParameterType(c.stored_type);
    const PelzoParameterMatrix s = scatteringFormAt(stored, c.target);
    EXPECT_EQ(s.getParameterType(), ParameterS);
    EXPECT_EQ(s.getRefImpedanceOhms(), 75.0);
    EXPECT_LT(maxDifference(s, at75), 1e-12);
  }
}

TEST(ScatteringFormAt, AtItsOwnReferenceAnSMatrixComesBackValueForValue) {
  const PelzoParameterMatrix at50 = line(50.0);
  const PelzoParameterMatrix same = scatteringFormAt(at50, 50.0);
  // Exact equality, not a tolerance: a detour through another parameter type would round and fail
  // here.
  EXPECT_EQ(same.getFirstValues(), at50.getFirstValues());
  EXPECT_EQ(same.getSecondValues(), at50.getSecondValues());
  EXPECT_EQ(same.getRefImpedanceOhms(), 50.0);
  // And there and back is the identity to rounding.
  EXPECT_LT(maxDifference(scatteringFormAt(scatteringFormAt(at50, 75.0), 50.0), at50), 1e-14);
}

TEST(ScatteringFormAt, RefusesAReferenceThatIsNotAnImpedance) {
  const PelzoParameterMatrix at50 = line(50.0);
  // NaN needs its own case because it compares false with everything, so a plain "<= 0" test would
  // let it through.
  for (const double bad : {0.0, -50.0, std::nan("")}) {
    try {
      scatteringFormAt(at50, bad);
      ADD_FAILURE() << bad << " ohm was accepted";
    } catch (const ERuntimeError& e) {
      // Checks the wording so that an ERuntimeError raised for some other reason does not pass as
      // the refusal.
      EXPECT_NE(std::string(e.what()).find("must be finite and above 0"), std::string::npos)
          << e.what();
    }
  }
}

}  // namespace
