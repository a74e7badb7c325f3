/*
 * Measures a folded eye, treating each trace as straight segments between samples and
 * interpolating where a segment crosses a level. getEyeParameters comes first: it finds the widest
 * gap between crossings near mid height, takes the centre of that gap as the sampling instant, and
 * derives the levels and their spreads from the samples around it. The rise and fall times need
 * those levels and a centre, and the jitter needs the eye-width line, so both follow it. Nothing
 * is kept between calls; results leave through reference parameters and return values.
 */
#include "core/eye_analysis/eye_tools.h"

#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <QCoreApplication>
#include <QPair>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Core {

namespace {

// The context string is the key of the translation lookup; without a translation Qt returns the
// text itself.
QString tr(const char* text) {
  return QCoreApplication::translate("Core::EyeTools", text);
}

void info(const char* text, double value) {
  // The text needs a %1 for the value, which QString::number shortens to six significant digits.
  emitMessageOutput(MessageLevel::Info, tr(text).arg(QString::number(value)));
}

double mean(const QVector<double>& v) {
  double sum = 0.0;
  for (double x : v) sum += x;
  return sum / v.size();
}

// Sample standard deviation about the given mean m. It divides by n - 1, so callers first make
// sure of two values.
double sigma(const QVector<double>& v, double m) {
  double sum = 0.0;
  for (double x : v) sum += (x - m) * (x - m);
  return std::sqrt(sum / (v.size() - 1));
}

// Halves upward, for negative values too.
int roundHalfUp(double r) {
  // -2.5 becomes floor(-2.0) = -2, where std::round would give -3.
  return static_cast<int>(std::floor(r + 0.5));
}

double clamp(double v, double lo, double hi) {
  return std::min(std::max(v, lo), hi);
}

[[noreturn]] void tooShort() {
  PELZO_THROW_RUNTIME_ERROR(
      tr("The sequence is not long enough for eye diagram calculation, "
         "please increase the value of bits."));
}

}  // namespace

QVector<QVector<double>> collectEyeLevelCrossings(const QVector<EyeTrace>& traces,
                                                  const QVector<double>& levels) {
  QVector<QVector<double>> out(levels.size());
  // The levels in ascending order with their places: a segment finds the
  // levels it spans by two binary searches, and each candidate is tested
  // with the exact crossing rule, so the lists match a scan level by level.
  QVector<QPair<double, int>> sorted;
  // NaN has no place in a sorted order and would upset the binary searches; the list of such a
  // level stays empty.
  for (int m = 0; m < levels.size(); ++m)
    if (!std::isnan(levels[m]))
      sorted.append({levels[m], m});
  std::sort(sorted.begin(), sorted.end());
  QVector<double> values;
  for (const auto& entry : sorted) values.append(entry.first);
  for (const EyeTrace& trace : traces) {
    for (int j = 0; j + 1 < trace.size(); ++j) {
      const QPointF& a = trace[j];
      const QPointF& b = trace[j + 1];
      const double lo = std::min(a.y(), b.y());
      const double hi = std::max(a.y(), b.y());
      // Drops flat segments and also those with NaN ends, for which the comparison is false.
      if (!(lo < hi))
        continue;
      // upper_bound skips levels equal to lo and lower_bound stops before those equal to hi, so
      // only levels strictly inside the segment remain. From (0, 0) to (2, 1), level 0.25 is
      // crossed at x = 2 * 0.25 / 1 = 0.5.
      const auto first = std::upper_bound(values.begin(), values.end(), lo);
      const auto last = std::lower_bound(first, values.end(), hi);
      for (auto it = first; it != last; ++it) {
        const int m = sorted[static_cast<int>(it - values.begin())].second;
        const double k = levels[m];
        if ((b.y() - k) * (a.y() - k) < 0.0)
          out[m].append(a.x() + (b.x() - a.x()) * (k - a.y()) / (b.y() - a.y()));
      }
    }
  }
  return out;
}

