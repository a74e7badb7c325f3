/*
 * Checks how PortNetwork renumbers its ports and converts to mixed mode with the default mapping.
 * Many tests start from a matrix whose values encode their own row, column and point, so a moved
 * element can be traced back from its value. Expected results are written as formulas over the old
 * port numbers. Where a call must change nothing, the encoded bytes of the network are compared
 * before and after it.
 */
#include "core/port_network/port_network.h"
#include "libraries/support/errors.h"
#include "platform/error_report.h"
#include "testing/stream_test_support.h"

namespace {

using Core::PortNetwork;

// Element (r, c) holds 100 * (r + 1) + (c + 1) + i * point, so every value
// tells where it came from.
PelzoParameterMatrix labelledMatrix(int ports, int points = 2) {
  PelzoParameterMatrix matrix;
  matrix.setNumPorts(ports);
  std::vector<double> freq(points);
  for (int p = 0; p < points; ++p) freq[p] = 1e9 * (p + 1);
  matrix.setFreq(freq, 0);
  std::vector<double> re, im;
  // Values are laid out point by point and row by row within a point. With 4 ports, element (0, 2)
  // at point 1 becomes 103 + 1i. Labels stay unambiguous while there are fewer than 100 ports.
  for (int p = 0; p < points; ++p) {
    for (int r = 0; r < ports; ++r) {
      for (int c = 0; c < ports; ++c) {
        re.push_back(100.0 * (r + 1) + (c + 1));
        im.push_back(p);
      }
    }
  }
  matrix.setReIm(re, im);
  return matrix;
}

// Setting the order only declares how the ports are numbered; the values stay in place, so any
// rearrangement seen later comes from the conversion under test.
PortNetwork oddEvenNetwork(int ports) {
  PortNetwork network;
  network.setMatrix(labelledMatrix(ports), true);
  network.setPortOrder(PortNetwork::PortOrderOddEven);
  network.setName(QStringLiteral("net"));
  return network;
}

class PortNetworkConversions : public LogCapture {};

TEST_F(PortNetworkConversions, OddEvenPairsBecomeSequentialPairs) {
  for (const int n : {4, 6, 8}) {
    PortNetwork network = oddEvenNetwork(n);
    network.convertPortOrderToSequential();
    EXPECT_EQ(network.getPortOrder(), PortNetwork::PortOrderSequential);
    const PelzoParameterMatrix& m = network.getMatrix();
    const int pairs = n / 2;
    // With n = 4 and k = 2, new element (1, 3) must hold 304, the old path between ports 3 and 4.
    for (int k = 1; k <= pairs; ++k) {
      // Old through path (2k-1 -> 2k) is new path (k -> N+k).
      EXPECT_EQ(m.getRe(k - 1, pairs + k - 1, 0), 100.0 * (2 * k - 1) + 2 * k) << n << " " << k;
      // The reflections of the second half check that rows and columns moved together: for n = 4
      // and k = 1, new element (2, 2) must hold 202.
      EXPECT_EQ(m.getRe(pairs + k - 1, pairs + k - 1, 1), 100.0 * (2 * k) + 2 * k) << n;
    }
  }
}

TEST_F(PortNetworkConversions, OddPortCountIsRenumberedOddPortsFirst) {
  PortNetwork network = oddEvenNetwork(5);
  network.convertPortOrderToSequential();
  // New ports 1..5 are old ports 1, 3, 5, 2, 4.
  const int old_port[] = {1, 3, 5, 2, 4};
  // New element (3, 0), for example, belongs to old ports 2 and 1 and must read 201.
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c)
      EXPECT_EQ(network.getMatrix().getRe(r, c, 0), 100.0 * old_port[r] + old_port[c]);
}

TEST_F(PortNetworkConversions, SequentialAndSmallNetworksKeepTheirMatrix) {
  // No order is set here, so this part relies on a new network counting as sequential.
  PortNetwork sequential;
  sequential.setMatrix(labelledMatrix(4), true);
  const QByteArray before = writeToBytes([&](SafeDataStream& s) { sequential.encode(s); });
  sequential.convertPortOrderToSequential();
  EXPECT_EQ(writeToBytes([&](SafeDataStream& s) { sequential.encode(s); }), before);

  // For two ports, odd ports first is the order they already have, so the declared order changes
  // but the matrix must not.
  PortNetwork two = oddEvenNetwork(2);
  const PelzoParameterMatrix matrix = two.getMatrix();
  two.convertPortOrderToSequential();
  EXPECT_EQ(two.getPortOrder(), PortNetwork::PortOrderSequential);
  EXPECT_TRUE(two.getMatrix() == matrix);
}

