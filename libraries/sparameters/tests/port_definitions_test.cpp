/*
 * Checks the port-level operations of PelzoParameterMatrix: element naming, renumbering, cutting
 * out and putting back mode blocks, and conversion between single-ended and mixed-mode ports.
 * Inputs are synthetic matrices: numbered ones, whose values encode their own row, column and
 * point, show where an entry went, while random ones check the arithmetic. Expected values come
 * from moved indices, hand-written mode formulas, a second conversion route, or the same operation
 * done on the S form. Refused operations are checked by exception type or exact message, and
 * several cases compare the matrix with an earlier copy to show that a refusal changed nothing.
 */
#include "libraries/sparameters/parameter_matrix.h"

#include "libraries/sparameters/pelzo_parameter_conversions.h"
#include "libraries/sparameters/touchstone_reader.h"
#include "libraries/sparameters/touchstone_writer.h"
#include "libraries/support/errors.h"
#include "testing/report_capture.h"
#include "testing/synthetic_networks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Mappings = PelzoParameterMatrix::PortDefinitionMappings;

using PortDefinitionsTest = orim_test::QuietReportsTest;
using orim_test::errorText;

using orim_test::numberedMatrix;

Mappings defaultMappings(int ports) {
  // For four ports the list orders the modes D1, D2, C1, C2, so rows and columns 0 and 1 are
  // differential and 2 and 3 common. The expected names and formulas below depend on that order.
  return orim_test::allPairsMixedModeMappings(ports);
}

// Row and column arguments are zero-based while the names count from one. With the last flag set,
// both numbers are zero-padded to the digits of the port count and joined without a separator;
// otherwise they stay unpadded with an underscore between them.
TEST_F(PortDefinitionsTest, ComponentNames) {
  EXPECT_EQ(PelzoParameterMatrix::getComponentName(ParameterS, PortDefinitionSingleEnded, {}, 12, 9,
                                                   10, true),
            "S1011");
  EXPECT_EQ(PelzoParameterMatrix::getComponentName(ParameterS, PortDefinitionSingleEnded, {}, 12, 0,
                                                   1, true),
            "S0102");
  EXPECT_EQ(PelzoParameterMatrix::formatComponentIndices(12, 9, 10, false), "10_11");
  EXPECT_EQ(PelzoParameterMatrix::formatComponentIndices(12, 0, 11, false), "1_12");
  EXPECT_EQ(PelzoParameterMatrix::formatComponentIndices(4, 1, 0, true), "21");
  // A hundred ports need three digits per index, so row 1 and column 0 become 002 and 001. Without
  // the padding, joined indices could be split in more than one way.
  EXPECT_EQ(PelzoParameterMatrix::formatComponentIndices(100, 1, 0, true), "002001");
  const Mappings mappings = defaultMappings(4);
  EXPECT_EQ(PelzoParameterMatrix::getComponentName(ParameterS, PortDefinitionHybrid, mappings, 4, 1,
                                                   0, true),
            "SDD21");
  // Row 3 is the second common mode and column 0 the first differential one, hence CD21: the
  // digits count within a mode, not across the matrix, where the same element is 41.
  EXPECT_EQ(PelzoParameterMatrix::getComponentName(ParameterY, PortDefinitionHybrid, mappings, 4, 3,
                                                   0, true),
            "YCD21");
  // Mappings only name elements of mixed-mode matrices.
  EXPECT_EQ(PelzoParameterMatrix::getComponentName(ParameterZ, PortDefinitionSingleEnded, mappings,
                                                   4, 3, 0, true),
            "Z41");
  EXPECT_EQ(PelzoParameterMatrix::getComponentName(ParameterT, PortDefinitionSingleEnded, {}, 2, 0,
                                                   0, true),
            "T11");
  // Time-domain data shares the letter T with T-parameters, so the name alone does not tell the
  // two types apart.
  EXPECT_EQ(PelzoParameterMatrix::getComponentName(ParameterTime, PortDefinitionSingleEnded, {}, 2,
                                                   0, 0, true),
            "T11");
  EXPECT_EQ(PelzoParameterMatrix::getComponentName(ParameterABCD, PortDefinitionSingleEnded, {}, 2,
                                                   0, 0, true),
            "A11");
  // A type value without a letter still gives a usable name, made of the indices alone.
  EXPECT_EQ(PelzoParameterMatrix::getComponentName(ParameterType(8), PortDefinitionSingleEnded, {},
                                                   2, 1, 1, true),
            "22");
}

