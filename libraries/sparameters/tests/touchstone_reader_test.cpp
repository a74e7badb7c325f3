/*
 * Feeds short Touchstone texts to the reader and its parsing helpers and compares the stored
 * values, the result codes and the exact wording of what is reported. Fixture tests go through
 * read(), which clears the earlier state, parses the text into data_ and lets the global error
 * hook fill reports_; the assertions then look at data_ and at texts(). The hook is swapped in
 * before each fixture test and put back after it, so reports reach the fixture only in between.
 * The suffix and index-pair tests need no hook and call their helpers directly. Most tests are
 * tables of cases, and one builds pseudo-random texts to check the size relation between points
 * and matrices.
 */
#include "libraries/sparameters/touchstone_reader.h"

#include "libraries/support/errors.h"
#include "testing/comma_locale.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// One captured report. The tests below expect level 4 for a warning that lets the read go on and
// level 8 for the error that ends it.
struct Report {
  int level;
  std::string text;
};

// The hook is a plain function without a context argument, so it finds the running fixture's
// vector through this global. It is set between SetUp and TearDown and null outside them, and
// captureReport dereferences it without a check.
std::vector<Report>* g_reports = nullptr;

// Besides storing the report, this checks that the reader passes no source location: null
// function, null file and line -1. The text is copied into a std::string, so it does not depend on
// how long the caller's buffer lives.
void captureReport(int level, const char* text, const char* function, const char* file, int line) {
  EXPECT_EQ(function, nullptr);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(line, -1);
  g_reports->push_back({level, text});
}

class TouchstoneReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old hook has to be saved before it is overwritten below, and g_reports is set before
    // captureReport is installed so that no report can meet a null pointer.
    saved_hook_ = errorReportHook;
    g_reports = &reports_;
    errorReportHook = captureReport;
  }
  void TearDown() override {
    // The hook is restored before the pointer is cleared, the reverse of SetUp, so captureReport
    // is no longer installed once its target is gone.
    errorReportHook = saved_hook_;
    g_reports = nullptr;
  }

  // Parses a text from a fresh state, so one test can read several texts without values or reports
  // of an earlier one leaking into the next. The ports argument stands for the count taken from a
  // file name; version 2 texts pass 0 when [Number of Ports] supplies it.
  TouchstoneResult read(const std::string& text, int ports) {
    data_ = TouchstoneData();
    reports_.clear();
    return readTouchstone(data_, text, ports);
  }

  // Drops the levels and keeps the order of arrival, so a test can compare the whole list of
  // messages and also notice an unexpected extra one.
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const Report& report : reports_) out.push_back(report.text);
    return out;
  }

  TouchstoneData data_;
  // The vector g_reports points to while a test runs; read() empties it but leaves it in place, so
  // the pointer stays valid.
  std::vector<Report> reports_;
  ErrorReportFunction saved_hook_ = nullptr;
};

const char kTwoPortLine[] = "1 0.9 -10 0.2 80 0.3 70 0.8 -20\n";

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(TouchstoneReaderTest, TwoPortVersion1StoresRowMajorPairs) {
  ASSERT_EQ(read(std::string("! measured\n# GHz S MA R 50\n") + kTwoPortLine, 2),
            TouchstoneResult::Ok);
  EXPECT_THAT(texts(), IsEmpty());
  EXPECT_EQ(data_.num_ports_, 2);
  // Units are stored as codes: the option line cases below give Hz 0, kHz 1, MHz 2 and GHz 3. The
  // format codes are DB 0, MA 1 and RI 2.
  EXPECT_EQ(data_.freq_unit_, 3);
  EXPECT_EQ(data_.data_format_, 1);
  EXPECT_EQ(data_.ref_impedance_value_, 50.0);
  EXPECT_THAT(data_.freq_, ElementsAre(1.0));
  // The file's third pair (S12) is element (row 0, column 1).
  EXPECT_THAT(data_.first_, ElementsAre(0.9, 0.3, 0.2, 0.8));
  // The angles go through the same exchange as the magnitudes: 80 belongs to the file's second
  // pair, 21, and so lands at index 2.
  EXPECT_THAT(data_.second_, ElementsAre(-10, 70, 80, -20));
  EXPECT_EQ(data_.comment_text_, "! measured");
}

// The same record is read under three headers. With 12_21 the pairs are already in row order and
// stay as they stand; without a usable order keyword the reader falls back to 21_12 and swaps the
// two middle pairs.
TEST_F(TouchstoneReaderTest, Version2TwoPortDataOrder) {
  const std::string head = "[Version] 2.0\n# GHz S MA R 50\n[Number of Ports] 2\n";
  const std::string tail = std::string("[Network Data]\n") + kTwoPortLine + "[End]\n";

  ASSERT_EQ(read(head + "[Two-Port Data Order] 12_21\n" + tail, 0), TouchstoneResult::Ok);
  EXPECT_THAT(texts(), IsEmpty());
  // The version is kept as an integer of ten times its value, so 2.0 becomes 20.
  EXPECT_EQ(data_.version_, 20);
  EXPECT_THAT(data_.first_, ElementsAre(0.9, 0.2, 0.3, 0.8));
  EXPECT_EQ(data_.keyword_texts_.at(KeywordTwoPortDataOrder), "12_21");

  ASSERT_EQ(read(head + tail, 0), TouchstoneResult::Ok);
  EXPECT_THAT(texts(), ElementsAre("Touchstone parser: Required attribute [two-port data order] "
                                   "not found, using 21_12 data order."));
  EXPECT_THAT(data_.first_, ElementsAre(0.9, 0.3, 0.2, 0.8));

  // An invalid order value gives its own warning, and the "not found" warning does not follow it,
  // although both cases end with the 21_12 order.
  ASSERT_EQ(read(head + "[Two-Port Data Order] 12-21\n" + tail, 0), TouchstoneResult::Ok);
  EXPECT_THAT(texts(), ElementsAre("Touchstone parser: [two-port data order] encountered with "
                                   "invalid value \"12-21\", ignoring."));
  EXPECT_THAT(data_.first_, ElementsAre(0.9, 0.3, 0.2, 0.8));
}

