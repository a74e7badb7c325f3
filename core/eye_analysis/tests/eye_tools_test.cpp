// The eye measurements on small hand-made traces.
#include "core/eye_analysis/eye_tools.h"
#include "testing/log_capture.h"
#include "testing/report_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using Core::EyeTrace;

// A clean eye over two UIs of 1 (x 0 .. 2): level `low` or `high`, linear
// edges of 0.3 centred on x = 0.5 and 1.5, 100 points per trace.
EyeTrace trace(double first, double middle, double last, double low = 0.0, double high = 0.5) {
  EyeTrace t;
  auto level = [&](double x) {
    auto edge = [](double x, double c, double a, double b) {
      const double u = std::min(std::max((x - (c - 0.15)) / 0.3, 0.0), 1.0);
      return a + (b - a) * u;
    };
    return x < 1.0 ? edge(x, 0.5, first, middle) : edge(x, 1.5, middle, last);
  };
  for (int i = 0; i < 100; ++i) {
    const double x = 0.007 + i * 0.02;  // no sample on the eye centre
    t.append(QPointF(x, low + (high - low) * level(x)));
  }
  return t;
}

QVector<EyeTrace> cleanEye() {
  QVector<EyeTrace> traces;
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b)
      for (int c = 0; c < 2; ++c) traces.append(trace(a, b, c));
  return traces;
}

TEST(EyeTools, LevelCrossingsMatchTheScanLevelByLevel) {
  std::mt19937 random(3);
  std::normal_distribution<double> noise(0.0, 0.02);
  QVector<EyeTrace> traces = cleanEye();
  for (EyeTrace& t : traces)
    for (QPointF& p : t) p.setY(p.y() + noise(random));
  traces.append(EyeTrace{{0, 0.25}, {0.1, 0.25}, {0.2, 0.3}});  // flat and touching segments
  QVector<double> levels;
  for (double k = -0.05; k < 0.55; k += 0.012) levels.append(k);
  levels.append(0.25);
  const QVector<QVector<double>> fast = Core::collectEyeLevelCrossings(traces, levels);
  ASSERT_EQ(fast.size(), levels.size());
  for (int m = 0; m < levels.size(); ++m) {
    QVector<double> direct;
    const double k = levels[m];
    for (const EyeTrace& t : traces)
      for (int j = 0; j + 1 < t.size(); ++j)
        if ((t[j + 1].y() - k) * (t[j].y() - k) < 0)
          direct.append(t[j].x() +
                        (t[j + 1].x() - t[j].x()) * (k - t[j].y()) / (t[j + 1].y() - t[j].y()));
    EXPECT_EQ(fast[m], direct) << "level " << m;
  }
}

TEST(EyeTools, MeasurementCases) {
  struct Outcome {
    double width, height, level1, level0, snr;
  };
  struct Case {
    const char* name;
    QVector<EyeTrace> traces;
    Outcome expected;
  };
  QVector<EyeTrace> open_eye = cleanEye();
  // Levels 0 and 0.5 without noise: sigmas 0, SNR infinite, the height line
  // from 0 to 0.5; the width line between the edges' outer samples at mid.
  const double inf = std::numeric_limits<double>::infinity();
  EyeTrace flat_trace;
  for (int i = 0; i < 20; ++i) flat_trace.append(QPointF(i * 0.1, 0.2));
  QVector<EyeTrace> flat{flat_trace};
  const Case cases[] = {
      {"clean eye", open_eye, {1.0, 0.5, 0.5, 0.0, inf}},
      // No level of the middle band is crossed: both lines stay zero, levels
      // fall back to the middle and the SNR to 0.
      {"no crossing", flat, {0.0, 0.0, 0.2, 0.2, 0.0}},
  };
  orim_test::MessageLog messages;
  for (const Case& c : cases) {
    QLineF width, height;
    double l1 = -1, l0 = -1, snr = -1;
    Core::getEyeParameters(c.traces, width, height, l1, l0, snr);
    EXPECT_NEAR(width.x2() - width.x1(), c.expected.width, 0.03) << c.name;
    EXPECT_NEAR(height.y2() - height.y1(), c.expected.height, 1e-12) << c.name;
    EXPECT_NEAR(l1, c.expected.level1, 1e-12) << c.name;
    EXPECT_NEAR(l0, c.expected.level0, 1e-12) << c.name;
    EXPECT_EQ(snr, c.expected.snr) << c.name;
  }
  EXPECT_EQ(messages.lines.first(), "Level 1 = 0.5 .");
  EXPECT_EQ(messages.lines.size(), 8);
  EXPECT_EQ(messages.lines[4].left(19), "Left edge center = ");
}

TEST(EyeTools, TooFewSamplesAreRefused) {
  QLineF width, height;
  double l1, l0, snr;
  orim_test::ReportCapture reports;
  // One pulse and one low trace: the levels are told apart, but only one
  // sample lies near the middle level on each edge.
  const QVector<EyeTrace> sparse{trace(0, 1, 0), trace(0, 0, 0)};
  EXPECT_EQ(
      orim_test::errorText([&] { Core::getEyeParameters(sparse, width, height, l1, l0, snr); }),
      "The sequence is not long enough for eye diagram calculation, please increase the "
      "value of bits.");
  EXPECT_EQ(orim_test::errorText([&] { Core::getEyeParameters({}, width, height, l1, l0, snr); }),
            "The sequence is not long enough for eye diagram calculation, please increase the "
            "value of bits.");
}

TEST(EyeTools, RiseFallAndJitterOfTheCleanEye) {
  const QVector<EyeTrace> traces = cleanEye();
  double rise = 0, fall = 0;
  // Edges of 0.3 centred at 0.5: 10 % to 90 % takes 0.24.
  Core::calculateEyeRiseFallTime(traces, 0.0, 0.5, 1.0, 1.0, rise, fall);
  EXPECT_NEAR(rise, 0.24, 1e-9);
  EXPECT_NEAR(fall, 0.24, 1e-9);
  // With the centre moved left no high-level crossing lies before b1.
  Core::calculateEyeRiseFallTime(traces, 0.0, 0.5, 0.4, 1.0, rise, fall);
  EXPECT_TRUE(std::isnan(fall));
  const QLineF width(0.65, 0.25, 1.35, 0.25);
  EXPECT_NEAR(Core::calculateEyeJitter(traces, width), 0.0, 1e-12);
  // A single-point trace adds nothing; no crossing right of the middle makes
  // the right spread negative and the left one decides.
  QVector<EyeTrace> left_only{EyeTrace{{0.0, 0.0}, {0.4, 1.0}, {0.45, 0.0}}, EyeTrace{{3.0, 9.0}}};
  EXPECT_NEAR(Core::calculateEyeJitter(left_only, QLineF(1.0, 0.5, 1.0, 0.5)), 0.425 - 0.2, 1e-12);
}

}  // namespace