// An entry of numberedMatrix has the real part 100 * point + 10 * row + column and, at point 0,
// the negative of that as its imaginary part, so a moved value tells where it came from.
TEST_F(PortDefinitionsTest, ReorderPorts) {
  PelzoParameterMatrix two = numberedMatrix(2, 2);
  two.reorderPorts({2, 1});
  // Swapping two ports exchanges rows and columns together: element (1, 1) of point 1, which is
  // 111, arrives at (0, 0), and the off-diagonal 10 and 1 trade places.
  EXPECT_EQ(two.getRe(0, 0, 1), 111);
  EXPECT_EQ(two.getRe(1, 1, 1), 100);
  EXPECT_EQ(two.getRe(0, 1, 0), 10);
  EXPECT_EQ(two.getIm(1, 0, 0), -1);

  // new_order[l] is the new number of present port l + 1.
  PelzoParameterMatrix three = numberedMatrix(3, 2);
  // A cyclic order is needed to pin down the direction, because a two-port swap is its own
  // inverse. Here present port 1 becomes port 3, so the value 101 at (0, 1) of point 1 must turn
  // up at (2, 0); reading the list the other way round would put it at (1, 2).
  const std::vector<pelzo_int32> order = {3, 1, 2};
  three.reorderPorts(order);
  for (pelzo_uint64 l = 0; l < 3; ++l) {
    for (pelzo_uint64 m = 0; m < 3; ++m) {
      const pelzo_uint64 r = pelzo_uint64(order[l] - 1), c = pelzo_uint64(order[m] - 1);
      EXPECT_EQ(three.getRe(r, c, 1), double(l * 10 + m + 100));
    }
  }

  // The lists have the right length but are no permutation of 1 and 2: a number above the range,
  // one below it, and two with duplicates. The list must be checked as a whole before values move,
  // or the comparison with the untouched copy would fail.
  const PelzoParameterMatrix before = numberedMatrix(2, 2);
  for (const std::vector<pelzo_int32>& bad :
       {std::vector<pelzo_int32>{1, 3}, {0, 1}, {1, 1}, {2, 2}}) {
    PelzoParameterMatrix matrix = before;
    EXPECT_EQ(errorText([&] { matrix.reorderPorts(bad); }), "Invalid ports given for reordering");
    EXPECT_TRUE(matrix == before);
  }
  PelzoParameterMatrix matrix = before;
  EXPECT_THROW(matrix.reorderPorts({1}), ELogicError);
  EXPECT_EQ(errorText([&] { matrix.reducePorts({1}); }), "Reducing ports is not implemented.");
  EXPECT_THROW(matrix.reducePorts({}), ELogicError);
  // A list naming all ports drops none, so it is accepted and acts as a renumbering: the value 11
  // of old port 2 moves to the first diagonal place. Only a list that would really remove ports
  // gets the message above.
  matrix.reducePorts({2, 1});
  EXPECT_EQ(matrix.getRe(0, 0, 0), 11);
}

