// Small hand-written files in the shapes engineers meet, read end to end: the
// file name gives the port count, the reader the data, the matrix the values.
#include "libraries/sparameters/touchstone_reader.h"

#include "libraries/support/errors.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string>* g_reports = nullptr;

void captureReport(int, const char* text, const char*, const char*, int) {
  g_reports->push_back(text);
}

std::string fileText(const std::string& name) {
  std::ifstream in(std::string(ORIM_SOURCE_DIR) + "/testing/data/touchstone/" + name,
                   std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One stored (unconverted) value pair of the matrix.
struct Probe {
  pelzo_uint64 row, col, point;
  double first, second;
};

struct FileCase {
  const char* name;
  int version;
  int ports;
  size_t points;
  size_t noise_rows;
  ParameterType type;
  DataFormat format;
  int frequency_unit;
  double first_frequency, last_frequency;  // in the file's unit
  double reference_ohms;
  PortDefinitionType port_definition;
  std::vector<Probe> probes;
};

const FileCase kFiles[] = {
    // 1.x 2-port: pairs in the order 11 21 12 22, then noise rows once the
    // frequency falls back.
    {"amplifier_noise.s2p",
     10,
     2,
     3,
     2,
     ParameterS,
     FormatMagnAngle,
     3,
     1.0,
     3.0,
     50.0,
     PortDefinitionSingleEnded,
     {{1, 0, 1, 3.5, 100.0}, {0, 1, 2, 0.07, 40.0}, {1, 1, 0, 0.5, -30.0}}},
    // 2.0 lower triangle: every pair lands in its place and its mirror.
    {"splitter_lower.s3p",
     20,
     3,
     2,
     0,
     ParameterY,
     FormatReIm,
     2,
     100.0,
     200.0,
     50.0,
     PortDefinitionSingleEnded,
     {{2, 1, 0, -0.004, 0.0001},
      {1, 2, 0, -0.004, 0.0001},
      {0, 2, 1, -0.0035, 0.0001},
      {2, 2, 1, 0.0165, 0.0022}}},
    // Port definition comments covering every element make a mixed-mode matrix.
    {"differential_pair.s4p",
     10,
     4,
     2,
     0,
     ParameterS,
     FormatReIm,
     3,
     0.5,
     1.0,
     50.0,
     PortDefinitionHybrid,
     {{0, 1, 0, 0.8, -0.5}, {2, 3, 1, 0.5, -0.75}, {3, 0, 1, 0.003, 0.001}}},
    // CRLF, tabs, odd keyword case, exponents, a record over four lines with
    // trailing comments, and the 12_21 pair order.
    {"odd_layout.s2p",
     20,
     2,
     2,
     0,
     ParameterS,
     FormatReIm,
     0,
     1e9,
     2e9,
     75.0,
     PortDefinitionSingleEnded,
     {{0, 1, 0, 0.15, 0.85}, {1, 0, 0, 0.25, 0.75}, {1, 1, 1, 0.35, -0.4}}},
    // 1-port in dB after a blank comment, lower-case option tokens.
    {"return_loss.s1p",
     10,
     1,
     4,
     0,
     ParameterS,
     FormatDbAngle,
     1,
     100.0,
     250.0,
     50.0,
     PortDefinitionSingleEnded,
     {{0, 0, 0, -20.0, 45.0}, {0, 0, 3, -18.0, -10.0}}},
};

TEST(TouchstoneFiles, HandWrittenFilesReadCleanly) {
  std::vector<std::string> reports;
  g_reports = &reports;
  const ErrorReportFunction saved = errorReportHook;
  errorReportHook = captureReport;
  for (const FileCase& c : kFiles) {
    SCOPED_TRACE(c.name);
    reports.clear();
    const std::string text = fileText(c.name);
    ASSERT_FALSE(text.empty());
    TouchstoneData data;
    ASSERT_EQ(readTouchstone(data, text, parseTouchstonePortCountFromSuffix(c.name)),
              TouchstoneResult::Ok)
        << data.error_message_;
    EXPECT_TRUE(reports.empty()) << (reports.empty() ? "" : reports.front());
    EXPECT_EQ(data.version_, c.version);
    EXPECT_EQ(data.noise_rows_.size(), c.noise_rows);
    PelzoParameterMatrix m;
    ASSERT_TRUE(data.storeMatrix(m));
    EXPECT_EQ(m.getNumPorts(), c.ports);
    ASSERT_EQ(m.getNumFreqs(), c.points);
    EXPECT_EQ(m.getParameterType(), c.type);
    EXPECT_EQ(m.getDataFormat(), c.format);
    EXPECT_EQ(m.getFreqUnit(), c.frequency_unit);
    EXPECT_DOUBLE_EQ(m.getFreq().front(), c.first_frequency);
    EXPECT_DOUBLE_EQ(m.getFreq().back(), c.last_frequency);
    EXPECT_DOUBLE_EQ(m.getRefImpedanceOhms(), c.reference_ohms);
    EXPECT_EQ(m.getPortDefinitionType(), c.port_definition);
    for (const Probe& p : c.probes) {
      SCOPED_TRACE(testing::Message()
                   << "element " << p.row + 1 << p.col + 1 << " point " << p.point);
      EXPECT_DOUBLE_EQ(m.getDataFirst(p.row, p.col, p.point), p.first);
      EXPECT_DOUBLE_EQ(m.getDataSecond(p.row, p.col, p.point), p.second);
    }
  }
  errorReportHook = saved;
  g_reports = nullptr;
}

TEST(TouchstoneFiles, NoiseRowsAndPortDefinitionsKeepTheirFields) {
  TouchstoneData noisy;
  ASSERT_EQ(readTouchstone(noisy, fileText("amplifier_noise.s2p"), 2), TouchstoneResult::Ok);
  ASSERT_EQ(noisy.noise_rows_.size(), 2u);
  const std::array<double, 5> second_row = {2.0, 1.0, 0.40, 60.0, 0.28};
  EXPECT_EQ(noisy.noise_rows_[1], second_row);

  TouchstoneData mixed;
  ASSERT_EQ(readTouchstone(mixed, fileText("differential_pair.s4p"), 4), TouchstoneResult::Ok);
  ASSERT_EQ(mixed.port_definition_mappings_.size(), 16u);
  // "! S23 = SDC21": row 2, column 3 is differential to common, pair 2 to pair 1.
  bool found = false;
  for (const PortDefinitionMapping& mapping : mixed.port_definition_mappings_) {
    if (mapping.row == 1 && mapping.col == 2) {
      found = true;
      EXPECT_EQ(mapping.row_type, CdsDifferential);
      EXPECT_EQ(mapping.col_type, CdsCommon);
      EXPECT_EQ(mapping.mode_row, 1u);
      EXPECT_EQ(mapping.mode_col, 0u);
    }
  }
  EXPECT_TRUE(found);
}

}  // namespace
