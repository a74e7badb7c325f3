// The sixteen-port assembly against a known 16-port K: the pieces cut from K (sequential or
// odd/even, in memory or through .s4p files) reassemble into K; markers of the layout; errors.
#include "core/snp_to_smp/snp_to_smp_algo.h"
#include "core/snp_to_smp/snp_to_smp.h"
#include "libraries/support/units.h"
#include "testing/report_capture.h"
#include "testing/snp_to_smp/snp_to_smp_networks.h"
#include "testing/synthetic_networks.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <complex>
#include <map>

namespace {

using namespace SnpToSmp;
using orim_test::knownSixteenPort;
using orim_test::maxElementDifference;
using orim_test::sixteenPortPieces;

// Runs the calculation in the default mode and returns the output network. The settings share the
// caller's networks, so a change the calculation made to an input would show in the caller's map.
// Errors pass through to the caller.
PortNetworkPtr assemble(Method method, const InputMap& inputs) {
  Core::SnpToSmpSettings settings;
  settings.setMethod(method);
  settings.setInput12x4Pns(inputs);
  Core::SnpToSmpResult result;
  Core::snpToSmpCalculate(settings, &result);
  return result.getOutput16();
}

TEST(SnpToSmpAssembly, PiecesReassembleIntoTheKnownMatrix) {
  for (Method method : {Symmetric, Asymmetric}) {
    SCOPED_TRACE(snpToSmpMethodName(method).toStdString());
    // The Symmetric method leaves the TX0-TX1 and RX0-RX1 couplings at zero, so K has to be made
    // for the method: one with values there could not come back whole.
    const PelzoParameterMatrix k = knownSixteenPort(method);
    for (bool odd_even : {false, true}) {
      SCOPED_TRACE(odd_even ? "odd/even pieces" : "sequential pieces");
      const InputMap inputs = sixteenPortPieces(k, method, odd_even);
      // A copy of the matrix by value, taken before the call. The map holds pointers to shared
      // networks, so comparing with the map alone could not reveal a change.
      const PelzoParameterMatrix before = inputs.value(IL_TX0)->getMatrix();
      const PortNetworkPtr out = assemble(method, inputs);
      ASSERT_TRUE(out);
      EXPECT_EQ(out->getName(), "result matrix");
      EXPECT_EQ(out->getNumPorts(), 16);
      EXPECT_EQ(out->getPortOrder(), Core::PortNetwork::PortOrderSequential);
      EXPECT_EQ(out->getMatrix().getFreqUnit(), FrequencyHz);
      // Exact equality can be asked for because IL_RX0 supplies the grid and is itself never
      // interpolated.
      EXPECT_EQ(out->getMatrix().getFreq(), k.getFreq());
      EXPECT_LT(maxElementDifference(out->getMatrix(), k), 1e-12);
      // The inputs are not touched.
      EXPECT_EQ(inputs.value(IL_TX0)->getMatrix(), before);
      // The sequential conversion runs on a clone, so an odd/even input must still carry its own
      // mark (0) afterwards, and a sequential one its mark (1).
      EXPECT_EQ(inputs.value(IL_TX0)->getPortOrder(), odd_even ? 0 : 1);
    }
  }
}

// Save and load both return an error text that is empty on success. The files must keep enough
// digits for the reassembled matrix to stay within 1e-12 of K.
TEST(SnpToSmpAssembly, PiecesThroughTouchstoneFiles) {
  QTemporaryDir dir;
  const PelzoParameterMatrix k = knownSixteenPort(Asymmetric);
  InputMap read;
  const InputMap cut = sixteenPortPieces(k, Asymmetric);
  for (auto it = cut.cbegin(); it != cut.cend(); ++it) {
    const QString path = dir.filePath(snpToSmpPortLabelFileName(it.key()));
    ASSERT_EQ(it.value()->saveMatrixToTouchstone(path, false, 0), "");
    PortNetworkPtr back(new Core::PortNetwork());
    ASSERT_EQ(back->loadMatrixFromTouchstone(path), "");
    read.insert(it.key(), back);
  }
  const PortNetworkPtr out = assemble(Asymmetric, read);
  ASSERT_TRUE(out);
  EXPECT_LT(maxElementDifference(out->getMatrix(), k), 1e-12);
}

TEST(SnpToSmpAssembly, LayoutMarkers) {
  // K is made for Asymmetric but cut and assembled as Symmetric. It is the method, then, and not
  // zeros in K, that has to leave the unread couplings empty.
  const PelzoParameterMatrix k = knownSixteenPort(Asymmetric, 11);
  InputMap inputs = sixteenPortPieces(k, Symmetric);
  const PortNetworkPtr out = assemble(Symmetric, inputs);
  ASSERT_TRUE(out);
  const PelzoParameterMatrix& m = out->getMatrix();
  const PelzoParameterMatrix& il_rx0 = inputs.value(IL_RX0)->getMatrix();
  for (size_t p = 0; p < m.getNumFreqs(); ++p) {
    EXPECT_EQ(m.getComplex(11, 11, p), il_rx0.getComplex(3, 3, p));  // (12, 12) is S44
    // Ports are 1-based here. (9, 11), (1, 11) and (2, 12) lie in blocks that no input covers
    // under either method; (1, 5) and (3, 15) belong to NEXT_TX0_TX1 and FEXT_RX0_RX1, which
    // Symmetric skips.
    for (auto [r, c] : {std::pair{9, 11}, {1, 11}, {2, 12}, {1, 5}, {3, 15}})
      EXPECT_EQ(m.getComplex(r - 1, c - 1, p), std::complex<double>()) << r << "," << c;
  }

  // Non-reciprocal inputs: a symmetric output, TX0 reading S32 where the others read S23.
  InputMap skewed = sixteenPortPieces(k, Symmetric);
  // The loop writes through the shared pointers, which is why skewed is cut anew: the networks in
  // inputs are used again further down. S32 and S23 get different values so that the output shows
  // which of them was read.
  for (PortLabel label : {IL_TX0, IL_RX0}) {
    PelzoParameterMatrix matrix = skewed.value(label)->getMatrix();
    for (size_t p = 0; p < matrix.getNumFreqs(); ++p) {
      matrix.setDataFirst(2, 1, p, 0.125);  // S32
      matrix.setDataSecond(2, 1, p, 0.0);
      matrix.setDataFirst(1, 2, p, -0.25);  // S23
      matrix.setDataSecond(1, 2, p, 0.0);
    }
    skewed[label]->setMatrix(matrix, true);
  }
  const PortNetworkPtr skewed_out = assemble(Symmetric, skewed);
  ASSERT_TRUE(skewed_out);
  const PelzoParameterMatrix& s = skewed_out->getMatrix();
  for (size_t p = 0; p < s.getNumFreqs(); ++p) {
    // Symmetry holds to the last bit, since the assembly writes one input value to both (r, c) and
    // (c, r).
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 16; ++c) ASSERT_EQ(s.getComplex(r, c, p), s.getComplex(c, r, p));
    // Only inputs with S23 unlike S32 can check the tx0 flag of lanePlacements. The reciprocal
    // pieces of the other tests give the same output whichever element is read.
    EXPECT_EQ(s.getComplex(1, 8, p), std::complex<double>(0.125));   // TX0: (2, 9) from S32
    EXPECT_EQ(s.getComplex(3, 10, p), std::complex<double>(-0.25));  // RX0: (4, 11) from S23
  }

