// The TDT variation report's data: file names, windows, peaks, statistics,
// compensation and reliability, and the report object's use of the settings.
#include "plugins/script_tdr_tdt/tdt_report.h"

#include "libraries/math/pelzo_error_mode.h"
#include "testing/log_capture.h"
#include "testing/report_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace ScriptHelpers;

// A name has three possible outcomes: it matches and fills the fields, it doesn't match and only
// clears the flag, or it matches but its port count contradicts DE or SE, which is an error. A
// folder may therefore hold other files, but not a coupon stored with the wrong number of ports.
TEST(TdtReport, FileNamesGiveTheirFields) {
  bool matched = false;
  const TdtReportFileData f =
      parseTdtReportFileName("/data", "MAKER_FR4_L3_5H_7MIL_OC_DE_B01.s4p", matched);
  ASSERT_TRUE(matched);
  EXPECT_EQ(f.file_path, "/data/MAKER_FR4_L3_5H_7MIL_OC_DE_B01.s4p");
  EXPECT_EQ(f.manufacturer, "MAKER");
  EXPECT_EQ(f.material, "FR4");
  EXPECT_EQ(f.coupon, "L3_5H_7MIL_OC_DE");
  EXPECT_TRUE(f.differential);
  EXPECT_EQ(f.board, "B01");
  EXPECT_EQ(f.layer, "L3");
  EXPECT_EQ(f.height, "5H");
  EXPECT_EQ(f.spacing, "7MIL");
  EXPECT_TRUE(f.oc);
  TdtReportData data;
  data.addFile(f);
  // The key joins manufacturer, material and coupon without a separator and leaves the board out,
  // so the boards of one coupon meet in one group.
  EXPECT_EQ(data.groups.keys(), QStringList{"MAKERFR4L3_5H_7MIL_OC_DE"});

  // Case doesn't matter for the match, but the fields keep the spelling of the name, as in "7mil".
  // Without OC in the name, oc is false.
  const TdtReportFileData lower =
      parseTdtReportFileName("/data", "maker_fr4_l3_5h_7mil_de_b02.S4P", matched);
  ASSERT_TRUE(matched);
  EXPECT_FALSE(lower.oc);
  EXPECT_EQ(lower.spacing, "7mil");
  EXPECT_TRUE(lower.differential);

  // A three-port extension, a name without spacing and type, and no coupon name at all.
  for (const char* name :
       {"MAKER_FR4_L3_5H_7MIL_OC_DE_B01.s3p", "MAKER_FR4_L3_5H_B01.s4p", "readme.txt"}) {
    parseTdtReportFileName("/data", name, matched);
    EXPECT_FALSE(matched) << name;
  }
  orim_test::ReportCapture reports;
  for (const char* name : {"MAKER_FR4_L3_5H_7MIL_DE_B01.s2p", "MAKER_FR4_L3_5H_7MIL_SE_B01.s4p"})
    EXPECT_EQ(orim_test::errorText([&] { parseTdtReportFileName("/data", name, matched); }),
              QStringLiteral("Port order for file \"/data/%1\" does not match the needed number "
                             "of ports.")
                  .arg(name)
                  .toStdString());
}

TEST(TdtReport, SkippedFilesAreReportedAndAnEmptyFolderHasNoGroups) {
  QTemporaryDir dir;
  // An empty file is enough: the name alone leads to the skip, before any content matters.
  QFile(dir.filePath("MAKER_FR4_L3_5H_7MIL_OC_DE_B01.s3p")).open(QIODevice::WriteOnly);
  orim_test::MessageLog messages;
  const auto data = createTdtReportData(dir.path(), Core::TdrTdtSettings(), Core::TdrTdtSettings(),
                                        0, 0, 0, 0, 0, 0, 0);
  EXPECT_TRUE(data->groups.isEmpty());
  EXPECT_EQ(tdtVariationReportCsv(*data).count('\n'), 1);
  // The whole list is compared, so an additional message would fail the test too.
  EXPECT_EQ(messages.lines,
            QStringList{QStringLiteral("Skipping file \"%1\", not matching pattern.")
                            .arg(QDir::toNativeSeparators(
                                dir.filePath("MAKER_FR4_L3_5H_7MIL_OC_DE_B01.s3p")))});
}

