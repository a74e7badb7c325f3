/*
 * Draws reflections on a Smith chart. The grid picture and the curves share one coordinate system,
 * scaled by the header's two constants, so a change to either constant must still fit the picture.
 * An added curve carries two sets of numbers: scaled points for drawing and unscaled columns for
 * export.
 */
#include "plugins/tool_component_plot/component_plot_rendering.h"

#include "plugin_tools/plot/curve_qwt_plot_curve.h"
#include "plugin_tools/plot/plot_curve_settings.h"
#include "plugin_tools/plot/plot_settings.h"
#include "plugin_tools/plot/plot_widget.h"

#include <QCoreApplication>
#include <QRectF>

#include <cmath>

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
  // The rectangle is given as x, y, width and height: from (-512, -512) it spans 1024 both ways,
  // which puts the picture's centre at reflection 0.
  grid->loadFile(QRectF(-kSmithChartHalfSize, -kSmithChartHalfSize, 2 * kSmithChartHalfSize,
                        2 * kSmithChartHalfSize),
                 smithChartGridFile());
}

CurveQwtPlotCurve* addSmithChartCurve(PlotWidget& chart, const ComponentPlotData& data,
                                      int component, const QString& name, int frequency_unit) {
  auto settings = QSharedPointer<PlotCurveSettings>::create(0, chart.getSettings());
  CurveQwtPlotCurve* curve = chart.addCurve(name, QwtPlot::yLeft, settings, false, true);
  const QVector<double> re = data.getComponentYValues(component, PlotComponentSmith, 4, 0);
  const QVector<double> im = data.getComponentYValues(component, PlotComponentSmith, 8, 0);
  const QVector<double> x = data.getComponentXValues(component, frequency_unit, 0);
  // A missing imaginary part is drawn as 0; a point without a finite value is left out, as
  // the cartesian plots leave it out.
  QVector<QPointF> samples;
  CurveExportColumns exported;
  exported.values.resize(2);
  for (int k = 0; k < re.size(); ++k) {
    const double point_im = k < im.size() ? im[k] : 0.0;
    // A missing frequency becomes NaN instead of dropping the point, so the export columns stay
    // equally long.
    const double point_x = k < x.size() ? x[k] : std::nan("");
    if (!std::isfinite(re[k]) || !std::isfinite(point_im))
      continue;
    // A reflection of 0.5 - 0.5i lands at (215, -215).
    samples.append(QPointF(kSmithChartRadius * re[k], kSmithChartRadius * point_im));
    exported.x.append(point_x);
    // The columns grow together with the samples, after the same finite check, so export row n
    // belongs to drawn point n.
    exported.values[0].append(re[k]);
    exported.values[1].append(point_im);
  }
  curve->setSamples(samples);
  exported.headers = {QCoreApplication::translate("ComponentPlotTool", "%1 - Real").arg(name),
                      QCoreApplication::translate("ComponentPlotTool", "%1 - Imaginary").arg(name)};
  curve->setExportColumns(std::move(exported));
  curve->attach(chart.getQwtPlot());
  settings->readSettings(curve);
  settings->setColorsSet(true);
  settings->setSymbolStyle(QwtSymbol::Rect);
  return curve;
}
