/*
 * Checks the DeltaL1L statistics, report tables, plots and saved plot files against networks whose
 * loss is known in closed form. Small helpers build 2-ports with a flat or a sloped loss in
 * memory, while DutTree loads measurements from disk, makes them differential and pairs them with
 * their time-domain forms. Bad input is tested through the exact text of the error it raises.
 * Tests that create a PlotWidget call widgetTestApp first, since Qt widgets need an application
 * object.
 */
#include "core/matrix_operations/parameter_matrix_operations.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/common_deltal/delta_l_1l_plots.h"
#include "plugins/common_deltal/delta_l_1l_report.h"
#include "plugins/common_deltal/delta_l_1l_statistics.h"
#include "testing/report_capture.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_scale_div.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using Core::PortNetwork;
using Core::PortNetworkPtr;

const QString kDutTree = QStringLiteral(ORIM_SOURCE_DIR "/testing/data/deltal_1l");

// A 2-port whose |S21| gives `db_per_inch` over `inches` at every point of
// 1 .. 10 GHz (0.5 GHz steps).
PortNetworkPtr flatLoss(double db_per_inch, double inches, const QString& name = "m.s2p") {
  // Inverts loss = -20 log10 |S21|: 0.5 dB per inch over 1 in gives 10^(-0.025), about 0.944. A
  // negative db_per_inch gives a gain, |S21| above 1.
  const double s21 = std::pow(10.0, -db_per_inch * inches / 20.0);
  PortNetworkPtr network(new PortNetwork());
  // Start, step and count: the last of the 19 points is 1 + 18 * 0.5 = 10 GHz, the band end quoted
  // in the error texts below.
  network->setMatrix(orim_test::makeMatrix(2, orim_test::linearFreqs(1e9, 0.5e9, 19),
                                           [s21](int r, int c, double) {
                                             // Both transmissions carry the loss and both
                                             // reflections are zero, so nothing but the loss
                                             // shapes the result.
                                             return std::complex<double>(r != c ? s21 : 0.0, 0.0);
                                           }),
                     true);
  network->setName(name);
  return network;
}

// A 2-port on the sweep (Hz) whose loss over 2 in is 0.1 dB per inch per GHz, so the mean
// loss per inch at f GHz is 0.1 f.
PortNetworkPtr slopedLoss(const std::vector<double>& hz) {
  PortNetworkPtr network(new PortNetwork());
  network->setMatrix(orim_test::makeMatrix(2, hz,
                                           [](int r, int c, double f) {
                                             // At 4 GHz this is 0.1 * 4 * 2 = 0.8 dB in total, or
                                             // 0.4 dB per inch, provided that the caller states a
                                             // length of 2 in.
                                             const double db = 0.1 * f * 1e-9 * 2.0;
                                             return std::complex<double>(
                                                 r != c ? std::pow(10.0, -db / 20.0) : 0.0, 0.0);
                                           }),
                     true);
  return network;
}

PortNetworkPtr loaded(const QString& path) {
  PortNetworkPtr network(new PortNetwork());
  // An empty text means the file was read. A failed expectation is recorded with the path but does
  // not stop the helper, so the conversion below still runs.
  EXPECT_EQ(network->loadMatrixFromTouchstone(path), QString()) << path.toStdString();
  network->convertMatrixToDifferentialWithDefaultMapping(true);
  return network;
}

PortNetworkPtr timeOf(const PortNetworkPtr& network) {
  PelzoParameterMatrix time;
  Core::ParameterMatrixOperations::convertFreqParametersToTime(
      network->getMatrix(), time, TimeValue{std::numeric_limits<double>::quiet_NaN(), TimeS},
      TimeValue{0.0, TimeS});
  // The time matrix goes into a clone, so the caller's network keeps its frequency data and
  // DutTree can hold both forms.
  PortNetworkPtr copy = network->clone();
  copy->setMatrix(std::move(time), true);
  return copy;
}

