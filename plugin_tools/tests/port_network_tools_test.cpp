/*
 * Checks which port networks a PortNetworkChecker takes or refuses, how networks travel as a MIME
 * payload, and which file names count as Touchstone files. Small helpers build networks from
 * synthetic matrices and turn them into bytes and back, so that the payload tests can compare
 * whole networks by their encoding. The checker tests care about order, because one checker
 * carries the first accepted port count from network to network. The payload tests share a fixture
 * that registers the core meta types before each test.
 */
#include "plugin_tools/port_network_tools.h"
#include "core/port_network/port_network.h"
#include "core/startup/core_meta_types.h"
#include "libraries/support/safe_data_stream.h"
#include "plugin_tools/port_network_checker.h"

#include <QMimeData>
#include <QUrl>

#include "testing/log_capture.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using Core::PortNetwork;

// With ports at 0 no matrix is set at all, which gives the "no matrix" networks of the checker
// test. With points at 1 there is a matrix, but one the checker refuses as too short.
PortNetworkPtr network(int ports, int points = 3, const QString& name = QString(),
                       const QString& file = QString()) {
  PortNetworkPtr pn(new PortNetwork());
  if (ports > 0)
    pn->setMatrix(orim_test::decayingMatrix(ports, points), true);
  pn->setName(name);
  pn->setMatrixFile(file);
  return pn;
}

// Serves as the equality test for networks: two networks count as equal here when they encode to
// the same bytes. The inner scope ends the stream before the bytes are handed out.
QByteArray encoded(const PortNetwork& pn) {
  QByteArray bytes;
  {
    SafeDataStream stream(&bytes);
    pn.encode(stream);
  }
  return bytes;
}

// The encoder returns a raw pointer that the caller owns, so the unique_ptr frees it after the
// bytes are taken. The format list must hold exactly one entry, so an extra format fails every
// test that comes through here.
QByteArray payload(const QList<PortNetworkPtr>& pns) {
  std::unique_ptr<QMimeData> data(encodePortNetworkBlocksMimeData(pns));
  EXPECT_EQ(data->formats(), QStringList{kPortNetworkBlocksMimeType});
  return data->data(kPortNetworkBlocksMimeType);
}

QList<PortNetworkPtr> decoded(const QByteArray& bytes) {
  QMimeData data;
  data.setData(kPortNetworkBlocksMimeType, bytes);
  return decodePortNetworkBlocksMimeData(&data);
}

// QDataStream writes big-endian by default, so the value 1 becomes seven zero bytes followed by a
// 1. This matches the count that opens a payload.
QByteArray int64Bytes(qint64 value) {
  QByteArray bytes;
  QDataStream stream(&bytes, QIODevice::WriteOnly);
  stream << value;
  return bytes;
}