void getEyeParameters(const QVector<EyeTrace>& res, QLineF& eye_width, QLineF& eye_height,
                      double& level1, double& level0, double& snr) {
  // A pattern of a few bits folds into no complete window at all.
  if (res.empty() || res.at(0).empty())
    tooShort();
  eye_width = QLineF(0, 0, 0, 0);
  eye_height = QLineF(0, 0, 0, 0);

  double x_min = res[0][0].x(), x_max = x_min, y_min = res[0][0].y(), y_max = y_min;
  for (const EyeTrace& trace : res)
    for (const QPointF& p : trace) {
      x_min = std::min(x_min, p.x());
      x_max = std::max(x_max, p.x());
      y_min = std::min(y_min, p.y());
      y_max = std::max(y_max, p.y());
    }
  const double dx = (x_max - x_min) / 200.0;
  const double dy = (y_max - y_min) / 50.0;
  const double mid = (y_min + y_max) / 2.0;

  QVector<double> levels;
  for (double k = y_min; k < y_max; k += dy) levels.append(k);
  const int level_count = levels.size();
  // Only the middle band of levels takes part in the width search.
  const int band_from = static_cast<int>(0.4 * level_count);
  // The loop above gives 50 levels, or 51 when rounding adds one; either way the band is 20 to 29.
  // A flat signal gives no levels and an empty band.
  const int band_to = static_cast<int>(0.6 * level_count);
  QVector<QVector<double>> crossings =
      collectEyeLevelCrossings(res, levels.mid(band_from, std::max(band_to - band_from, 0)));
  for (int m = band_from; m < band_to; ++m) {
    QVector<double>& list = crossings[m - band_from];
    if (list.size() < 2)
      continue;
    std::sort(list.begin(), list.end());
    const double y = y_min + m * dy;
    QLineF candidate(list[0], y, list[1], y);
    // Looks for the widest gap between neighbouring crossings. Crossings at 50, 52, 150 and 153 ps
    // give the line from 52 to 150. Of equal gaps the first is kept, and likewise the lowest level
    // below.
    for (int i = 1; i + 1 < list.size(); ++i)
      if (list[i + 1] - list[i] > candidate.x2() - candidate.x1())
        candidate = QLineF(list[i], y, list[i + 1], y);
    if (candidate.x2() - candidate.x1() > eye_width.x2() - eye_width.x1())
      eye_width = candidate;
  }

  const double x_c = (eye_width.x1() + eye_width.x2()) / 2.0;
  // False for the zero-length line left when no gap was found; the height line then stays at x =
  // 0.
  if (x_c < eye_width.x2()) {
    QVector<double> heights;
    for (const EyeTrace& trace : res)
      for (int j = 0; j + 1 < trace.size(); ++j) {
        const QPointF& a = trace[j];
        const QPointF& b = trace[j + 1];
        if ((b.x() - x_c) * (a.x() - x_c) < 0.0)
          heights.append(a.y() + (b.y() - a.y()) * (x_c - a.x()) / (b.x() - a.x()));
      }
    std::sort(heights.begin(), heights.end());
    if (heights.size() >= 2) {
      QLineF candidate(x_c, heights[0], x_c, heights[1]);
      for (int j = 1; j + 1 < heights.size(); ++j)
        if (heights[j + 1] - heights[j] > candidate.y2() - candidate.y1())
          candidate = QLineF(x_c, heights[j], x_c, heights[j + 1]);
      if (candidate.y2() - candidate.y1() > eye_height.y2() - eye_height.y1())
        eye_height = candidate;
    }
  }

  // Turns the centre into a sample index, taking the window as 100 steps: a centre of 99 ps in a
  // range of 198 ps gives dx = 0.99 and c = 50. With 100 samples w is 5, so columns 45 to 54 are
  // used.
  const int c = roundHalfUp(eye_height.x1() / (2.0 * dx));
  const int w = roundHalfUp(0.05 * res[0].size());
  // The columns do not fit into the first trace, as when no opening left c at 0. This is reported
  // as equal levels and an SNR of 0, not as an error.
  if (c - w < 0 || res[0].size() < c + w) {
    level1 = level0 = mid;
    snr = 0.0;
    return;
  }

  QVector<double> ones, zeros;
  for (const EyeTrace& trace : res)
    // A trace shorter than the first one lacks some samples; they are skipped.
    for (int j = c - w; j < c + w && j < trace.size(); ++j)
      (trace[j].y() > mid ? ones : zeros).append(trace[j].y());
  // Both sigmas divide by n - 1, so each level needs two samples.
  if (ones.size() < 2 || zeros.size() < 2)
    tooShort();
  const double l1 = mean(ones), l0 = mean(zeros);
  const double s1 = sigma(ones, l1), s0 = sigma(zeros, l0);
  // From here the height is a statistical one and replaces the gap found above. Levels 0.8 and 0.2
  // with sigmas of 0.05 give a line from 0.35 to 0.65 and an SNR of 6. When the three-sigma limits
  // overlap, the eye counts as closed and the line shrinks to a point at mid level.
  if (l0 + 3 * s0 > l1 - 3 * s1) {
    eye_height.setLine(eye_height.x1(), mid, eye_height.x2(), mid);
  } else {
    eye_height.setLine(eye_height.x1(), clamp(l0 + 3 * s0, y_min, y_max), eye_height.x2(),
                       clamp(l1 - 3 * s1, y_min, y_max));
  }
  level1 = l1;
  level0 = l0;
  // Two sigmas of zero, a signal without any spread, make this infinite.
  snr = (l1 - l0) / (s0 + s1);
  info("Level 1 = %1 .", l1);
  info("Level 0 = %1 .", l0);
  info("sigma 1 = %1 .", s1);
  info("sigma 0 = %1 .", s0);

  // Collects the samples within two level steps of the width line, on either side of the centre
  // column, as the two edges. These are sample times, not interpolated crossings, and column c
  // itself belongs to neither side.
  const double y_w = eye_width.y1();
  QVector<double> left, right;
  for (const EyeTrace& trace : res)
    for (int k = 0; k + 1 < trace.size(); ++k) {
      const double y = trace[k].y();
      if (y_w - 2 * dy < y && y < y_w + 2 * dy) {
        if (k < c)
          left.append(trace[k].x());
        else if (k > c)
          right.append(trace[k].x());
      }
    }
  // The levels, the SNR and the height line have already been written when this throws.
  if (left.size() < 2 || right.size() < 2)
    tooShort();
  const double ml = mean(left), mr = mean(right);
  const double sl = sigma(left, ml), sr = sigma(right, mr);
  // Same three-sigma rule as for the height: overlapping edges shrink the width line to a point at
  // the sampling instant.
  if (ml + 3 * sl > mr - 3 * sr) {
    eye_width.setLine(eye_height.x1(), eye_width.y1(), eye_height.x1(), eye_width.y2());
  } else {
    eye_width.setLine(clamp(ml + 3 * sl, 0.0, x_max), eye_width.y1(),
                      clamp(mr - 3 * sr, 0.0, x_max), eye_width.y2());
  }
  info("Left edge center = %1 .", ml);
  info("Right edge center = %1 .", mr);
  info("sigma left = %1 .", sl);
  info("sigma right = %1 .", sr);
}