// The generated DUT tree (two DUTs of two 5 in measurements) and its time forms.
struct DutTree {
  // Both maps are filled in one loop, so they have the same keys, and entry i of a DUT in tdr is
  // the time form of entry i in input.
  DeltaL1LDutMap input, tdr;
  DutTree() {
    for (const char* dut : {"DUT_A", "DUT_B"})
      for (const char* file : {"meas_1.s4p", "meas_2.s4p"}) {
        const PortNetworkPtr network =
            loaded(kDutTree + QLatin1Char('/') + dut + QLatin1Char('/') + file);
        input[dut].append(network);
        tdr[dut].append(timeOf(network));
      }
  }
};

// The tree's loss per inch: 20 log10(e) (k sqrt(pi f) + g 2 pi f), g spread by 2 %.
double treeLoss(double hz, double scale) {
  // The two measurements of a DUT differ only by the factor 1.02 on g, so the expected mean is the
  // average of their two losses. The tests pass a scale of 1.0 for DUT_A and 1.5 for DUT_B.
  const double k = 1.95e-7, g = 7.3e-13 * scale;
  const double one = k * std::sqrt(M_PI * hz) + g * 2.0 * M_PI * hz;
  const double two = k * std::sqrt(M_PI * hz) + 1.02 * g * 2.0 * M_PI * hz;
  // 20 / ln(10), about 8.686, turns nepers into decibels.
  return 20.0 / std::log(10.0) * (one + two) / 2.0;
}

}  // namespace

// The networks have the same loss at every frequency, so one expected value per statistic serves
// all three report points of a case.
TEST(DeltaL1LStatistics, MeanExtremesRangeAndPopulationDeviation) {
  struct Case {
    const char* name;
    QVector<PortNetworkPtr> measurements;
    LengthValue length;
    double mean, maximum, minimum, range, deviation;
  };
  // Half the amplitude is 6.0206 dB, which over 5 in is 1.2041 dB per inch. The case of 127 mm is
  // the same length and must give the same figures, which checks the unit conversion.
  const double half_db = -20.0 * std::log10(0.5) / 5.0;  // |S21| = 0.5 over 5 in
  // For 0.5 and 0.7 the mean is 0.6 and both deviations are 0.1, so the population form gives
  // sqrt(0.02 / 2) = 0.1, where dividing by n - 1 would give 0.141. In "gain and loss" the
  // extremes are expected as magnitudes: -0.5 and 0.5 give 0.5 for both maximum and minimum and a
  // range of 0, while the mean of 0 and the deviation of 0.5 come from the signed values.
  const Case cases[] = {
      {"0.5 and 0.7",
       {flatLoss(0.5, 1.0), flatLoss(0.7, 1.0)},
       {1.0, LengthIn},
       0.6,
       0.7,
       0.5,
       0.2,
       0.1},
      {"half over 5 in",
       {flatLoss(half_db, 5.0)},
       {5.0, LengthIn},
       1.2041,
       1.2041,
       1.2041,
       0.0,
       0.0},
      {"half over 127 mm",
       {flatLoss(half_db, 5.0)},
       {127.0, LengthMm},
       1.2041,
       1.2041,
       1.2041,
       0.0,
       0.0},
      {"gain and loss",
       {flatLoss(-0.5, 1.0), flatLoss(0.5, 1.0)},
       {1.0, LengthIn},
       0.0,
       0.5,
       0.5,
       0.0,
       0.5},
  };
  for (const Case& c : cases) {
    QVector<double> mean, maximum, minimum, range, deviation;
    // The frequencies are in Hz here, whereas the table builders used below take GHz.
    deltaL1LCalculateStatistics(c.measurements, c.length, {2e9, 4e9, 6e9}, mean, maximum, minimum,
                                range, deviation);
    ASSERT_EQ(mean.size(), 3) << c.name;
    for (int i = 0; i < 3; ++i) {
      // The looser tolerance allows for 1.2041 being rounded to four decimals; the ranges and
      // deviations are exact numbers and are held to 1e-9.
      EXPECT_NEAR(mean[i], c.mean, 1e-4) << c.name;
      EXPECT_NEAR(maximum[i], c.maximum, 1e-4) << c.name;
      EXPECT_NEAR(minimum[i], c.minimum, 1e-4) << c.name;
      EXPECT_NEAR(range[i], c.range, 1e-9) << c.name;
      EXPECT_NEAR(deviation[i], c.deviation, 1e-9) << c.name;
    }
  }
}