// A 4-port record has a frequency and 16 pairs, here one matrix row per line. The frequency stands
// on the first of the four lines alone, so the reader has to count numbers, not lines, to find
// where a point ends.
TEST_F(TouchstoneReaderTest, RecordsSpanLinesAndStartOnNewLines) {
  std::string text = "# MHz S RI\n";
  for (int point = 0; point < 2; ++point) {
    for (int row = 0; row < 4; ++row) {
      if (row == 0)
        text += std::to_string(point + 1);
      for (int col = 0; col < 4; ++col) {
        // The value encodes its own place: point 1, row 2, column 1 is written as 121, so a
        // misplaced element shows up at once. The second number of the pair is a plain 0.
        text += " " + std::to_string(point * 100 + row * 10 + col) + " 0";
      }
      // Numbers beyond the record on its last line are dropped, with one
      // warning for the whole file.
      text += row == 3 ? " 777 777\n" : "\n";
    }
  }
  ASSERT_EQ(read(text, 4), TouchstoneResult::Ok);
  EXPECT_THAT(texts(), ElementsAre("Touchstone parser: Line 5 holds more numbers than its record "
                                   "needs, ignoring the rest."));
  ASSERT_THAT(data_.freq_, ElementsAre(1, 2));
  ASSERT_EQ(data_.first_.size(), 32u);
  for (size_t i = 0; i < 32; ++i) {
    // Undoes the row-major layout of 16 elements per point. Index 25 gives point 1, row 2, column
    // 1, for which the generator above wrote 121; unlike a version 1 2-port file, nothing is
    // exchanged here.
    const size_t point = i / 16, row = (i / 4) % 4, col = i % 4;
    EXPECT_EQ(data_.first_[i], double(point * 100 + row * 10 + col)) << i;
  }
}

// Each case gives an option line and the settings it must leave. A bare "#" shows the defaults:
// unit 3, type 0, format 1 and 50 ohm. Tokens are read in any case and order, and a later one
// wins: "MHz Z ... GHz A" ends with unit 3 and type 6. Text glued to the "#" is not taken, so "#Hz
// S RI" keeps unit 3 while its RI still counts.
TEST_F(TouchstoneReaderTest, OptionLines) {
  struct Case {
    const char* line;
    int unit, type, format;
    double reference;
    // Null means that the line must be read silently. An "R" at the end without a value is such a
    // case and keeps 50, whereas "50ohm" and "nan" keep 50 with a warning.
    const char* warning;
  } cases[] = {
      {"#", 3, 0, 1, 50, nullptr},
      {"#GHz", 3, 0, 1, 50, nullptr},
      {"#Hz S RI", 3, 0, 2, 50, nullptr},
      {"# hz s ri r 75", 0, 0, 2, 75, nullptr},
      {"# kHz\tY DB R 1e2", 1, 1, 0, 100, nullptr},
      {"# MHz Z MA R 50 GHz A", 3, 6, 1, 50, nullptr},
      {"# MHz H R", 2, 3, 1, 50, nullptr},
      {"# G T R 50ohm", 3, 5, 1, 50,
       "Touchstone parser: Invalid reference impedance value encountered: \"50ohm\", ignoring."},
      {"# S R nan", 3, 0, 1, 50,
       "Touchstone parser: Invalid reference impedance value encountered: \"nan\", ignoring."},
  };
  for (const Case& c : cases) {
    // The second option line differs in unit, type, format and reference, so any of its settings
    // showing up would mean that the first line no longer wins.
    ASSERT_EQ(read(std::string(c.line) + "\n# Hz Y RI R 1\n", 1), TouchstoneResult::Ok);
    EXPECT_EQ(data_.freq_unit_, c.unit) << c.line;
    EXPECT_EQ(data_.parameter_type_, c.type) << c.line;
    EXPECT_EQ(data_.data_format_, c.format) << c.line;
    EXPECT_EQ(data_.ref_impedance_value_, c.reference) << c.line;
    if (c.warning != nullptr) {
      EXPECT_THAT(texts(), ElementsAre(c.warning)) << c.line;
    } else {
      EXPECT_THAT(texts(), IsEmpty()) << c.line;
    }
  }
}

TEST_F(TouchstoneReaderTest, VersionValues) {
  // Version 2.1 is accepted and stored as 20, like 2.0. The file has no network data, which by
  // itself is no error.
  EXPECT_EQ(read("[Version] 2.1\n", 2), TouchstoneResult::Ok);
  EXPECT_EQ(data_.version_, 20);
  for (const char* value : {"1.0", "", "2.0.1", "3.0"}) {
    // The version line follows a valid option line and precedes valid data, so the refusal must
    // come from its value alone. Even "1.0" is refused when written as a keyword.
    EXPECT_EQ(read(std::string("# GHz S RI\n[Version] ") + value + "\n" + kTwoPortLine, 2),
              TouchstoneResult::UnknownVersion);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0].level, 8);
    EXPECT_EQ(reports_[0].text, std::string("Touchstone parser: Unknown file version \"") + value +
                                    "\" encountered.");
    // The error is delivered twice, through the hook and in error_message_, and both texts must
    // agree.
    EXPECT_EQ(data_.error_message_, reports_[0].text);
    EXPECT_THAT(data_.freq_, IsEmpty());
  }
  // An empty text has its own result code, distinct from that of a file with bad contents.
  EXPECT_EQ(read("", 2), TouchstoneResult::InvalidParameter);
}

