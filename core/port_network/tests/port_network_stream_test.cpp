/*
 * Checks the binary stream form of a port network by writing networks to bytes, reading them back
 * and writing them again; two networks count as equal when their bytes are equal. The record
 * begins with a version number, and the pointer form puts a presence flag and a type name in front
 * of it. Failed reads follow two rules: a broken record leaves the target network as it was, while
 * an unknown type name leaves a null pointer and a corrupt stream.
 */
#include "core/port_network/port_network.h"
#include "core/startup/core_meta_types.h"
#include "testing/stream_test_support.h"
#include "testing/synthetic_networks.h"

namespace {

using Core::CausalityInfo;
using Core::PortNetwork;
using Core::PortNetworkPtr;

// 100 MHz, 200 MHz ...
PelzoParameterMatrix frequencyMatrix(int ports, int points) {
  return orim_test::decayingMatrix(ports, points, 1e8);
}

// Sets values that differ from those of a new network, so that a field lost on the way shows up in
// the bytes: the port order is odd-even instead of sequential, and the name holds characters
// outside ASCII. With 4 ports the name ends in "links.s4p".
PortNetworkPtr networkWith(const PelzoParameterMatrix& matrix) {
  PortNetworkPtr network(new PortNetwork());
  network->setMatrix(matrix, true);
  network->setName(QStringLiteral("Kabel \xc3\xa4 links.s%1p").arg(matrix.getNumPorts()));
  network->setMatrixFile(QStringLiteral("/data/Messungen/kabel.s4p"));
  network->setPortOrder(PortNetwork::PortOrderOddEven);
  return network;
}

QByteArray encodeNetwork(const PortNetwork& network) {
  return writeToBytes([&](SafeDataStream& s) { network.encode(s); });
}

class PortNetworkStream : public LogCapture {
 protected:
  // GoogleTest calls just the most derived SetUp, so the one of LogCapture has to be called by
  // hand.
  void SetUp() override {
    LogCapture::SetUp();
    registerCoreMetaTypes();
  }
};

TEST_F(PortNetworkStream, NetworksRoundTripWithExactSize) {
  PelzoParameterMatrix time;
  time.setNumPorts(2);
  time.setParameterType(ParameterTime);
  time.setFreq({}, 0);
  time.setTimePoints({0.0, 5e-12, 1e-11});
  time.setTimeStep(5e-12);
  // 2 x 2 entries at 3 time points make 12 values.
  time.setDataVectors(std::vector<double>(12, 0.25), std::vector<double>(12, 0.0));
  time.setReferenceResponse({0.0, 0.5, 1.0});

  PelzoParameterMatrix mixed = frequencyMatrix(2, 3);
  mixed.setPortDefinitionType(PortDefinitionHybrid);
  PelzoParameterMatrix::PortDefinitionMappings mappings(4);
  // Goes through the entries row by row: i = 2 gives row 1, column 0.
  for (int i = 0; i < 4; ++i) {
    mappings[i].row = i / 2;
    mappings[i].col = i % 2;
    mappings[i].row_type = CdsDifferential;
    mappings[i].col_type = CdsCommon;
  }
  mixed.setPortDefinitionMappings(mappings);

  PortNetworkPtr checked = networkWith(frequencyMatrix(2, 3));
  Core::PassivityInfo passivity;
  // One value per frequency point: 1.1 at 200 MHz is the one above 1, and the violation band from
  // 150 to 250 MHz encloses just that point.
  passivity.sigma_max_ = {0.9, 1.1, 0.95};
  passivity.violation_starts_ = {1.5e8};
  passivity.violation_ends_ = {2.5e8};
  checked->setPassivityInfo(passivity);
  CausalityInfo info;
  info.freq_ = {1e8, 2e8, 3e8};
  info.re_ = {0.1, 0.2, 0.3};
  info.causal_ = true;
  checked->setCausalityInfos(QVector<CausalityInfo>(4, info));
  Core::ParameterMatrixFittingParameters fit;
  fit.poles_ = {{-1e9, 2e9}, {-1e9, -2e9}};
  // Two poles for each of the 4 matrix entries make 8 residues, while the constant term needs one
  // value per entry.
  fit.residues_.fill({0.5, 0.5}, 8);
  fit.constant_terms_.fill(0.01, 4);
  checked->setFittingParameters(fit);

  const PortNetworkPtr networks[] = {PortNetworkPtr(new PortNetwork()),
                                     networkWith(frequencyMatrix(4, 5)), networkWith(time),
                                     networkWith(mixed), checked};
  for (const PortNetworkPtr& network : networks) {
    const QByteArray bytes = encodeNetwork(*network);
    EXPECT_EQ(bytes.size(), network->encodedSize()) << network->getName().toStdString();
    EXPECT_EQ(bytes.left(4), int32Bytes(1));
    PortNetwork read;
    SafeDataStream in(bytes);
    read.unserialize(in);
    EXPECT_TRUE(in.ok());
    EXPECT_TRUE(in.atEnd());
    // Writing the read network again compares the whole record at once, whatever optional parts it
    // carries.
    EXPECT_EQ(encodeNetwork(read), bytes);
  }
  EXPECT_EQ(PortNetwork().encodedSize(), 72 + 100 + 8 + 28);
}

TEST_F(PortNetworkStream, WrongVersionOrTruncatedDataKeepsTheNetwork) {
  const PortNetworkPtr original = networkWith(frequencyMatrix(2, 4));
  const QByteArray good = encodeNetwork(*networkWith(frequencyMatrix(3, 2)));
  QByteArray version_two = good;
  // Overwrites the leading version number and keeps the rest valid, so the version alone causes
  // the refusal.
  version_two.replace(0, 4, int32Bytes(2));
  // The port count follows the version and the 404-byte matrix record.
  QByteArray negative_ports = good;
  negative_ports.replace(4 + 404, 4, int32Bytes(-3));
  for (const QByteArray& bytes : {version_two, good.left(good.size() - 1), negative_ports}) {
    // The target starts with 2 ports and 4 points, the data hold 3 ports and 2 points: a read that
    // stores fields before the whole record has proved good would change the bytes compared below.
    PortNetwork read = *original;
    SafeDataStream in(bytes);
    read.unserialize(in);
    EXPECT_NE(in.status(), QDataStream::Ok);
    EXPECT_EQ(encodeNetwork(read), encodeNetwork(*original));
  }
  EXPECT_TRUE(
      logged("Core::PortNetwork::unserialize(): Datastream version mismatch: Found "
             "version 2, expected >=1, <=1."));
}

TEST_F(PortNetworkStream, EncodablePointerForm) {
  const QByteArray null_bytes =
      writeToBytes([](SafeDataStream& s) { writeEncodablePortNetwork(s, PortNetworkPtr()); });
  EXPECT_EQ(null_bytes, QByteArray(1, '\0'));
  EXPECT_EQ(Core::encodedSizeOfEncodablePointer(PortNetworkPtr()), 1);
  {
    PortNetworkPtr read;
    SafeDataStream in(null_bytes);
    readEncodablePortNetwork(in, read);
    EXPECT_TRUE(in.ok());
    EXPECT_TRUE(read.isNull());
  }

  const PortNetworkPtr network = networkWith(frequencyMatrix(2, 3));
  const QByteArray bytes =
      writeToBytes([&](SafeDataStream& s) { writeEncodablePortNetwork(s, network); });
  EXPECT_EQ(bytes.size(), Core::encodedSizeOfEncodablePointer(network));
  // The presence flag 01 and eight zero bytes come before the record, whose version 1 fills the
  // last four of the 13 bytes.
  EXPECT_EQ(bytes.left(13), QByteArray::fromHex("01"
                                                "0000000000000000"
                                                "00000001"));
  PortNetworkPtr read;
  SafeDataStream in(bytes);
  readEncodablePortNetwork(in, read);
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(encodeNetwork(*read), encodeNetwork(*network));
}

TEST_F(PortNetworkStream, UnknownTypeNameMarksTheStreamCorrupt) {
  const PortNetworkPtr network = networkWith(frequencyMatrix(2, 3));
  const QByteArray bytes = writeToBytes([&](SafeDataStream& s) {
    s << true << QStringLiteral("Core::Unknown");
    network->encode(s);
    // A value behind the record: it must not be read as 77 once the stream is marked corrupt.
    s << qint32(77);
  });
  // Starts as a real network, so the null pointer expected below can come only from the failed
  // read.
  PortNetworkPtr read(new PortNetwork());
  qint32 after = 0;
  SafeDataStream in(bytes);
  readEncodablePortNetwork(in, read);
  in >> after;
  EXPECT_TRUE(read.isNull());
  EXPECT_EQ(in.status(), QDataStream::ReadCorruptData);
  EXPECT_EQ(after, 0);
  EXPECT_TRUE(logged("ASSERTION FAILED: obj"));
}

}  // namespace
