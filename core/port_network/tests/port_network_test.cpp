/*
 * Checks the state a port network keeps beside its matrix: name, port order, check results,
 * fitting parameters and change flags. The central rule is that results belong to the matrix they
 * were computed from, so setMatrix() drops them when the new matrix differs and touches nothing
 * when it is equal. The passed, failed or unknown states follow from the stored results. Calls
 * with bad arguments are expected to log a failed assertion and leave the stored data alone.
 */
#include "core/port_network/port_network.h"
#include "testing/stream_test_support.h"

namespace {

using Core::CausalityInfo;
using Core::PortNetwork;

// Numbers the values through, so no two are alike: value i is offset + 0.01 i in the real and
// -0.02 i in the imaginary part, at 1 GHz, 2 GHz and so on. Equal arguments give equal matrices;
// another offset changes the real parts alone and keeps the axis.
PelzoParameterMatrix squareMatrix(int ports, int points, double offset = 0.0) {
  PelzoParameterMatrix matrix;
  matrix.setNumPorts(ports);
  std::vector<double> freq(points);
  for (int p = 0; p < points; ++p) freq[p] = 1e9 * (p + 1);
  matrix.setFreq(freq, 0);
  const int values = ports * ports * points;
  std::vector<double> re(values), im(values);
  for (int i = 0; i < values; ++i) {
    re[i] = offset + 0.01 * i;
    im[i] = -0.02 * i;
  }
  matrix.setReIm(re, im);
  return matrix;
}

// The frequencies mark the result as one of a check that was made; a default CausalityInfo stands
// for an entry not yet checked.
CausalityInfo checkedInfo(bool causal) {
  CausalityInfo info;
  info.freq_ = {1e9, 2e9};
  info.causal_ = causal;
  return info;
}

class PortNetworkTest : public LogCapture {};

TEST_F(PortNetworkTest, DefaultNetwork) {
  PortNetwork network;
  EXPECT_EQ(network.getPortOrder(), PortNetwork::PortOrderSequential);
  EXPECT_EQ(network.getPassivityState(), PortNetwork::CheckUnknown);
  EXPECT_EQ(network.getCausalityState(), PortNetwork::CheckUnknown);
  EXPECT_EQ(network.getMatrixFileType(), PortNetwork::MatrixFileNone);
  EXPECT_FALSE(network.isModified());
  EXPECT_TRUE(network.getName(PortNetwork::NameExtOnly).isEmpty());
  EXPECT_TRUE(network.getEncodableTypeName().isEmpty());
}

TEST_F(PortNetworkTest, NameFormats) {
  struct Case {
    const char* stored;
    const char* without_ext;
    const char* with_ext;
  };
  // The extension comes from the port count, here 4. It is recognized in either case and kept as
  // written, the form without it also loses the folder, and a foreign ending such as ".zip" counts
  // as part of the name.
  const Case cases[] = {
      {"line.S4P", "line", "line.S4P"},
      {"line", "line", "line.s4p"},
      {"data/run.1.s4p", "run.1", "data/run.1.s4p"},
      {"archive.zip", "archive.zip", "archive.zip.s4p"},
  };
  for (const Case& c : cases) {
    PortNetwork network;
    network.setMatrix(squareMatrix(4, 2), true);
    network.setName(QString::fromUtf8(c.stored));
    EXPECT_EQ(network.getName(PortNetwork::NameAsStored), QString::fromUtf8(c.stored));
    EXPECT_EQ(network.getName(PortNetwork::NameWithoutExt), QString::fromUtf8(c.without_ext));
    EXPECT_EQ(network.getName(PortNetwork::NameWithExt), QString::fromUtf8(c.with_ext));
    EXPECT_EQ(network.getName(PortNetwork::NameExtOnly), QStringLiteral(".s4p"));
  }
  PortNetwork network;
  // 17 is no name format: the result is empty and the failed assertion goes to the log.
  EXPECT_TRUE(network.getName(17).isEmpty());
  EXPECT_TRUE(logged("ASSERTION FAILED: 0"));
}

TEST_F(PortNetworkTest, PortOrderNamesAndDescription) {
  // The second argument is what an unknown name returns. 5 is the index of neither order, so a
  // fallback cannot be mistaken for a match; "Sequential" shows that case matters.
  EXPECT_EQ(PortNetwork::parsePortOrderName("oddEven", 5), 0);
  EXPECT_EQ(PortNetwork::parsePortOrderName("sequential", 5), 1);
  EXPECT_EQ(PortNetwork::parsePortOrderName("Sequential", 5), 5);
  EXPECT_EQ(PortNetwork::getPortOrderName(0), QStringLiteral("oddEven"));

  PortNetwork network;
  PelzoParameterMatrix matrix = squareMatrix(2, 3);
  matrix.setParameterType(ParameterTime);
  network.setMatrix(matrix, false);
  EXPECT_EQ(network.getDescription(),
            QStringLiteral("2-port block, T-parameters, frequency points: 3."));
}

TEST_F(PortNetworkTest, SetMatrixDropsResultsOfTheOldMatrix) {
  PortNetwork network;
  network.setMatrix(squareMatrix(2, 3), true);
  EXPECT_EQ(network.getNumPorts(), 2);
  EXPECT_TRUE(network.isModified());

  Core::PassivityInfo passivity;
  passivity.sigma_max_ = {0.5, 0.7, 0.9};
  passivity.passive_ = true;
  network.setPassivityInfo(passivity);
  // One result for each of the 2 x 2 entries: the state is passed only when the list is complete.
  network.setCausalityInfos(QVector<CausalityInfo>(4, checkedInfo(true)));
  Core::ParameterMatrixFittingParameters fit;
  fit.poles_ = {{-1.0, 0.0}};
  network.setFittingParameters(fit);
  EXPECT_EQ(network.getPassivityState(), PortNetwork::CheckPassed);
  EXPECT_EQ(network.getCausalityState(), PortNetwork::CheckPassed);
  EXPECT_TRUE(network.fittingParametersChanged());

  // An equal matrix keeps every result.
  network.setMatrix(squareMatrix(2, 3), true);
  EXPECT_EQ(network.getPassivityState(), PortNetwork::CheckPassed);
  EXPECT_FALSE(network.getFittingParameters().isEmpty());

  // The offset of 0.5 makes the matrix unequal although ports and frequencies stay the same.
  network.setMatrix(squareMatrix(2, 3, 0.5), false);
  EXPECT_TRUE(network.getFittingParameters().isEmpty());
  EXPECT_TRUE(network.getCausalityInfos().isEmpty());
  EXPECT_EQ(network.getPassivityInfo(), Core::PassivityInfo());
  EXPECT_EQ(network.getPassivityState(), PortNetwork::CheckUnknown);
  EXPECT_EQ(network.getCausalityState(), PortNetwork::CheckUnknown);
  // Dropping results is a change of them too, so the flag has to be raised.
  EXPECT_TRUE(network.checkResultsChanged());
}

TEST_F(PortNetworkTest, TimeMatrixDifferingOnlyInTimeAxisIsStored) {
  PelzoParameterMatrix time = squareMatrix(1, 3);
  time.setParameterType(ParameterTime);
  time.setFreq({}, 0);
  time.setTimePoints({0.0, 1e-12, 2e-12});
  PortNetwork network;
  network.setMatrix(time, true);
  network.setCausalityInfos(QVector<CausalityInfo>(1, checkedInfo(true)));

  // Values, ports and type stay the same, so a comparison that leaves out the time axis would take
  // the two for equal, keep the old axis and the outdated causality result.
  PelzoParameterMatrix shifted = time;
  shifted.setTimePoints({0.0, 2e-12, 4e-12});
  network.setMatrix(shifted, true);
  EXPECT_EQ(network.getMatrix().getTimePoints(), shifted.getTimePoints());
  EXPECT_TRUE(network.getCausalityInfos().isEmpty());

  // Differs from the stored matrix in the reference response alone, which has to count in the
  // comparison as well.
  PelzoParameterMatrix other_reference = shifted;
  other_reference.setReferenceResponse({0.0, 0.5, 1.0});
  network.setMatrix(other_reference, true);
  EXPECT_EQ(network.getMatrix().getReferenceResponse(), other_reference.getReferenceResponse());
}

TEST_F(PortNetworkTest, UnchangedMatrixTouchesNothing) {
  PortNetwork network;
  network.setMatrix(squareMatrix(2, 3), true);
  PortNetwork copy = *network.clone();
  const QByteArray before = writeToBytes([&](SafeDataStream& s) { copy.encode(s); });
  // Flags included: the whole record stays byte for byte the same.
  copy.setMatrix(squareMatrix(2, 3), true);
  const QByteArray after = writeToBytes([&](SafeDataStream& s) { copy.encode(s); });
  EXPECT_EQ(before, after);
}

TEST_F(PortNetworkTest, CausalityStateFollowsTheStoredResults) {
  PortNetwork network;
  network.setMatrix(squareMatrix(2, 2), true);
  // Row 1, column 0 of a two-port has index 1 * 2 + 0 = 2, so the list grows to 3 entries. The
  // fourth is still absent and the state stays unknown.
  network.setCausalityInfo(1, 0, checkedInfo(true));
  EXPECT_EQ(network.getCausalityInfos().size(), 3);
  EXPECT_EQ(network.getCausalityState(), PortNetwork::CheckUnknown);

  struct Case {
    QVector<CausalityInfo> infos;
    int state;
  };
  // One failed entry fails the network, but an unchecked entry outweighs it: the third case holds
  // a failed result and is still unknown.
  const Case cases[] = {
      {QVector<CausalityInfo>(4, checkedInfo(true)), PortNetwork::CheckPassed},
      {{checkedInfo(true), checkedInfo(false), checkedInfo(true), checkedInfo(true)},
       PortNetwork::CheckFailed},
      {{checkedInfo(true), CausalityInfo(), checkedInfo(false), checkedInfo(true)},
       PortNetwork::CheckUnknown},
  };
  for (const Case& c : cases) {
    network.setCausalityInfos(c.infos);
    EXPECT_EQ(network.getCausalityState(), c.state);
  }

  network.setCausalityInfo(-1, 0, checkedInfo(true));
  EXPECT_TRUE(logged("ASSERTION FAILED: row >= 0 && col >= 0"));
  EXPECT_EQ(network.getCausalityInfos().size(), 4);

  // An index beyond the list's range is refused instead of wrapping around.
  PelzoParameterMatrix huge;
  // Index 3 * 2^30 = 3221225472 is above INT_MAX (2147483647) and would wrap in 32 bits. The
  // matrix gets a port count but no values, so the test needs no memory for them.
  huge.setNumPorts(1 << 30);
  PortNetwork wide;
  wide.setMatrix(huge, true);
  wide.setCausalityInfo(3, 0, checkedInfo(true));
  EXPECT_TRUE(logged("ASSERTION FAILED: index < INT_MAX"));
  EXPECT_TRUE(wide.getCausalityInfos().isEmpty());

  PortNetwork empty;
  // An empty list over an empty list is no change, so the state stays unknown. Once an entry has
  // been stored, the same call replaces it and the state is worked out anew: a network without
  // ports has no entry that is unchecked or failed, which gives passed.
  empty.setCausalityInfos(QVector<CausalityInfo>());
  EXPECT_EQ(empty.getCausalityState(), PortNetwork::CheckUnknown);
  empty.setCausalityInfo(0, 0, CausalityInfo());
  empty.setCausalityInfos(QVector<CausalityInfo>());
  EXPECT_EQ(empty.getCausalityState(), PortNetwork::CheckPassed);
}

}  // namespace
