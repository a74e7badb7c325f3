// The gates of the Gating tool on a 16-port time-parameter matrix of 20 000
// points: three gates on every element, as the workbench applies them before
// every conversion back and every gated export; the tool's whole share of one
// S-parameter run; and its time plot of every element.

#include "core/gating/gating.h"
#include "core/gating/gating_settings.h"
#include "core/matrix_operations/parameter_matrix_operations.h"
#include "core/port_network/port_network.h"
#include "plugin_tools/plot/plot_widget.h"
#include "plugins/tool_gating/gating_plots.h"
#include "testing/synthetic_networks.h"
#include "testing/widgets/widget_test_env.h"

#include <QImage>
#include <QPainter>

#include <qwt_plot_renderer.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

PortNetworkPtr timeNetwork16() {
  const int ports = 16, samples = 20000;
  const double dt = 5e-12;
  std::vector<double> t(samples);
  for (int k = 0; k < samples; ++k) t[k] = k * dt;
  std::vector<double> re(static_cast<size_t>(ports) * ports * samples), im(re.size(), 0.0);
  for (size_t i = 0; i < re.size(); ++i) re[i] = std::sin(1e-3 * static_cast<double>(i));
  PelzoParameterMatrix matrix;
  matrix.setNumPorts(ports);
  matrix.setTimePoints(t);
  matrix.setTimeStep(dt);
  matrix.setDataVectors(std::move(re), std::move(im));
  matrix.setDataFormat(FormatReIm);
  matrix.setParameterType(ParameterTime);
  // The stimulus step the plotted diagonal responses are taken against.
  std::vector<double> reference(samples);
  for (int k = 0; k < samples; ++k) reference[k] = k < 200 ? 0.0 : 1.0;
  matrix.setReferenceResponse(std::move(reference));
  PortNetworkPtr network(new Core::PortNetwork());
  network->setMatrix(std::move(matrix), true);
  return network;
}

void BM_GatingApplyToParameterMatrix16Port20k(benchmark::State& state) {
  const PortNetworkPtr source = timeNetwork16();
  Core::GatingSettings settings;
  for (int g = 0; g < 3; ++g) {
    Core::GatingSingleGate gate;
    gate.window_function_ = static_cast<GatingWindowFunction>(g);  // Hanning, Hamming, Blackman
    gate.start_ = 10.0 + 20.0 * g;
    gate.stop_ = 25.0 + 20.0 * g;
    gate.inside_ = g != 1;
    gate.all_affected_ = true;
    settings.gates_.append(gate);
  }
  for (auto _ : state) {
    state.PauseTiming();
    const PortNetworkPtr network = source->clone();
    state.ResumeTiming();
    gatingApplyToParameterMatrix(network, settings, {});
    benchmark::DoNotOptimize(network->getMatrix().getFirstValues().data());
  }
}
BENCHMARK(BM_GatingApplyToParameterMatrix16Port20k)->Unit(benchmark::kMillisecond)->UseRealTime();

// The Gating tool's own share of one S-parameter run on a 16-port input of 10 000 points, on
// the GUI thread: the input copy extrapolated by 25 % for the conversion to time, all gates
// applied to a copy of the time parameters, and the mixed-mode form of the result. The time
// parameters come from the real conversion of the extrapolated copy, made once.
void BM_GatingToolSParameterRun16Port10k(benchmark::State& state) {
  PortNetworkPtr input(new Core::PortNetwork());
  input->setMatrix(orim_test::decayingMatrix(16, 10000), true);
  PelzoParameterMatrix extrapolated = input->getMatrix();
  extrapolated.extrapolate(0.25);
  PelzoParameterMatrix time;
  Core::ParameterMatrixOperations::convertFreqParametersToTime(
      extrapolated, time, TimeValue{std::numeric_limits<double>::quiet_NaN(), TimeS},
      TimeValue{0.0, TimeNs});
  PortNetworkPtr time_network(new Core::PortNetwork());
  time_network->setMatrix(std::move(time), true);
  const double last_ns = time_network->getMatrix().getTimePoints().back() * 1e9;
  Core::GatingSettings settings;
  for (int g = 0; g < 3; ++g) {
    Core::GatingSingleGate gate;
    gate.window_function_ = static_cast<GatingWindowFunction>(g);
    gate.start_ = last_ns * (0.1 + 0.2 * g);
    gate.stop_ = last_ns * (0.2 + 0.2 * g);
    gate.inside_ = g != 1;
    gate.all_affected_ = true;
    settings.gates_.append(gate);
  }
  state.counters["time_points"] = double(time_network->getMatrix().getTimePoints().size());
  // The gated copy of the time plot, which the tool shows before any S-parameter run.
  const PortNetworkPtr gated = time_network->clone();
  gatingApplyToParameterMatrix(gated, settings, {});
  for (auto _ : state) {
    // calculateTimeParameters: the extrapolated copy sent to the solver, grown where it is.
    const PortNetworkPtr copy = input->clone();
    PelzoParameterMatrix matrix = copy->takeMatrix();
    matrix.extrapolate(0.25);
    copy->setMatrix(std::move(matrix), true);
    // calculateSParameters: every gate on a copy of the time parameters, made in the storage
    // of the gated copy the time plot left.
    *gated = *time_network;
    gatingApplyToParameterMatrix(gated, settings, {});
    // The result of the run back, put into mixed-mode form.
    state.PauseTiming();
    const PortNetworkPtr result = input->clone();
    state.ResumeTiming();
    result->convertMatrixToDifferentialWithDefaultMapping(true);
    benchmark::DoNotOptimize(result->getMatrix().getFirstValues().data());
    benchmark::DoNotOptimize(gated->getMatrix().getFirstValues().data());
  }
}
BENCHMARK(BM_GatingToolSParameterRun16Port10k)->Unit(benchmark::kMillisecond)->UseRealTime();

// The tool's time plot at its largest: all 256 elements, voltage and impedance, original
// and gated (1 024 curves), rendered and painted offscreen into a 1200 x 800 image.
void BM_GatingTimePlot16Port20kAllElements(benchmark::State& state) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  orim_test::widgetTestApp();
  orim_test::initTestSettings();
  const PortNetworkPtr original = timeNetwork16();
  Core::GatingSettings settings;
  Core::GatingSingleGate gate;
  gate.start_ = 5.0;
  gate.stop_ = 40.0;
  gate.all_affected_ = true;
  settings.gates_.append(gate);
  const PortNetworkPtr gated = original->clone();
  gatingApplyToParameterMatrix(gated, settings, {});
  QList<PortNetworkMatrixWidget::Component> elements;
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) elements.append({0, r, c});
  GatingPlotSettings options;
  options.units = GatingPlotSettings::VoltageAndImpedance;
  PlotWidget plot("bench/gating_time_plot");
  QImage image(1200, 800, QImage::Format_ARGB32_Premultiplied);
  QwtPlotRenderer renderer;
  for (auto _ : state) {
    renderGatingTimePlot(plot, original, gated, elements, options, settings, -1, false);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(plot.getQwtPlot(), &painter, QRectF(0, 0, 1200, 800));
    painter.end();
    benchmark::DoNotOptimize(image.bits());
  }
  state.counters["curves"] = double(plot.getCurves().size());
}
BENCHMARK(BM_GatingTimePlot16Port20kAllElements)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
