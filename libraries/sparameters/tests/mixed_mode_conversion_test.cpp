/*
 * Holds the one-pass conversion from single-ended to mixed-mode parameters to two references: the
 * closed-form mode formulas, within 1e-12, and the separate renumber and convert steps, to the
 * last bit. The reader of selected elements is in turn compared with the converted matrix, so it
 * must round the same way too. Input that is declined with false and arguments that are refused by
 * exception must both leave the matrix and the caller's output as they were.
 */
#include "libraries/sparameters/mixed_mode_conversion.h"

#include "libraries/support/errors.h"
#include "testing/report_capture.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

#include <complex>
#include <stdexcept>
#include <vector>

namespace {

using MixedModeConversionTest = orim_test::QuietReportsTest;
using orim_test::errorText;

// The two steps the one pass replaces.
PelzoParameterMatrix stepByStep(PelzoParameterMatrix matrix, const std::vector<pelzo_int32>& order,
                                const PelzoParameterMatrix::PortDefinitionMappings& mappings) {
  // An empty order keeps the ports as they are. Renumbering comes first because the mappings speak
  // of the ports in their new positions.
  if (!order.empty())
    matrix.reorderPorts(order);
  matrix.convertPortDefinitionType(PortDefinitionHybrid, mappings);
  return matrix;
}

TEST_F(MixedModeConversionTest, MatchesTheClosedFormAndTheStepByStepPath) {
  // Port 1 of the result is old port 1, port 2 old port 3, port 3 old port 2, port 4 old port 4:
  // the pairs are old (1, 3) and (2, 4).
  const PelzoParameterMatrix single = orim_test::randomNetwork(4, 5, 21, 0.9);
  const std::vector<pelzo_int32> order = {1, 3, 2, 4};
  const auto mappings = orim_test::allPairsMixedModeMappings(4);
  PelzoParameterMatrix stored = single;
  stored.convertDataFormat(FormatDbAngle);  // read through the stored format
  PelzoParameterMatrix mixed = stored;
  ASSERT_TRUE(reorderPortsToMixedMode(mixed, order, mappings));
  EXPECT_EQ(mixed.getPortDefinitionType(), PortDefinitionHybrid);
  // The input was dB/angle, but the result is real/imaginary, so its first and second values can
  // be compared directly with real and imaginary parts further down.
  EXPECT_EQ(mixed.getDataFormat(), FormatReIm);
  EXPECT_EQ(mixed.getPortDefinitionMappings(), mappings);
  // The same order counted from 0: new index 1 reads old index 2.
  const int old_port[] = {0, 2, 1, 3};
  for (pelzo_uint64 p = 0; p < 5; ++p) {
    auto s = [&](int r, int c) { return single.getComplex(old_port[r], old_port[c], p); };
    // Modes D1, D2, C1, C2 of the pairs (1, 2) and (3, 4) after renumbering.
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        // Rows a and b are the two ports of pair i, columns c and d those of pair j. For i = 1
        // they are new indices 2 and 3, which old_port turns into old ports 2 and 4.
        const int a = 2 * i, b = 2 * i + 1, c = 2 * j, d = 2 * j + 1;
        // A differential mode is (first - second) / sqrt(2), a common mode (first + second) /
        // sqrt(2). One factor from each side gives the division by 2; a differential row puts the
        // minus on b, a differential column puts it on d.
        const std::complex<double> sdd = (s(a, c) - s(a, d) - s(b, c) + s(b, d)) / 2.0;
        const std::complex<double> sdc = (s(a, c) + s(a, d) - s(b, c) - s(b, d)) / 2.0;
        const std::complex<double> scd = (s(a, c) - s(a, d) + s(b, c) - s(b, d)) / 2.0;
        const std::complex<double> scc = (s(a, c) + s(a, d) + s(b, c) + s(b, d)) / 2.0;
        // Differential modes sit at indices 0 and 1 and common modes at 2 and 3, hence the offset
        // of 2 below.
        EXPECT_NEAR(std::abs(mixed.getComplex(i, j, p) - sdd), 0.0, 1e-12);
        EXPECT_NEAR(std::abs(mixed.getComplex(i, 2 + j, p) - sdc), 0.0, 1e-12);
        EXPECT_NEAR(std::abs(mixed.getComplex(2 + i, j, p) - scd), 0.0, 1e-12);
        EXPECT_NEAR(std::abs(mixed.getComplex(2 + i, 2 + j, p) - scc), 0.0, 1e-12);
      }
  }
  // The same roundings as the steps, for every format, with and without renumbering, on one
  // thread and (enough values to go parallel) on all.
  for (const DataFormat format : {FormatReIm, FormatMagnAngle, FormatDbAngle}) {
    // At 36 elements per point these are 108 and 21600 values.
    for (const int points : {3, 600}) {
      PelzoParameterMatrix six = orim_test::randomNetwork(6, points, 5, 0.9);
      six.convertDataFormat(format);
      // The second order makes the pairs old ports (1, 4), (2, 5) and (3, 6); the empty one pairs
      // neighbours.
      for (const std::vector<pelzo_int32>& renumbering :
           {std::vector<pelzo_int32>(), std::vector<pelzo_int32>{1, 4, 2, 5, 3, 6}}) {
        const auto six_mappings = orim_test::allPairsMixedModeMappings(6);
        const PelzoParameterMatrix expected = stepByStep(six, renumbering, six_mappings);
        PelzoParameterMatrix one_pass = six;
        ASSERT_TRUE(reorderPortsToMixedMode(one_pass, renumbering, six_mappings));
        EXPECT_TRUE(one_pass == expected) << format << " " << points;
        EXPECT_EQ(one_pass.getFirstValues(), expected.getFirstValues());
        EXPECT_EQ(one_pass.getSecondValues(), expected.getSecondValues());
        // Single elements, every one of them once and a few twice, to the last bit.
        std::vector<std::pair<size_t, size_t>> elements = {{1, 0}, {3, 1}, {1, 0}};
        // This gives 39 requests, with {1, 0} in there three times and {3, 1} twice, so results
        // must follow the position in the list, not the distinct element.
        for (size_t r = 0; r < 6; ++r)
          for (size_t c = 0; c < 6; ++c) elements.emplace_back(r, c);
        std::vector<std::vector<std::complex<double>>> values;
        ASSERT_TRUE(mixedModeElements(six, renumbering, six_mappings, elements, values));
        ASSERT_EQ(values.size(), elements.size());
        for (size_t e = 0; e < elements.size(); ++e) {
          ASSERT_EQ(values[e].size(), size_t(points));
          for (size_t p = 0; p < size_t(points); ++p) {
            // Columns run fastest, then rows, then points: element (3, 1) at point 2 is 1 + 6 * (3
            // + 6 * 2) = 91.
            const size_t i = elements[e].second + 6 * (elements[e].first + 6 * p);
            ASSERT_EQ(values[e][p].real(), one_pass.getFirstValues()[i]) << e << " " << p;
            ASSERT_EQ(values[e][p].imag(), one_pass.getSecondValues()[i]) << e << " " << p;
          }
        }
      }
    }
  }
}

