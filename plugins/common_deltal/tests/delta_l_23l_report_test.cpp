/*
 * Checks the DeltaL23L report tables, frequency filter and plot files on three synthetic traces
 * whose true loss comes from a line model. ThreeTraces builds the traces and runs the real 2L
 * calculation on each pair, so the tables are tested together with the numbers they are fed.
 * Results, labels and lengths are matched by position, which makes the order of traces and pairs
 * part of each test. Refused input is read back as error text through thrownBy.
 */
#include "core/delta_l/delta_l_deembedding.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/common_deltal/delta_l_23l_report_plots.h"
#include "plugins/common_deltal/delta_l_23l_report_tables.h"
#include "testing/delta_l_traces.h"
#include "testing/report_capture.h"
#include "testing/widgets/widget_test_env.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <qwt_plot_curve.h>

#include <cmath>
#include <functional>

namespace {

using Core::PortNetwork;
using Core::PortNetworkPtr;

// Three 4-port pairs of 10, 5 and 2 in on 10 MHz .. `top_hz`, their 3L
// results in pair order and the lengths of the traces.
struct ThreeTraces {
  DeltaLResultList inputs, results;
  orim_test::DeltaLLineModel model;

  // The defaults reach 40 GHz, beyond every point of kReport. Tests pass a lower top frequency
  // when report points should fall outside the data or a fit should fail.
  explicit ThreeTraces(double top_hz = 40e9, int points = 2000) {
    const std::vector<double> hz = orim_test::evenlySpacedHz(1e7, top_hz, points);
    // The order must match kTen, kFive and kTwo, which the tests pass as the lengths of traces 1,
    // 2 and 3.
    for (double inches : {10.0, 5.0, 2.0}) {
      PortNetworkPtr trace(new PortNetwork());
      trace->setMatrix(orim_test::deltaLFourPortTrace(model, inches, hz, true), true);
      trace->setPortOrder(PortNetwork::PortOrderOddEven);
      inputs.append(trace);
    }
    // The pairs are L1-L2, L2-L3 and L1-L3, with the longer trace first, so the length differences
    // are 5, 3 and 8 in. The reports label results by position, so another order here would put
    // losses under the wrong pair.
    for (auto pair : {std::make_pair(0, 1), std::make_pair(1, 2), std::make_pair(0, 2)}) {
      PortNetworkPtr result(new PortNetwork());
      Core::calculateDeltaL2L(inputs[pair.first], inputs[pair.second], result);
      results.append(result);
    }
  }
};

const LengthValue kTen{10.0, LengthIn}, kFive{5.0, LengthIn}, kTwo{2.0, LengthIn};
const QList<double> kReport = {4.0, 8.0, 12.89, 16.0, 28.0};

std::string thrownBy(const std::function<void()>& action) {
  orim_test::ReportCapture reports;
  return orim_test::errorText(action);
}

}  // namespace

TEST(DeltaL23LReport, TraceAndImpedanceTables) {
  const ThreeTraces traces;
  const DeltaLReportTable trace_table =
      deltaL23LBuildTraceReportTable(traces.results, kTen, kFive, kTwo);
  // The effective length is the DUT length minus the reference length, for example 10 - 2 = 8 for
  // L1-L3. Whole numbers are written without decimals.
  EXPECT_EQ(deltaLTableToCsvText(trace_table),
            "\"\",\"DUT Length (in)\",\"Ref. Length (in)\",\"Effective Length (in)\"\n"
            "\"L1-L2\",10,5,5\n\"L2-L3\",5,2,3\n\"L1-L3\",10,2,8\n");
  // One result (or a null third) is 2L: one row; 2 in against 5 in is -3.
  const DeltaLResultList two = {traces.results[0], traces.results[1], PortNetworkPtr()};
  // The null third result makes this 2L, so the second result and the third length add no row. The
  // sign of the difference is kept: 2 - 5 = -3.
  const DeltaLReportTable short_table = deltaL23LBuildTraceReportTable(two, kTwo, kFive, kTen);
  ASSERT_EQ(short_table.size(), 2);
  EXPECT_EQ(short_table[1], QVector<QVariant>({QStringLiteral("L1-L2"), 2.0, 5.0, -3.0}));

  // The impedances come from the traces alone, so an empty result list is enough.
  const DeltaLReportTable impedance =
      deltaL23LBuildImpedanceReportTable(traces.inputs, DeltaLResultList());
  ASSERT_EQ(impedance.size(), 2);
  EXPECT_EQ(impedance[0][2].toString(), QString::fromUtf8("Z of Trace 3 (\u03a9)"));
  // The expected value for each trace is twice the model's lineOhm, within 0.6 ohm.
  for (const QVariant& z : impedance[1]) EXPECT_NEAR(z.toDouble(), 2.0 * traces.model.lineOhm, 0.6);
}