TEST_F(PortNetworkConversions, DefaultDifferentialMapping) {
  for (const int n : {4, 6, 8}) {
    PortNetwork network = oddEvenNetwork(n);
    network.convertMatrixToDifferentialWithDefaultMapping(false);
    const PelzoParameterMatrix& m = network.getMatrix();
    const int pairs = n / 2;
    EXPECT_EQ(network.getPortOrder(), PortNetwork::PortOrderSequential);
    EXPECT_EQ(m.getPortDefinitionType(), PortDefinitionHybrid);
    const auto& mappings = m.getPortDefinitionMappings();
    ASSERT_EQ(mappings.size(), size_t(n * n));
    for (int k = 0; k < n; ++k) {
      for (int l = 0; l < n; ++l) {
        // The table is stored row by row. Differential modes take the first half of the indices
        // and common modes the second, where the mode number starts again at 0. For n = 4, entry
        // 13 is row 3, common mode 1, and column 1, differential mode 1.
        const PortDefinitionMapping& mapping = mappings[k * n + l];
        EXPECT_EQ(mapping.row, pelzo_uint64(k));
        EXPECT_EQ(mapping.col, pelzo_uint64(l));
        EXPECT_EQ(mapping.row_type, k < pairs ? CdsDifferential : CdsCommon);
        EXPECT_EQ(mapping.col_type, l < pairs ? CdsDifferential : CdsCommon);
        EXPECT_EQ(mapping.mode_row, pelzo_uint64(k % pairs));
        EXPECT_EQ(mapping.mode_col, pelzo_uint64(l % pairs));
      }
    }
  }
  // In odd/even numbering the near-end pair of a 4-port is old ports 1 and 3.
  PortNetwork network = oddEvenNetwork(4);
  network.convertMatrixToDifferentialWithDefaultMapping(false);
  const double sdd11 = (101.0 - 103.0 - 301.0 + 303.0) / 2.0;
  EXPECT_NEAR(network.getMatrix().getRe(0, 0, 0), sdd11, 1e-12);
}

// Mode m of the default mapping pairs the sequential ports 2m-1 and 2m, that is the old
// odd/even ports that the renumbering sends there. Values that no two pairings share
// make the mixed-mode closed form tell a wrong pairing apart.
TEST_F(PortNetworkConversions, DefaultDifferentialMappingPairsTheRenumberedPorts) {
  for (const int n : {4, 6, 8}) {
    PelzoParameterMatrix matrix;
    matrix.setNumPorts(n);
    matrix.setFreq({1e9, 2e9}, 0);
    std::vector<double> re, im;
    for (int p = 0; p < 2; ++p)
      for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
          // Plain labels would not serve here: they are a row part plus a column part, which
          // cancels in SDD whatever ports are paired. The sine and cosine of mixed terms do not
          // split that way.
          re.push_back(std::sin(0.7 * r + 1.9 * c * c + 0.3 * p + 0.1));
          im.push_back(std::cos(1.1 * r * r + 0.4 * c + p));
        }
    matrix.setReIm(re, im);
    PortNetwork network;
    network.setMatrix(matrix, true);
    network.setPortOrder(PortNetwork::PortOrderOddEven);
    network.convertMatrixToDifferentialWithDefaultMapping(false);
    const PelzoParameterMatrix& mixed = network.getMatrix();

    const int pairs = n / 2;
    // Old 0-based port of new 0-based port k: old 2k goes to k, old 2k+1 to pairs+k.
    auto old_port = [&](int k) { return k < pairs ? 2 * k : 2 * (k - pairs) + 1; };
    for (int p = 0; p < 2; ++p) {
      // Reads the unconverted matrix through the renumbering, so the formulas below can use
      // sequential port numbers.
      auto s = [&](int r, int c) { return matrix.getComplex(old_port(r), old_port(c), p); };
      for (int i = 0; i < pairs; ++i)
        for (int j = 0; j < pairs; ++j) {
          // Ports a and b form row mode i, c and d column mode j. With 6 ports, i = 1 pairs
          // sequential ports 2 and 3, which are old ports 4 and 1, all counted from 0.
          const int a = 2 * i, b = 2 * i + 1, c = 2 * j, d = 2 * j + 1;
          const std::complex<double> sdd = (s(a, c) - s(a, d) - s(b, c) + s(b, d)) / 2.0;
          const std::complex<double> scc = (s(a, c) + s(a, d) + s(b, c) + s(b, d)) / 2.0;
          EXPECT_NEAR(std::abs(mixed.getComplex(i, j, p) - sdd), 0.0, 1e-12)
              << n << " ports, SDD" << i + 1 << j + 1;
          // Common modes follow all differential ones, hence the offset by pairs in both indices.
          EXPECT_NEAR(std::abs(mixed.getComplex(pairs + i, pairs + j, p) - scc), 0.0, 1e-12)
              << n << " ports, SCC" << i + 1 << j + 1;
        }
    }
  }
}