TEST_F(MixedModeConversionTest, AnUnpairedPortTakesTheSameRoundingsAsTheSteps) {
  // Five ports: two pairs and a single-ended port after them, whose row of the transform has
  // one entry where the others have two.
  const int ports = 5;
  PelzoParameterMatrix::PortDefinitionMappings mappings;
  // Modes 0 and 1 are differential, 2 and 3 common, 4 single-ended. The last two fields of each
  // mapping number the pair, so mode 3 is the common mode of pair 1, while the single port gets 0.
  auto typeOf = [](pelzo_uint64 k) {
    return k < 2 ? CdsDifferential : k < 4 ? CdsCommon : CdsSingle;
  };
  for (pelzo_uint64 r = 0; r < pelzo_uint64(ports); ++r)
    for (pelzo_uint64 c = 0; c < pelzo_uint64(ports); ++c)
      mappings.push_back({r, c, typeOf(r), typeOf(c), r < 4 ? r % 2 : 0, c < 4 ? c % 2 : 0});
  const PelzoParameterMatrix five = orim_test::randomNetwork(ports, 7, 13, 0.9);
  const PelzoParameterMatrix expected = stepByStep(five, {}, mappings);
  PelzoParameterMatrix one_pass = five;
  ASSERT_TRUE(reorderPortsToMixedMode(one_pass, {}, mappings));
  EXPECT_EQ(one_pass.getFirstValues(), expected.getFirstValues());
  EXPECT_EQ(one_pass.getSecondValues(), expected.getSecondValues());
  // The single port's own reflection passes unchanged.
  for (pelzo_uint64 p = 0; p < 7; ++p)
    EXPECT_EQ(one_pass.getComplex(4, 4, p), five.getComplex(4, 4, p));
}