TEST(TdtReport, WindowsPeaksStatisticsAndCompensation) {
  double minimum = 0, maximum = 0, average = 0, deviation = 0;
  tdtReportStatistics({-5, -10, -20}, minimum, maximum, average, deviation);
  EXPECT_EQ(minimum, -20);
  EXPECT_EQ(maximum, -20);  // the signed value of largest magnitude
  EXPECT_NEAR(average, -11.6667, 1e-4);
  // The deviation divides by the number of values: the squares 44.44, 2.78 and 69.44 add up to
  // 116.67, a third of it is 38.89, and its root 6.236. Dividing by n - 1 would give 7.638.
  EXPECT_NEAR(deviation, 6.23610, 1e-5);
  EXPECT_EQ(formatTdtReportNumber(average), "-11.6667");

  struct Window {
    double start, stop;
    QVector<double> kept;
  };
  const QVector<double> t{0.0, 1.0, 1.5, 2.0, 3.0};
  // A stop of 0 means an open end, so (0, 0) keeps the whole curve and (1.5, 0) all from 1.5 ns
  // on. Samples exactly on a limit are kept.
  const Window windows[] = {
      {0, 0, t}, {1.5, 0, {1.5, 2.0, 3.0}}, {0, 1.5, {0.0, 1.0, 1.5}}, {1.0, 2.0, {1.0, 1.5, 2.0}}};
  for (const Window& w : windows) {
    // Time and values are trimmed in place, so each window starts from new copies; both must lose
    // the same samples to stay paired.
    QVector<double> time = t, values = t;
    applyTdtReportWindow(time, values, w.start, w.stop);
    EXPECT_EQ(time, w.kept) << w.start << " " << w.stop;
    EXPECT_EQ(values, w.kept);
  }

  // Ties go to the smallest value; otherwise the signed value of largest magnitude.
  EXPECT_EQ(peakByMagnitude({1.0, -3.0, 3.0}), -3.0);
  EXPECT_EQ(peakByMagnitude({1.0, -2.0, 3.0}), 3.0);
  EXPECT_EQ(peakByMagnitude({-1.0, -4.0}), -4.0);

  // (0, 0) averages only a sample at exactly 0 and shifts the whole curve.
  QVector<double> with_zero{2.0, 3.0, 5.0};
  // Unlike the window above, a stop of 0 isn't an open end here.
  EXPECT_EQ(getCompensatedYOffset({0.0, 0.5, 1.0}, with_zero, 0.0, 0.0), 2.0);
  EXPECT_EQ(with_zero, (QVector<double>{0.0, 1.0, 3.0}));
  QVector<double> without_zero{2.0, 3.0};
  // With no sample in the range there is nothing to average: the offset is 0 and the curve stays
  // as it is.
  EXPECT_EQ(getCompensatedYOffset({0.1, 0.5}, without_zero, 0.0, 0.0), 0.0);
  EXPECT_EQ(without_zero, (QVector<double>{2.0, 3.0}));
  QVector<double> range{1.0, 3.0, 5.0, 7.0};
  // The samples at 1 and 2 lie in the range, the upper limit included: (3 + 5) / 2 = 4.
  EXPECT_EQ(getCompensatedYOffset({0.0, 1.0, 2.0, 3.0}, range, 0.5, 2.0), 4.0);
}

// Builds a file record without reading a file: samples 1 ns apart, in volts, on channel 2. The
// group's results come out in millivolts, so 0.005 here is a peak of 5. The differential and oc
// fields stay at their defaults, which the CSV shows as SE and WC.
TdtReportFileData fileWithCurve(const char* board, const QVector<double>& volts) {
  TdtReportFileData f;
  f.file_name = QStringLiteral("%1.s2p").arg(board);
  f.file_path = "/data/" + f.file_name;
  f.board = board;
  f.result.reset(new Core::TdrTdtResult());
  for (int i = 0; i < volts.size(); ++i) f.result->time_.append(i * 1e-9);
  f.result->setTdtData(2, volts);
  return f;
}

