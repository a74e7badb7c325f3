// Rendering a plot with the 256 magnitude curves of a 16-port of 10 000 points and painting it
// into a 1200 x 800 image, as a tool refresh does. Run on one core: OMP_NUM_THREADS=1 (the
// painting itself runs on the calling thread; Qt's thread pool is held to one thread here).

#include "plugin_tools/plot/plot_widget.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_renderer.h>

#include "testing/widgets/widget_test_env.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

void fillMagnitudes(PlotWidget& plot) {
  constexpr int kPoints = 10000;
  std::vector<double> frequencies(kPoints);
  for (int i = 0; i < kPoints; ++i) frequencies[i] = 5e6 * (i + 1) / 1e9;  // GHz
  plot.clear();
  std::vector<double> magnitude(kPoints);
  for (int element = 0; element < 256; ++element) {
    const double loss = 0.02 * (1 + element % 16);
    for (int i = 0; i < kPoints; ++i)
      magnitude[i] = -loss * frequencies[i] - 3 * std::sin(0.01 * i * (1 + element % 5));
    QwtPlotCurve* curve = plot.addCurve(
        QString("S%1,%2").arg(element / 16 + 1).arg(element % 16 + 1), QwtPlot::yLeft, nullptr);
    setCurveSamples(curve, frequencies, magnitude);
  }
}

void BM_PlotRender256Curves10k(benchmark::State& state) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  orim_test::initTestSettings();
  QThreadPool::globalInstance()->setMaxThreadCount(1);
  PlotWidget plot("bench/plot_render");
  fillMagnitudes(plot);
  QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
  QwtPlotRenderer renderer;
  for (auto _ : state) {
    plot.render();
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(plot.getQwtPlot(), &painter, QRectF(0, 0, 1200, 800));
    painter.end();
    benchmark::DoNotOptimize(image.bits());
  }
}
BENCHMARK(BM_PlotRender256Curves10k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