// Each row runs several networks through one checker, in order. The refusal text shows which rule
// spoke first, so rows that break two rules at once pin down the order of the tests: name, then
// file, then matrix, then port rules.
TEST(PortNetworkChecker, RulesInTheirOrder) {
  using C = PortNetworkChecker;
  // A matrix without frequency points but with time points: time-domain data.
  PortNetworkPtr time_domain(new PortNetwork());
  {
    // 1000 time points and no frequency points: a check that counted frequency points alone would
    // refuse this matrix.
    PelzoParameterMatrix m;
    m.setNumPorts(2);
    m.setParameterType(ParameterTime);
    m.setTimePoints(std::vector<double>(1000, 0.0));
    time_domain->setMatrix(m, true);
  }
  // The expected list has one entry for each network in pns, in the same order. Options of 0
  // switch on no port rule, and empty sets mean nothing is known or restricted.
  const struct {
    const char* name;
    QSet<QString> files;
    QSet<QString> names;
    QSet<int> allowed;
    int options;
    QList<PortNetworkPtr> pns;
    QStringList expected;  // "" = accepted
  } cases[] = {
      {"even ports",
       {},
       {},
       {},
       C::EvenPorts,
       {network(4), network(3)},
       {"", "The number of ports must be even."}},
      {"odd ports",
       {},
       {},
       {},
       C::OddPorts,
       {network(3), network(2)},
       {"", "The number of ports must be odd."}},
      {"same port count",
       {},
       {},
       {},
       C::SamePortCount,
       {network(2), network(4), network(2)},
       {"", "Invalid number of ports.", ""}},
      {"a refusal does not fix the count",
       {},
       {},
       {},
       C::EvenPorts | C::SamePortCount,
       {network(3), network(4), network(2)},
       {"The number of ports must be even.", "", "Invalid number of ports."}},
      {"allowed counts",
       {},
       {},
       {2, 4},
       0,
       {network(2), network(4), network(8)},
       {"", "", "Invalid number of ports."}},
      {"allowed counts, named",
       {},
       {},
       {4, 2, 6},
       C::NamePortCounts,
       {network(8), network(2)},
       {"Invalid number of ports. A network of 2, 4 or 6 ports is needed; this one has 8.", ""}},
      {"same port count, named",
       {},
       {},
       {},
       C::EvenPorts | C::SamePortCount | C::NamePortCounts,
       {network(4), network(2)},
       {"", "Invalid number of ports. A network of 4 ports is needed; this one has 2."}},
      {"a known name beats a one-point matrix",
       {},
       {"a"},
       {},
       0,
       {network(2, 1, "a")},
       {"Data with the same name is already loaded."}},
      {"a known file beats an empty matrix",
       {"/d/a.s2p"},
       {},
       {},
       0,
       {network(0, 0, "b", "/d/a.s2p")},
       {"File is already loaded."}},
      {"the name is tested before the file",
       {"/d/a.s2p"},
       {"a"},
       {},
       0,
       {network(2, 3, "a", "/d/a.s2p")},
       {"Data with the same name is already loaded."}},
      {"empty names and files never count", {""}, {""}, {}, 0, {network(2)}, {""}},
      {"no matrix",
       {},
       {},
       {},
       0,
       {network(0), network(2, 1)},
       {"No valid matrix is present.",
        "No valid matrix is present. It holds 1 point; at least 2 are needed."}},
      {"the matrix test comes before the port rules",
       {},
       {},
       {4},
       C::EvenPorts,
       {network(3, 1)},
       {"No valid matrix is present. It holds 1 point; at least 2 are needed."}},
      {"time points count for time data", {}, {}, {}, 0, {time_domain}, {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new checker for each row, since a port count fixed by one row would otherwise decide the
    // next.
    PortNetworkChecker checker(c.files, c.names, c.allowed, c.options);
    QList<QPair<PortNetworkPtr, QString>> refused;
    const QList<PortNetworkPtr> accepted = checker.checkAll(c.pns, refused);
    QStringList got;
    int a = 0;
    int r = 0;
    // Merges the two result lists back into input order by comparing pointers, so both must keep
    // the order of the input. For ports 3, 4, 2 with even and same count asked for, the walk takes
    // refused[0], accepted[0], refused[1]. A network found at neither front shows up as
    // "<missing>".
    for (const PortNetworkPtr& pn : c.pns) {
      if (a < accepted.size() && accepted[a] == pn) {
        got << "";
        ++a;
      } else if (r < refused.size() && refused[r].first == pn) {
        got << refused[r++].second;
      } else {
        got << "<missing>";
      }
    }
    EXPECT_EQ(got, c.expected);
  }
  // A fresh checker takes the port count that the first one refused.
  PortNetworkChecker fresh({}, {}, C::SamePortCount);
  EXPECT_EQ(fresh.check(network(4)), "");
  EXPECT_EQ(fresh.firstPortCount(), 4);
}

// A null network is answered with a message and a logged assertion instead of a crash. The first
// port count stays 0, the value for "none accepted yet".
TEST(PortNetworkChecker, NullIsAnInternalError) {
  orim_test::LogCapture log;
  PortNetworkChecker checker;
  EXPECT_EQ(checker.check(PortNetworkPtr()), "Internal error");
  EXPECT_TRUE(log.contains("ASSERTION FAILED: pn at (function: PortNetworkChecker::check()"))
      << log.text();
  EXPECT_EQ(checker.firstPortCount(), 0);
}

class PortNetworkPayload : public ::testing::Test {
 protected:
  void SetUp() override { registerCoreMetaTypes(); }
};

// Pins the byte layout: an 8-byte count, then for each entry one presence byte, an 8-byte empty
// type name and the network's own encoding. The first encoding therefore starts at 8 + 1 + 8 = 17.
// Changing any of these offsets breaks the exchange with payloads written earlier.
TEST_F(PortNetworkPayload, Layout) {
  EXPECT_EQ(payload({}), QByteArray(8, '\0'));
  EXPECT_TRUE(decoded(QByteArray(8, '\0')).isEmpty());

  const PortNetworkPtr pn = network(2, 3, "thru");
  const QByteArray bytes = payload({pn});
  EXPECT_EQ(bytes.left(8), int64Bytes(1));
  EXPECT_EQ(bytes.mid(8, 1), QByteArray(1, '\1'));
  EXPECT_EQ(bytes.mid(9, 8), QByteArray(8, '\0')) << "the empty type name";
  EXPECT_EQ(bytes.mid(17), encoded(*pn));

  // A null entry is the byte 0 and is left out when read.
  const QByteArray with_null = payload({PortNetworkPtr(), pn});
  EXPECT_EQ(with_null.mid(8, 1), QByteArray(1, '\0'));
  const QList<PortNetworkPtr> read = decoded(with_null);
  ASSERT_EQ(read.size(), 1);
  EXPECT_EQ(encoded(*read[0]), encoded(*pn));
}

// The networks read must be new objects with the same content. The first one carries a line break
// in its name, a file path and an odd-even port order, so that losing any of these would show.
TEST_F(PortNetworkPayload, RoundTripGivesEqualDistinctNetworksInOrder) {
  const PortNetworkPtr a = network(4, 5, "Board A\nRev 2", "/data/a.s4p");
  a->setPortOrder(PortNetwork::PortOrderOddEven);
  const PortNetworkPtr b = network(2, 7, "b");
  const QList<PortNetworkPtr> read = decoded(payload({a, b}));
  ASSERT_EQ(read.size(), 2);
  EXPECT_NE(read[0], a);
  EXPECT_NE(read[1], b);
  EXPECT_EQ(read[0]->getName(), "Board A\nRev 2");
  EXPECT_EQ(read[0]->getMatrixFile(), "/data/a.s4p");
  EXPECT_EQ(read[0]->getPortOrder(), PortNetwork::PortOrderOddEven);
  EXPECT_TRUE(read[0]->getMatrix() == a->getMatrix());
  EXPECT_EQ(encoded(*read[0]), encoded(*a));
  EXPECT_EQ(encoded(*read[1]), encoded(*b));
}

TEST_F(PortNetworkPayload, ForeignOrDamagedDataGivesWhatCanBeRead) {
  const QByteArray two = payload({network(2, 3, "first"), network(2, 3, "second")});
  // End of the first entry: 8 bytes of count, 9 for the presence byte and the empty type name,
  // then the encoding. Both cut rows are measured from here.
  const qint64 first_end = 8 + 9 + encoded(*network(2, 3, "first")).size();
  // 2^31 is 2147483648, one more than a 32-bit int can hold, while 2147483647 still fits and must
  // be refused for another reason. In the cut rows the count still says 2, yet the complete first
  // network is expected back.
  const struct {
    const char* name;
    QByteArray bytes;
    QStringList names;
  } cases[] = {
      {"nothing", QByteArray(), {}},
      {"negative count", int64Bytes(-1) + QByteArray(12, '\0'), {}},
      {"count of 2^31", int64Bytes(qint64(1) << 31) + QByteArray(12, '\0'), {}},
      // Every entry takes a byte at least: this count cannot fit into 12 bytes.
      {"count beyond the bytes", int64Bytes(2147483647) + QByteArray(12, '\1'), {}},
      {"cut inside the second network", two.left(int(first_end) + 30), {"first"}},
      {"cut after the first network", two.left(int(first_end)), {"first"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    orim_test::LogCapture log;
    QStringList names;
    // The decoding runs inside the macro, so an exception fails this row and the remaining rows
    // still run.
    EXPECT_NO_THROW(for (const PortNetworkPtr& pn : decoded(c.bytes)) names << pn->getName());
    EXPECT_EQ(names, c.names);
  }
  // Data of another application: only URLs.
  QMimeData urls;
  urls.setUrls({QUrl::fromLocalFile("/tmp/a.s4p")});
  EXPECT_TRUE(decodePortNetworkBlocksMimeData(&urls).isEmpty());
  EXPECT_TRUE(decodePortNetworkBlocksMimeData(nullptr).isEmpty());
}

// The name must end in a dot, an s, one or more digits and a p, in either case. "s2p" fails for
// want of the dot, "x.sp" for want of a digit, and "d.s4p.bak" because the pattern is not at the
// end.
TEST(TouchstoneExtension, NamesEndingInSDigitsP) {
  const struct {
    const char* name;
    bool expected;
  } cases[] = {
      {"a.s4p", true},      {"B.S12P", true},     {"x.s100p", true}, {"/d/x.S2P", true},
      {"c.snp", false},     {"d.s4p.bak", false}, {"x.sp", false},   {"x.csv", false},
      {"x.s2p.txt", false}, {"s2p", false},
  };
  for (const auto& c : cases) EXPECT_EQ(hasTouchstoneExtension(c.name), c.expected) << c.name;
}

}  // namespace