  // A 6-port input contributes its ports 1 to 4.
  PortNetworkPtr six(new Core::PortNetwork());
  const PortNetworkPtr four = inputs.value(NEXT_TX0_RX0);
  six->setMatrix(orim_test::makeMatrix(6, k.getFreqValues(FrequencyHz),
                                       [&](int r, int c, double f) {
                                         // Recovers the point index from the frequency, for a grid
                                         // that starts at 1 GHz in steps of 100 MHz: 1.3 GHz gives
                                         // 3. Rounding is needed because the quotient may fall
                                         // just below the whole number.
                                         const size_t i = size_t(std::lround((f - 1e9) / 1e8));
                                         return r < 4 && c < 4
                                                    ? four->getMatrix().getComplex(r, c, i)
                                                    : std::complex<double>(0.9, 0.9);
                                       }),
                 true);
  InputMap with_six = inputs;
  with_six.insert(NEXT_TX0_RX0, six);
  // Ports 5 and 6 hold 0.9 + 0.9i, so a placement that reached past port 4 would push the
  // difference far above the limit.
  EXPECT_LT(maxElementDifference(assemble(Symmetric, with_six)->getMatrix(), m), 1e-12);
}

TEST(SnpToSmpAssembly, OtherGridsAreResampledOntoIlRx0) {
  const PelzoParameterMatrix k = knownSixteenPort(Symmetric, 41);
  InputMap inputs = sixteenPortPieces(k, Symmetric);
  // IL_RX0 stored in GHz; another input on a denser grid with the same smooth values.
  PelzoParameterMatrix rx0 = inputs.value(IL_RX0)->getMatrix();
  // The grid is taken from IL_RX0 in Hz whatever unit it is stored in, so the output must be in Hz
  // although its source is in GHz.
  rx0.setFreqUnit(FrequencyGHz);
  inputs[IL_RX0]->setMatrix(rx0, true);
  // 200 points from 0.9 GHz in 25 MHz steps end at 5.875 GHz, so this band covers the 1 to 5 GHz
  // of IL_RX0 with room at both ends.
  const std::vector<double> dense = orim_test::linearFreqs(0.9e9, 2.5e7, 200);
  PortNetworkPtr smooth(new Core::PortNetwork());
  smooth->setMatrix(orim_test::makeMatrix(4, dense,
                                          [](int r, int c, double f) {
                                            // The values are constant or linear in frequency, so
                                            // resampling should add no error beyond rounding. The
                                            // real part depends on r + c, which tells most
                                            // misplaced elements apart.
                                            return std::complex<double>(0.01 * (r + c), 1e-12 * f);
                                          }),
                    true);
  inputs.insert(FEXT_TX0_RX1, smooth);
  const PortNetworkPtr out = assemble(Symmetric, inputs);
  ASSERT_TRUE(out);
  const PelzoParameterMatrix& m = out->getMatrix();
  EXPECT_EQ(m.getFreqUnit(), FrequencyHz);
  ASSERT_EQ(m.getNumFreqs(), k.getNumFreqs());
  // The tolerance of 1e-3 Hz allows for the rounding of the trip from Hz to GHz and back.
  for (size_t p = 0; p < m.getNumFreqs(); ++p) EXPECT_NEAR(m.getFreq()[p], k.getFreq()[p], 1e-3);
  // For S13 the 0-based r + c is 0 + 2, hence the real part 0.02; the imaginary part runs from
  // 0.001 at 1 GHz to 0.005 at 5 GHz.
  for (size_t p = 0; p < m.getNumFreqs(); ++p)  // (1, 15) is S13 of FEXT_TX0_RX1
    EXPECT_LT(std::abs(m.getComplex(0, 14, p) - std::complex<double>(0.02, 1e-12 * k.getFreq()[p])),
              1e-9);
}