TEST(TdtReport, AThresholdOfZeroMakesEveryNonZeroPeakUnreliable) {
  TdtReportGroupData group;
  group.files = {fileWithCurve("B01", {0.0, 0.005, 0.004}), fileWithCurve("B02", {0.0, -0.01}),
                 fileWithCurve("B03", {0.0, 0.0})};
  group.calculateReliability(0, 0, 0.0);
  EXPECT_FALSE(*group.files[0].reliable);
  // The deviation keeps the sign of the peak and is measured from the threshold on that side.
  EXPECT_NEAR(group.files[0].deviation_from_threshold, 5.0, 1e-12);  // H - threshold
  EXPECT_FALSE(*group.files[1].reliable);
  EXPECT_NEAR(group.files[1].deviation_from_threshold, -10.0, 1e-12);  // H + threshold
  // The peak has to exceed the threshold, so 0 against 0 is still reliable.
  EXPECT_TRUE(*group.files[2].reliable);

  group.calculateFextStatistics(0, 0, 0, 0, false);
  // The peaks are 5, -10 and 0. The smallest is -10, and so is the one of largest magnitude, which
  // the maximum reports.
  EXPECT_NEAR(group.minimum, -10.0, 1e-12);
  EXPECT_NEAR(group.maximum, -10.0, 1e-12);

  orim_test::ReportCapture reports;
  // The curve of B01 ends at 2 ns, so a window from 5 ns leaves nothing to take a peak from; the
  // error names the file instead of counting it as 0.
  EXPECT_EQ(orim_test::errorText([&] { group.calculateFextStatistics(5, 0, 0, 0, false); }),
            "The curve of file \"/data/B01.s2p\" has no sample from 5 ns to the end.");
  TdtReportGroupData no_curve;
  no_curve.files = {fileWithCurve("B04", {})};
  // Takes away the channel itself, as an empty curve on channel 2 would be a different case from
  // no curve.
  no_curve.files[0].result->tdt_.clear();
  EXPECT_EQ(orim_test::errorText([&] { no_curve.calculateReliability(0, 0, 1.0); }),
            "The TDR/TDT result of file \"/data/B04.s2p\" has no transmission curve on channel "
            "1 or 2.");
}

TEST(TdtReport, ACurveWithNanIsUnusableAndLeftOutOfTheStatistics) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A NaN loses every comparison: the leading 0 of a broken curve is no peak.
  EXPECT_TRUE(std::isnan(peakByMagnitude({0.0, nan, nan})));
  // One infinite sample spoils the whole curve just as a NaN does.
  EXPECT_TRUE(std::isnan(peakByMagnitude({1.0, std::numeric_limits<double>::infinity()})));

  TdtReportData data;
  TdtReportFileData good = fileWithCurve("B01", {0.0, 0.004});
  TdtReportFileData broken = fileWithCurve("B02", {0.0, nan, nan});
  // The shared coupon puts both files into one group. Its text starts like a formula but doesn't
  // show in the rows below, since the table has no column for the whole coupon.
  good.coupon = broken.coupon = "=cmd|x";
  data.addFile(good);
  data.addFile(broken);
  TdtReportGroupData& group = data.groups.first();
  group.calculateReliability(0, 0, 10.0);
  // Copied after the reliability is worked out, so the compensated groups carry the same verdicts.
  data.compensated_groups = data.groups;
  group.calculateFextStatistics(0, 0, 0, 0, false);
  // The range (0, 0) averages the sample at time 0, which is 0 V in B01. The offset is therefore 0
  // and the compensated peak stays at 4, as the row below shows.
  data.compensated_groups.first().calculateFextStatistics(0, 0, 0, 0, true);
  EXPECT_TRUE(group.files[0].usable);
  EXPECT_FALSE(group.files[1].usable);
  // The statistics are those of B01 alone, not of B01 and a 0.
  EXPECT_NEAR(group.minimum, 4.0, 1e-12);
  EXPECT_NEAR(group.average, 4.0, 1e-12);
  EXPECT_EQ(group.standard_deviation, 0.0);

  const QList<QByteArray> lines = tdtVariationReportCsv(data).split('\n');
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(
      lines[1],
      "\"B01.s2p\",\"\",\"\",\"\",\"\",\"\",\"WC\",\"SE\",\"B01\",\"4\",\"4\",\"Reliable\",\"\","
      "\"0\"");
  // An unusable file keeps its row and its name fields, but the cells for measured values are
  // empty.
  EXPECT_EQ(lines[2],
            "\"B02.s2p\",\"\",\"\",\"\",\"\",\"\",\"WC\",\"SE\",\"B02\",\"\",\"\",\"Unusable\","
            "\"\",\"\"");
}

