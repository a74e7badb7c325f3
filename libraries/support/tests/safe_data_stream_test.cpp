/*
 * Checks the stream wrapper against exact bytes, damaged input and the older native forms. Values
 * are written to a byte array, compared as hexadecimal and read back in the same order. After a
 * first failure the status sticks and later reads are refused, so the tests use a fresh stream for
 * each independent failure. Targets are mostly filled beforehand, which shows whether a failed
 * read cleared them or left them alone, and the captured log shows how often a failure was
 * reported.
 */
#include "libraries/support/safe_data_stream.h"
#include "libraries/support/log.h"

#include "testing/log_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

// The two messages separate a read that was refused because of an earlier failure from the moment
// the data was found corrupt.
const char kRefusal[] = ">>(): Datastream status is not OK.";
const char kCorrupt[] = "SafeDataStream::setStatus(): Datastream status set to ReadCorruptData.";

enum class Colour { Red = 0, Blue = 1 };

class SafeDataStreamTest : public orim_test::LogCaptureTest {
 protected:
  // Counts occurrences in the whole captured log, so a test that needs a count for one step has to
  // clear the log first.
  int countLines(const std::string& text) const {
    int n = 0;
    const std::string all = log_.str();
    for (size_t pos = all.find(text); pos != std::string::npos; pos = all.find(text, pos + 1)) ++n;
    return n;
  }
};

QByteArray hex(const char* text) {
  return QByteArray::fromHex(text);
}

TEST_F(SafeDataStreamTest, WritesTheDocumentedBigEndianBytesAndReadsThemBack) {
  QByteArray data;
  {
    // The inner scope ends the writing stream before the bytes are compared and read.
    SafeDataStream out(&data);
    out << qint32(-2) << qint64(5) << 1.0 << true << qint8(-1) << Colour::Blue;
    out << QString::fromUtf8("a\xc3\xa9") << QString() << QByteArray("xy");
    out << QVector<qint32>{7, 8} << std::vector<double>{0.5};
    out << QVector<QVector<std::complex<double>>>{{{1.0, -1.0}}, {}};
    out << QMap<qint32, qint32>{{2, 20}, {1, 10}} << PortIndexPair(3, 4) << QPointF(1.0, 2.0);
  }
  // Counts and lengths take eight bytes, an enumeration four. The text has length 3 because its
  // two characters are three bytes in UTF-8, a null text is just a zero length, and the map is
  // written in key order, 1 before 2, whatever the order of insertion.
  const QByteArray expected =
      hex("fffffffe"
          "0000000000000005"
          "3ff0000000000000"
          "01"
          "ff"
          "00000001"
          "0000000000000003"
          "61c3a9"
          "0000000000000000"
          "0000000000000002"
          "7879"
          "0000000000000002"
          "00000007"
          "00000008"
          "0000000000000001"
          "3fe0000000000000"
          "0000000000000002"
          "0000000000000001"
          "3ff0000000000000"
          "bff0000000000000"
          "0000000000000000"
          "0000000000000002"
          "00000001"
          "0000000a"
          "00000002"
          "00000014"
          "00000003"
          "00000004"
          "3ff0000000000000"
          "4000000000000000");
  EXPECT_EQ(data.toHex(), expected.toHex());

  SafeDataStream in(data);
  qint32 i = 0;
  qint64 l = 0;
  double d = 0;
  bool b = false;
  qint8 c = 0;
  Colour colour = Colour::Red;
  // Starts as "x" so that reading the zero length visibly empties it.
  QString text, empty = "x";
  QByteArray bytes;
  QVector<qint32> ints;
  std::vector<double> doubles;
  QVector<QVector<std::complex<double>>> nested;
  QMap<qint32, qint32> map;
  PortIndexPair pair;
  QPointF point;
  in >> i >> l >> d >> b >> c >> colour >> text >> empty >> bytes >> ints >> doubles >> nested >>
      map >> pair >> point;
  ASSERT_EQ(in.status(), QDataStream::Ok);
  EXPECT_TRUE(in.atEnd());
  EXPECT_EQ(i, -2);
  EXPECT_EQ(l, 5);
  EXPECT_EQ(d, 1.0);
  EXPECT_TRUE(b);
  EXPECT_EQ(c, -1);
  EXPECT_EQ(colour, Colour::Blue);
  EXPECT_EQ(text, QString::fromUtf8("a\xc3\xa9"));
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(bytes, QByteArray("xy"));
  EXPECT_EQ(ints, (QVector<qint32>{7, 8}));
  EXPECT_EQ(doubles, std::vector<double>{0.5});
  ASSERT_EQ(nested.size(), 2);
  EXPECT_EQ(nested[0], QVector<std::complex<double>>{std::complex<double>(1.0, -1.0)});
  EXPECT_TRUE(nested[1].isEmpty());
  EXPECT_EQ(map, (QMap<qint32, qint32>{{1, 10}, {2, 20}}));
  EXPECT_EQ(pair, PortIndexPair(3, 4));
  EXPECT_EQ(point, QPointF(1.0, 2.0));
  EXPECT_EQ(log_.str(), "");
}