TEST(DeltaL1LStatistics, TablesOfTwoDutsAndOfEmptyInput) {
  const DutTree tree;
  DeltaLReportTable loss, impedance;
  // The tree's sweep ends at 30 GHz, so 31 GHz is dropped and three frequencies remain. Each table
  // then has a header and, for each of the two DUTs, a name row and three value rows: 1 + 2 * 4 =
  // 9. DUT_A starts at row 1 and DUT_B at row 5.
  deltaL1LBuildStatisticsTable(tree.input, tree.tdr, {5.0, LengthIn}, {4.0, 16.0, 28.0, 31.0}, loss,
                               impedance);
  ASSERT_EQ(loss.size(), 9);
  ASSERT_EQ(impedance.size(), 9);
  // A table made of the header row alone gives just the header line.
  EXPECT_EQ(deltaLTableToCsvText({loss[0]}),
            "\"\",\"Mean\",\"Maximum\",\"Minimum\",\"Range\",\"Standard Deviation\"\n");
  // The name row is shorter than the header, and the writer pads it to six fields. The header must
  // come along, because row 0 sets the number of columns.
  EXPECT_EQ(deltaLTableToCsvText({loss[0], loss[5]}).split('\n')[1], "\"\",\"DUT_B\",,,,");
  EXPECT_EQ(loss[3][0].toString(), QStringLiteral("16.000 GHz"));
  const double ghz[] = {4.0, 16.0, 28.0};
  for (int i = 0; i < 3; ++i) {
    // The loss grows with frequency, so the ratio to the expected value is checked, which allows
    // the same 0.1 % at each point.
    EXPECT_NEAR(loss[2 + i][1].toDouble() / treeLoss(ghz[i] * 1e9, 1.0), 1.0, 1e-3) << ghz[i];
    EXPECT_NEAR(loss[6 + i][1].toDouble() / treeLoss(ghz[i] * 1e9, 1.5), 1.0, 1e-3) << ghz[i];
  }
  // Row 4 is the last of DUT_A's three impedance rows, and row 8 is the same row for DUT_B.
  EXPECT_EQ(impedance[4][0].toString(), QStringLiteral("Trace"));
  EXPECT_NEAR(impedance[4][1].toDouble(), 100.0, 0.6);
  EXPECT_NEAR(impedance[8][1].toDouble(), 100.0, 0.6);

  // A DUT without time networks keeps label-only impedance rows.
  DeltaLReportTable loss2, impedance2;
  deltaL1LBuildStatisticsTable(tree.input, {}, {5.0, LengthIn}, {4.0, 8.0, 12.0}, loss2,
                               impedance2);
  // Comparing the whole row shows that it holds the label and no value cells, not even empty ones.
  EXPECT_EQ(impedance2[2], QVector<QVariant>({QStringLiteral("Probe")}));
  QString loss_csv, impedance_csv;
  // With no DUT at all, a single report frequency raises no error and each text is one line long.
  deltaL1LGetTableCsvs({}, {}, {5.0, LengthIn}, {4.0}, loss_csv, impedance_csv);
  EXPECT_EQ(loss_csv.count('\n'), 1);
  EXPECT_EQ(impedance_csv.count('\n'), 1);
}