// In an n-port mixed-mode matrix a block covers n / 2 rows and columns, with the differential half
// first. The first letter of a block name selects the row half and the second the column half.
TEST_F(PortDefinitionsTest, MixedModeSubmatrices) {
  PelzoParameterMatrix eight = numberedMatrix(8, 2);
  // Setting the type and the mappings only labels the matrix; no transform runs, so the numbered
  // values stay readable and the block positions can be checked by value.
  eight.setPortDefinitionType(PortDefinitionHybrid);
  eight.setPortDefinitionMappings(defaultMappings(8));
  const PelzoParameterMatrix cd = eight.getMixedModeSubmatrix(PelzoParameterMatrix::SubmatrixCD);
  EXPECT_EQ(cd.getNumPorts(), 4);
  EXPECT_EQ(cd.getPortDefinitionType(), PortDefinitionSingleEnded);
  EXPECT_TRUE(cd.getPortDefinitionMappings().empty());
  for (pelzo_uint64 j = 0; j < 4; ++j) {
    for (pelzo_uint64 k = 0; k < 4; ++k) {
      // CD takes common rows and differential columns, so row j of the block is row j + 4 of the
      // eight-port while the columns keep their index. Block element (0, 3) at point 1 is 143.
      EXPECT_EQ(cd.getRe(j, k, 1), double((j + 4) * 10 + k + 100));
      EXPECT_EQ(cd.getIm(j, k, 0), -double((j + 4) * 10 + k));
    }
  }

  // Writing a changed block back lands in the same place only.
  PelzoParameterMatrix changed = cd;
  changed.setDataFirst(0, 3, 1, -7.0);
  PelzoParameterMatrix target = eight;
  target.replaceMixedModeSubmatrix(changed, PelzoParameterMatrix::SubmatrixCD);
  EXPECT_EQ(target.getRe(4, 3, 1), -7.0);
  // Putting the one changed entry back must make the whole matrix equal to the original again; a
  // write anywhere else would still show in the comparison.
  target.setDataFirst(4, 3, 1, eight.getRe(4, 3, 1));
  EXPECT_TRUE(target == eight);

  PelzoParameterMatrix six = numberedMatrix(6, 1);
  six.setPortDefinitionType(PortDefinitionHybrid);
  // The CC block of six ports starts at row 3 and column 3, hence 33. Extraction goes by the port
  // count and works without mappings having been set.
  EXPECT_EQ(six.getMixedModeSubmatrix(PelzoParameterMatrix::SubmatrixCC).getRe(0, 0, 0), 33);
  EXPECT_EQ(errorText([&] {
              six.replaceMixedModeSubmatrix(numberedMatrix(2, 1),
                                            PelzoParameterMatrix::SubmatrixDD);
            }),
            "Cannot reintegrate mixed-mode submatrix: The number of ports in submatrix is "
            "invalid.");
  // Five ports cannot be split into two equal halves. Two can, but are refused as well.
  for (int ports : {5, 2}) {
    PelzoParameterMatrix odd = numberedMatrix(ports, 1);
    odd.setPortDefinitionType(PortDefinitionHybrid);
    EXPECT_EQ(errorText([&] { odd.getMixedModeSubmatrix(PelzoParameterMatrix::SubmatrixDD); }),
              "Cannot extract mixed-mode submatrix: The number of ports is invalid.");
  }
  EXPECT_EQ(errorText([&] {
              numberedMatrix(4, 1).getMixedModeSubmatrix(PelzoParameterMatrix::SubmatrixDD);
            }),
            "Cannot extract mixed-mode submatrix from single-ended matrix.");
  PelzoParameterMatrix other_format = cd;
  other_format.convertDataFormat(FormatMagnAngle);
  EXPECT_EQ(errorText([&] {
              eight.replaceMixedModeSubmatrix(other_format, PelzoParameterMatrix::SubmatrixDD);
            }),
            "Cannot reintegrate mixed-mode submatrix: Mismatched format.");
}

// numberedMatrix supplies the shape and the frequencies, then every value is replaced by an
// independent number between -1 and 1. The result is neither reciprocal nor passive in general, so
// a swapped index or sign in a transform is not hidden by symmetry.
PelzoParameterMatrix randomMatrix(int ports, int points, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  PelzoParameterMatrix matrix = numberedMatrix(ports, points);
  std::vector<double> re(matrix.getFirstValues().size());
  std::vector<double> im(re.size());
  for (size_t i = 0; i < re.size(); ++i) {
    re[i] = value(random);
    im[i] = value(random);
  }
  matrix.setReIm(re, im);
  return matrix;
}

