#include "plugins/tool_component_plot/component_plot_rendering.h"

#include "plugin_tools/plot/curve_qwt_plot_curve.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"

#include <QRectF>

#include <qwt_plot.h>
#include <qwt_plot_svgitem.h>
#include <qwt_symbol.h>

QString smithChartGridFile() {
  return QStringLiteral("tool_component_plot_images:/smith_chart_grid.svg");
}

void addSmithChartGrid(PlotWidget& chart) {
  auto* grid = new QwtPlotSvgItem(QString());
  grid->setAxes(QwtPlot::xBottom, QwtPlot::yLeft);
  chart.addSvgItem(grid);
  grid->loadFile(QRectF(-kSmithChartHalfSize, -kSmithChartHalfSize, 2 * kSmithChartHalfSize,
                        2 * kSmithChartHalfSize),
                 smithChartGridFile());
}

CurveQwtPlotCurve* addSmithChartCurve(PlotWidget& chart, const ComponentPlotData& data,
                                      int component, const QString& name) {
  auto settings = QSharedPointer<PlotCurveSettings>::create(0, chart.getSettings());
  CurveQwtPlotCurve* curve = chart.addCurve(name, QwtPlot::yLeft, settings, false, true);
  const QVector<double> re = data.getComponentYValues(component, PlotComponentSmith, 4, 0);
  const QVector<double> im = data.getComponentYValues(component, PlotComponentSmith, 8, 0);
  QVector<QPointF> samples;
  samples.reserve(re.size());
  for (int k = 0; k < re.size(); ++k)
    samples.append(
        QPointF(kSmithChartRadius * re[k], kSmithChartRadius * (k < im.size() ? im[k] : 0.0)));
  curve->setSamples(samples);
  curve->attach(chart.getQwtPlot());
  settings->readSettings(curve);
  settings->setColorsSet(true);
  settings->setSymbolStyle(QwtSymbol::Rect);
  return curve;
}
