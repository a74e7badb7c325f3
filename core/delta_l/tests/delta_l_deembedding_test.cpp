/*
 * Checks calculateDeltaL2L against synthetic traces whose transmission is known in closed form
 * from a line model. The helpers wrap a model matrix in a PortNetwork with its port order and run
 * the calculation into a fresh result network. The accepted cases compare the one-port result
 * point by point with exp(-5 * gamma), or with the result from the same traces in S form. The
 * refused cases compare the error text and then check that the result network still has no
 * frequency points.
 */
#include "core/delta_l/delta_l_deembedding.h"

#include "libraries/support/units.h"
#include "testing/delta_l_traces.h"
#include "testing/network_stored_forms.h"
#include "testing/report_capture.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using Core::PortNetwork;
using Core::PortNetworkPtr;
using orim_test::DeltaLLineModel;

PortNetworkPtr network(const PelzoParameterMatrix& matrix, int port_order) {
  PortNetworkPtr n(new PortNetwork());
  n->setMatrix(matrix, true);
  n->setPortOrder(port_order);
  return n;
}

// The port order both lays out the four-port matrix and labels the network, so the two cannot
// disagree. For a two-port trace it is only the label, and a port count other than 2 gives the
// four-port trace.
PortNetworkPtr trace(const DeltaLLineModel& model, int ports, double inches,
                     const std::vector<double>& hz, int port_order) {
  const bool odd_even = port_order == PortNetwork::PortOrderOddEven;
  return network(ports == 2 ? orim_test::deltaLTwoPortTrace(model, inches, hz)
                            : orim_test::deltaLFourPortTrace(model, inches, hz, odd_even),
                 port_order);
}

// Errors of the calculation pass through to the caller, so this helper suits only pairs that
// should be accepted; the refusal tests call calculateDeltaL2L themselves to keep hold of the
// result network.
PortNetworkPtr deembed(PortNetworkPtr total, PortNetworkPtr thru) {
  PortNetworkPtr result(new PortNetwork());
  Core::calculateDeltaL2L(total, thru, result);
  return result;
}

}  // namespace

TEST(DeltaLDeembedding, LengthDifferenceOfLinesAndPairsIsItsOwnTransmission) {
  const DeltaLLineModel model;
  const std::vector<double> hz = orim_test::evenlySpacedHz(1e7, 40e9, 400);
  struct Case {
    const char* name;
    int ports;
    int order;
  };
  const Case cases[] = {
      {"2-port", 2, PortNetwork::PortOrderSequential},
      {"4-port odd/even", 4, PortNetwork::PortOrderOddEven},
      {"4-port sequential", 4, PortNetwork::PortOrderSequential},
  };
  for (const Case& c : cases) {
    const PortNetworkPtr ten = trace(model, c.ports, 10.0, hz, c.order);
    const PortNetworkPtr five = trace(model, c.ports, 5.0, hz, c.order);
    // With the traces swapped, a plain ratio would be exp(+5 * gamma), a gain. The expected value
    // stays the decaying one in both orders, so the result must not depend on which trace comes
    // first.
    for (bool longer_first : {true, false}) {
      const PortNetworkPtr result = longer_first ? deembed(ten, five) : deembed(five, ten);
      const PelzoParameterMatrix& m = result->getMatrix();
      ASSERT_EQ(result->getNumPorts(), 1) << c.name;
      ASSERT_EQ(m.getNumPorts(), 1) << c.name;
      // The loop below runs over hz and reads the matrix at the same indices, so the sizes must
      // agree before it starts.
      ASSERT_EQ(m.getNumFreqs(), hz.size()) << c.name;
      EXPECT_EQ(m.getFreqUnit(), FrequencyHz) << c.name;
      for (size_t k = 0; k < hz.size(); ++k) {
        // Ten inches less five leaves five: exp(-10 * gamma) / exp(-5 * gamma) = exp(-5 * gamma).
        // The same value is expected of the single line and of the pair in both port orders.
        const std::complex<double> expected = std::exp(-5.0 * model.gammaPerInch(hz[k]));
        // The magnitude of the complex difference covers amplitude and phase in one check.
        ASSERT_NEAR(std::abs(m.getComplex(0, 0, k) - expected), 0.0, 1e-9)
            << c.name << (longer_first ? " 10-5" : " 5-10") << " at " << hz[k];
        ASSERT_DOUBLE_EQ(m.getFreq(k, FrequencyHz), hz[k]);
      }
    }
  }
}