// Each differential mode is (first - second) / sqrt(2) of its pair and each common mode (first +
// second) / sqrt(2). An element between two modes picks up the factor twice, once for its row and
// once for its column, which gives the division by 2 in the formulas.
TEST_F(PortDefinitionsTest, MixedModeConversionOfFourPort) {
  const PelzoParameterMatrix single = randomMatrix(4, 3, 7);
  PelzoParameterMatrix mixed = single;
  mixed.convertDataFormat(FormatDbAngle);  // any stored format is read
  mixed.convertPortDefinitionType(defaultMappings(4));
  EXPECT_EQ(mixed.getPortDefinitionType(), PortDefinitionHybrid);
  EXPECT_EQ(mixed.getDataFormat(), FormatReIm);

  for (pelzo_uint64 p = 0; p < 3; ++p) {
    auto s = [&](int r, int c) { return single.getComplex(pelzo_uint64(r), pelzo_uint64(c), p); };
    // Pairs are ports (1, 2) and (3, 4); modes D1, D2, C1, C2.
    const std::complex<double> sdd11 = (s(0, 0) - s(0, 1) - s(1, 0) + s(1, 1)) / 2.0;
    const std::complex<double> sdd21 = (s(2, 0) - s(2, 1) - s(3, 0) + s(3, 1)) / 2.0;
    const std::complex<double> scc11 = (s(0, 0) + s(0, 1) + s(1, 0) + s(1, 1)) / 2.0;
    // The signs come from the column for a differential input and from the row for a differential
    // output. SCD21 therefore subtracts along the columns of pair 1 and adds the rows of pair 2,
    // while SDC12 does the reverse.
    const std::complex<double> scd21 = (s(2, 0) - s(2, 1) + s(3, 0) - s(3, 1)) / 2.0;
    const std::complex<double> sdc12 = (s(0, 2) + s(0, 3) - s(1, 2) - s(1, 3)) / 2.0;
    EXPECT_NEAR(std::abs(mixed.getComplex(0, 0, p) - sdd11), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(mixed.getComplex(1, 0, p) - sdd21), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(mixed.getComplex(2, 2, p) - scc11), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(mixed.getComplex(3, 0, p) - scd21), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(mixed.getComplex(0, 3, p) - sdc12), 0.0, 1e-12);
  }
  EXPECT_EQ(PelzoParameterMatrix::getComponentName(
                ParameterS, PortDefinitionHybrid, mixed.getPortDefinitionMappings(), 4, 0, 0, true),
            "SDD11");

  // Written with its mapping comments and read back as the same mixed-mode matrix.
  const QByteArray text = writeTouchstone(mixed);
  EXPECT_TRUE(text.startsWith("! S11 = SDD11\n! S12 = SDD12\n! S13 = SDC11\n"));
  EXPECT_TRUE(text.contains("\n! S21 = SDD21\n"));
  EXPECT_TRUE(text.contains("\n! S43 = SCC21\n"));
  TouchstoneData data;
  ASSERT_EQ(readTouchstone(data, text, 4), TouchstoneResult::Ok);
  PelzoParameterMatrix back;
  data.storeMatrix(back);
  // Exact equality, not a tolerance: the text must carry enough digits to restore the same values.
  EXPECT_TRUE(back == mixed);

  // Back to single-ended: the starting values up to rounding, no mappings.
  back.convertToSingleEnded();
  EXPECT_EQ(back.getPortDefinitionType(), PortDefinitionSingleEnded);
  EXPECT_TRUE(back.getPortDefinitionMappings().empty());
  for (size_t i = 0; i < single.getFirstValues().size(); ++i) {
    EXPECT_NEAR(back.getRe(i), single.getRe(i), 1e-12);
    EXPECT_NEAR(back.getIm(i), single.getIm(i), 1e-12);
  }
}

