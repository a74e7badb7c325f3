// Conversions of a port network between port definitions and port orders.

#include "core/port_network/port_network.h"

#include "core/records/wrapper_message_error.h"
#include "libraries/sparameters/mixed_mode_conversion.h"
#include "libraries/support/errors.h"

#include <QCoreApplication>

#include <vector>

namespace Core {

namespace {

const char kSourceFile[] = "core/port_network";

QString tr(const char* text) {
  return QCoreApplication::translate("Core::PortNetwork", text);
}

// The new number of every port when odd/even ports turn sequential: odd port
// 2k-1 becomes k, even port 2k becomes (n+1)/2 + k, so the pair (2k-1, 2k)
// turns into (k, N+k).
std::vector<int> sequentialNumbers(int n) {
  std::vector<int> new_numbers(static_cast<size_t>(n));
  const int odd_count = (n + 1) / 2;
  for (int port = 1; port <= n; ++port)
    new_numbers[port - 1] = (port % 2 == 1) ? (port + 1) / 2 : odd_count + port / 2;
  return new_numbers;
}

// The default mixed-mode mapping of n ports: modal ports D1..DN, then C1..CN.
PelzoParameterMatrix::PortDefinitionMappings defaultMixedModeMappings(int n) {
  const int pairs = n / 2;
  auto modeOf = [pairs](int modal) { return modal < pairs ? CdsDifferential : CdsCommon; };
  auto pairOf = [pairs](int modal) { return modal < pairs ? modal : modal - pairs; };
  PelzoParameterMatrix::PortDefinitionMappings mappings;
  mappings.reserve(static_cast<size_t>(n) * n);
  for (int k = 0; k < n; ++k) {
    for (int l = 0; l < n; ++l) {
      PortDefinitionMapping mapping;
      mapping.row = k;
      mapping.col = l;
      mapping.row_type = modeOf(k);
      mapping.col_type = modeOf(l);
      mapping.mode_row = pairOf(k);
      mapping.mode_col = pairOf(l);
      mappings.push_back(mapping);
    }
  }
  return mappings;
}

// Whether the default differential conversion of a network of n ports takes the one pass
// straight from the stored matrix: a single-ended matrix of an even count above 2.
bool takesOnePass(const PelzoParameterMatrix& matrix, int n) {
  return n % 2 == 0 && n > 2 && matrix.getPortDefinitionType() == PortDefinitionSingleEnded &&
         matrix.getNumPorts() == n;
}

// The renumbering the one pass applies on the way: none for sequential ports.
std::vector<int> onePassOrder(int port_order, int n) {
  return port_order == PortNetwork::PortOrderSequential ? std::vector<int>() : sequentialNumbers(n);
}

}  // namespace

void PortNetwork::convertMatrixToSingleEnded() {
  try {
    PelzoParameterMatrix copy = matrix_;
    copy.convertPortDefinitionType(PortDefinitionSingleEnded,
                                   PelzoParameterMatrix::PortDefinitionMappings());
    setMatrix(std::move(copy), true);
  } catch (...) {
    throwWrapperMessageError(
        tr("Error converting matrix to single-ended for \"%1\".").arg(getName(NameAsStored)),
        "Core::PortNetwork::convertMatrixToSingleEnded", kSourceFile, __LINE__);
  }
}

void PortNetwork::convertPortOrderToSequential() {
  if (port_order_ == PortOrderSequential)
    return;
  const int n = port_count_;
  if (n > 2) {
    PelzoParameterMatrix copy = matrix_;
    copy.reorderPorts(sequentialNumbers(n));
    setMatrix(std::move(copy), true);
  }
  port_order_ = PortOrderSequential;
}

void PortNetwork::convertMatrixToDifferentialWithDefaultMapping(bool quiet) {
  static const char kFunction[] =
      "Core::PortNetwork::convertMatrixToDifferentialWithDefaultMapping";
  const int n = port_count_;
  if (n % 2 != 0 || n <= 2) {
    if (quiet)
      return;
    ::throwRuntimeError(
        tr("The number of ports must be even and greater than 2, %1 ports present.").arg(n),
        kFunction, kSourceFile, __LINE__);
  }
  const PelzoParameterMatrix::PortDefinitionMappings mappings = defaultMixedModeMappings(n);
  // A single-ended matrix, the usual case, is renumbered and transformed in
  // one pass straight into new storage; the step-by-step path below gives the
  // same values but copies and converts the whole matrix at every step.
  if (takesOnePass(matrix_, n)) {
    bool converted = false;
    try {
      converted = reorderPortsToMixedMode(matrix_, onePassOrder(port_order_, n), mappings);
    } catch (...) {
      throwWrapperMessageError(
          tr("Error converting matrix to differential for \"%1\".").arg(getName(NameAsStored)),
          kFunction, kSourceFile, __LINE__);
    }
    if (converted) {
      port_order_ = PortOrderSequential;
      adoptMatrix(std::move(matrix_), true);
      return;
    }
  }
  try {
    convertMatrixToSingleEnded();
  } catch (...) {
    throwWrapperMessageError(tr("Error converting matrix to single-ended to apply the default "
                                "mapping."),
                             kFunction, kSourceFile, __LINE__);
  }
  try {
    convertPortOrderToSequential();
  } catch (...) {
    throwWrapperMessageError(tr("Error converting port order to sequential to apply the "
                                "default mapping."),
                             kFunction, kSourceFile, __LINE__);
  }
  try {
    PelzoParameterMatrix copy = matrix_;
    copy.convertPortDefinitionType(PortDefinitionHybrid, mappings);
    setMatrix(std::move(copy), true);
  } catch (...) {
    throwWrapperMessageError(
        tr("Error converting matrix to differential for \"%1\".").arg(getName(NameAsStored)),
        kFunction, kSourceFile, __LINE__);
  }
}

bool PortNetwork::getDefaultDifferentialElements(
    int port_order, const std::vector<std::pair<size_t, size_t>>& elements,
    std::vector<std::vector<std::complex<double>>>& values) const {
  const int n = port_count_;
  if (!takesOnePass(matrix_, n))
    return false;
  try {
    return mixedModeElements(matrix_, onePassOrder(port_order, n), defaultMixedModeMappings(n),
                             elements, values);
  } catch (...) {
    throwWrapperMessageError(
        tr("Error converting matrix to differential for \"%1\".").arg(getName(NameAsStored)),
        "Core::PortNetwork::getDefaultDifferentialElements", kSourceFile, __LINE__);
  }
  return false;
}

}  // namespace Core