void calculateEyeRiseFallTime(const QVector<EyeTrace>& traces, double level0, double level1,
                              double x_centre, double rate, double& rise, double& fall) {
  const double high = 0.1 * level0 + 0.9 * level1;
  const double low = 0.9 * level0 + 0.1 * level1;
  // b1 is half a UI before the centre, where an edge is expected, and b2 shuts out the next edge.
  // At 10 Gbps and a centre of 100 ps they are 50 and 116.7 ps. A crossing exactly on b1 or b2 is
  // dropped.
  const double b1 = x_centre - 0.5 / rate;
  const double b2 = x_centre + (1.0 / rate) / 6.0;
  double a_high = 0, b_high = 0, a_low = 0, b_low = 0;
  int na_high = 0, nb_high = 0, na_low = 0, nb_low = 0;
  auto add = [&](double x, double& a, int& na, double& b, int& nb) {
    if (x < b1) {
      a += x;
      ++na;
    } else if (b1 < x && x < b2) {
      b += x;
      ++nb;
    }
  };
  for (const EyeTrace& trace : traces)
    for (int j = 0; j + 1 < trace.size(); ++j) {
      const QPointF& p = trace[j];
      const QPointF& q = trace[j + 1];
      if ((q.y() - high) * (p.y() - high) < 0.0)
        add(p.x() + (q.x() - p.x()) * (high - p.y()) / (q.y() - p.y()), a_high, na_high, b_high,
            nb_high);
      if ((q.y() - low) * (p.y() - low) < 0.0)
        add(p.x() + (q.x() - p.x()) * (low - p.y()) / (q.y() - p.y()), a_low, na_low, b_low,
            nb_low);
    }
  // An empty group is 0 / 0: not a number.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto avg = [nan](double sum, int n) { return n > 0 ? sum / n : nan; };
  // Each time is the distance between the two group means at a single level, low for rise and high
  // for fall. Low crossings at 38 and 62 ps give a rise of 24 ps.
  rise = avg(b_low, nb_low) - avg(a_low, na_low);
  fall = avg(b_high, nb_high) - avg(a_high, na_high);
}

double calculateEyeJitter(const QVector<EyeTrace>& traces, const QLineF& eye_width) {
  double y_min = 0, y_max = 0, x_max = 0;
  if (!traces.isEmpty() && !traces[0].isEmpty()) {
    y_min = y_max = traces[0][0].y();
  }
  for (const EyeTrace& trace : traces) {
    if (trace.size() < 2)
      continue;
    for (const QPointF& p : trace) {
      y_min = std::min(y_min, p.y());
      y_max = std::max(y_max, p.y());
      x_max = std::max(x_max, p.x());
    }
  }
  const double o = (y_min + y_max) / 2.0;
  const double h = (eye_width.x1() + eye_width.x2()) / 2.0;
  // The extremes start reversed, so a side without crossings yields no positive spread and the
  // other side decides. Crossings from 49 to 52 ps and from 149 to 151 ps give a jitter of 3 ps.
  double left_max = 0, left_min = h, right_max = 0, right_min = x_max;
  for (const EyeTrace& trace : traces)
    for (int j = 0; j + 1 < trace.size(); ++j) {
      const QPointF& p = trace[j];
      const QPointF& q = trace[j + 1];
      // A product of zero passes here, unlike in the other scans: a sample exactly on the level
      // counts. Both its segments give the same x, which leaves the extremes as they are.
      if ((q.y() - o) * (p.y() - o) > 0.0)
        continue;
      const double x = p.x() + (q.x() - p.x()) * (o - p.y()) / (q.y() - p.y());
      if (std::isnan(x))
        continue;  // a segment lying on the level has no single crossing
      if (x < h) {
        left_max = std::max(left_max, x);
        left_min = std::min(left_min, x);
      } else {
        right_max = std::max(right_max, x);
        right_min = std::min(right_min, x);
      }
    }
  return std::max(right_max - right_min, left_max - left_min);
}

}  // namespace Core
