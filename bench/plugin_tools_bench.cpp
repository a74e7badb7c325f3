// The drag payload of a 16-port with 10 000 points (about 41 MB) against the network's own
// binary form, which is most of what the payload holds; and rebuilding the matrix element
// picker for a 32-port (1024 buttons) offscreen, as a tool does whenever its input changes.

#include "core/port_network/port_network.h"
#include "core/startup/core_meta_types.h"
#include "libraries/support/safe_data_stream.h"
#include "plugin_tools/port_network_matrix_widget.h"
#include "plugin_tools/port_network_tools.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QWidget>

#include "testing/synthetic_networks.h"
#include "testing/widgets/widget_test_env.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

PortNetworkPtr largeNetwork() {
  PortNetworkPtr network(new Core::PortNetwork());
  network->setMatrix(orim_test::decayingMatrix(16, 10000), true);
  return network;
}

void BM_PortNetworkBlocksEncode(benchmark::State& state) {
  const PortNetworkPtr network = largeNetwork();
  for (auto _ : state) {
    std::unique_ptr<QMimeData> data(encodePortNetworkBlocksMimeData({network}));
    benchmark::DoNotOptimize(data.get());
  }
  state.SetBytesProcessed(state.iterations() * network->encodedSize());
}
BENCHMARK(BM_PortNetworkBlocksEncode)->Unit(benchmark::kMillisecond);

void BM_PortNetworkBlocksDecode(benchmark::State& state) {
  registerCoreMetaTypes();
  const PortNetworkPtr network = largeNetwork();
  std::unique_ptr<QMimeData> data(encodePortNetworkBlocksMimeData({network}));
  for (auto _ : state) {
    const QList<PortNetworkPtr> read = decodePortNetworkBlocksMimeData(data.get());
    if (read.size() != 1)
      state.SkipWithError("the payload did not decode");
    benchmark::DoNotOptimize(read.size());
  }
  state.SetBytesProcessed(state.iterations() * network->encodedSize());
}
BENCHMARK(BM_PortNetworkBlocksDecode)->Unit(benchmark::kMillisecond);

PortNetworkPtr portNetwork(int ports) {
  PortNetworkPtr network(new Core::PortNetwork());
  network->setMatrix(orim_test::decayingMatrix(ports, 3), true);
  return network;
}

// A shown page, as in a tool: the rebuild includes deleting the previous 1024 buttons.
void BM_MatrixPickerReload32Port(benchmark::State& state) {
  orim_test::widgetTestApp();
  QWidget page;
  PortNetworkMatrixWidget picker(&page);
  picker.setTabNames({""});
  page.resize(1200, 900);
  page.show();
  const PortNetworkPtr network = portNetwork(32);
  picker.reloadTabWidgetMatrices(network);
  for (auto _ : state) {
    picker.setButtonChecked(0, 3, 4, true);
    picker.reloadTabWidgetMatrices(network);
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_MatrixPickerReload32Port)->Unit(benchmark::kMillisecond);

}  // namespace