// The elements read without a converted clone are those of the conversion, in both port
// orders and every stored format; what the conversion leaves single-ended (or converts step by
// step) is refused, and nothing of the network changes.
TEST_F(PortNetworkConversions, DefaultDifferentialElementsEqualTheConversion) {
  // Indices count in the mixed-mode matrix of a 4-port: 0 and 1 are differential, 2 and 3 common.
  // So {3, 0} is the second common mode driven by the first differential one.
  const std::vector<std::pair<size_t, size_t>> elements = {{1, 0}, {3, 0}, {1, 1}, {3, 1}, {2, 0}};
  for (const DataFormat format : {FormatReIm, FormatMagnAngle, FormatDbAngle}) {
    for (const int order :
         {int(PortNetwork::PortOrderOddEven), int(PortNetwork::PortOrderSequential)}) {
      PelzoParameterMatrix matrix = labelledMatrix(4, 3);
      matrix.convertDataFormat(format);
      PortNetwork network;
      network.setMatrix(matrix, true);
      const QByteArray before = writeToBytes([&](SafeDataStream& s) { network.encode(s); });
      std::vector<std::vector<std::complex<double>>> values;
      // The order is an argument here, while the conversion takes it from the network; the copy
      // below is therefore given the same order before it is converted.
      ASSERT_TRUE(network.getDefaultDifferentialElements(order, elements, values));
      EXPECT_EQ(writeToBytes([&](SafeDataStream& s) { network.encode(s); }), before);
      PortNetwork converted = network;
      converted.setPortOrder(order);
      converted.convertMatrixToDifferentialWithDefaultMapping(true);
      ASSERT_EQ(values.size(), elements.size());
      // Equality is exact on purpose of the contract: a formula that is algebraically the same but
      // rounds differently in one of the two paths would fail.
      for (size_t e = 0; e < elements.size(); ++e)
        for (pelzo_uint64 p = 0; p < 3; ++p)
          EXPECT_EQ(values[e][p],
                    converted.getMatrix().getComplex(elements[e].first, elements[e].second, p))
              << format << " " << order << " " << e;
    }
  }
  // One entry is put in beforehand so that the size check at the end shows that the refused calls
  // leave the output's length alone.
  std::vector<std::vector<std::complex<double>>> values(1);
  PortNetwork two;
  two.setMatrix(labelledMatrix(2), true);
  EXPECT_FALSE(two.getDefaultDifferentialElements(0, {{0, 0}}, values));
  PortNetwork hybrid = oddEvenNetwork(4);
  // Once converted, the matrix is already mixed mode, which the direct read refuses even though
  // the port count fits.
  hybrid.convertMatrixToDifferentialWithDefaultMapping(true);
  EXPECT_FALSE(hybrid.getDefaultDifferentialElements(0, {{0, 0}}, values));
  EXPECT_EQ(values.size(), 1u);
}

TEST_F(PortNetworkConversions, DifferentialRefusesUnsuitablePortCounts) {
  // 2 is even but too small, 3 is odd, and 0 stands for a network that was given no matrix.
  for (const int n : {2, 3, 0}) {
    PortNetwork network;
    if (n > 0)
      network.setMatrix(labelledMatrix(n), true);
    const QByteArray before = writeToBytes([&](SafeDataStream& s) { network.encode(s); });
    // With true an unsuitable port count is passed over without an exception and the network stays
    // as it was; with false the same count throws.
    network.convertMatrixToDifferentialWithDefaultMapping(true);
    EXPECT_EQ(writeToBytes([&](SafeDataStream& s) { network.encode(s); }), before);
    try {
      network.convertMatrixToDifferentialWithDefaultMapping(false);
      ADD_FAILURE() << n << " ports accepted";
    } catch (const ERuntimeError& error) {
      EXPECT_EQ(std::string(error.what()), "The number of ports must be even and greater than 2, " +
                                               std::to_string(n) + " ports present.");
    }
  }
}

TEST_F(PortNetworkConversions, FailedConversionNestsTheCause) {
  PortNetwork network;
  PelzoParameterMatrix matrix = labelledMatrix(4);
  matrix.setPortDefinitionType(PortDefinitionHybrid);  // mixed mode without its mappings
  network.setMatrix(matrix, true);
  network.setName(QStringLiteral("broken"));
  const QByteArray before = writeToBytes([&](SafeDataStream& s) { network.encode(s); });
  try {
    network.convertMatrixToSingleEnded();
    ADD_FAILURE() << "no error";
  } catch (const EWrapperMessageError& error) {
    // The joined text covers both levels, the wrapper that names the network and the cause nested
    // in it.
    EXPECT_EQ(getExceptionMessages(error),
              "Error converting matrix to single-ended for \"broken\". Invalid port mapping "
              "given for port definition conversion.");
  }
  EXPECT_EQ(writeToBytes([&](SafeDataStream& s) { network.encode(s); }), before);

  // The differential conversion wraps the failed step once more.
  try {
    // The matrix is marked as mixed mode, so this conversion first has to go back to single-ended,
    // and that step fails as above. The text from what() is the outermost one alone, so it shows
    // neither the network's name nor the cause.
    network.convertMatrixToDifferentialWithDefaultMapping(false);
    ADD_FAILURE() << "no error";
  } catch (const EWrapperMessageError& error) {
    EXPECT_STREQ(error.what(),
                 "Error converting matrix to single-ended to apply the default mapping.");
  }
}

}  // namespace