TEST(DeltaL23LReport, FrequencyTableRatesEveryPairAtTheKeptPoints) {
  const ThreeTraces traces;
  const DeltaLReportTable table =
      deltaL23LBuildFreqReportTable(traces.results, kReport, FrequencyGHz, kTen, kFive, kTwo);
  // After the header, each frequency takes four rows: one naming it and one for each of the three
  // pairs. With five frequencies that makes 21 rows.
  ASSERT_EQ(table.size(), 1 + 4 * kReport.size());
  EXPECT_EQ(table[0], QVector<QVariant>(
                          {QString(), QStringLiteral("Uncertainty (%)"), QStringLiteral("dB/in")}));
  EXPECT_EQ(table[1][1].toString(), QStringLiteral("4.00 GHz"));
  // Frequency j has its name in row 1 + 4j and its pairs in rows 2 + 4j to 4 + 4j, so 12.89 GHz (j
  // = 2) is named in row 9.
  EXPECT_EQ(table[1 + 4 * 2][1].toString(), QStringLiteral("12.89 GHz"));
  for (int j = 0; j < kReport.size(); ++j) {
    const double expected = traces.model.lossDbPerInch(kReport[j] * 1e9);
    for (int k = 0; k < 3; ++k) {
      const QVector<QVariant>& row = table[2 + 4 * j + k];
      EXPECT_EQ(row[0].toString(), deltaL23LPairLabel(k));
      EXPECT_LT(row[1].toDouble(), 1.0) << kReport[j];
      // The loss per inch belongs to the line and not to the length, so all three pairs must meet
      // the same model value within 2 %.
      EXPECT_NEAR(row[2].toDouble() / expected, 1.0, 0.02) << kReport[j] << " " << k;
    }
  }
  // Lengths in mm give the same table (up to the eight digits of the inch factor).
  const DeltaLReportTable metric =
      deltaL23LBuildFreqReportTable(traces.results, kReport, FrequencyGHz, {254.0, LengthMm},
                                    {127.0, LengthMm}, {50.8, LengthMm});
  // The loops below index both tables alike, so their sizes must agree first.
  ASSERT_EQ(metric.size(), table.size());
  for (int r = 0; r < table.size(); ++r)
    for (int c = 0; c < table[r].size(); ++c) {
      // Texts and empty cells must match exactly. Numbers get a relative tolerance plus a fixed
      // 1e-4, which keeps the check usable for values near zero.
      if (table[r][c].userType() == QMetaType::Double) {
        EXPECT_NEAR(metric[r][c].toDouble(), table[r][c].toDouble(),
                    1e-4 + 1e-6 * std::abs(table[r][c].toDouble()));
      } else {
        EXPECT_EQ(metric[r][c], table[r][c]);
      }
    }

  // Results ending at 20 GHz keep 20 and drop 28, in the given order.
  const ThreeTraces low(20e9, 1000);
  // 20 GHz is the last point of the data and counts as inside it.
  EXPECT_EQ(deltaL23LFilterFreqPoints({16.0, 4.0, 28.0, 20.0}, FrequencyGHz, low.results),
            QList<double>({16.0, 4.0, 20.0}));
  // Without results no frequency row is made and the header stands alone.
  EXPECT_EQ(
      deltaL23LBuildFreqReportTable(DeltaLResultList(), kReport, FrequencyGHz, kTen, kFive, kTwo)
          .size(),
      1);
}

TEST(DeltaL23LReport, EqualLengthsAndUnknownPairsAreRefused) {
  orim_test::widgetTestApp();
  const ThreeTraces traces(20e9, 400);
  const std::string same = "The traces of L2-L3 have the same length.";
  // Traces 2 and 3 are both given as 5 in, so the length difference of L2-L3 is 0 and a loss per
  // inch would mean dividing by zero. The other two pairs are valid, and the message names the one
  // that is not.
  EXPECT_EQ(thrownBy([&] {
              deltaL23LBuildFreqReportTable(traces.results, kReport, FrequencyGHz, kTen, kFive,
                                            kFive);
            }),
            same);
  QSharedPointer<PlotWidget> plot(new PlotWidget(QStringLiteral("/test/uncertainty_plot")));
  DeltaLCurveSettingsList looks;
  // Pair 1 is L2-L3, so the plot must refuse it with the same text as the table.
  EXPECT_EQ(thrownBy([&] {
              deltaL23LBuildUncertaintyPlot(plot, traces.results, kReport, FrequencyGHz, kTen,
                                            kFive, kFive, 1, looks, false);
            }),
            same);
  // The lengths are good here, so only the pair is at fault: the valid indices are 0 to 2.
  EXPECT_EQ(thrownBy([&] {
              deltaL23LBuildUncertaintyPlot(plot, traces.results, kReport, FrequencyGHz, kTen,
                                            kFive, kTwo, 3, looks, false);
            }),
            "Unknown trace pair 3.");
}