// Resampling past an input's band would hold its edge values or extrapolate them: the
// assembly refuses and names every input that falls short, with its band.
TEST(SnpToSmpAssembly, InputsThatDoNotCoverIlRx0AreRefusedByName) {
  const PelzoParameterMatrix k = knownSixteenPort(Symmetric, 41);  // 1 to 5 GHz
  // The element values play no part here, as the band is checked before anything is resampled.
  const auto constant = [](int, int, double) { return std::complex<double>(0.1); };
  auto network = [&](const std::vector<double>& hz) {
    PortNetworkPtr n(new Core::PortNetwork());
    n->setMatrix(orim_test::makeMatrix(4, hz, constant), true);
    return n;
  };
  InputMap inputs = sixteenPortPieces(k, Symmetric);
  // One band ends too early and the other starts too late, so both comparisons of coversGrid are
  // exercised. The refusal comes after the loop over the labels, so a single error names both
  // inputs, in label order.
  inputs.insert(IL_RX1, network(orim_test::linearFreqs(1e9, 1e8, 21)));          // 1 to 3 GHz
  inputs.insert(FEXT_TX0_RX1, network(orim_test::linearFreqs(1.5e9, 1e8, 40)));  // from 1.5
  Core::SnpToSmpSettings settings;
  settings.setInput12x4Pns(inputs);
  Core::SnpToSmpResult result;
  orim_test::ReportCapture reports;
  EXPECT_EQ(orim_test::errorText([&] { Core::snpToSmpCalculate(settings, &result); }),
            "The inputs do not cover the frequencies of IL_RX0 (1 to 5 GHz), which the result "
            "takes: IL_RX1 (1 to 3 GHz), FEXT_TX0_RX1 (1.5 to 5.4 GHz).");
  EXPECT_FALSE(result.getOutput16());

  // The same band written in other units (a last bit apart) still covers it.
  std::vector<double> rounded = k.getFreqValues(FrequencyHz);
  // Both ends move inward by a few millionths of a hertz. The tolerance of coversGrid is 1e-10
  // times 5 GHz, that is 0.5 Hz, so the band still counts as covering the grid.
  rounded.front() *= 1.0 + 1e-15;
  rounded.back() *= 1.0 - 1e-15;
  inputs = sixteenPortPieces(k, Symmetric);
  inputs.insert(IL_RX1, network(rounded));
  EXPECT_TRUE(assemble(Symmetric, inputs));
}