TEST_F(TouchstoneReaderTest, PortDefinitionComments) {
  struct Case {
    const char* line;
    // The two flags separate three outcomes. A line without the mapping shape is not recognised
    // and remains an ordinary comment; one with the shape but unusable indices is recognised and
    // malformed; otherwise the mapping is filled in. "SXD12" falls in the first group and "S2 =
    // SDD21" in the second.
    bool recognised, malformed;
    // Indices are one-based in the text and zero-based in the mapping. "Y1012" splits into 10 and
    // 12 and gives row 9 and column 11; "0102" splits into 01 and 02 and gives 0 and 1.
    uint64_t row, col;
    // The mode letters map to D 0, C 1 and S 2, so "SCD" gives row type 1 and column type 0.
    int row_type, col_type;
    uint64_t mode_row, mode_col;
  } cases[] = {
      {"! S21 = SDD21", true, false, 1, 0, 0, 0, 1, 0},
      {"!s1_10=scd1_10", true, false, 0, 9, 1, 0, 0, 9},
      {"!\tY1012 =ZCS0102", true, false, 9, 11, 1, 2, 0, 1},
      {"! T21 = TDC12", true, false, 1, 0, 0, 1, 0, 1},
      {"!a11=hss11", true, false, 0, 0, 2, 2, 0, 0},
      {"! X21 = XDD21", false, false, 0, 0, 0, 0, 0, 0},
      {"! S21 = SDD12 extra", false, false, 0, 0, 0, 0, 0, 0},
      {"! S21 = SXD12", false, false, 0, 0, 0, 0, 0, 0},
      {"! S21 = SDD", false, false, 0, 0, 0, 0, 0, 0},
      {"! S2 = SDD21", true, true, 0, 0, 0, 0, 0, 0},
      {"! S01 = SDD21", true, true, 0, 0, 0, 0, 0, 0},
      {"! S08_1 = SDD21", true, true, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Both outputs are created anew for each case, so a value left by the previous line cannot
    // make a comparison pass.
    PortDefinitionMapping mapping;
    bool malformed = false;
    EXPECT_EQ(parsePortDefinitionComment(c.line, mapping, malformed), c.recognised) << c.line;
    EXPECT_EQ(malformed, c.malformed) << c.line;
    // The mapping's contents are compared just for usable lines; for the others the two flags are
    // the whole result.
    if (c.recognised && !c.malformed) {
      EXPECT_EQ(mapping.row, c.row) << c.line;
      EXPECT_EQ(mapping.col, c.col) << c.line;
      EXPECT_EQ(mapping.row_type, c.row_type) << c.line;
      EXPECT_EQ(mapping.col_type, c.col_type) << c.line;
      EXPECT_EQ(mapping.mode_row, c.mode_row) << c.line;
      EXPECT_EQ(mapping.mode_col, c.mode_col) << c.line;
    }
  }

  // A comment line far longer than any real one is matched without trouble.
  std::string long_line = "! S" + std::string(2'000'000, '1') + " = SDD12";
  PortDefinitionMapping mapping;
  bool malformed = false;
  // The line still has the shape of a mapping, so it is recognised, but each half of its two
  // million digits is far beyond the range of an index, which makes it malformed.
  EXPECT_TRUE(parsePortDefinitionComment(long_line, mapping, malformed));
  EXPECT_TRUE(malformed);
}

// Two ports need 2 x 2 = 4 mappings. Exactly four make the file mixed-mode (type 1); three leave
// it single-ended with a warning, and five, through the repeated S22, leave it single-ended
// without one.
TEST_F(TouchstoneReaderTest, MappingCountDecidesMixedMode) {
  const std::vector<std::string> lines = {"! S11 = SDD11", "! S12 = SDC11", "! S21 = SCD11",
                                          "! S22 = SCC11", "! S22 = SCC11"};
  for (size_t count : {3u, 4u, 5u}) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += lines[i] + "\n";
    // This malformed mapping is reported but not counted, as the size check below shows.
    text += "! S2 = SDD21\n# GHz S RI\n";
    text += kTwoPortLine;
    ASSERT_EQ(read(text, 2), TouchstoneResult::Ok);
    EXPECT_EQ(data_.port_definition_mappings_.size(), count);
    EXPECT_EQ(data_.port_definition_type_, count == 4 ? 1 : 0) << count;
    // Mapping lines, the malformed one included, are consumed as mappings and do not turn up in
    // the comment text.
    EXPECT_TRUE(data_.comment_text_.empty());
    std::vector<std::string> expected = {
        "Touchstone parser: Cannot parse hybrid mapping specification line: \"! S2 = SDD21\", "
        "ignoring."};
    if (count == 3) {
      expected.push_back(
          "Touchstone parser: Port definition mappings do not contain all the ports, treating "
          "as single-ended.");
    }
    // The whole list is compared in order: the malformed line is reported where it is read, and
    // the missing mappings after it.
    EXPECT_EQ(texts(), expected) << count;
  }
}

