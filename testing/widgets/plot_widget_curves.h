#pragma once
// What a PlotWidget shows, for tests that check the curves a tool drew: its curves of one title
// and the texts of its legend. Only a header; a test that includes it links orim_plot.

#include "plugin_tools/plot/plot_widget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QString>
#include <QStringList>

#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot.h>
#include <qwt_plot_curve.h>

namespace orim_test {

// The plot's curves titled `title`, in drawing order.
inline QList<const QwtPlotCurve*> curvesTitled(const PlotWidget* plot, const QString& title) {
  QList<const QwtPlotCurve*> list;
  for (const PlotCurveEntry& entry : plot->getCurves())
    if (entry.first->title().text() == title)
      list << entry.first;
  return list;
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