// The assembly places the S values as they are: the result is referred to the inputs' common
// reference, and inputs of different references are refused by name.
TEST(SnpToSmpAssembly, ResultIsReferredToTheInputsCommonReference) {
  const PelzoParameterMatrix k = knownSixteenPort(Symmetric, 11);
  // Gives each network the reference listed for its label, or else others. The map is a copy but
  // its networks are shared, so the networks passed in are changed; the callers hand over freshly
  // cut pieces.
  const auto referredTo = [](InputMap inputs, const std::map<PortLabel, double>& ohms,
                             double others) {
    for (auto it = inputs.begin(); it != inputs.end(); ++it) {
      PelzoParameterMatrix m = it.value()->getMatrix();
      const auto own = ohms.find(it.key());
      m.setRefImpedance(ImpedanceValue(own == ohms.end() ? others : own->second, Ohm));
      it.value()->setMatrix(m, true);
    }
    return inputs;
  };
  // Several references are tried so that a fixed or default value in the output could not pass.
  // The S values must equal K each time, as nothing is renormalised.
  for (const double ohms : {25.0, 50.0, 75.0, 100.0}) {
    SCOPED_TRACE(ohms);
    const PortNetworkPtr out =
        assemble(Symmetric, referredTo(sixteenPortPieces(k, Symmetric), {}, ohms));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->getMatrix().getRefImpedanceOhms(), ohms);
    EXPECT_LT(maxElementDifference(out->getMatrix(), k), 1e-12);
  }
  // The message groups the labels by reference, the groups in the order their first label appears.
  // IL_RX0 is the first label, so its group leads: 50 ohm in the first case, 75 ohm in the second.
  const struct {
    const char* name;
    std::map<PortLabel, double> ohms;
    const char* networks;
  } refused[] = {
      {"one coupling at 75 ohm",
       {{NEXT_TX1_RX0, 75.0}},
       "50 ohm: IL_RX0, IL_RX1, IL_TX0, IL_TX1, NEXT_TX0_RX0, NEXT_TX0_RX1, NEXT_TX1_RX1, "
       "FEXT_TX0_RX1, FEXT_TX1_RX0, FEXT_RX0_TX1, FEXT_RX1_TX0; 75 ohm: NEXT_TX1_RX0"},
      {"IL_RX0 at 75 ohm, IL_TX1 at 25 ohm",
       {{IL_RX0, 75.0}, {IL_TX1, 25.0}},
       "75 ohm: IL_RX0; 50 ohm: IL_RX1, IL_TX0, NEXT_TX0_RX0, NEXT_TX0_RX1, NEXT_TX1_RX0, "
       "NEXT_TX1_RX1, FEXT_TX0_RX1, FEXT_TX1_RX0, FEXT_RX0_TX1, FEXT_RX1_TX0; 25 ohm: IL_TX1"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    Core::SnpToSmpSettings settings;
    settings.setInput12x4Pns(referredTo(sixteenPortPieces(k, Symmetric), c.ohms, 50.0));
    Core::SnpToSmpResult result;
    orim_test::ReportCapture reports;
    EXPECT_EQ(orim_test::errorText([&] { Core::snpToSmpCalculate(settings, &result); }),
              QString("Converting reference impedance is not implemented: the networks do not "
                      "share one reference impedance (%1).")
                  .arg(c.networks)
                  .toStdString());
    EXPECT_FALSE(result.getOutput16());
  }
}

// Pieces stored as Z, Y or ABCD (all of them, or one among S pieces) are placed as their S
// forms: the same 16-port as from S pieces, an S matrix; the pieces are not touched.
TEST(SnpToSmpAssembly, PiecesStoredAsZYOrAbcdArePlacedAsTheirSForms) {
  // Asymmetric reads all sixteen labels, so the converted forms are tried in every block of the
  // layout.
  const PelzoParameterMatrix k = knownSixteenPort(Asymmetric, 11);
  for (const ParameterType type : {ParameterZ, ParameterY, ParameterABCD}) {
    for (const bool all : {true, false}) {
      SCOPED_TRACE(testing::Message() << "type " << type << (all ? ", every piece" : ", one"));
      InputMap inputs = sixteenPortPieces(k, Asymmetric);
      for (auto it = inputs.begin(); it != inputs.end(); ++it) {
        // With all false just this one coupling is converted, which gives a mix of types: each
        // input has to be judged by its own type, not by that of the first.
        if (!all && it.key() != NEXT_TX1_RX0)
          continue;
        PortNetworkPtr stored = it.value()->clone();
        PelzoParameterMatrix m = stored->getMatrix();
        m.convertParameterType(type);
        stored->setMatrix(m, true);
        it.value() = stored;
      }
      const PortNetworkPtr out = assemble(Asymmetric, inputs);
      ASSERT_TRUE(out);
      EXPECT_EQ(out->getMatrix().getParameterType(), ParameterS);
      // The limit is wider than the 1e-12 of the S pieces because converting to the other type and
      // back to S costs some digits.
      EXPECT_LT(maxElementDifference(out->getMatrix(), k), 1e-9);
      // The conversion to S is made on the calculation's clone, so the input keeps the type it was
      // stored in.
      EXPECT_EQ(inputs.value(NEXT_TX1_RX0)->getMatrix().getParameterType(), type);
    }
  }
}

