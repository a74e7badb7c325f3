/*
 * Tests number tables in CSV form, first by calling the parser and serializer directly, then
 * through the Util script functions and files in the temporary folder. parseDoubleColumnsCsv
 * returns an empty text on success or the error message, and fills the columns through its last
 * parameter. NaN stands for a missing cell and never equals itself, so whole tables are compared
 * with sameColumns. Boolean parsing, array conversion and text tables are covered through scripts
 * as well.
 */
#include <cmath>
#include <limits>

#include "solver/script_base/script_csv.h"
#include "solver/script_base/tests/script_fixture.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// Compares with NaN equal to NaN.
bool sameColumns(const DoubleColumns& a, const DoubleColumns& b) {
  // The sizes are compared before the loops, since b is indexed with the bounds of a.
  if (a.size() != b.size())
    return false;
  for (int c = 0; c < a.size(); ++c) {
    if (a[c].size() != b[c].size())
      return false;
    for (int r = 0; r < a[c].size(); ++r)
      if (!(a[c][r] == b[c][r] || (std::isnan(a[c][r]) && std::isnan(b[c][r]))))
        return false;
  }
  return true;
}

// Used for failure messages alone; std::to_string prints six decimals, so very small values show
// as 0.000000.
std::string show(const DoubleColumns& columns) {
  std::string out;
  for (const auto& column : columns) {
    out += "[";
    for (double v : column) out += std::to_string(v) + " ";
    out += "]";
  }
  return out;
}

}  // namespace

TEST(DoubleColumnsCsvTest, GrowModeReadsEveryColumn) {
  struct Case {
    const char* data;
    DoubleColumns expected;
  } cases[] = {
      {"1\n2\n\n3\n", {{1, 2, 3}}},
      {"1\r\n2\r\n\r\n3\r\n", {{1, 2, 3}}},
      {"1,2\n3", {{1, 3}, {2, NaN}}},
      // A column that appears late is NaN in the rows before it, never 0.
      {"1\n2,5\n7,8,9", {{1, 2, 7}, {NaN, 5, 8}, {NaN, NaN, 9}}},
      {" nan , NaN,\n1e3,-0.5,inf", {{NaN, 1000}, {NaN, -0.5}, {NaN, INFINITY}}},
  };
  // The two -1 arguments leave the column count open and set no minimum per line. Blank lines add
  // no row: "1\n2\n\n3\n" gives the three values 1, 2, 3.
  for (const Case& c : cases) {
    DoubleColumns columns;
    EXPECT_EQ(parseDoubleColumnsCsv(c.data, -1, -1, ",", columns), "") << c.data;
    EXPECT_TRUE(sameColumns(columns, c.expected)) << c.data << " -> " << show(columns);
  }
}

TEST(DoubleColumnsCsvTest, Errors) {
  struct Case {
    const char* data;
    int count;
    int minimum;
    const char* error;
  } cases[] = {
      {"1\nabc\n", -1, -1, "Line 2, column 1 of CSV contains invalid value."},
      {"1,2\n\n3,x", -1, -1, "Line 3, column 2 of CSV contains invalid value."},
      {"", -1, -1, "No data found in CSV"},
      {"\n \r\n\n", 1, 1, "No data found in CSV"},
      {"1,2\n3\n", 2, 2, "Line 2 of CSV has less entries (1) than allowed minimum (2)."},
      {"1", 0, -1, "Internal error"},
      {"1", -2, -1, "Internal error"},
  };
  for (const Case& c : cases) {
    DoubleColumns columns;
    EXPECT_EQ(parseDoubleColumnsCsv(c.data, c.count, c.minimum, ",", columns), c.error) << c.data;
  }
  // One wide line at the end of a long file would need a value per line in
  // every column it adds: refused before anything is allocated for it.
  {
    // 999 commas make 1000 fields. Padding them over some 200000 lines would take about 200
    // million doubles, roughly 1.6 GB.
    const QByteArray wide = QByteArray("1\n").repeated(200000) + QByteArray(999, ',');
    DoubleColumns columns;
    EXPECT_EQ(parseDoubleColumnsCsv(wide, -1, -1, ",", columns),
              "Line 200001 of CSV has too many entries (1000) for a table of 200000 lines.");
  }
  // A fixed column count reads no further fields.
  DoubleColumns columns;
  // With a count of 1 the "x" is never converted, so it cannot cause an error.
  EXPECT_EQ(parseDoubleColumnsCsv("1,x\n2", 1, 1, ",", columns), "");
  EXPECT_TRUE(sameColumns(columns, {{1, 2}}));
}