TEST_F(TouchstoneReaderTest, Version1NoiseData) {
  const std::string text = std::string("# GHz S MA R 50\n") + kTwoPortLine +
                           "2 0.8 -20 0.2 80 0.3 70 0.7 -30\n"
                           "1 1.5 0.5 45 0.3\n"
                           "2 1.5 0.5 45\n"
                           "0.5 1.2 0.4 40 0.2\n"
                           "3 1.7 0.6 50 0.4 99\n";
  ASSERT_EQ(read(text, 2), TouchstoneResult::Ok);
  EXPECT_THAT(data_.freq_, ElementsAre(1, 2));
  EXPECT_EQ(data_.first_.size(), 8u);
  ASSERT_EQ(data_.noise_rows_.size(), 3u);
  EXPECT_EQ(data_.noise_rows_[1][0], 0.5);
  // Index 4 is the last value a noise row takes; the surplus 99 behind the 0.4 has not shifted or
  // replaced it.
  EXPECT_EQ(data_.noise_rows_[2][4], 0.4);
  EXPECT_THAT(texts(),
              ElementsAre("Touchstone parser: Expected 5 values in noise line, got 4, ignoring.",
                          "Touchstone parser: Noise frequency at index 1 is less than the next "
                          "frequency point.",
                          "Touchstone parser: Line 7 holds more numbers than its record needs, "
                          "ignoring the rest."));

  // Only 2-port files have noise data: elsewhere a falling frequency is an
  // error naming its line.
  EXPECT_EQ(read("# GHz S MA\n1 0.5 10\n2 0.5 10\n1 1 2 3 4\n", 1), TouchstoneResult::InvalidData);
  EXPECT_THAT(texts(), ElementsAre("Touchstone parser: Frequency at line 4 does not rise above the "
                                   "previous one."));

  // A keyword line ends the noise section; the short noise line after it
  // restarts the network data, falls back and is noise again, not a refusal.
  ASSERT_EQ(
      read(std::string("# GHz S MA\n") + kTwoPortLine + "0.5 1 2 3 4\n[Foo]\n0.6 1 2 3 4\n", 2),
      TouchstoneResult::Ok);
  EXPECT_EQ(data_.freq_.size(), 1u);
  EXPECT_EQ(data_.noise_rows_.size(), 2u);
}

TEST_F(TouchstoneReaderTest, DataLineScanning) {
  // Inline comments, other separators and data before the option line.
  ASSERT_EQ(read("1 2 3\n# Hz S RI\n1 2 3 ! 4 5 6 7\n2,5,6\n3\t+7\t0x1p3\n", 1),
            TouchstoneResult::Ok);
  EXPECT_THAT(data_.freq_, ElementsAre(1, 2, 3));
  // The 7 comes from "+7", and the matching 8 in second_ comes from the hexadecimal "0x1p3", which
  // is 1 x 2^3.
  EXPECT_THAT(data_.first_, ElementsAre(2, 5, 7));
  EXPECT_THAT(data_.second_, ElementsAre(3, 6, 8));

  // Without a port count every data line is a frequency without values.
  ASSERT_EQ(read("# Hz S RI\n1 2 3\n2 4 5\n", 0), TouchstoneResult::Ok);
  EXPECT_EQ(data_.num_ports_, 0);
  EXPECT_THAT(data_.freq_, ElementsAre(1, 2));
  EXPECT_THAT(data_.first_, IsEmpty());

  // Stray characters after runs of blanks are skipped as the C library's
  // reading skips them, also after a run far longer than any real line has.
  const std::string blanks(1'000'000, ' ');
  // The first record skips "x", "-" and "+" and takes 1, 2 and 3, leaving the 4 as surplus. The
  // second takes 2, 5 and 6 and leaves the 7. A sign cut off from its number by blanks does not
  // change that number.
  ASSERT_EQ(read("# Hz S RI\n1 \t x 2 -" + blanks + "\t+ 3 4\n2 5" + blanks + "- \t6 7\n", 1),
            TouchstoneResult::Ok);
  EXPECT_THAT(data_.freq_, ElementsAre(1, 2));
  EXPECT_THAT(data_.first_, ElementsAre(2, 5));
  EXPECT_THAT(data_.second_, ElementsAre(3, 6));

  // Out-of-range values read as the C library reads them; nan stays a number.
  ASSERT_EQ(read("# Hz S RI\n1 1e999 nan\n2 1e-400 -inf\n", 1), TouchstoneResult::Ok);
  ASSERT_EQ(data_.first_.size(), 2u);
  EXPECT_TRUE(std::isinf(data_.first_[0]));
  EXPECT_TRUE(std::isnan(data_.second_[0]));
  EXPECT_EQ(data_.first_[1], 0.0);
  EXPECT_TRUE(std::isinf(data_.second_[1]) && data_.second_[1] < 0);
}

TEST_F(TouchstoneReaderTest, DecimalPointIgnoresProcessLocale) {
  // Declared outside the block so that the result can be checked after the locale guard has gone
  // out of scope; the comma locale then covers the read alone and not the assertions.
  TouchstoneResult result;
  {
    orim_test::CommaDecimalLocale comma;
    // GTEST_SKIP returns from the test, so the checks below run only when result has been
    // assigned.
    if (!comma.active())
      GTEST_SKIP() << "no comma decimal locale available";
    // A conversion that followed the locale would stop at the point and read 1.5 as 1. The
    // reference and the data numbers are both tested, since they come from different kinds of
    // lines.
    result = read("# Hz S RI R 50.5\n1.5 0.25 -0.5\n", 1);
  }
  ASSERT_EQ(result, TouchstoneResult::Ok);
  EXPECT_EQ(data_.ref_impedance_value_, 50.5);
  EXPECT_THAT(data_.freq_, ElementsAre(1.5));
  EXPECT_THAT(data_.first_, ElementsAre(0.25));
}