// What would turn the loss table into "nan" and "inf" rows, or into an assertion, is refused
// in words: lengths that are not positive numbers, no transmission (a 4-port read
// single-ended), and too few report frequencies (measurements ending at 10 GHz keep 4 and 8
// of the default list).
TEST(DeltaL1LStatistics, LengthsTransmissionsAndReportFrequenciesAreChecked) {
  const QVector<double> kDefault = {4.0, 8.0, 12.89, 16.0, 28.0};
  // Lines 1-3 and 2-4 read single-ended: nothing passes from port 1 to port 2.
  PortNetworkPtr single_ended(new PortNetwork());
  single_ended->setMatrix(orim_test::makeMatrix(4, orim_test::linearFreqs(1e9, 0.5e9, 59),
                                                [](int r, int c, double) {
                                                  // With indices from 0 this links 0 with 2 and 1 with
                                                  // 3. S21 is the element at row 1, column 0, where
                                                  // the difference is 1, so it is 0 and its level in
                                                  // dB is minus infinity.
                                                  const bool through = std::abs(r - c) == 2;
                                                  return std::complex<double>(through ? 0.5 : 0.0,
                                                                              0.0);
                                                }),
                          true);
  single_ended->setName("se.s4p");
  struct Case {
    const char* name;
    DeltaL1LDutMap input;
    LengthValue length;
    QVector<double> report;
    std::string message;
  };
  // One DUT with one measurement from 1 to 10 GHz. Most cases below reuse it, so that only the
  // length or the report list decides the outcome.
  const DeltaL1LDutMap flat = {{QStringLiteral("L 1"), {flatLoss(0.5, 1.0)}}};
  const std::string length = "The trace length must be greater than zero.";
  // Messages are compared whole, so a change of wording must be made here too. The two tiny
  // lengths fail at different steps. For 1e-300 in, a loss of 0.5 dB gives 5e299 dB per inch,
  // which a double can hold, but squaring values of that size passes the limit of about 1.8e308.
  // For 1e-310 in, the division itself already passes it. The band cases name only the side that
  // cost points: the upper end, the lower end, or both.
  const Case cases[] = {
      {"NaN length", flat, {std::nan(""), LengthIn}, {2.0, 4.0, 6.0}, length},
      {"zero length", flat, {0.0, LengthIn}, {2.0, 4.0, 6.0}, length},
      {"negative length", flat, {-1.0, LengthMm}, {2.0, 4.0, 6.0}, length},
      {"infinite length", flat, {INFINITY, LengthIn}, {2.0, 4.0, 6.0}, length},
      {"4-port read single-ended",
       {{QStringLiteral("L 1"), {single_ended}}},
       {5.0, LengthIn},
       {4.0, 8.0, 12.0},
       "The transmission S21 of \"se.s4p\" at 4 GHz is -\u221e dB: it gives no "
       "loss per inch."},
      {"two report frequencies left",
       flat,
       {1.0, LengthIn},
       kDefault,
       "The loss table needs at least three report frequencies at or below 10 GHz, the highest "
       "frequency of every measurement; 2 given there."},
      {"report frequency below 0 GHz",
       flat,
       {1.0, LengthIn},
       {-4.0, 4.0, 8.0},
       "Report frequencies must be greater than 0 GHz: -4 GHz given."},
      {"report frequency 0 GHz",
       flat,
       {1.0, LengthIn},
       {4.0, 0.0, 8.0, 9.0},
       "Report frequencies must be greater than 0 GHz: 0 GHz given."},
      {"report frequency NaN",
       flat,
       {1.0, LengthIn},
       {4.0, std::nan(""), 8.0, 9.0},
       "Report frequencies must be greater than 0 GHz: not a number given."},
      {"a DUT without measurements still shows the rows",
       {{QStringLiteral("L 1"), {}}},
       {1.0, LengthIn},
       {-4.0, 4.0, 8.0},
       "Report frequencies must be greater than 0 GHz: -4 GHz given."},
      // Each loss per inch is finite, their squares around the mean are not.
      {"length whose deviation overflows",
       {{QStringLiteral("L 1"), {flatLoss(0.5, 1.0), flatLoss(0.7, 1.0)}}},
       {1e-300, LengthIn},
       {2.0, 4.0, 6.0},
       "The trace length of 1e-300 in is too short: its loss per inch overflows."},
      {"length whose loss overflows",
       flat,
       {1e-310, LengthIn},
       {2.0, 4.0, 6.0},
       "The trace length of 1e-310 in is too short: its loss per inch overflows."},
      {"one report frequency",
       flat,
       {1.0, LengthIn},
       {4.0},
       "The loss table needs at least three report frequencies at or below 10 GHz, the highest "
       "frequency of every measurement; 1 given there."},
      {"two report frequencies left above the lowest",
       flat,
       {1.0, LengthIn},
       {0.005, 4.0, 1e-6, 8.0},
       "The loss table needs at least three report frequencies at or above 1 GHz, the lowest "
       "frequency of every measurement; 2 given there."},
      {"two report frequencies left inside the band",
       flat,
       {1.0, LengthIn},
       {0.5, 4.0, 8.0, 28.0},
       "The loss table needs at least three report frequencies from 1 GHz to 10 GHz, the band "
       "of every measurement; 2 given there."},
  };
  for (const Case& c : cases) {
    orim_test::ReportCapture reports;
    QString loss_csv, impedance_csv;
    // The impedance input is empty in every case, so an error can only come from the loss side or
    // the shared checks.
    EXPECT_EQ(orim_test::errorText([&] {
                deltaL1LGetTableCsvs(c.input, {}, c.length, c.report, loss_csv, impedance_csv);
              }),
              c.message)
        << c.name;
  }
  // The plot reads every point of the first measurement: the same length check.
  orim_test::widgetTestApp();
  // The plot needs the application object made just above.
  QSharedPointer<PlotWidget> plot(new PlotWidget(QStringLiteral("/test/dut_plot")));
  orim_test::ReportCapture reports;
  // The report list is empty here, so the length is the only thing that can be refused.
  EXPECT_EQ(orim_test::errorText([&] {
              deltaL1LBuildSdd21Plot(plot, "L 1", flat.value("L 1"), {0.0, LengthIn}, {}, false);
            }),
            length);
}