TEST_F(SafeDataStreamTest, AppendModeWritesBehindAReservedHeader) {
  QByteArray data("HDR");
  {
    // Append keeps the three bytes already present and puts the integer at offset 3.
    SafeDataStream out(&data, QIODevice::WriteOnly | QIODevice::Append);
    out << qint32(1);
  }
  EXPECT_EQ(data, QByteArray("HDR") + hex("00000001"));
}

TEST_F(SafeDataStreamTest, EmptyInputFailsOnceThenRefusesEveryRead) {
  SafeDataStream in{QByteArray()};
  // The first read runs into the end and sets its target to 0. Later reads are refused up front
  // and behave differently: the 2.5, the vector and the enumeration keep their content, while a
  // text is cleared.
  qint32 first = 5;
  in >> first;
  EXPECT_EQ(first, 0);
  EXPECT_EQ(in.status(), QDataStream::ReadPastEnd);
  EXPECT_EQ(log_.str(), "");  // the short read itself is silent

  double kept = 2.5;
  QString text = "old";
  QVector<double> values{1.0};
  Colour colour = Colour::Blue;
  in >> kept >> text >> values >> colour;
  EXPECT_EQ(kept, 2.5);
  EXPECT_TRUE(text.isEmpty());
  EXPECT_EQ(values, QVector<double>{1.0});  // refused containers stay unchanged
  EXPECT_EQ(colour, Colour::Blue);
  // One line for each of the four refused operators in the chain.
  EXPECT_EQ(countLines(kRefusal), 4);
  EXPECT_EQ(in.status(), QDataStream::ReadPastEnd);
}