// Follows one version 2 file from its header to what stands behind [End]. The second record there
// is ignored although its frequency rises, while the comment after it is still collected.
TEST_F(TouchstoneReaderTest, Version2Keywords) {
  const std::string text =
      "[Version] 2.0\n"
      "# GHz S RI R 50\n"
      "[Number of Ports] 3\n"
      "[Number of Frequencies] 1\n"
      "[Reference]\n"
      "75 75\n"
      "75\n"
      "[Mixed-Mode Order]\n"
      "D2,3 S1\n"
      "[Begin Information]\n"
      "vendor x\n"
      "[End Information]\n"
      "[Number of Noise Frequencies] -1\n"
      "[Network Data]\n"
      "1 1 0 2 0 3 0 4 0 5 0 6 0 7 0 8 0 9 0\n"
      "[End]\n"
      "2 1 0 2 0 3 0 4 0 5 0 6 0 7 0 8 0 9 0\n"
      "! after end\n";
  ASSERT_EQ(read(text, 0), TouchstoneResult::Ok);
  EXPECT_EQ(data_.num_ports_, 3);
  // [Reference] overrides the 50 of the option line. Its three values, one per port, are spread
  // over two continuation lines and may be merged into one number because they are equal.
  EXPECT_EQ(data_.ref_impedance_value_, 75.0);
  EXPECT_THAT(data_.freq_, ElementsAre(1));
  EXPECT_THAT(data_.first_, ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9));
  // Continuation lines are joined with newlines. The reference text starts directly with its first
  // value, whereas the information text keeps a leading newline.
  EXPECT_EQ(data_.keyword_texts_.at(KeywordReference), "75 75\n75");
  // The text is stored even though the keyword is reported as unsupported and has no effect on the
  // data order.
  EXPECT_EQ(data_.keyword_texts_.at(KeywordMixedModeOrder), "D2,3 S1");
  EXPECT_EQ(data_.keyword_texts_.at(KeywordInformation), "\nvendor x");
  EXPECT_EQ(data_.comment_text_, "! after end");
  EXPECT_THAT(texts(),
              ElementsAre("Touchstone parser: [mixed-mode order] encountered but unsupported, "
                          "ignoring.",
                          "Touchstone parser: [number of noise frequencies] encountered with "
                          "invalid value \"-1\", ignoring."));
}

TEST_F(TouchstoneReaderTest, TriangularMatrixFormats) {
  // Lower: 11; 21 22; 31 32 33. Upper: 11 12 13; 22 23; 33.
  const std::string head = "[Version] 2.0\n# Hz S RI\n[Number of Ports] 3\n[Matrix Format] ";
  // One record at frequency 5: a 3-port triangle has 6 pairs, so it needs 13 numbers, here spread
  // over two lines. Both formats read the same numbers and differ in where they put them.
  const std::string data = "\n[Network Data]\n5 1 -1 2 -2 3 -3\n4 -4 5 -5 6 -6\n";
  // The missing half is mirrored. Lower reads rows 1; 2 3; 4 5 6, so the element at row 0, column
  // 2 is the 4 of row 2, column 0. Upper reads 1 2 3; 4 5; 6, so the same place holds 3.
  const std::vector<double> lower = {1, 2, 4, 2, 3, 5, 4, 5, 6};
  const std::vector<double> upper = {1, 2, 3, 2, 4, 5, 3, 5, 6};
  ASSERT_EQ(read(head + "Lower" + data, 0), TouchstoneResult::Ok);
  EXPECT_THAT(texts(), IsEmpty());
  EXPECT_EQ(data_.first_, lower);
  ASSERT_EQ(read(head + "UPPER" + data, 0), TouchstoneResult::Ok);
  EXPECT_EQ(data_.first_, upper);
  // Index 7 is row 2, column 1, which an upper triangle does not contain; it is copied from row 1,
  // column 2, the pair 5 -5. The second values are thus mirrored with the first.
  EXPECT_EQ(data_.second_[7], -5);
  // The value is matched without regard to case but stored as it was written.
  EXPECT_EQ(data_.keyword_texts_.at(KeywordMatrixFormat), "UPPER");

  // A 2-port triangle has no pair order to exchange, but the order keyword is
  // still required of a 2-port file.
  ASSERT_EQ(read("[Version] 2.0\n# Hz S RI\n[Number of Ports] 2\n[Matrix Format] Lower\n"
                 "[Network Data]\n1 11 0 21 0 22 0\n",
                 0),
            TouchstoneResult::Ok);
  EXPECT_THAT(texts(), ElementsAre("Touchstone parser: Required attribute [two-port data order] "
                                   "not found, using 21_12 data order."));
  // Lower lists 11, 21, 22, so the 21 fills both off-diagonal places. The fallback to the 21_12
  // order changes nothing in this result.
  EXPECT_THAT(data_.first_, ElementsAre(11, 21, 21, 22));
  ASSERT_EQ(read("[Version] 2.0\n# Hz S RI\n[Number of Ports] 2\n[Two-Port Data Order] 21_12\n"
                 "[Matrix Format] Upper\n[Network Data]\n1 11 0 12 0 22 0\n",
                 0),
            TouchstoneResult::Ok);
  EXPECT_THAT(texts(), IsEmpty());
  EXPECT_THAT(data_.first_, ElementsAre(11, 12, 12, 22));
}