// Report frequencies come from a script or the settings text in any order, and the dialog
// accepts one twice: each row holds the loss at its own frequency.
TEST(DeltaL1LStatistics, ReportFrequenciesInAnyOrderAndRepeated) {
  const DeltaL1LDutMap input = {
      {QStringLiteral("L 1"), {slopedLoss(orim_test::linearFreqs(1e9, 0.5e9, 19))}}};
  // The loss is proportional to frequency, so a row that took another point's value would show it.
  // For {8, 4, 6} the first row must be 0.8 dB per inch; values handed out in sorted order would
  // put 0.4 there.
  for (const QVector<double>& report :
       {QVector<double>{8.0, 4.0, 6.0}, QVector<double>{4.0, 8.0, 4.0, 6.0},
        QVector<double>{5.0, 5.0, 5.0}}) {
    DeltaLReportTable loss, impedance;
    deltaL1LBuildStatisticsTable(input, {}, {2.0, LengthIn}, report, loss, impedance);
    // A header and a DUT name row come before the frequency rows. Repeated frequencies are not
    // merged: {5, 5, 5} gives three rows and also meets the minimum of three points.
    ASSERT_EQ(loss.size(), 2 + report.size());
    for (int i = 0; i < report.size(); ++i) {
      EXPECT_EQ(loss[2 + i][0].toString(), QString::number(report[i], 'f', 3) + " GHz");
      // These frequencies all lie on the 0.5 GHz grid of the sweep, so no interpolation error
      // enters and 1e-9 is enough.
      EXPECT_NEAR(loss[2 + i][1].toDouble(), 0.1 * report[i], 1e-9) << report[i];
    }
  }
}