TEST(DeltaLDeembedding, IdenticalTracesGiveOneAndUnequalGridsMeetOnTheCommonGrid) {
  const DeltaLLineModel model;
  const std::vector<double> hz = orim_test::evenlySpacedHz(1e7, 40e9, 200);
  const PortNetworkPtr a = trace(model, 2, 5.0, hz, PortNetwork::PortOrderSequential);
  // The matrix is copied because the network returned by deembed has no other owner once this
  // statement ends. A trace against itself has length difference zero, hence exp(0) = 1 at each
  // point.
  const PelzoParameterMatrix same = deembed(a, a)->getMatrix();
  for (size_t k = 0; k < hz.size(); ++k)
    ASSERT_NEAR(std::abs(same.getComplex(0, 0, k) - 1.0), 0.0, 1e-12) << k;

  // 10 in from 10 MHz to 40 GHz in 4000 points, 5 in from 1 GHz to 30 GHz in
  // 1000: the grid runs from 1 GHz to 30 GHz in the coarser mean step.
  const std::vector<double> fine = orim_test::evenlySpacedHz(1e7, 40e9, 4000);
  const std::vector<double> coarse = orim_test::evenlySpacedHz(1e9, 30e9, 1000);
  const PelzoParameterMatrix m =
      deembed(trace(model, 2, 10.0, fine, PortNetwork::PortOrderSequential),
              trace(model, 2, 5.0, coarse, PortNetwork::PortOrderSequential))
          ->getMatrix();
  // 1000 points span 999 intervals, so the step is 29 GHz / 999, about 29.03 MHz, against 10 MHz
  // for the finer trace. Stepping from 1 GHz to 30 GHz at that width gives 1000 points again, both
  // ends included.
  const double step = (30e9 - 1e9) / 999.0;
  ASSERT_EQ(m.getNumFreqs(), 1000u);
  for (size_t k = 0; k < m.getNumFreqs(); ++k) {
    const double f = m.getFreq(k, FrequencyHz);
    ASSERT_NEAR(f, 1e9 + k * step, 1e-3);
    const std::complex<double> expected = std::exp(-5.0 * model.gammaPerInch(f));
    // The tolerance is far wider than the 1e-9 for equal grids, because the common grid falls
    // between the 10 MHz points of the longer trace, whose values there have to be interpolated.
    ASSERT_NEAR(std::abs(m.getComplex(0, 0, k) - expected), 0.0, 1e-3) << f;
  }
}

TEST(DeltaLDeembedding, RefusesWhatItCannotPair) {
  const DeltaLLineModel model;
  const std::vector<double> hz = orim_test::evenlySpacedHz(1e7, 20e9, 50);
  const PortNetworkPtr two = trace(model, 2, 5.0, hz, PortNetwork::PortOrderSequential);
  const PortNetworkPtr four = trace(model, 4, 5.0, hz, PortNetwork::PortOrderOddEven);
  // This network is used on both sides of its case, so the port counts agree and only the check
  // for 2 or 4 ports can refuse it.
  PortNetworkPtr three = network(
      orim_test::makeMatrix(3, hz, [](int, int, double) { return std::complex<double>(0.1, 0.0); }),
      PortNetwork::PortOrderSequential);
  // Converting a clone leaves the original single-ended, so it can serve as the valid partner in
  // both mixed-mode cases.
  PortNetworkPtr mixed = four->clone();
  mixed->convertMatrixToDifferentialWithDefaultMapping(false);
  // All cases share this one empty network through copies of the pointer. Anything a refused call
  // wrote into it would stay there and fail the point count check after that case.
  const PortNetworkPtr untouched(new PortNetwork());

  const std::string ports = "Delta-L: Only matrices with 2 or 4 ports are supported.";
  const std::string counts = "Delta-L: Both matrices must have the same number of ports.";
  const std::string mode = "Delta-L: Supplied matrices must be single-ended, with port order set.";
  struct Case {
    const char* name;
    PortNetworkPtr total, thru;
    std::string message;
  };
  const Case cases[] = {
      {"3-port", three, three, ports},
      {"4-port against 2-port", four, two, counts},
      {"2-port against 4-port", two, four, counts},
      {"mixed-mode total", mixed, four, mode},
      {"mixed-mode thru", four, mixed, mode},
  };
  for (const Case& c : cases) {
    PortNetworkPtr result = untouched;
    orim_test::ReportCapture reports;
    try {
      Core::calculateDeltaL2L(c.total, c.thru, result);
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const ELogicError& e) {
      // Only ELogicError is caught here; an exception of another type would leave the test body
      // and fail the test without running the remaining cases.
      EXPECT_EQ(e.what(), c.message) << c.name;
    }
    EXPECT_EQ(result->getMatrix().getNumFreqs(), 0u) << c.name;
  }
}