TEST(DoubleColumnsCsvTest, SerializesShortestRoundTripNumbers) {
  EXPECT_EQ(serializeDoubleColumnsToCsv("", DoubleColumns{{1.5, 2}}, "\n"), "1.5\n2\n");
  // A table without columns, or with one empty column, still gives a single line end.
  EXPECT_EQ(serializeDoubleColumnsToCsv("", DoubleColumns{}, "\n"), "\n");
  EXPECT_EQ(serializeDoubleColumnsToCsv("", DoubleColumns{{}}, "\n"), "\n");
  // The shorter column leaves an empty field, so the second row is "2," and keeps its two fields.
  EXPECT_EQ(serializeDoubleColumnsToCsv("", DoubleColumns{{1, 2}, {3}}, "\n"), "1,3\n2,\n");
  // A non-empty first argument becomes a line of its own, closed by the given line end.
  EXPECT_EQ(serializeDoubleColumnsToCsv("h", DoubleColumns{{1}}, "\r\n"), "h\r\n1\r\n");
  EXPECT_EQ(serializeDoubleColumnsToCsv("", DoubleColumns{{0.1, 1.0 / 3, NaN, 1e-5, 50}}, "\n"),
            "0.1\n0.3333333333333333\nnan\n1e-05\n50\n");
}

using UtilTest = ScriptFixture;

TEST_F(UtilTest, ParseBoolean) {
  EXPECT_EQ(eval("[Util.parseBoolean('1'), Util.parseBoolean('0'), Util.parseBoolean('TRUE'),"
                 " Util.parseBoolean('False'), parseBoolean('true')].join()")
                .toString(),
            "true,false,true,false,true");
  // The text is not trimmed, and the message quotes it so that the blank shows.
  EXPECT_EQ(errorOf("Util.parseBoolean(' 1')"),
            "parseBoolean: Invalid value supplied for boolean: \" 1\"");
  EXPECT_EQ(errorOf("Util.parseBoolean('yes')"),
            "parseBoolean: Invalid value supplied for boolean: \"yes\"");
  // The call throws before the assignment happens, so r keeps its initial undefined.
  EXPECT_EQ(eval("var r; try { r = Util.parseBoolean('yes'); } catch (e) {} r").toString(),
            "undefined");
}

TEST_F(UtilTest, VectorsAndArrays) {
  EXPECT_EQ(eval("Util.createArrayFromDoubleVector(Util.createDoubleVectorFromArray([3, 1.5, -2]))"
                 ".join()")
                .toString(),
            "3,1.5,-2");
  EXPECT_EQ(eval("Util.exportDoubleVectorToCsvString(Util.createDoubleVectorFromArray([1.5, 2]))")
                .toString(),
            "1.5\n2\n");
  EXPECT_EQ(
      eval("Util.exportDoubleVectorToCsvString(Util.createDoubleVectorFromArray([]))").toString(),
      "\n");
  EXPECT_EQ(eval("Util.exportDoubleVectorArrayToCsvString([Util.createDoubleVectorFromArray([1, "
                 "2]), createDoubleVectorFromArray([3])])")
                .toString(),
            "1,3\n2,\n");
}