// Below the band of every measurement the interpolation held the lowest point's loss flat and
// rows read "0.000 GHz": such frequencies are dropped as those above the band are, on a sweep
// from 1e7 Hz to 10 GHz.
TEST(DeltaL1LStatistics, ReportFrequenciesOutsideTheBandAreDropped) {
  // 1000 points in steps of 10 MHz, so the band runs from 0.01 to 10 GHz.
  const DeltaL1LDutMap input = {
      {QStringLiteral("L 1"), {slopedLoss(orim_test::linearFreqs(1e7, 1e7, 1000))}}};
  const struct {
    // Both band ends belong to the band: 0.01 and 10 GHz are kept, while 0.009 and 12 are dropped.
    // The points that stay keep the order in which they were given.
    QVector<double> report, kept;
  } cases[] = {
      {{0.005, 4.0, 8.0, 9.0}, {4.0, 8.0, 9.0}},
      {{1e-6, 0.005, 0.01, 4.0, 10.0}, {0.01, 4.0, 10.0}},
      {{4.0, 0.009, 8.0, 12.0, 6.0}, {4.0, 8.0, 6.0}},
  };
  for (const auto& c : cases) {
    DeltaLReportTable loss, impedance;
    deltaL1LBuildStatisticsTable(input, {}, {2.0, LengthIn}, c.report, loss, impedance);
    ASSERT_EQ(loss.size(), 2 + c.kept.size());
    for (int i = 0; i < c.kept.size(); ++i) {
      // The label shows three decimals, so the lowest kept point reads "0.010 GHz".
      EXPECT_EQ(loss[2 + i][0].toString(), QString::number(c.kept[i], 'f', 3) + " GHz");
      EXPECT_NEAR(loss[2 + i][1].toDouble(), 0.1 * c.kept[i], 1e-9) << c.kept[i];
    }
  }
}

TEST(DeltaL1LPlots, CurvesTitlesAxesAndCutOff) {
  orim_test::widgetTestApp();
  // The folder and a Touchstone extension are cut off in either letter case, and only the last dot
  // counts, so "a.b" survives. Other extensions stay part of the title.
  EXPECT_EQ(deltaL1LCurveTitle("dir/a.b.S4P"), QStringLiteral("a.b"));
  EXPECT_EQ(deltaL1LCurveTitle("a.b.s2p"), QStringLiteral("a.b"));
  EXPECT_EQ(deltaL1LCurveTitle("no extension.txt"), QStringLiteral("no extension.txt"));

  const DutTree tree;
  QSharedPointer<PlotWidget> plot(new PlotWidget(QStringLiteral("/test/dut_plot")));
  QVector<PortNetworkPtr> measurements = tree.input["DUT_A"];
  measurements.append(PortNetworkPtr());  // passed over
  deltaL1LBuildSdd21Plot(plot, QStringLiteral("L 1"), measurements, {5.0, LengthIn}, {}, false);
  // One curve for each of the two real measurements, then the deviation curve, which is appended
  // last. The null entry must add none.
  ASSERT_EQ(plot->getCurves().size(), 3u);
  EXPECT_EQ(plot->getSettings()->plot_title_text_, QStringLiteral("L 1 - SDD21"));
  QwtPlotCurve* deviation = plot->getCurves()[2].first;
  EXPECT_EQ(deviation->title().text(), QStringLiteral("SD_L 1"));
  // The deviation has its own axis on the right, apart from the loss curves.
  EXPECT_EQ(deviation->yAxis(), QwtPlot::yRight);
  EXPECT_EQ(deviation->symbol(), nullptr);
  // The deviation spans the whole sweep of the measurements, with x in GHz: 0.01 to 30.
  EXPECT_NEAR(deviation->sample(0).x(), 0.01, 1e-9);
  EXPECT_NEAR(deviation->sample(static_cast<int>(deviation->dataSize()) - 1).x(), 30.0, 1e-9);

  QSharedPointer<PlotWidget> tdr(new PlotWidget(QStringLiteral("/test/tdr_plot")));
  deltaL1LBuildTdrPlot(tdr, QStringLiteral("L 1"), tree.tdr["DUT_A"], {}, false);
  // Only the two measurements appear: this plot gets no deviation curve.
  ASSERT_EQ(tdr->getCurves().size(), 2u);
  const QwtScaleDiv& time_axis = tdr->getQwtPlot()->axisScaleDiv(QwtPlot::xBottom);
  EXPECT_EQ(time_axis.lowerBound(), 0.0);
  EXPECT_EQ(time_axis.upperBound(), 5.0);
  // A shorted end: the profile leaves the plot before the first sample above 300 ohm.
  PortNetworkPtr shorted(new PortNetwork());
  shorted->setMatrix(orim_test::makeMatrix(2, orim_test::linearFreqs(1e7, 1e7, 2000),
                                           [](int r, int c, double f) {
                                             // Port 1 and port 2 each send everything back after 2
                                             // ns with its sign unchanged, and nothing passes
                                             // between them. With a reflection r near 1, the
                                             // impedance ratio (1 + r) / (1 - r) grows without
                                             // bound, which drives the profile over the limit.
                                             const std::complex<double> delay =
                                                 std::polar(1.0, -2.0 * M_PI * f * 2e-9);
                                             return r == c ? delay : std::complex<double>(0.0);
                                           }),
                     true);
  deltaL1LBuildTdrPlot(tdr, QStringLiteral("L 1"), {timeOf(shorted)}, {}, false);
  QwtPlotCurve* open = tdr->getCurves()[0].first;
  // Without this check an empty curve would pass the loop below with nothing tested.
  ASSERT_GT(open->dataSize(), 0u);
  for (size_t i = 0; i < open->dataSize(); ++i)
    ASSERT_LE(std::abs(open->sample(static_cast<int>(i)).y()), 300.0);

  // An empty DUT name clears the plot even though measurements are given. The widget still holds
  // the curve of the previous call, so this also checks that old curves are removed and the title
  // falls back to the bare one.
  deltaL1LBuildTdrPlot(tdr, QString(), tree.tdr["DUT_A"], {}, false);
  EXPECT_TRUE(tdr->getCurves().empty());
  EXPECT_EQ(tdr->getSettings()->plot_title_text_, QStringLiteral("TDR"));
}