// Broken files: each gives its warning or error and never a crash.
TEST_F(TouchstoneReaderTest, MalformedFiles) {
  const std::string v2 = "[Version] 2.0\n# GHz S RI\n";
  struct Case {
    const char* name;
    std::string text;
    // Used as the port count of a version 1 text. It passes the same range check, 1 to 1024, as
    // the keyword, and the message tells which of the two supplied the number. Being in range is
    // not enough: 1000 ports need two million numbers per point and are refused when the rest of
    // the file is too short for them.
    int ports;
    TouchstoneResult result;
    // Points left in freq_ after the read. It is 0 for every InvalidData case, even where complete
    // points came before the error, because a failed read hands over no partial data.
    size_t points;
    // The expected messages in order. Warnings may come first, but when the read fails the error
    // must be the last entry, since the checks below take it from there. The first damaged number
    // ends the read, so the "1.0D-05" behind "1.5.2" is not reported; a damaged number in the
    // surplus of a line is not examined.
    std::vector<std::string> reports;
  } cases[] = {
      {"truncated record",
       std::string("# GHz S RI\n") + kTwoPortLine + "2 0.1 0.2 0.3\n",
       2,
       TouchstoneResult::InvalidData,
       0,
       {"Touchstone parser: The network data end inside the point that begins at line 3, with 4 "
        "of its 9 numbers: the file is cut short, or its port count (2) is not that of its "
        "data."}},
      {"record cut short by the noise data",
       v2 + "[Number of Ports] 2\n[Two-Port Data Order] 12_21\n[Network Data]\n"
            "1 1 0 2 0 3 0 4 0\n2 1 0\n[Noise Data]\n",
       0,
       TouchstoneResult::Ok,
       1,
       {"Touchstone parser: Incomplete network data record of 3 of 9 values at line 7 dropped."}},
      {"bad option line",
       std::string("# GHz Q RI R x50\n") + kTwoPortLine,
       2,
       TouchstoneResult::Ok,
       1,
       {"Touchstone parser: Invalid reference impedance value encountered: \"x50\", ignoring."}},
      {"too few numbers per line",
       "# GHz S RI\n1 1 2 3 4 5 6\n2 1 2 3 4 5 6\n3 1 2 3 4 5 6\n",
       2,
       TouchstoneResult::InvalidData,
       0,
       {"Touchstone parser: Line 3 holds more numbers than its record needs, ignoring the rest.",
        "Touchstone parser: The network data end inside the point that begins at line 4, with 7 "
        "of its 9 numbers: the file is cut short, or its port count (2) is not that of its "
        "data."}},
      {"unknown keyword",
       v2 + "[Number of Ports] 1\n[Colour] blue\n[Network Data]\n1 2 3\n",
       0,
       TouchstoneResult::Ok,
       1,
       {"Touchstone parser: Unknown attribute [Colour] encountered, ignoring."}},
      {"keyword in 1.x file",
       "[Number of Ports] 2\n# GHz S RI\n1 2 3\n",
       1,
       TouchstoneResult::Ok,
       1,
       {"Touchstone parser: An attribute encountered inside version \"10\" file, ignoring."}},
      {"NaN text", "# GHz S RI\n1 NaN nan(0x1)\n2 x y 0.5 0\n", 1, TouchstoneResult::Ok, 2, {}},
      {"port count not a number",
       v2 + "[Number of Ports] many\n",
       1,
       TouchstoneResult::Ok,
       0,
       {"Touchstone parser: [number of ports] encountered with invalid value: \"many\", "
        "ignoring."}},
      {"huge port count",
       v2 + "[Number of Ports] 100000\n[Network Data]\n1 2 3\n",
       0,
       TouchstoneResult::InvalidData,
       0,
       {"Touchstone parser: Port count \"100000\" of [number of ports] is out of range, "
        "expected 1 to 1024."}},
      {"zero port count",
       v2 + "[Number of Ports] 0x0\n",
       0,
       TouchstoneResult::InvalidData,
       0,
       {"Touchstone parser: Port count \"0\" of [number of ports] is out of range, expected 1 "
        "to 1024."}},
      {"huge port count from the file name",
       std::string("# GHz S RI\n") + kTwoPortLine,
       5000,
       TouchstoneResult::InvalidData,
       0,
       {"Touchstone parser: Port count \"5000\" of the file name is out of range, expected 1 "
        "to 1024."}},
      {"port count whose data cannot fit",
       v2 + "[Number of Ports] 1000\n[Network Data]\n1 2 3\n",
       0,
       TouchstoneResult::InvalidData,
       0,
       {"Touchstone parser: Network data of 1000 ports cannot fit the rest of the file."}},
      {"port count inside the network data that cannot fit",
       v2 + "[Network Data]\n[Number of Ports] 1000\n1 2 3\n",
       0,
       TouchstoneResult::InvalidData,
       0,
       {"Touchstone parser: Network data of 1000 ports cannot fit the rest of the file."}},
      {"port count changed after data",
       v2 + "[Number of Ports] 1\n[Network Data]\n1 2 3\n[Number of Ports] 2\n2 1 1\n",
       0,
       TouchstoneResult::InvalidData,
       0,
       {"Touchstone parser: [number of ports] encountered after network data of 1 ports."}},
      {"two-port order on a 1-port",
       v2 + "[Number of Ports] 1\n[Two-Port Data Order] 12_21\n",
       0,
       TouchstoneResult::Ok,
       0,
       {"Touchstone parser: [two-port data order] encountered with \"1\" ports, ignoring."}},
      {"bad frequency count",
       v2 + "[Number of Frequencies] -5\n",
       1,
       TouchstoneResult::Ok,
       0,
       {"Touchstone parser: [number of frequencies] encountered with invalid value \"-5\", "
        "ignoring."}},
      {"unsupported matrix format",
       v2 + "[Number of Ports] 1\n[Matrix Format] Diagonal\n"
            "[Network Data]\n1 2 3\n",
       0,
       TouchstoneResult::Ok,
       1,
       {"Touchstone parser: [matrix format] \"Diagonal\" encountered but unsupported, "
        "ignoring."}},
      {"per-port references differ",
       v2 + "[Number of Ports] 2\n[Reference] 50 75\n",
       0,
       TouchstoneResult::InvalidData,
       0,
       {"Touchstone parser: [reference] gives different impedances per port, which is not "
        "supported."}},
      {"reference not a number",
       v2 + "[Number of Ports] 2\n[Reference] 50 abc\n",
       0,
       TouchstoneResult::InvalidData,
       0,
       {"Touchstone parser: [reference] encountered with invalid value \"abc\"."}},
      {"reference without values",
       v2 + "[Number of Ports] 2\n[Reference]\n[Network Data]\n",
       0,
       TouchstoneResult::InvalidData,
       0,
       {"Touchstone parser: [reference] encountered without a value."}},
      // A number read up to where it stops reading would lose its exponent.
      {"cut inside the exponent of the last number",
       "# GHz S RI\n1 0.5 0.25\n2 0.5 9.982618e-",
       1,
       TouchstoneResult::InvalidData,
       0,
       {"Touchstone parser: The number \"9.982618e-\" at line 3 does not read whole: the file is "
        "cut short inside it, or the number is damaged."}},
      {"an exponent without digits inside a record",
       v2 + "[Number of Ports] 2\n[Two-Port Data Order] 12_21\n[Network Data]\n"
            "1 1 0 2 0\n  3e+ 0 4 0\n",
       0,
       TouchstoneResult::InvalidData,
       0,
       {"Touchstone parser: The number \"3e+\" at line 7 does not read whole: the file is cut "
        "short inside it, or the number is damaged."}},
      {"a second decimal point; a Fortran exponent",
       "# GHz S RI\n1 0.5 0.25\n2 1.5.2 0\n3 1.0D-05 0\n",
       1,
       TouchstoneResult::InvalidData,
       0,
       {"Touchstone parser: The number \"1.5.2\" at line 3 does not read whole: the file is cut "
        "short inside it, or the number is damaged."}},
      {"a broken number the record does not take",
       "# GHz S RI\n1 0.5 0.25 9.98e-\n",
       1,
       TouchstoneResult::Ok,
       1,
       {"Touchstone parser: Line 2 holds more numbers than its record needs, ignoring the rest."}},
      {"fewer points than [number of frequencies] gives",
       v2 + "[Number of Ports] 1\n[Number of Frequencies] 3\n[Network Data]\n1 2 3\n2 2 3\n",
       0,
       TouchstoneResult::InvalidData,
       0,
       {"Touchstone parser: The network data hold 2 points of the 3 that [number of frequencies] "
        "gives: the file is cut short, or its count is wrong."}},
      {"fewer points than [number of frequencies] gives, with [End]",
       v2 + "[Number of Ports] 1\n[Number of Frequencies] 999999999999\n[Network Data]\n"
            "1 2 3\n[End]\n",
       0,
       TouchstoneResult::InvalidData,
       0,
       {"Touchstone parser: The network data hold 1 point of the 999999999999 that [number of "
        "frequencies] gives: the file is cut short, or its count is wrong."}},
      {"more points than [number of frequencies] gives",
       v2 + "[Number of Ports] 1\n[Number of Frequencies] 1\n[Network Data]\n1 2 3\n2 2 3\n",
       0,
       TouchstoneResult::Ok,
       2,
       {"Touchstone parser: The network data hold 2 points, more than the 1 that [number of "
        "frequencies] gives; all are read."}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.text, c.ports), c.result) << c.name;
    EXPECT_EQ(data_.freq_.size(), c.points) << c.name;
    EXPECT_EQ(texts(), c.reports) << c.name;
    if (c.result != TouchstoneResult::Ok) {
      // ASSERT stops the test here because back() on an empty vector would be undefined behaviour.
      ASSERT_FALSE(reports_.empty()) << c.name;
      EXPECT_EQ(reports_.back().level, 8) << c.name;
      EXPECT_EQ(data_.error_message_, c.reports.back()) << c.name;
      EXPECT_THAT(data_.first_, IsEmpty()) << c.name;
    } else {
      for (const Report& report : reports_) EXPECT_EQ(report.level, 4) << c.name;
      // A successful read must hold exactly ports x ports values for each point, so two 2-port
      // points would give 8.
      EXPECT_EQ(data_.first_.size(), c.points * size_t(data_.num_ports_ * data_.num_ports_))
          << c.name;
    }
  }
}