TEST(TdtReport, FormulaCellsAreGuardedInTheCsv) {
  TdtReportData data;
  TdtReportFileData file = fileWithCurve("@B01", {0.0, -0.004});
  file.manufacturer = "=cmd|' /C calc'!A0";
  file.material = "+FR4";
  data.addFile(file);
  // The peak of -4 mV passes the threshold of 1 mV on the negative side: -4 + 1 = -3, the
  // deviation in the row below.
  data.groups.first().calculateReliability(0, 0, 1.0);
  data.groups.first().calculateFextStatistics(0, 0, 0, 0, false);
  const QList<QByteArray> lines = tdtVariationReportCsv(data).split('\n');
  ASSERT_GE(lines.size(), 2);
  // Texts that a spreadsheet would run get an apostrophe; the number -4 stays a number.
  EXPECT_EQ(
      lines[1],
      "\"'@B01.s2p\",\"'=cmd|' /C calc'!A0\",\"'+FR4\",\"\",\"\",\"\",\"WC\",\"SE\",\"'@B01\","
      "\"-4\",\"\",\"Unreliable\",\"-3\",\"\"");
}

// The two settings carry different line lengths, 3 ns and 0.25 ns, so the arrival time of the step
// tells which one was used.
TEST(TdtReport, ReportUsesCopiesOfTheSettings) {
  pelzoThrowOnError = true;
  QTemporaryDir dir;
  QFile file(dir.filePath("MAKER_FR4_L3_5H_7MIL_SE_B01.s2p"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("# GHz S RI R 50\n");
  for (int i = 1; i <= 50; ++i)
    file.write(QByteArray::number(0.2 * i) + " 0 0 0.01 0 0.01 0 0 0\n");
  // Closing writes out what is still buffered, before the report reads the file by its path.
  file.close();
  Core::TdrTdtSettings se;
  se.setChannelPorts({{1, 1}, {2, 2}, {3, 0}, {4, 0}});
  se.ideal_tx_line_length_ = {3.0, TimeNs};
  Core::TdrTdtSettings diff;
  diff.ideal_tx_line_length_ = {0.25, TimeNs};
  const Core::TdrTdtSettings se_before = se, diff_before = diff;
  const auto data = createTdtReportData(dir.path(), se, diff, 0, 0, 0, 0, 1.0, 0, 0);
  EXPECT_TRUE(se == se_before);
  EXPECT_TRUE(diff == diff_before);
  ASSERT_EQ(data->groups.size(), 1);
  // Both passes take the line of the differential settings: the step
  // arrives after 0.25 ns, not after 3 ns.
  const TdtReportFileData& f = data->groups.first().files[0];
  // The coupon passes 0.01 of the 0.5 V that a matched line receives, which is 5 mV.
  EXPECT_NEAR(f.fext_value, 5.0, 0.6);  // with the band edge's overshoot
  // The sample at 1 ns, with a step of 0.002 ns: index 500. Rounding keeps a quotient just under
  // 500 from being cut to 499. With a line of 3 ns the curve would still be near 0 there.
  const int late = static_cast<int>(std::lround(1.0 / 0.002));
  EXPECT_NEAR(f.fext_mv[late], 5.0, 0.2);
}

}  // namespace
