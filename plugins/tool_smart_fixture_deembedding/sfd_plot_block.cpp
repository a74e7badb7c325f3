#include "plugins/tool_smart_fixture_deembedding/sfd_plot_block.h"

#include "libraries/support/log.h"
#include "platform/error_report.h"

#include <exception>
#include <vector>

PortNetworkPtr makeTotalStructureDifferentialBlock(const PortNetworkPtr& network) {
  if (network.isNull() || network->getNumPorts() < 4)
    return PortNetworkPtr();
  PortNetworkPtr copy = network->clone();
  const int n = copy->getNumPorts();
  // One renumbering instead of two passes over the matrix: the new number of each port after
  // the odd/even order is made sequential (odd port 2k-1 becomes k, even port 2k becomes
  // n/2 + k) and the near and far pairs are put next to each other. The matrix library takes
  // the new number of each present port, so the pair lists are the inverses of the
  // source-port lists above (the 8-port one is its own inverse).
  std::vector<pelzo_int32> pairs;
  if (n == 8)
    pairs = {1, 2, 5, 6, 3, 4, 7, 8};
  else if (n == 12)
    pairs = {1, 2, 5, 6, 9, 10, 3, 4, 7, 8, 11, 12};
  const bool odd_even = copy->getPortOrder() != Core::PortNetwork::PortOrderSequential;
  if (odd_even || !pairs.empty()) {
    std::vector<pelzo_int32> numbers(static_cast<size_t>(n));
    for (int port = 1; port <= n; ++port) {
      int sequential = port;
      if (odd_even)
        sequential = port % 2 == 1 ? (port + 1) / 2 : (n + 1) / 2 + port / 2;
      numbers[port - 1] = pairs.empty() ? sequential : pairs[sequential - 1];
    }
    PelzoParameterMatrix matrix = copy->takeMatrix();
    matrix.reorderPorts(numbers);
    copy->setMatrix(std::move(matrix), false);
  }
  copy->setPortOrder(Core::PortNetwork::PortOrderSequential);
  copy->convertMatrixToDifferentialWithDefaultMapping(true);
  copy->setName(copy->getName(Core::PortNetwork::NameWithoutExt) + QStringLiteral("_diff"));
  return copy;
}

PortNetworkPtr SfdPlotBlock::getPlotBlock(bool t_parameters, bool single_ended) const {
  const PortNetworkPtr& chosen = t_parameters ? t_parameters_block : block;
  if (single_ended)
    return chosen;
  try {
    return makeTotalStructureDifferentialBlock(chosen);
  } catch (const std::exception& e) {
    emitMessageOutput(MessageLevel::Error, QString::fromStdString(getExceptionMessages(e)));
    return PortNetworkPtr();
  }
}