// The digits between "s" and "p" are read with C integer prefixes: "04" is 4, "010" is octal 8 and
// "0x10" is 16. The last extension decides, so the ".s2p" of a directory does not count. A result
// of 0 means that the name gives no port count, which includes blanks, stray letters and numbers
// too large to hold.
TEST(TouchstoneSuffixTest, PortCountFromFileName) {
  struct Case {
    const char* name;
    int ports;
  } cases[] = {{"a.S4P", 4},   {"dir.s2p/a.s12p", 12}, {"a.s4", 0},   {"a", 0},    {"a.s04p", 4},
               {"a.s010p", 8}, {"a.s0x10p", 16},       {"a.s 4p", 0}, {"a.sp", 0}, {"a.s4px", 0},
               {"a.s4xp", 0},  {"a.s99999999999p", 0}, {"a.S1P", 1}};
  for (const Case& c : cases)
    EXPECT_EQ(parseTouchstonePortCountFromSuffix(c.name), c.ports) << c.name;
}

// Without an underscore the digits are split in the middle, so "1012" is 10 and 12, stored as 9
// and 11. An odd count such as "123" could be split in two ways and is refused. An underscore
// permits unequal lengths. A zero index is refused in either form, since the text counts from one.
TEST(TouchstonePortIndexPairTest, Pairs) {
  uint64_t a = 0, b = 0;
  EXPECT_TRUE(parsePortIndexPair("21", a, b));
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 0u);
  EXPECT_TRUE(parsePortIndexPair("1012", a, b));
  EXPECT_EQ(a, 9u);
  EXPECT_EQ(b, 11u);
  EXPECT_TRUE(parsePortIndexPair("1_12", a, b));
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(b, 11u);
  for (const char* bad : {"2", "123", "00", "10", "1_0", "_1", "1_", "99999999999_1"}) {
    EXPECT_FALSE(parsePortIndexPair(bad, a, b)) << bad;
  }
}

}  // namespace

