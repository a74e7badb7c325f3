// Text forms, parsing and the binary form of one COM parameter.

#include "core/cat/cat_com_parameter.h"
#include "libraries/support/safe_data_stream.h"
#include "testing/log_capture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Core;

namespace {

// Writes a record as its encoder would, with any kind number and value, for the kinds that
// have no constructor (range, text) and for broken data.
QByteArray recordBytes(qint32 version, qint32 kind,
                       const std::function<void(SafeDataStream&)>& value) {
  QByteArray bytes;
  SafeDataStream stream(&bytes);
  // The order and integer widths must match what unserialize() reads, with the kind as the sixth
  // field and the value last. A change to the record layout has to be made here too.
  stream << version << qint32(3) << QString("name") << QString("unit") << QString("about") << kind;
  value(stream);
  return bytes;
}

// The status check reports a failure but does not stop the caller, which then goes on with
// whatever the parameter holds.
CatComParameter decoded(const QByteArray& bytes) {
  CatComParameter parameter;
  SafeDataStream stream(bytes);
  parameter.unserialize(stream);
  EXPECT_EQ(stream.status(), QDataStream::Ok);
  return parameter;
}

CatComParameter range(double first, double second) {
  return decoded(
      recordBytes(1, CatComValueRange, [=](SafeDataStream& s) { s << first << second; }));
}

CatComParameter text(const QString& value) {
  return decoded(recordBytes(1, CatComValueText, [=](SafeDataStream& s) { s << value; }));
}

// The static type of v picks the kind through the constructor overloads: the same call with a bool
// makes a logical. Fixing the type in a helper keeps a literal in the table from choosing another
// kind.
CatComParameter real(double v) {
  return CatComParameter(0, "r", v, "", "");
}
CatComParameter logical(bool v) {
  return CatComParameter(0, "b", v, "", "");
}
CatComParameter integer(qint32 v) {
  return CatComParameter("i", v, "", "");
}
CatComParameter sweep(double a, double b, double c) {
  return CatComParameter("s", CatComSweep{a, b, c}, "", "");
}
CatComParameter intList(const QVector<qint32>& v) {
  return CatComParameter(0, "il", v, "", "");
}
CatComParameter realList(const QVector<double>& v) {
  return CatComParameter(0, "rl", v, "", "");
}

}  // namespace