TEST_F(MixedModeConversionTest, LeavesWhatItDoesNotTakeUntouched) {
  const auto mappings = orim_test::allPairsMixedModeMappings(4);
  const PelzoParameterMatrix single = orim_test::randomNetwork(4, 3, 8, 0.9);

  PelzoParameterMatrix hybrid = single;
  hybrid.convertPortDefinitionType(PortDefinitionHybrid, mappings);
  const PelzoParameterMatrix hybrid_before = hybrid;
  EXPECT_FALSE(reorderPortsToMixedMode(hybrid, {}, mappings));
  EXPECT_TRUE(hybrid == hybrid_before);

  // Four ports at three points need 48 values in each list; here the second list has 47.
  PelzoParameterMatrix ragged = single;
  std::vector<double> second = single.getSecondValues();
  second.pop_back();
  ragged.setDataVectors(single.getFirstValues(), second);
  const PelzoParameterMatrix ragged_before = ragged;
  EXPECT_FALSE(reorderPortsToMixedMode(ragged, {}, mappings));
  EXPECT_TRUE(ragged == ragged_before);

  // Refused orders and mapping lists change nothing.
  PelzoParameterMatrix matrix = single;
  // Port 2 appears twice and port 3 is absent, so this is no permutation. The three refused calls
  // share one matrix, which is compared with its source only after the last of them.
  EXPECT_EQ(errorText([&] {
              reorderPortsToMixedMode(matrix, {1, 2, 2, 4}, mappings);
            }),
            "Invalid ports given for reordering");
  // The list keeps its length, so it is the changed row type in one entry that must be noticed.
  auto short_counts = mappings;
  short_counts[0].row_type = CdsSingle;
  EXPECT_EQ(errorText([&] { reorderPortsToMixedMode(matrix, {}, short_counts); }),
            "Invalid port mapping given for port definition conversion.");
  EXPECT_THROW(reorderPortsToMixedMode(matrix, {}, PelzoParameterMatrix::PortDefinitionMappings(3)),
               ELogicError);
  EXPECT_TRUE(matrix == single);

  // The element reader takes and refuses the same matrices, and no element outside them.
  std::vector<std::vector<std::complex<double>>> values(1);
  EXPECT_FALSE(mixedModeElements(hybrid, {}, mappings, {{1, 0}}, values));
  EXPECT_FALSE(mixedModeElements(ragged, {}, mappings, {{1, 0}}, values));
  // The one element put there beforehand shows that a declined call neither cleared nor resized
  // the output.
  EXPECT_EQ(values.size(), 1u);
  // The order is checked even when no elements are requested.
  EXPECT_EQ(errorText([&] {
              mixedModeElements(single, {1, 2, 2, 4}, mappings, {}, values);
            }),
            "Invalid ports given for reordering");
  // Rows count from 0, so row 4 is the first one outside a 4-port.
  EXPECT_THROW(mixedModeElements(single, {}, mappings, {{4, 0}}, values), ELogicError);
  EXPECT_EQ(values.size(), 1u);
}

}  // namespace
