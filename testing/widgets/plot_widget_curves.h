#pragma once
// What a PlotWidget shows, for tests that check the curves a tool drew: its curves of one title,
// every curve's title and points, and the texts of its legend. Only a header; a test that
// includes it links orim_plot.

#include "plugin_tools/plot/plot_widget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace orim_test {

// The plot's curves titled `title`, in drawing order.
inline QList<const QwtPlotCurve*> curvesTitled(const PlotWidget* plot, const QString& title) {
  QList<const QwtPlotCurve*> list;
  for (const PlotCurveEntry& entry : plot->getCurves())
    if (entry.first->title().text() == title)
      list << entry.first;
  return list;
}

// A curve as drawn: its title and points.
struct DrawnCurve {
  QString title;
  QVector<QPointF> points;
};

inline QList<DrawnCurve> drawnCurves(const PlotWidget& plot) {
  QList<DrawnCurve> curves;
  for (const PlotCurveEntry& entry : plot.getCurves()) {
    DrawnCurve curve{entry.first->title().text(), {}};
    for (size_t i = 0; i < entry.first->dataSize(); ++i) curve.points << entry.first->sample(i);
    curves << curve;
  }
  return curves;
}

// Expects the same curves in the same order: equal titles and x, y within `tolerance`.
inline void expectSameCurves(const QList<DrawnCurve>& actual, const QList<DrawnCurve>& expected,
                             double tolerance) {
  ASSERT_EQ(actual.size(), expected.size());
  for (int c = 0; c < actual.size(); ++c) {
    EXPECT_EQ(actual[c].title.toStdString(), expected[c].title.toStdString());
    ASSERT_EQ(actual[c].points.size(), expected[c].points.size()) << c;
    double worst = 0.0;
    for (int i = 0; i < actual[c].points.size(); ++i) {
      EXPECT_EQ(actual[c].points[i].x(), expected[c].points[i].x());
      worst = std::max(worst, std::abs(actual[c].points[i].y() - expected[c].points[i].y()));
    }
    EXPECT_LT(worst, tolerance) << actual[c].title.toStdString();
  }
}

// The texts of the legend's labels; none without a legend.
inline QStringList legendLabels(const PlotWidget* plot) {
  // The labels of curves a redraw removed go with the next event loop turn.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QStringList labels;
  if (auto* legend = qobject_cast<QwtLegend*>(plot->getQwtPlot()->legend()))
    for (const QwtLegendLabel* label : legend->contentsWidget()->findChildren<QwtLegendLabel*>())
      labels << label->text().text();
  return labels;
}

}  // namespace orim_test