TEST_F(PortDefinitionsTest, MixedModeConversionRules) {
  // A single-ended port after one pair passes through unchanged; only the
  // counts of the list matter, not which ports it names.
  const PelzoParameterMatrix single = randomMatrix(3, 2, 9);
  Mappings one_pair(9);
  for (size_t i = 0; i < 9; ++i)
    one_pair[i] = {i / 3, i % 3, CdsDifferential, CdsDifferential, 0, 0};
  // With one entry marked as single, the list describes one pair followed by one single-ended port
  // for the three ports.
  one_pair[8].row_type = CdsSingle;
  Mappings shuffled = one_pair;
  shuffled[0].mode_row = 5;
  shuffled[4].row_type = CdsCommon;
  PelzoParameterMatrix a = single;
  a.convertPortDefinitionType(one_pair);
  PelzoParameterMatrix b = single;
  b.convertPortDefinitionType(shuffled);
  EXPECT_EQ(a.getFirstValues(), b.getFirstValues());
  // The last port is in no pair, so its own reflection must come through bit for bit.
  EXPECT_EQ(a.getRe(2, 2, 1), single.getRe(2, 2, 1));
  // Only the row is a mode here, the column being the single-ended port, so the factor 1 / sqrt(2)
  // applies once instead of twice.
  EXPECT_NEAR(a.getRe(0, 2, 1), (single.getRe(0, 2, 1) - single.getRe(1, 2, 1)) / std::sqrt(2.0),
              1e-14);

  // Agrees with the plain-function transform.
  PelzoParameterMatrix plain = single;
  pelzoConvertToHybrid(&plain, 1, 1);
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_NEAR(a.getRe(i), plain.getRe(i), 1e-14);
    EXPECT_NEAR(a.getIm(i), plain.getIm(i), 1e-14);
  }

  // Mixed mode again with another list goes through single-ended first.
  PelzoParameterMatrix four = randomMatrix(4, 1, 11);
  PelzoParameterMatrix expected = four;
  Mappings all_single(16);
  for (size_t i = 0; i < 16; ++i)
    all_single[i] = {i / 4, i % 4, CdsSingle, CdsSingle, i / 4, i % 4};
  // The reference goes straight to the second list, while four takes the detour through mixed
  // modes. Applying the second list to the values already in mixed mode would combine modes as if
  // they were ports.
  expected.convertPortDefinitionType(all_single);
  four.convertPortDefinitionType(defaultMappings(4));
  four.convertPortDefinitionType(all_single);
  EXPECT_EQ(four.getPortDefinitionMappings(), all_single);
  for (size_t i = 0; i < 16; ++i) EXPECT_NEAR(four.getRe(i), expected.getRe(i), 1e-14);

  const PelzoParameterMatrix before = randomMatrix(4, 1, 13);
  PelzoParameterMatrix matrix = before;
  // Four ports need 16 entries, one per matrix element, so a list of three is refused by both
  // overloads.
  EXPECT_EQ(errorText([&] { matrix.convertPortDefinitionType(Mappings(3)); }),
            "Invalid port mapping given for port definition conversion.");
  // A single-ended target takes no mappings, so even a list of the right length is refused.
  EXPECT_THROW(matrix.convertPortDefinitionType(PortDefinitionSingleEnded, Mappings(16)),
               ELogicError);
  EXPECT_THROW(matrix.convertPortDefinitionType(PortDefinitionHybrid, Mappings(3)), ELogicError);
  // A list whose counts do not add up to the ports is refused before any change.
  Mappings short_counts = defaultMappings(4);
  // The list keeps its 16 entries, so a check of the length alone would let it through; a single
  // changed row type must be enough to refuse it.
  short_counts[0].row_type = CdsSingle;
  EXPECT_EQ(errorText([&] { matrix.convertPortDefinitionType(short_counts); }),
            "Invalid port mapping given for port definition conversion.");
  EXPECT_TRUE(matrix == before);

  // Imaginary parts shorter than the real ones are refused, not written past.
  PelzoParameterMatrix uneven = before;
  std::vector<double> first = before.getFirstValues();
  std::vector<double> second(first.size() - 1, 0.0);
  // setDataVectors takes 16 real and 15 imaginary values as given, so the conversion itself has to
  // compare the lengths before it writes.
  uneven.setDataVectors(first, second);
  const PelzoParameterMatrix uneven_before = uneven;
  EXPECT_THROW(uneven.convertPortDefinitionType(defaultMappings(4)), ELogicError);
  EXPECT_TRUE(uneven == uneven_before);
}

