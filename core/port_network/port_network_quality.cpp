// Quality figures of a port network, its causality check and enforcement.

#include "core/port_network/port_network.h"

#include "core/utilities/causality.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"

#include <QCoreApplication>

namespace Core {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("Core::PortNetwork", text);
}

}  // namespace

QVector<CausalityInfo> PortNetwork::checkCausality(int row, int col, int method) {
  const QVector<CausalityInfo> results = Utilities::causalityCheck(matrix_, row, col, method);
  if (!results.isEmpty()) {
    if (row == -1 && col == -1)
      setCausalityInfos(results);
    else
      setCausalityInfo(row, col, results.first());
  }
  return results;
}

bool PortNetwork::enforceCausality() {
  const int n = matrix_.getNumPorts();
  bool complete = causality_infos_.size() == n * n;
  for (const CausalityInfo& info : causality_infos_) complete = complete && !info.freq_.isEmpty();
  if (!complete) {
    logWarning(tr("Causality must be checked before it can be enforced."));
    return false;
  }
  PELZO_HARD_ASSERT(!causality_infos_.empty());
  logInfo(tr("Start enforcing causality..."));
  PelzoParameterMatrix copy = matrix_;
  const bool ok = Utilities::enforceMatrixCausality(copy, causality_infos_);
  if (ok) {
    setMatrix(copy, true);
    setCausalityInfos(QVector<CausalityInfo>());
  }
  logInfo(ok ? tr("Causality enforced successfully.") : tr("Could not enforce causality."));
  return ok;
}

}  // namespace Core