// A trace length that is NaN, 0, negative or not a number (a script's "abc") made "nan" and
// "inf" rows; the lengths of the pairs a table reads must be positive numbers.
TEST(DeltaL23LReport, LengthsThatAreNotPositiveNumbersAreRefused) {
  const ThreeTraces traces(20e9, 400);
  const std::string message = "The trace length must be greater than zero.";
  const LengthValue nan{std::nan(""), LengthIn}, zero{0.0, LengthIn}, negative{-2.0, LengthIn};
  struct Case {
    const char* name;
    LengthValue trace1, trace2, trace3;
  };
  // With three results each length is used by two pairs, so one bad value in any position must be
  // refused by both tables.
  const Case cases[] = {
      {"NaN first", nan, kFive, kTwo},
      {"zero first", zero, kFive, kTwo},
      {"negative third", kTen, kFive, negative},
      {"infinite second", kTen, {INFINITY, LengthIn}, kTwo},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(thrownBy([&] {
                deltaL23LBuildTraceReportTable(traces.results, c.trace1, c.trace2, c.trace3);
              }),
              message)
        << c.name;
    EXPECT_EQ(thrownBy([&] {
                deltaL23LBuildFreqReportTable(traces.results, kReport, FrequencyGHz, c.trace1,
                                              c.trace2, c.trace3);
              }),
              message)
        << c.name;
  }
  // 2L reads traces 1 and 2 only: the third length is free.
  const DeltaLResultList two = {traces.results[0]};
  // A single result needs only the pair L1-L2, so a zero third length is accepted, while a zero
  // first length in the next call is still refused.
  EXPECT_EQ(deltaL23LBuildTraceReportTable(two, kTen, kFive, zero).size(), 2);
  EXPECT_EQ(thrownBy([&] { deltaL23LBuildTraceReportTable(two, zero, kFive, kTwo); }), message);
}

TEST(DeltaL23LReport, PlotDataFilesListCurvesThenMarkers) {
  orim_test::widgetTestApp();
  const ThreeTraces traces(40e9, 1000);
  QTemporaryDir folder;
  const QString uncertainty = folder.filePath(QStringLiteral("new/uncertainty.csv"));
  // The last argument picks pair 1, L2-L3. The folder "new" does not exist before this call.
  ASSERT_EQ(deltaL23LSaveUncertaintyPlotData(QStringLiteral("/test"), uncertainty, traces.results,
                                             {4.0, 12.89}, kTen, kFive, kTwo, 1),
            QString());
  QFile file(uncertainty);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray header = file.readLine();
  // The two curves bring a frequency column each. The markers follow, 12.89 before 4.00 GHz, which
  // is their order as text and not as numbers.
  EXPECT_TRUE(
      header.startsWith("\"Frequency (GHz)\",\"Fitted\",\"Frequency (GHz)\","
                        "\"Insertion Loss\",\"Uncertainty @12.89GHz"))
      << header.toStdString();
  // A missing 4.00 GHz marker gives index -1 and fails this check as well.
  EXPECT_GT(header.indexOf("@4.00GHz"), header.indexOf("@12.89GHz"));

  const QString loss = folder.filePath(QStringLiteral("loss.csv"));
  ASSERT_EQ(deltaL23LSaveInsertionLossPlotData(QStringLiteral("/test"), loss, traces.results, kTen,
                                               kFive, kTwo),
            QString());
  QFile loss_file(loss);
  ASSERT_TRUE(loss_file.open(QIODevice::ReadOnly));
  // The columns run L1-L2, L1-L3, L2-L3, which differs from the pair order of the results.
  EXPECT_EQ(loss_file.readLine(),
            "\"Frequency (GHz)\",\"L1-L2\",\"Frequency (GHz)\",\"L1-L3\",\"Frequency "
            "(GHz)\",\"L2-L3\"\n");

  // After a failed fit (data below 10 GHz) the loss curve stands alone.
  const ThreeTraces low(9e9, 300);
  QSharedPointer<PlotWidget> plot(new PlotWidget(QStringLiteral("/test/uncertainty_plot")));
  DeltaLCurveSettingsList looks;
  deltaL23LBuildUncertaintyPlot(plot, low.results, {4.0}, FrequencyGHz, kTen, kFive, kTwo, 0, looks,
                                false);
  // Neither the fitted curve nor a marker for 4 GHz may appear, although 4 GHz lies inside the
  // data.
  ASSERT_EQ(plot->getCurves().size(), 1u);
  EXPECT_EQ(plot->getCurves()[0].first->title().text(), QStringLiteral("Insertion Loss"));
}