// Renumbering and mode changes of a network stored as T or ABCD are those of its S form: the
// values of those types relate the first half of the ports to the second and do not move with
// the ports. Z and Y, whose values do, are renumbered and transformed as they stand, but their
// mode blocks too are those of the S form (the other modes terminated, not open or shorted).
TEST_F(PortDefinitionsTest, PortOperationsOfEveryStoredTypeAreThoseOfTheSForm) {
  const PelzoParameterMatrix s = orim_test::randomPassive(4, 4, 21);
  PelzoParameterMatrix s_mixed = s;
  s_mixed.convertPortDefinitionType(defaultMappings(4));
  const PelzoParameterMatrix s_block = orim_test::randomPassive(2, 4, 22);  // a new DD block, as S
  using Operation = std::function<PelzoParameterMatrix(PelzoParameterMatrix)>;
  // One operation to run on the S form and on each stored type; from_mixed selects whether it
  // starts from the mixed-mode or the single-ended network.
  struct Case {
    const char* name;
    bool from_mixed;
    Operation operation;
  } cases[] = {
      {"reorder", false,
       [](PelzoParameterMatrix m) {
         // Exchanging ports 2 and 3 moves a port from each half into the other, which for T and
         // ABCD cannot be done by moving stored values.
         m.reorderPorts({1, 3, 2, 4});
         return m;
       }},
      {"to mixed mode", false,
       [](PelzoParameterMatrix m) {
         m.convertPortDefinitionType(defaultMappings(4));
         return m;
       }},
      {"to single-ended", true,
       [](PelzoParameterMatrix m) {
         m.convertToSingleEnded();
         return m;
       }},
      {"DD block", true,
       [](const PelzoParameterMatrix& m) {
         return m.getMixedModeSubmatrix(PelzoParameterMatrix::SubmatrixDD);
       }},
      {"CD block", true,
       [](const PelzoParameterMatrix& m) {
         return m.getMixedModeSubmatrix(PelzoParameterMatrix::SubmatrixCD);
       }},
      {"new DD block", true,
       [&s_block](PelzoParameterMatrix m) {
         PelzoParameterMatrix block = s_block;
         // The block has to be in the type of the matrix that receives it; for the S reference run
         // the conversion leaves it as S.
         block.convertParameterType(m.getParameterType());
         m.replaceMixedModeSubmatrix(block, PelzoParameterMatrix::SubmatrixDD);
         return m;
       }},
  };
  for (const Case& c : cases) {
    const PelzoParameterMatrix from_s = c.operation(c.from_mixed ? s_mixed : s);
    for (const ParameterType type : {ParameterZ, ParameterY, ParameterT, ParameterABCD}) {
      SCOPED_TRACE(std::string(c.name) + " of " +
                   PelzoParameterMatrix::getParameterTypeLetter(type));
      PelzoParameterMatrix stored = c.from_mixed ? s_mixed : s;
      stored.convertParameterType(type);
      PelzoParameterMatrix result = c.operation(stored);
      EXPECT_EQ(result.getParameterType(), type);
      EXPECT_EQ(result.getPortDefinitionType(), from_s.getPortDefinitionType());
      // Results are compared as S, where the operation done directly on the S form is the
      // reference. The type is checked beforehand, because this conversion would hide a result
      // returned in the wrong type.
      result.convertParameterType(ParameterS);
      // The loop below indexes both matrices by the size of the reference, so a size mismatch has
      // to end the test here.
      ASSERT_EQ(result.getFirstValues().size(), from_s.getFirstValues().size());
      double worst = 0.0;
      for (size_t i = 0; i < from_s.getFirstValues().size(); ++i)
        worst = std::max(worst, std::abs(result.getComplex(i) - from_s.getComplex(i)));
      EXPECT_LT(worst, 1e-12);
    }
  }
}

