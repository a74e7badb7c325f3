/*
 * Tests CSV reading and writing: typed parsing, error positions, number conversion independent of
 * the locale, quoting, formula guarding and file reading. Tables are held column by column, so
 * expected[c][r] is the cell in column c and row r, while the text runs row by row. Input is
 * compared with literal tables or bytes, and guarded text is also parsed back to prove the round
 * trip.
 */
#include "libraries/support/csv.h"

#include "testing/comma_locale.h"

#include <QFile>
#include <QSize>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <limits>

namespace {

// Text cells hold raw bytes, not a QString; that type also tells a quoted "1.5" from the number
// 1.5.
QVariant bytes(const char* text) {
  return QVariant(QByteArray(text));
}
QVariant null() {
  return QVariant();
}

// A parse error is recorded without ending the case, so the caller still compares the table it
// gets.
CsvTable parse(const QByteArray& data) {
  CsvTable table;
  const QString error = parseCsv(data, table);
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  return table;
}

TEST(Csv, ParsesFieldsIntoTypedCells) {
  struct Case {
    const char* name;
    QByteArray data;
    CsvTable expected;
  };
  // Columns may differ in length: "a,b\nc" gives {a, c} and {b}, with no null added below b. An
  // empty field that is present does give a null, as the trailing comma in "c," shows. Blanks
  // around a number are dropped, those around unquoted text are kept.
  const Case cases[] = {
      {"empty data", "", {}},
      {"one line end adds no row", "a\n", {{bytes("a")}}},
      {"two line ends add a null row", "a\n\n", {{bytes("a"), null()}}},
      {"ragged rows", "a,b\nc", {{bytes("a"), bytes("c")}, {bytes("b")}}},
      {"numbers and blanks", "1, 2 ,x", {{1.0}, {2.0}, {bytes("x")}}},
      {"quoted number stays text", "\"1.5\",1.5,1E3", {{bytes("1.5")}, {1.5}, {1000.0}}},
      {"empty middle and trailing comma",
       "a,,b\nc,",
       {{bytes("a"), bytes("c")}, {null(), null()}, {bytes("b")}}},
      {"doubled quotes", "\"x\"\"y\",x\"\"y", {{bytes("x\"y")}, {bytes("x\"y")}}},
      {"quoted field keeps commas and line ends",
       "\"a,\nb\",c\nd",
       {{bytes("a,\nb"), bytes("d")}, {bytes("c")}}},
      {"blanks before a quote are dropped, after it ignored",
       "  \"q\"  ,z",
       {{bytes("q")}, {bytes("z")}}},
      {"blank-only field is text", " ,1", {{bytes(" ")}, {1.0}}},
      {"CR LF, CR and LF each end one record",
       "a\r\nb\rc\nd",
       {{bytes("a"), bytes("b"), bytes("c"), bytes("d")}}},
      {"LF CR ends two records", "a\n\rb", {{bytes("a"), null(), bytes("b")}}},
      {"out of range number stays text", "1e999", {{bytes("1e999")}}},
      {"text keeps its case and blanks", " Ab c ", {{bytes(" Ab c ")}}},
      {"hexadecimal as strtod has it", "0x10", {{16.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse(c.data), c.expected);
  }
  // Checked apart from the table above because NaN never compares equal to itself.
  const CsvTable nan = parse("NaN,-inf");
  ASSERT_EQ(nan.size(), 2);
  // The type check proves that the word became a number cell and was not left as text.
  EXPECT_EQ(nan[0][0].type(), QVariant::Double);
  EXPECT_TRUE(std::isnan(nan[0][0].toDouble()));
  EXPECT_EQ(nan[1][0].toDouble(), -INFINITY);
}

TEST(Csv, OnlyTheChosenDelimiterAndEnclosureAct) {
  struct Case {
    const char* name;
    QByteArray data;
    char delimiter;
    char enclosure;
    CsvTable expected;
  };
  // With ';' as delimiter "1,5" is one field and, not being a number with a decimal point, stays
  // text. A delimiter that is itself a blank must not be skipped as padding: the leading tab makes
  // a null first field, and the two spaces before x enclose another.
  const Case cases[] = {
      {"decimal commas stay inside their cells",
       "1,5;2,3\n4;5",
       ';',
       '"',
       {{bytes("1,5"), 4.0}, {bytes("2,3"), 5.0}}},
      {"tab delimiter is not a leading blank", "\t1\t 2", '\t', '"', {{null()}, {1.0}, {2.0}}},
      {"blank delimiter", "1 2  x", ' ', '"', {{1.0}, {2.0}, {null()}, {bytes("x")}}},
      {"single-quote enclosure, double quote is data",
       "'a;b''c';x\"y",
       ';',
       '\'',
       {{bytes("a;b'c")}, {bytes("x\"y")}}},
      {"quoted number stays text", "'1.5'|2", '|', '\'', {{bytes("1.5")}, {2.0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CsvTable table;
    EXPECT_EQ(parseCsv(c.data, table, c.delimiter, c.enclosure), QString());
    EXPECT_EQ(table, c.expected);
  }
  CsvTable table;
  EXPECT_EQ(parseCsv("'a'b", table, ';', '\''), QString("CSV parse error at row 1, column 1"));
}

TEST(Csv, SyntaxErrorsGiveTheirPositionAndKeepTheOutput) {
  struct Case {
    QByteArray data;
    const char* message;
  };
  const Case cases[] = {
      {"ab\"c", "CSV parse error at row 1, column 1"},
      {"x,\"a\"b,c", "CSV parse error at row 1, column 2"},
      {"a\nb,\"open", "CSV parse error at row 2, column 2"},
      {"\"a\nb\",\"c", "CSV parse error at row 1, column 2"},  // records, not lines
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data.toStdString());
    // Filled beforehand to show that a failed parse leaves the caller's table untouched.
    CsvTable table{{bytes("keep")}};
    EXPECT_EQ(parseCsv(c.data, table), QString(c.message));
    EXPECT_EQ(table, (CsvTable{{bytes("keep")}}));
  }
  try {
    CsvTable table;
    tokenizeCsv("a,b\"", table);
    FAIL();
  } catch (const CsvParseError& e) {
    const CsvParseError copy = e;
    // The exception counts from 0 and its message from 1: the stray quote in the second field is
    // column() 1 but "column 2". The copy must keep both positions and the text.
    EXPECT_EQ(copy.row(), 0u);
    EXPECT_EQ(copy.column(), 1u);
    EXPECT_STREQ(copy.what(), "CSV parse error at row 1, column 2");
  }
}

TEST(Csv, RaggedPaddingIsBounded) {
  // Many short records and then one very wide one would need billions of null cells.
  QByteArray data(300000, '\n');
  // Padding each new column down to the last row would take about 300000 x 300000, or 90 billion,
  // cells.
  data += QByteArray(300000, ',');
  CsvTable table;
  // The column is left open, since it depends on where the bound takes effect.
  EXPECT_TRUE(parseCsv(data, table).startsWith("CSV parse error at row 300001, column "));
  EXPECT_TRUE(table.isEmpty());
}

TEST(Csv, StrtodIgnoresTheProcessLocale) {
  orim_test::CommaDecimalLocale comma;
  if (!comma.active())
    GTEST_LOG_(INFO) << "no comma decimal locale available; checked in the C locale only";
  char* end = nullptr;
  const char text[] = "1.5,2";
  // Under a decimal comma plain strtod would stop at the point and return 1. Here reading ends at
  // the comma, three characters in.
  EXPECT_EQ(strtodCLocale(text, &end), 1.5);
  EXPECT_EQ(end, text + 3);
  // Hexadecimal, infinity and NaN as strtod reads them in the C locale.
  const char hexadecimal[] = "0x1.8p1";
  // 1.8 in hexadecimal is 1.5, and p1 doubles it to 3; all seven characters are consumed.
  EXPECT_EQ(strtodCLocale(hexadecimal, &end), 3.0);
  EXPECT_EQ(end, hexadecimal + 7);
  EXPECT_EQ(strtodCLocale("-Infinity", &end), -HUGE_VAL);
  EXPECT_TRUE(std::isnan(strtodCLocale("nan(0x1)", &end)));
  // Cleared first because a successful conversion does not reset errno.
  errno = 0;
  const char big[] = "1e999";
  EXPECT_EQ(strtodCLocale(big, &end), HUGE_VAL);
  EXPECT_EQ(errno, ERANGE);
  errno = 0;
  EXPECT_EQ(strtodCLocale("", &end), 0.0);
  EXPECT_EQ(errno, EINVAL);
  const char none[] = "  x";
  EXPECT_EQ(strtodCLocale(none, &end), 0.0);
  // With no number found, end returns to the very start, before the skipped blanks, so a caller
  // can tell that nothing was consumed.
  EXPECT_EQ(end, none);
  // The table reader on top of it keeps a comma a separator.
  EXPECT_EQ(parse("0.25,1.5"), (CsvTable{{0.25}, {1.5}}));
}

TEST(Csv, TrimString) {
  std::string text = " \tab c\r\n";
  // Trims in place at both ends and returns whether anything was removed; the inner blank stays.
  EXPECT_TRUE(trimString(text, " \t\r\n"));
  EXPECT_EQ(text, "ab c");
  EXPECT_FALSE(trimString(text, " "));
  std::string blanks = "   ";
  EXPECT_TRUE(trimString(blanks, " "));
  EXPECT_EQ(blanks, "");
}

TEST(Csv, QuoteFieldAndSerializeTable) {
  // Hexadecimal shows the exact bytes: 22 is the quote, 61 62 63 is abc.
  EXPECT_EQ(csvQuoteField("abc").toHex(), QByteArray("2261626322"));
  EXPECT_EQ(csvQuoteField("\""), QByteArray("\"\"\"\""));
  EXPECT_EQ(csvQuoteField(""), QByteArray("\"\""));
  EXPECT_EQ(csvQuoteCell(QString::fromUtf8("\xc3\xbc")).toHex(), QByteArray("22c3bc22"));

  // Columns go in, rows come out: the second column has no second cell, so its field is empty but
  // the comma remains.
  EXPECT_EQ(serializeTableToCsv({{1.0, 2.5}, {QString("x")}}, "\n"), QByteArray("1,\"x\"\n2.5,\n"));
  EXPECT_EQ(serializeTableToCsv({}, "\n"), QByteArray("\n"));
  // One column of five cells gives five lines: true is written as 1, while the null and the QSize,
  // which has no text form, leave empty lines.
  const std::vector<std::vector<QVariant>> mixed{
      {QByteArray("a\"b"), QVariant(), true, 0.1, QVariant::fromValue(QSize(1, 1))}};
  EXPECT_EQ(serializeTableToCsv(mixed, "\r\n"), QByteArray("\"a\"\"b\"\r\n\r\n1\r\n0.1\r\n\r\n"));
}

// Header-and-number columns give the bytes of the same cells as variants: uneven and empty
// columns, guarded and quoted headers, every kind of number, long tables that grow the text.
TEST(Csv, NumberColumnsSerializeAsTheirVariants) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const QVector<QString> headers{"f (GHz)", "=SUM(A1)", "a \"b\"", "empty"};
  QVector<QVector<double>> numbers{{0.0, -0.0, 1e-300, 5e-324, 1e21},
                                   {nan, -std::numeric_limits<double>::infinity(), 0.1},
                                   {},
                                   {}};
  // The exponent runs from -20 to 19, so very small and very large values of both signs occur.
  for (int i = 0; i < 30000; ++i) numbers[2].append(std::sin(i) * std::pow(10.0, i % 40 - 20));
  for (const char* line_end : {"\n", "\r\n"}) {
    std::vector<std::vector<QVariant>> variants;
    for (int c = 0; c < headers.size(); ++c) {
      // The header becomes the first cell of its column, which makes the variant serializer the
      // reference for the number one.
      variants.push_back({headers[c]});
      for (double value : numbers[c]) variants.back().push_back(value);
    }
    EXPECT_EQ(serializeNumberColumnsToCsv(headers, numbers, line_end),
              serializeTableToCsv(variants, line_end));
  }
  EXPECT_EQ(serializeNumberColumnsToCsv({}, {}, "\n"), QByteArray("\n"));
}

TEST(Csv, FormulasAreGuardedAndNumbersStayNumbers) {
  struct Case {
    const char* text;
    const char* written;
  };
  // A leading =, +, - or @ can make a spreadsheet evaluate the cell, so such text gets an
  // apostrophe inside the quotes. Signed numbers, alone or with a unit, are exempt, as are a lone
  // "-" and "=". Text that already looks guarded gets a second apostrophe: "'=x" becomes "''=x",
  // so removing one restores it, whereas "'x" can't be mistaken and stays.
  const Case cases[] = {
      {"=cmd|' /C calc'!A0", "\"'=cmd|' /C calc'!A0\""},
      {"+SUM(A1:A2)", "\"'+SUM(A1:A2)\""},
      {"-2+3", "\"'-2+3\""},
      {"@SUM(A1)", "\"'@SUM(A1)\""},
      {"-1 2", "\"'-1 2\""},
      {"-1;cmd", "\"'-1;cmd\""},
      {"-1 A1", "\"'-1 A1\""},
      {"-5 dB(A1)", "\"'-5 dB(A1)\""},
      {"+1|x!A0", "\"'+1|x!A0\""},
      {"-TRUE", "\"'-TRUE\""},
      // Numbers, with or without their unit, signed, and the inf and nan words: no formula.
      {"-inf", "\"-inf\""},
      {"+inf", "\"+inf\""},
      {"-nan", "\"-nan\""},
      {"-Infinity", "\"-Infinity\""},
      {"-inf dB", "\"-inf dB\""},
      {"-1.000 GHz", "\"-1.000 GHz\""},
      {"-3dB", "\"-3dB\""},
      {"-0.0021 dB/in", "\"-0.0021 dB/in\""},
      {"+12.5 %", "\"+12.5 %\""},
      {"-45 \xc2\xb0", "\"-45 \xc2\xb0\""},
      {"-2.5 \xce\xa9", "\"-2.5 \xce\xa9\""},
      {"-0.000624386;0.0123;-1e-05;", "\"-0.000624386;0.0123;-1e-05;\""},
      {"-1 GHz; -2 GHz", "\"-1 GHz; -2 GHz\""},
      // Behind an apostrophe the guard of earlier versions holds: their files read back.
      {"'-inf", "\"''-inf\""},
      {"'-3.5", "\"'-3.5\""},
      {"-", "\"-\""},
      {"=", "\"=\""},
      {"--", "\"'--\""},
      {"-3.5", "\"-3.5\""},
      {"+2", "\"+2\""},
      {"-1e-09", "\"-1e-09\""},
      {"-.5E+3", "\"-.5E+3\""},
      {"a=b", "\"a=b\""},
      {" =x", "\" =x\""},
      {"'=x", "\"''=x\""},
      {"'x", "\"'x\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(csvQuoteField(text), QByteArray(c.written));
    // What our own readers take back is the text itself.
    CsvTable table;
    ASSERT_EQ(parseCsv(csvQuoteField(text), table), "");
    EXPECT_EQ(csvTextWithoutFormulaGuard(QString::fromUtf8(table[0][0].toByteArray())), text);
  }
  // The guard acts on text only: the number -3.5 is written bare despite its sign.
  EXPECT_EQ(serializeTableToCsv({{QString("=1+1"), -3.5}}, "\n"), QByteArray("\"'=1+1\"\n-3.5\n"));
  // Cells that earlier versions guarded.
  EXPECT_EQ(csvTextWithoutFormulaGuard("'-1.000 GHz"), "-1.000 GHz");
  EXPECT_EQ(csvTextWithoutFormulaGuard("'-0.000624;0.01;"), "-0.000624;0.01;");
  // A plain number takes no guard, so this apostrophe belongs to the text and must stay.
  EXPECT_EQ(csvTextWithoutFormulaGuard("'-3.5"), "'-3.5");
}

TEST(Csv, ReadFileContents) {
  QTemporaryDir dir;
  const QString name = dir.filePath("data.csv");
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The CR LF has to come back unchanged, without line-end translation.
  file.write("a,b\r\n");
  file.close();
  QByteArray out = "old";
  EXPECT_EQ(readFileContents(name, out), QString());
  EXPECT_EQ(out, QByteArray("a,b\r\n"));
  out = "old";
  EXPECT_TRUE(readFileContents(dir.filePath("missing.csv"), out).startsWith("Cannot open file: "));
  // A file that can't be opened leaves the output as it was.
  EXPECT_EQ(out, QByteArray("old"));
}

}  // namespace