namespace {

// Random texts from Touchstone-like pieces: the read never crashes, and after
// a successful one the data fills whole points.
TEST_F(TouchstoneReaderTest, RandomTextsKeepTheRecordInvariant) {
  // Some pieces have no newline, so neighbours run together: "3.5e" followed by "-" and "1" gives
  // a whole number, while "3.5e" before a newline gives a damaged one. Keywords may likewise end
  // up in the middle of a data line.
  const std::vector<std::string> pieces = {"[Version] 2.0\n",
                                           "[Version] 1.0\n",
                                           "# GHz S RI R 50\n",
                                           "# hz y db\n",
                                           "[Number of Ports] 2\n",
                                           "[Number of Ports] 3\n",
                                           "[Number of Ports] 99999\n",
                                           "[Two-Port Data Order] 12_21\n",
                                           "[Matrix Format] Lower\n",
                                           "[Matrix Format] Upper\n",
                                           "[Reference] 50\n",
                                           "[Reference]\n",
                                           "[Network Data]\n",
                                           "[Noise Data]\n",
                                           "[End]\n",
                                           "[Begin Information]\n",
                                           "[End Information]\n",
                                           "! S21 = SDD21\n",
                                           "! S2 = SDD1\n",
                                           "1 2 3 4 5\n",
                                           "0.5 nan -inf 1e999 0x1p-3\n",
                                           "7 ! 8 9\n",
                                           "\t  \r\n",
                                           "x y z\n",
                                           "[\n",
                                           "]\n",
                                           "#\n",
                                           "3.5e",
                                           "-",
                                           "+",
                                           "1",
                                           " ",
                                           "\n"};
  // The fixed seed repeats the same texts on every run with one standard library. The
  // distributions may draw differently in another library, which is why the failing text is
  // printed with the assertion.
  std::mt19937 random(7);
  std::uniform_int_distribution<size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(1, 60);
  // Zero is included so that texts are also read without a count from the file name.
  std::uniform_int_distribution<int> ports(0, 5);
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    for (int k = length(random); k > 0; --k) text += pieces[pick(random)];
    const TouchstoneResult result = read(text, ports(random));
    // Clamping keeps a negative count from turning into a huge size_t. With n = 0 the relation
    // below demands empty matrices, however many frequencies were read.
    const size_t n = size_t(std::max(data_.num_ports_, 0));
    if (result == TouchstoneResult::Ok) {
      ASSERT_EQ(data_.first_.size(), n * n * data_.freq_.size()) << text;
      ASSERT_EQ(data_.second_.size(), data_.first_.size()) << text;
    } else {
      // A refused text must leave no values behind, whatever had been read before the error.
      ASSERT_TRUE(data_.first_.empty()) << text;
    }
  }
}

}  // namespace

namespace {

// Frequencies that make no axis are refused with the line they stand on, in
// both versions; only a five-number line after a falling frequency of a 1.x
// 2-port file starts its noise data.
TEST_F(TouchstoneReaderTest, FrequenciesThatDoNotRiseAreRefusedWithTheirLine) {
  const std::string v2 =
      "[Version] 2.0\n# GHz S RI\n[Number of Ports] 1\n[Number of Frequencies] 2\n"
      "[Network Data]\n";
  // The two version 1 cases have nine numbers on the offending line, so they are not taken for
  // noise data even though the port count is 2. The message carries the text without the common
  // prefix, which is added in the comparison.
  const struct {
    const char* name;
    std::string text;
    int ports;
    std::string message;
  } cases[] = {
      {"v1 2-port, repeated frequency on a network record",
       std::string("# GHz S MA\n") + kTwoPortLine + kTwoPortLine, 2,
       "Frequency at line 3 does not rise above the previous one."},
      {"v1 2-port, falling frequency on a network record",
       std::string("# GHz S MA\n2 1 0 0 0 0 0 1 0\n") + kTwoPortLine, 2,
       "Frequency at line 3 does not rise above the previous one."},
      {"v2 falling", v2 + "2 0.5 0\n1 0.5 0\n", 0,
       "Frequency at line 7 does not rise above the previous one."},
      {"v2 repeated", v2 + "1 0.5 0\n1 0.5 0\n", 0,
       "Frequency at line 7 does not rise above the previous one."},
      {"v2 negative", v2 + "-1 0.5 0\n1 0.5 0\n", 0, "Invalid frequency \"-1.000000\" at line 6."},
      {"v2 NaN", v2 + "1 0.5 0\nnan 0.5 0\n", 0, "Invalid frequency \"nan\" at line 7."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read(c.text, c.ports), TouchstoneResult::InvalidData);
    // A single message is expected: the refusal ends the read, so no complaint about the point
    // count follows, although [Number of Frequencies] gives 2 and the points were not completed.
    EXPECT_THAT(texts(), ElementsAre("Touchstone parser: " + c.message));
    // The valid first point is discarded too, so a caller does not see a shortened frequency axis.
    EXPECT_TRUE(data_.freq_.empty());
  }
}

// A leading byte order mark is skipped: the [Version] line and the option
// line behind it are read as such.
TEST_F(TouchstoneReaderTest, LeadingByteOrderMarkIsSkipped) {
  // The three bytes of the UTF-8 byte order mark. Were they not skipped, the first line would not
  // begin with its "[" or "#".
  const std::string bom = "\xEF\xBB\xBF";
  ASSERT_EQ(read(bom + "[Version] 2.0\n# GHz S RI\n[Number of Ports] 2\n"
                       "[Two-Port Data Order] 21_12\n[Number of Frequencies] 1\n[Network Data]\n"
                       "1 0.1 0 0.2 0 0.3 0 0.4 0\n",
                 0),
            TouchstoneResult::Ok);
  EXPECT_EQ(data_.version_, 20);
  // The file's pairs 0.1 0.2 0.3 0.4 are in 21_12 order, so the middle two are exchanged. This
  // shows that the order keyword was honoured and the file was read as version 2.
  EXPECT_THAT(data_.first_, ElementsAre(0.1, 0.3, 0.2, 0.4));
  ASSERT_EQ(read(bom + "# GHz S RI\n1 0.5 0\n", 1), TouchstoneResult::Ok);
  EXPECT_THAT(data_.freq_, ElementsAre(1));
}

}  // namespace