TEST(CatComParameterTest, ParsesAndShowsEveryKind) {
  struct Case {
    const char* name;
    CatComParameter start;
    const char* input;  // null: show the start value unparsed
    QString shown;
    bool told;  // the text did not read whole, and the user is told
  };
  // Two fallbacks run through the table. Scalars and single list entries that do not read become
  // 0, so "[x 2]" gives [0 2]; a sweep or range that does not read keeps its old value. Lists
  // split at blanks only, which makes "[1,3]" one unreadable entry and gives [0]. A logical reads
  // as an integer: "2" is true, but "true" and "1.0" give 0.
  const Case cases[] = {
      {"real with blanks", real(1), " 12.5 ", "12.5", false},
      {"real from letters", real(1), "abc", "0", true},
      {"real from a list text", real(1), "[1 2]", "0", true},
      {"real 17 digits", real(0.1 + 0.2), nullptr, "0.30000000000000004", false},
      {"real small", real(1e-5), nullptr, "1e-05", false},
      {"real eta", real(5.2e-8), nullptr, "5.2e-08", false},
      {"logical 1", logical(false), "1", "1", false},
      {"logical 2", logical(false), "2", "1", false},
      {"logical 0", logical(true), "0", "0", false},
      {"logical true", logical(true), "true", "0", true},
      {"logical 1.0", logical(true), "1.0", "0", true},
      {"logical empty", logical(true), "", "0", true},
      {"integer", integer(0), " -32 ", "-32", false},
      {"integer 2.0", integer(5), "2.0", "0", true},
      {"int list", intList({}), "[1 3 2 4]", "[1 3 2 4]", false},
      {"int list bare", intList({}), "1 3 2 4", "[1 3 2 4]", false},
      {"int list blanks", intList({}), "  [1  3 2   4]  ", "[1 3 2 4]", false},
      {"int list comma", intList({7}), "[1,3]", "[0]", true},
      {"int list empty", intList({7}), "[]", "[]", false},
      {"real list", realList({}), "[0 0.001734 1E-4]", "[0 0.001734 0.0001]", false},
      {"real list token", realList({}), "[x 2]", "[0 2]", true},
      {"sweep", sweep(1, 2, 3), "[-12:6:0]", "[-12:6:0]", false},
      {"sweep blanks", sweep(1, 2, 3), " [ -12 : 6 : 0 ] ", "[-12:6:0]", false},
      {"sweep bare keeps", sweep(1, 2, 3), "-12:6:0", "[1:2:3]", true},
      {"sweep pair keeps", sweep(1, 2, 3), "[-12:6]", "[1:2:3]", true},
      {"sweep six digits", sweep(-0.18, 0.06, 1234567), nullptr, "[-0.18:0.06:1.23457e+06]", false},
      {"range", range(1, 1), "[0.5 2]", "[0.5 2]", false},
      {"range single keeps", range(1, 1), "[0.5]", "[1 1]", true},
      {"range colon keeps", range(1, 1), "[0.5:2]", "[1 1]", true},
      {"range six digits", range(1234567, 2), nullptr, "[1.23457e+06 2]", false},
      {"text", text("x"), "  two words ", "two words", false},
  };
  for (const Case& c : cases) {
    CatComParameter parameter = c.start;
    // Taken before parsing, since the text must never change the kind: a parameter keeps its type
    // even when the input looks like another one.
    const CatComParameterValueKind kind = parameter.kind();
    if (c.input != nullptr) {
      // Both parses give the same value; the noted one also says when the text did not read.
      CatComParameter plain = c.start;
      catComParseParameterValue(QString::fromUtf8(c.input), plain);
      const QString note = catComParseParameterValueNoted(QString::fromUtf8(c.input), parameter);
      EXPECT_EQ(plain.getValueString(), c.shown) << c.name;
      // An empty note means that the text read whole. Checking for equality with the flag also
      // catches a note given for good input.
      EXPECT_EQ(!note.isEmpty(), c.told) << c.name << ": " << note.toStdString();
    }
    EXPECT_EQ(parameter.getValueString(), c.shown) << c.name;
    EXPECT_EQ(parameter.kind(), kind) << c.name;
  }
}

// The note names the parameter, the text, what the parameter takes and what it holds now.
TEST(CatComParameterTest, TextsThatDoNotReadAreNamed) {
  // The quoted text is the trimmed one, without the blanks around it. The wording differs by
  // fallback: "holds" for a value that was replaced by 0, "keeps" for one left as it was.
  CatComParameter ideal(3, "IDEAL_TX_TERM", false, "logical", "");
  EXPECT_EQ(catComParseParameterValueNoted(" true ", ideal),
            "The COM setting \"IDEAL_TX_TERM\" takes a logical value, 1 for true or 0 for false; "
            "the text \"true\" does not read as one, so it holds 0.");
  CatComParameter pre("c(-1)", CatComSweep{-0.18, 0.06, 0}, "", "");
  EXPECT_EQ(catComParseParameterValueNoted("-0.12:0.06:0", pre),
            "The COM setting \"c(-1)\" takes a sweep [minimum:step:maximum]; the text "
            "\"-0.12:0.06:0\" does not read as one, so it keeps [-0.18:0.06:0].");
}

TEST(CatComParameterTest, ParsedValuesHoldTheNumbers) {
  CatComParameter r = real(0);
  catComParseParameterValue(" 12.5 ", r);
  // std::get throws if the variant holds another type, so each of these lines checks the stored
  // type along with the number. The shown text could not tell, because it rounds sweeps and ranges
  // to six digits.
  EXPECT_EQ(std::get<double>(r.value()), 12.5);
  CatComParameter l = intList({});
  catComParseParameterValue("[1  3 2 4]", l);
  EXPECT_EQ(std::get<QVector<qint32>>(l.value()), (QVector<qint32>{1, 3, 2, 4}));
  CatComParameter s = sweep(0, 0, 0);
  catComParseParameterValue("[ -12 : 6 : 0 ]", s);
  EXPECT_EQ(std::get<CatComSweep>(s.value()), (CatComSweep{-12, 6, 0}));
  CatComParameter g = range(0, 0);
  catComParseParameterValue("[0.5 2]", g);
  EXPECT_EQ(std::get<CatComRange>(g.value()), (CatComRange{0.5, 2}));
}