TEST(SnpToSmpAssembly, Errors) {
  const PelzoParameterMatrix k = knownSixteenPort(Asymmetric, 11);
  {
    orim_test::ReportCapture reports;
    InputMap inputs = sixteenPortPieces(k, Asymmetric);
    // This label is read by Asymmetric alone and comes last, so the failure arrives after the
    // other fifteen inputs were processed. The result must still be unset.
    inputs.remove(FEXT_RX0_RX1);
    Core::SnpToSmpSettings settings;
    settings.setMethod(Asymmetric);
    settings.setInput12x4Pns(inputs);
    Core::SnpToSmpResult result;
    EXPECT_EQ(orim_test::errorText([&] { Core::snpToSmpCalculate(settings, &result); }),
              "Empty or invalid matrix supplied.");
    EXPECT_FALSE(result.getOutput16());
    // The error is reported as it is thrown, and exactly once.
    ASSERT_EQ(reports.reports().size(), 1u);
    EXPECT_NE(reports.reports()[0].find("Empty or invalid matrix supplied."), std::string::npos);
  }
  {
    // An empty network under a label Symmetric does not read is ignored.
    InputMap inputs = sixteenPortPieces(k, Symmetric);
    // Labels the method does not use are skipped before the check for empty matrices, so this
    // network is never looked at.
    inputs.insert(NEXT_TX0_TX1, PortNetworkPtr(new Core::PortNetwork()));
    EXPECT_TRUE(assemble(Symmetric, inputs));
  }
  // Builds a complete Symmetric input set in which one label's network is replaced by the given
  // matrix, so that a failure can come only from that one.
  auto withInput = [&](PortLabel label, const PelzoParameterMatrix& matrix) {
    InputMap inputs = sixteenPortPieces(k, Symmetric);
    PortNetworkPtr network(new Core::PortNetwork());
    network->setMatrix(matrix, true);
    inputs.insert(label, network);
    return inputs;
  };
  const auto constant = [](int, int, double) { return std::complex<double>(0.1); };
  PelzoParameterMatrix time;
  time.setParameterType(ParameterTime);
  time.setNumPorts(4);
  time.setTimePoints({0.0, 1e-12, 2e-12});
  // Three time points of a 4-port make 3 x 16 = 48 values in each vector.
  time.setDataVectors(std::vector<double>(48, 0.0), std::vector<double>(48, 0.0));
  struct Case {
    const char* name;
    InputMap inputs;
  };
  // Each of these has at least one port and two points, so it passes the first check with its
  // ERuntimeError and must fail later with ELogicError. The time-domain input also skips the band
  // check and goes straight to the resampling.
  const Case cases[] = {
      {"3-port input",
       withInput(IL_TX0, orim_test::makeMatrix(3, k.getFreqValues(FrequencyHz), constant))},
      {"1-port input of three points",
       withInput(NEXT_TX0_RX0, orim_test::makeMatrix(1, {1e9, 2e9, 3e9}, constant))},
      {"IL_RX0 of two points", withInput(IL_RX0, orim_test::makeMatrix(4, {1e9, 2e9}, constant))},
      {"time-domain input", withInput(IL_TX1, time)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orim_test::ReportCapture reports;
    EXPECT_THROW(assemble(Symmetric, c.inputs), ELogicError);
  }
  {
    orim_test::ReportCapture reports;
    // The enumeration has a fixed underlying type, so it can hold the value 5. The method is
    // checked before the inputs are read, hence this message even though the input set is
    // complete.
    EXPECT_EQ(orim_test::errorText([&] { assemble(Method(5), sixteenPortPieces(k, Symmetric)); }),
              "Invalid assembly method.");
  }
}

}  // namespace