TEST(DeltaLDeembedding, EveryStoredFormGivesTheLossOfTheSFormAndMixedReferencesAreRefused) {
  // The traces stored as Z, Y, T or ABCD are read as their S form; both at
  // 75 ohm give the same eigenvalue (the line's transmission, which no
  // reference changes); one at 50 and one at 75 ohm are refused by name.
  const DeltaLLineModel model;
  const std::vector<double> hz = orim_test::evenlySpacedHz(1e7, 40e9, 400);
  using orim_test::StoredForm;
  for (const int ports : {2, 4}) {
    const int order = ports == 2 ? PortNetwork::PortOrderSequential : PortNetwork::PortOrderOddEven;
    const PortNetworkPtr ten = trace(model, ports, 10.0, hz, order);
    const PortNetworkPtr five = trace(model, ports, 5.0, hz, order);
    // The reference is the result from the S form, not the closed form, so the comparison shows
    // only what the stored form changes.
    const PelzoParameterMatrix expected = deembed(ten, five)->getMatrix();
    // The copy gets a name because the refusal message quotes it. The original traces stay unnamed
    // and appear in the message by position, as "the first trace" or "the second trace".
    auto stored = [&](const PortNetworkPtr& pn, StoredForm form, const QString& name) {
      PortNetworkPtr copy = network(orim_test::storedAs(pn->getMatrix(), form), order);
      copy->setName(name);
      return copy;
    };
    std::vector<StoredForm> forms = {StoredForm::Z, StoredForm::Y, StoredForm::T, StoredForm::S75};
    // ABCD is tried for two-port traces only; the other forms run for both port counts.
    if (ports == 2)
      forms.push_back(StoredForm::ABCD);
    for (const StoredForm form : forms) {
      const PortNetworkPtr ten_as = stored(ten, form, "ten.snp");
      const PortNetworkPtr five_as = stored(five, form, "five.snp");
      // Converting one side at a time shows a conversion that is applied to only one of the two
      // arguments, which the "both" case alone could hide.
      const struct {
        const char* stored;
        PortNetworkPtr total, thru;
      } cases[] = {{"first", ten_as, five}, {"second", ten, five_as}, {"both", ten_as, five_as}};
      for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(ports) + "-port, " + c.stored + " as " +
                     orim_test::storedFormName(form));
        PortNetworkPtr result(new PortNetwork());
        // Only a 75 ohm trace against a 50 ohm one is refused. With both at 75 ohm the case falls
        // through to the comparison with the 50 ohm result.
        if (form == StoredForm::S75 && std::string(c.stored) != "both") {
          const QString named = std::string(c.stored) == "first"
                                    ? "75 ohm: \"ten.snp\"; 50 ohm: the second trace"
                                    : "50 ohm: the first trace; 75 ohm: \"five.snp\"";
          try {
            Core::calculateDeltaL2L(c.total, c.thru, result);
            ADD_FAILURE() << "not refused";
          } catch (const std::exception& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      "Converting reference impedance is not implemented: the networks do not "
                      "share one reference impedance (" +
                          named + ").");
          }
          EXPECT_EQ(result->getMatrix().getNumFreqs(), 0u);
          continue;
        }
        Core::calculateDeltaL2L(c.total, c.thru, result);
        EXPECT_LT(orim_test::largestSDifference(result->getMatrix(), expected), 1e-6);
      }
    }
  }
}
