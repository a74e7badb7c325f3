#include "plugins/script_common/script_common_namespace.h"

#include "core/matrix_operations/parameter_matrix_operations.h"
#include "plugins/script_common/script_call_guard_p.h"
#include "plugins/script_common/script_port_network.h"

#include <optional>
#include <vector>

using ScriptCommon::guardedCall;
using ScriptCommon::tr;

namespace {

bool hasData(const ScriptPortNetwork* pn) { return pn != nullptr && pn->getData(); }

ScriptPortNetwork* newUnnamedNetwork(const PelzoParameterMatrix& matrix) {
  PortNetworkPtr network(new Core::PortNetwork());
  network->setMatrix(matrix, true);
  return new ScriptPortNetwork(network);
}

}  // namespace

QList<ScriptPortNetwork*> ScriptCommonNamespace::extractSubmatrices(ScriptPortNetwork* combined,
                                                                    bool odd_even) {
  return guardedCall<QList<ScriptPortNetwork*>>(
      context(), "ScriptCommonNamespace::extractSubmatrices",
      [] { return tr("Error extracting matrices."); },
      [&] {
        if (!hasData(combined) || !combined->getData()->getMatrix().isValid())
          PELZO_THROW_LOGIC_ERROR(tr("Empty combined matrix given."));
        const Core::PortNetwork& source = *combined->getData();
        PelzoParameterMatrix first;
        PelzoParameterMatrix second;
        Core::ParameterMatrixOperations::extractSubmatrices(source.getMatrix(), first, second,
                                                            odd_even);
        if (!first.isValid() || !second.isValid())
          PELZO_THROW_LOGIC_ERROR(tr("Invalid matrix extracted."));
        const QString base = source.getName(Core::PortNetwork::NameWithoutExt);
        ScriptPortNetwork* a = newUnnamedNetwork(first);
        a->getData()->setName(base + (odd_even ? "_p1_p2" : "_p1_p3"));
        ScriptPortNetwork* b = newUnnamedNetwork(second);
        b->getData()->setName(base + (odd_even ? "_p3_p4" : "_p2_p4"));
        return QList<ScriptPortNetwork*>{a, b};
      });
}