TEST(DeltaL1LReport, PlotFilesAndTheirNames) {
  orim_test::widgetTestApp();
  const DutTree tree;
  QTemporaryDir folder;
  // The second name contains a slash, which must not turn into a subfolder when it becomes part of
  // a file name.
  const DeltaL1LDutMap input = {{QStringLiteral("L 1"), tree.input["DUT_A"]},
                                {QStringLiteral("a/b"), tree.input["DUT_B"]}};
  // The folder "new" does not exist yet, so the saver has to create it. An empty text is its
  // success result.
  ASSERT_EQ(deltaL1LSavePlotCsvs(QStringLiteral("/test"), folder.filePath("new"), input, {},
                                 {5.0, LengthIn}),
            QString());
  QFile sdd21(folder.filePath("new/L 1 - SDD21.csv"));
  ASSERT_TRUE(sdd21.open(QIODevice::ReadOnly));
  // The deviation column comes first here although the plot holds that curve last. Each curve
  // brings its own frequency column, so the curves need not share a sweep.
  EXPECT_EQ(sdd21.readLine(),
            "\"Frequency (GHz)\",\"SD_L 1\",\"Frequency (GHz)\",\"meas_1\",\"Frequency "
            "(GHz)\",\"meas_2\"\n");
  QFile tdr(folder.filePath("new/L 1 - TDR.csv"));
  ASSERT_TRUE(tdr.open(QIODevice::ReadOnly));
  // No time networks were passed, so the TDR file is still written but holds only an empty line.
  EXPECT_EQ(tdr.readAll(), "\n");
  EXPECT_TRUE(QFile::exists(folder.filePath("new/a_b - SDD21.csv")));
  // Two DUTs with two plots each, and nothing else left in the folder.
  EXPECT_EQ(QDir(folder.filePath("new")).entryList(QDir::Files).size(), 4);
  // Each character that is not allowed, the tab included, becomes one underscore, so the name
  // keeps its length.
  EXPECT_EQ(deltaL1LPlotFileName(QStringLiteral("x\\y:z*?\"<>|\t")),
            QStringLiteral("x_y_z_______"));

  // A folder that cannot be made: the writer's error, no file.
  QFile blocker(folder.filePath("blocker"));
  // An ordinary file now stands where the path below needs a folder, so "blocker/out" cannot be
  // created.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // Only the start of the message is compared, because what follows it can vary with the temporary
  // folder.
  EXPECT_TRUE(deltaL1LSavePlotCsvs(QStringLiteral("/test"), folder.filePath("blocker/out"), input,
                                   {}, {5.0, LengthIn})
                  .startsWith(QStringLiteral("Cannot save to file: ")));
}