TEST_F(UtilTest, CsvFilesKeepEveryNumberExactly) {
  // Neither sub nor sub/dir exists yet; saving creates them.
  eval(
      "var cols = [Util.createDoubleVectorFromArray([0.1, 1/3, 1e-300, -123456789.125, NaN]),"
      " Util.createDoubleVectorFromArray([Math.PI, 2])];"
      "Util.saveDoubleVectorArrayToCsvFile(tmp + '/sub/dir/a.csv', cols);"
      "var back = Util.loadDoubleVectorArrayFromCsvFile(tmp + '/sub/dir/a.csv');");
  // The second column has two values against five, so the later rows end in a bare comma. A real
  // NaN is written as nan instead, which keeps it apart from a missing cell in the file.
  EXPECT_EQ(readFile("sub/dir/a.csv"),
            "0.1,3.141592653589793\n0.3333333333333333,2\n1e-300,\n-123456789.125,\nnan,\n");
  const auto back = qscriptvalue_cast<QList<QVector<double> > >(eval("back"));
  ASSERT_EQ(back.size(), 2);
  // The comparison stops before the fifth value because NaN would make equal vectors differ.
  EXPECT_EQ(back[0].mid(0, 4), (QVector<double>{0.1, 1.0 / 3, 1e-300, -123456789.125}));
  EXPECT_TRUE(std::isnan(back[0][4]));
  // The column was saved with two values and comes back with five: the empty fields are read as
  // NaN.
  ASSERT_EQ(back[1].size(), 5);
  EXPECT_EQ(back[1][0], M_PI);
  EXPECT_TRUE(std::isnan(back[1][2]));

  // The single-vector load reads the first column alone, so the "x" in the second does no harm.
  writeFile("v.csv", "4,x\r\n5\r\n");
  EXPECT_EQ(eval("Util.createArrayFromDoubleVector(Util.loadDoubleVectorFromCsvFile(tmp + "
                 "'/v.csv')).join()")
                .toString(),
            "4,5");
  eval(
      "Util.saveDoubleVectorToCsvFile(tmp + '/w.csv', Util.loadDoubleVectorFromCsvFile(tmp + "
      "'/v.csv'))");
  // The file was read with carriage returns and is written back with plain newlines.
  EXPECT_EQ(readFile("w.csv"), "4\n5\n");
}

TEST_F(UtilTest, StringTables) {
  // Unquoted fields that look like numbers are normalized: 1.50 becomes "1.5" and "  2 " becomes
  // "2". A quoted field keeps its comma, a doubled quote becomes one, and the short last row is
  // padded with empty texts.
  writeFile("t.csv", "\"say \"\"hi\"\"\",1.50,abc\r\n,  2 ,\"x,y\"\n3");
  EXPECT_EQ(eval("JSON.stringify(Util.loadString2DArrayFromCsvFile(tmp + '/t.csv'))").toString(),
            R"([["say \"hi\"","1.5","abc"],["","2","x,y"],["3","",""]])");
  // A quote inside an unquoted field is an error, here in the second field of the first row.
  writeFile("bad.csv", "a,b\"c\n");
  EXPECT_EQ(errorOf("Util.loadString2DArrayFromCsvFile(tmp + '/bad.csv')"),
            "loadString2DArrayFromCsvFile: Cannot read CSV data from \"" + path("bad.csv") +
                "\": CSV parse error at row 1, column 2");
  EXPECT_TRUE(errorOf("loadString2DArrayFromCsvFile(tmp + '/none.csv')")
                  .startsWith("loadString2DArrayFromCsvFile: Cannot read CSV data from \"" +
                              path("none.csv") + "\": Cannot open file: "));
}

// One wide line in a long file would pad every row to its width: the text
// table is refused like a numeric one instead of taking gigabytes.
TEST_F(ScriptFixture, WideTextTablesAreRefused) {
  // 100000 commas make 100001 fields; with the 2000 short rows that would be about 200 million
  // cells.
  QByteArray text(100000, ',');
  text += '\n';
  for (int i = 0; i < 2000; ++i) text += "x\n";
  writeFile("wide.csv", text);
  EXPECT_TRUE(errorOf("Util.loadString2DArrayFromCsvFile(tmp + '/wide.csv')")
                  .contains("The table of 2001 rows and 100001 columns is too large."))
      << errorOf("Util.loadString2DArrayFromCsvFile(tmp + '/wide.csv')").toStdString();
  // Uneven rows are not the reason for the refusal: a small table is still padded.
  writeFile("small.csv", "a,b\nc\n");
  EXPECT_EQ(eval("Util.loadString2DArrayFromCsvFile(tmp + '/small.csv').join(';')").toString(),
            "a,b;c,");
}