TEST_F(PortDefinitionsTest, PortOperationsWithoutAFormOfTheStoredTypeAreRefusedInWords) {
  // Two uncoupled identical lines: no mode conversion at all, so in mixed mode the halves of a T
  // or ABCD matrix (the differential and the common modes) do not reach each other.
  const PelzoParameterMatrix line = orim_test::randomPassive(2, 3, 5);
  // Only the shape and the frequencies of this network are used; the loops overwrite every
  // element.
  PelzoParameterMatrix pair = orim_test::randomPassive(4, 3, 6);
  for (size_t p = 0; p < 3; ++p) {
    for (pelzo_uint64 r = 0; r < 4; ++r) {
      for (pelzo_uint64 c = 0; c < 4; ++c) {
        // Sequential ports, line k from port k to port k + 2: the pairs (1, 2) and (3, 4) of
        // the mode transform are its two ends.
        const bool same_line = r % 2 == c % 2;
        // Integer division turns a port index into a line end: ports 0 and 1 are end 0, ports 2
        // and 3 end 1. Element (2, 0) is thus the line's own transmission (1, 0), and (2, 1) joins
        // different lines and is zero.
        const std::complex<double> v =
            same_line ? line.getComplex(r / 2, c / 2, p) : std::complex<double>();
        pair.setDataFirst(r, c, p, v.real());
        pair.setDataSecond(r, c, p, v.imag());
      }
    }
  }
  for (const ParameterType type : {ParameterT, ParameterABCD}) {
    PelzoParameterMatrix stored = pair;
    // Single-ended, the halves are the two ends of the lines and do reach each other, so this
    // conversion works. In mixed mode the transmission from D1 to C2 is (t - 0 + 0 - t) / 2 = 0,
    // with t the transmission of a line, and the matrix to be inverted vanishes.
    stored.convertParameterType(type);
    const PelzoParameterMatrix before = stored;
    const std::string name = type == ParameterT ? "T" : "ABCD";
    EXPECT_EQ(errorText([&] { stored.convertPortDefinitionType(defaultMappings(4)); }),
              "The network has no " + name + "-parameters in mixed mode at 1 GHz: " + name +
                  "-parameters relate the first half of the ports to the second (here the "
                  "differential modes to the common modes), and there its transmission between "
                  "these halves is singular or nearly so. Convert it to S-parameters first.");
    EXPECT_TRUE(stored == before);
  }

  // A block of three ports has no T form.
  PelzoParameterMatrix six = orim_test::randomPassive(6, 2, 8);
  six.convertPortDefinitionType(defaultMappings(6));
  // The whole network still has a T form in mixed mode, with three differential modes facing three
  // common ones. Its DD block has an odd port count and cannot be halved.
  six.convertParameterType(ParameterT);
  EXPECT_EQ(errorText([&] { six.getMixedModeSubmatrix(PelzoParameterMatrix::SubmatrixDD); }),
            "The network has no T-parameters in this mode block: they relate the first half of "
            "the ports to the second, and it has 3 ports. Convert it to S-parameters first.");

  // H and G have no S form to work on.
  PelzoParameterMatrix h = orim_test::randomPassive(4, 2, 9);
  // The type is only set, not converted, since there is no way from S to H here. The values are
  // then arbitrary, which does not matter as both operations must refuse by type.
  h.setParameterType(ParameterH);
  const PelzoParameterMatrix h_before = h;
  EXPECT_EQ(errorText([&] {
              h.reorderPorts({2, 1, 4, 3});
            }),
            "H-parameters cannot be reordered: they relate the quantities of the first half of "
            "the ports to those of the second, so their values do not move with the ports, and "
            "they have no S form here to do it on.");
  EXPECT_EQ(errorText([&] { h.convertPortDefinitionType(defaultMappings(4)); }),
            "H-parameters cannot be converted to other port definitions: they relate the "
            "quantities of the first half of the ports to those of the second, so their values "
            "do not move with the ports, and they have no S form here to do it on.");
  EXPECT_TRUE(h == h_before);
}

}  // namespace
