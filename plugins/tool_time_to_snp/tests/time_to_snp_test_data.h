#pragma once
// The plugin, curve titles and waveform files of the Time to S-Parameters tests: 801 samples 10 ps
// apart, a raised-cosine incident edge and a one-pole low-pass as the transmitted step.

#include "plugin_tools/plot/plot_widget.h"
#include "plugins/tool_time_to_snp/plugin_tool_time_to_snp.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <qwt_plot_curve.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace time_to_snp_test {

// The plugin of a test program, initialised once.
inline PluginToolTimeToSnp& plugin() {
  static PluginToolTimeToSnp instance;
  static const bool initialised = instance.init();
  EXPECT_TRUE(initialised);
  return instance;
}

inline QStringList curveTitles(const PlotWidget* plot) {
  QStringList titles;
  for (const PlotCurveEntry& entry : plot->getCurves()) titles << entry.first->title().text();
  return titles;
}

constexpr double kDt = 1e-11;

inline double incident(int j) {
  if (j <= 10)
    return 0.0;
  if (j >= 15)
    return 0.25;
  return 0.125 * (1.0 - std::cos(M_PI * (j - 10) / 5.0));
}

// S21 of the low-pass t[j] = 0.9 t[j - 1] + 0.1 inc[j].
inline std::complex<double> lowPass(double f) {
  return 0.1 / (1.0 - 0.9 * std::polar(1.0, -2 * M_PI * f * kDt));
}

// "time,tdr,tdt" lines at full precision; with_tdt false leaves the third column out.
inline QByteArray waveformCsv(int n = 801, bool with_tdt = true) {
  QByteArray text;
  double tdt = 0.0;
  for (int j = 0; j < n; ++j) {
    tdt = 0.9 * tdt + 0.1 * incident(j);
    text += QByteArray::number(j * kDt, 'g', 17) + ',' + QByteArray::number(incident(j), 'g', 17);
    if (with_tdt)
      text += ',' + QByteArray::number(tdt, 'g', 17);
    text += '\n';
  }
  return text;
}

inline bool writeFile(const QString& path, const QByteArray& contents) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

}  // namespace time_to_snp_test