TEST(CatComParameterTest, RoundTripsEveryKindInEveryForm) {
  // Values chosen to expose a lossy path: 0.1 + 0.2 needs 17 digits, 1e-300 is far below the range
  // of a float, the text has a character outside Latin-1, and the last list has a count of zero.
  const CatComParameter all[] = {logical(true),
                                 real(0.1 + 0.2),
                                 integer(-7),
                                 range(0.5, 2),
                                 sweep(-0.18, 0.06, 0),
                                 intList({1, 3, 2, 4}),
                                 realList({0, 1e-300, -2.5}),
                                 text("Ω text"),
                                 intList({})};
  // Two bits give the four combinations: bit 0 selects the text form and bit 1 the count form, so
  // 3 has both on.
  for (int forms = 0; forms < 4; ++forms) {
    for (const CatComParameter& original : all) {
      QByteArray bytes;
      {
        SafeDataStream stream(&bytes);
        stream.setNativeFormsEnabled(true);
        stream.pushNativeTextForm(forms & 1);
        stream.pushNativeCountForm(forms & 2);
        original.encode(stream);
      }
      // encodedSize() is compared only with both forms off; the other combinations may take a
      // different number of bytes.
      if (forms == 0) {
        EXPECT_EQ(bytes.size(), original.encodedSize()) << original.getValueString().toStdString();
      }
      // Starts from a default parameter, so every field compared below has to come out of the
      // stream. The reader pushes the same forms as the writer did.
      CatComParameter copy;
      SafeDataStream stream(bytes);
      stream.setNativeFormsEnabled(true);
      stream.pushNativeTextForm(forms & 1);
      stream.pushNativeCountForm(forms & 2);
      copy.unserialize(stream);
      EXPECT_EQ(stream.status(), QDataStream::Ok);
      // Leftover bytes would be taken for the start of the next record when several parameters
      // follow each other in one stream.
      EXPECT_TRUE(stream.atEnd());
      EXPECT_EQ(copy.group(), original.group());
      EXPECT_EQ(copy.name(), original.name());
      EXPECT_EQ(copy.units(), original.units());
      EXPECT_EQ(copy.description(), original.description());
      EXPECT_EQ(copy.value(), original.value())
          << forms << " " << original.getValueString().toStdString();
    }
  }
}

TEST(CatComParameterTest, RefusesBrokenData) {
  {
    orim_test::LogCapture log;
    CatComParameter parameter;
    // Complete and valid apart from the version, so the version alone can cause the refusal. The
    // log capture is already in place by then, because the mismatch is also reported as a message.
    const QByteArray bytes = recordBytes(2, CatComValueReal, [](SafeDataStream& s) { s << 1.0; });
    SafeDataStream stream(bytes);
    parameter.unserialize(stream);
    EXPECT_EQ(stream.status(), QDataStream::ReadCorruptData);
    EXPECT_TRUE(
        log.contains("Core::CatComParameter::unserialize(): Datastream version mismatch: "
                     "Found version 2, expected >=1, <=1."))
        << log.text();
  }
  {
    CatComParameter parameter = real(4);
    // Here the version is good and the kind number is the unknown part; the stream must end up
    // marked corrupt, not read as some other kind.
    const QByteArray bytes = recordBytes(1, 9, [](SafeDataStream& s) { s << 1.0; });
    SafeDataStream stream(bytes);
    parameter.unserialize(stream);
    EXPECT_EQ(stream.status(), QDataStream::ReadCorruptData);
  }
  {
    // A count of 2^40 with 16 bytes behind it must not be allocated.
    CatComParameter parameter = realList({1, 2});
    // 2^40 doubles would take 8 TiB. The shift is done on a qint64 because 1 << 40 does not fit an
    // int, and that also writes the count as 8 bytes.
    const QByteArray patched = recordBytes(
        1, CatComValueRealList, [](SafeDataStream& s) { s << (qint64(1) << 40) << 1.0 << 2.0; });
    SafeDataStream stream(patched);
    parameter.unserialize(stream);
    EXPECT_EQ(stream.status(), QDataStream::ReadCorruptData);
    // The earlier entries {1, 2} are gone and nothing half read takes their place. Reading the
    // variant as a list of doubles also shows that the kind is still the real list.
    EXPECT_TRUE(std::get<QVector<double>>(parameter.value()).isEmpty());
  }
}