// Counts and lengths that the remaining bytes cannot hold: one corrupt-data line, an empty
// target, no large allocation.
TEST_F(SafeDataStreamTest, ImpossibleCountsMarkTheDataCorruptAndYieldEmptyContainers) {
  // The kind selects the target type in the switch below, as the bytes alone do not say how they
  // are to be read.
  struct Case {
    const char* name;
    QByteArray data;
    int kind;  // 0 QVector<double>, 1 std::vector<double>, 2 QString, 3 QMap, 4 QPolygonF,
               // 5 QList<qint32>, 6 QByteArray
  };
  // A count is measured against the smallest size its elements can have. Three doubles need 24
  // bytes where 16 remain. A map entry here is a 4-byte key and at least an 8-byte count, so two
  // need 24 where 12 remain. The polygon differs by having a 32-bit count.
  const Case cases[] = {
      {"2^31-1 doubles in 12 bytes", hex("000000007fffffff00000000"), 0},
      {"2^31 doubles", hex("0000000080000000"), 0},
      {"std::vector count -1", hex("ffffffffffffffff3ff0000000000000"), 1},
      {"text length 2^31-1", hex("000000007fffffff41"), 2},
      {"negative text length", hex("fffffffffffffffe41"), 2},
      {"text longer than the data", hex("000000000000000541"), 2},
      {"map count 2^40", hex("000001000000000000000001"), 3},
      {"polygon of 2^32-1 points", hex("ffffffff00"), 4},
      {"list of 3 ints in 8 bytes", hex("00000000000000030000000100000002"), 5},
      {"byte array 2^31-1", hex("000000007fffffff00"), 6},
      {"3 doubles in 16 bytes",
       hex("0000000000000003"
           "3ff0000000000000"
           "4000000000000000"),
       0},
      {"std::vector of 2 doubles in 12 bytes",
       hex("0000000000000002"
           "3ff0000000000000"
           "00000000"),
       1},
      {"map of 2 texts in 12 bytes",
       hex("0000000000000002"
           "0000000000000000"
           "00000000"),
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, since exactly one corrupt-data line is expected below.
    log_.str("");
    SafeDataStream in(c.data);
    bool empty = false;
    switch (c.kind) {
      case 0: {
        // Holds an element beforehand, as do the other targets, so an empty result proves that the
        // read cleared it.
        QVector<double> v{1.0};
        in >> v;
        empty = v.isEmpty();
        break;
      }
      case 1: {
        std::vector<double> v{1.0};
        in >> v;
        empty = v.empty();
        break;
      }
      case 2: {
        QString s = "old";
        in >> s;
        empty = s.isEmpty();
        break;
      }
      case 3: {
        QMap<qint32, QVector<double>> m{{1, {}}};
        // A huge count must end in a status, not in an exception from a failed allocation.
        EXPECT_NO_THROW(in >> m);
        empty = m.isEmpty();
        break;
      }
      case 4: {
        QPolygonF p(QVector<QPointF>{QPointF(1, 1)});
        in >> p;
        empty = p.isEmpty();
        break;
      }
      case 5: {
        QList<qint32> l{9};
        in >> l;
        empty = l.isEmpty();
        break;
      }
      case 6: {
        QByteArray b("old");
        in >> b;
        empty = b.isEmpty();
        break;
      }
    }
    EXPECT_TRUE(empty);
    EXPECT_EQ(in.status(), QDataStream::ReadCorruptData);
    EXPECT_EQ(countLines(kCorrupt), 1);
    // No refusal may appear: the container has to stop at its count instead of trying to read
    // elements from a failed stream.
    EXPECT_EQ(countLines(kRefusal), 0);
  }
}

TEST_F(SafeDataStreamTest, ElementFailureInsideAContainerLogsOnce) {
  // Two texts announced; the second claims more bytes than remain.
  const QByteArray data =
      hex("0000000000000002"
          "0000000000000001"
          "61"
          "0000000000000009"
          "62");
  SafeDataStream in(data);
  QVector<QString> texts;
  in >> texts;
  // The second text claims nine bytes where one remains. The vector keeps the element read before
  // it and the empty one that failed.
  EXPECT_EQ(texts, (QVector<QString>{"a", ""}));
  EXPECT_EQ(in.status(), QDataStream::ReadCorruptData);
  EXPECT_EQ(countLines(kCorrupt), 1);
  EXPECT_EQ(countLines(kRefusal), 0);

  SafeDataStream again(data);
  // The same bytes read as one key "a" whose value fails. Unlike the vector, the map drops what it
  // had read.
  QMap<QString, QString> map;  // a failed map read leaves nothing behind
  QHash<qint32, qint32> hash{{1, 1}};
  again >> map >> hash;
  EXPECT_TRUE(map.isEmpty());
  EXPECT_EQ(hash.size(), 1);  // refused: unchanged
}

TEST_F(SafeDataStreamTest, SetStatusLogsChangesButKeepsTheFirstFailure) {
  SafeDataStream in{QByteArray()};
  // Setting the status it already has is no change and logs nothing.
  in.setStatus(QDataStream::Ok);
  EXPECT_EQ(log_.str(), "");
  qint32 v;
  in >> v;
  ASSERT_EQ(in.status(), QDataStream::ReadPastEnd);
  // The attempt is logged, yet the status stays at the first failure. Setting Ok afterwards does
  // not clear it either.
  in.setStatus(QDataStream::ReadCorruptData);
  EXPECT_EQ(countLines(kCorrupt), 1);
  EXPECT_EQ(in.status(), QDataStream::ReadPastEnd);
  in.setStatus(QDataStream::Ok);
  EXPECT_EQ(in.status(), QDataStream::ReadPastEnd);

  SafeDataStream fresh{QByteArray()};
  // Popping without a matching push returns false and marks the data corrupt, so unbalanced calls
  // become visible in the status.
  EXPECT_FALSE(fresh.popNativeCountForm());
  EXPECT_EQ(fresh.status(), QDataStream::ReadCorruptData);
  SafeDataStream fresh2{QByteArray()};
  fresh2.pushNativeTextForm(true);
  EXPECT_TRUE(fresh2.popNativeTextForm());
  EXPECT_FALSE(fresh2.popNativeTextForm());
  EXPECT_EQ(fresh2.status(), QDataStream::ReadCorruptData);
}

TEST_F(SafeDataStreamTest, NativeFormsOnlyUnderTheMasterSwitch) {
  QByteArray data;
  {
    SafeDataStream out(&data);
    // Both forms are pushed while the master switch is off and have no effect yet. They stay on
    // their stacks and apply as soon as the switch is turned on.
    out.pushNativeCountForm(true);
    out.pushNativeTextForm(true);
    out << QVector<qint32>{1} << QString("a");  // switch off: 64-bit forms
    out.setNativeFormsEnabled(true);
    out << QVector<qint32>{1} << QString("a");  // 32-bit count, Qt's UTF-16 text
  }
  // The same content twice: first an 8-byte count and UTF-8 text, then a 4-byte count and a text
  // with a byte length of 2 and one UTF-16 unit, 0061.
  EXPECT_EQ(data.toHex(), hex("0000000000000001"
                              "00000001"
                              "0000000000000001"
                              "61"
                              "00000001"
                              "00000001"
                              "00000002"
                              "0061")
                              .toHex());
  SafeDataStream in(data);
  // The reader gets the first half right the other way round: its switch is on, but false is on
  // top of both stacks. Pushing true before the second half selects the native forms, as the
  // newest entry decides.
  in.pushNativeCountForm(false);
  in.pushNativeTextForm(false);
  in.setNativeFormsEnabled(true);
  QVector<qint32> v1, v2;
  QString t1, t2;
  in >> v1 >> t1;
  in.pushNativeCountForm(true);
  in.pushNativeTextForm(true);
  in >> v2 >> t2;
  EXPECT_EQ(in.status(), QDataStream::Ok);
  EXPECT_EQ(v1, QVector<qint32>{1});
  EXPECT_EQ(v2, QVector<qint32>{1});
  EXPECT_EQ(t1, "a");
  EXPECT_EQ(t2, "a");
}

// Qt hands its own stream to meta-type operators; its byte order and precision stay in force,
// also for the bulk forms of double and complex vectors.
TEST_F(SafeDataStreamTest, WrappedStreamKeepsItsByteOrderAndPrecision) {
  QByteArray data;
  {
    QDataStream raw(&data, QIODevice::WriteOnly);
    raw.setByteOrder(QDataStream::LittleEndian);
    SafeDataStream out(&raw);
    // 1.5 is 3ff8000000000000, so in little-endian order its bytes end in f83f. The count in front
    // is reversed as well.
    out << QVector<double>{1.5} << std::vector<std::complex<double>>{{2.0, 0.0}};
    // Changed on the wrapped stream after the wrapper was built, and it must still take effect:
    // the next 1.5 takes four bytes, 0000c03f.
    raw.setFloatingPointPrecision(QDataStream::SinglePrecision);
    out << QVector<double>{1.5};
  }
  EXPECT_EQ(data.toHex(), hex("0100000000000000"
                              "000000000000f83f"
                              "0100000000000000"
                              "0000000000000040"
                              "0000000000000000"
                              "0100000000000000"
                              "0000c03f")
                              .toHex());
  QDataStream raw(data);
  raw.setByteOrder(QDataStream::LittleEndian);
  SafeDataStream in(&raw);
  QVector<double> a, c;
  std::vector<std::complex<double>> b;
  in >> a >> b;
  // Has to be switched at the same point as in writing; the last element has only four bytes.
  raw.setFloatingPointPrecision(QDataStream::SinglePrecision);
  in >> c;
  EXPECT_TRUE(in.ok());
  EXPECT_EQ(a, QVector<double>{1.5});
  EXPECT_EQ(b, (std::vector<std::complex<double>>{{2.0, 0.0}}));
  EXPECT_EQ(c, QVector<double>{1.5});
}

TEST_F(SafeDataStreamTest, EnumerationsAreNotRangeChecked) {
  // Hexadecimal 63 is 99, which no enumerator has. The value arrives unchanged and the caller has
  // to check it.
  SafeDataStream in(hex("00000063"));
  Colour colour = Colour::Red;
  in >> colour;
  EXPECT_EQ(static_cast<int>(colour), 99);
}

TEST_F(SafeDataStreamTest, CompositeReadKeepsPartsReadBeforeTheFailure) {
  SafeDataStream in(hex("4000000000000000"));
  // The eight bytes hold only the real part, 2.0. The short read then sets the imaginary part to
  // 0, so nothing of the 5.0 remains, and the failure is a read past the end, not corrupt data.
  std::complex<double> z(5.0, 5.0);
  in >> z;
  EXPECT_EQ(z, std::complex<double>(2.0, 0.0));
  EXPECT_EQ(in.status(), QDataStream::ReadPastEnd);
}

}  // namespace
