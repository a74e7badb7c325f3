#include "plugins/script_smart_fixture_deembedding/script_smart_fixture_deembedding_namespace.h"

#include "core/sfd/fixture_auto_correction.h"
#include "core/sfd/sfd_algo.h"
#include "core/sfd/sfd_error_bounds.h"
#include "libraries/support/errors.h"
#include "solver/public/script_call_guard.h"
#include "solver/public/script_port_network.h"

using ScriptCall::guardedCall;

QList<ScriptPortNetwork*> ScriptSmartFixtureDeembeddingNamespace::calculateFixtureDeembedding(
    ScriptPortNetwork* block, Core::SmartFixtureDeembeddingSettings settings) {
  return guardedCall<QList<ScriptPortNetwork*>>(
      context(), "ScriptSmartFixtureDeembeddingNamespace::calculateFixtureDeembedding",
      [block] {
        const QString name = block && block->getData() ? block->getData()->getName() : QString();
        return tr("Error calculating fixture deembedding for \"%1\".").arg(name);
      },
      [&] {
        PELZO_HARD_ASSERT(block && block->getData());
        QList<PortNetworkPtr> networks;
        Core::sfdCalculateFixtureDeembedding(block->getData(), settings, networks);
        QList<ScriptPortNetwork*> wrapped;
        for (const PortNetworkPtr& network : networks)
          wrapped.append(new ScriptPortNetwork(network));
        return wrapped;
      },
      QList<ScriptPortNetwork*>());
}

ScriptPortNetwork* ScriptSmartFixtureDeembeddingNamespace::calculate(
    ScriptPortNetwork* fixture_2x, ScriptPortNetwork* total_matrix,
    ScriptPortNetwork* out_left_fixture_block, ScriptPortNetwork* out_right_fixture_block,
    bool modal_deembedding, bool autocorrection, int fixture_type) {
  return guardedCall<ScriptPortNetwork*>(
      context(), "ScriptSmartFixtureDeembeddingNamespace::calculate",
      [] { return tr("Error performing smart fixture deembedding."); },
      [&]() -> ScriptPortNetwork* {
        PELZO_HARD_ASSERT(fixture_2x && fixture_2x->getData());
        PELZO_HARD_ASSERT(total_matrix && total_matrix->getData());
        PELZO_HARD_ASSERT(out_left_fixture_block && out_left_fixture_block->getData());
        PELZO_HARD_ASSERT(out_right_fixture_block && out_right_fixture_block->getData());
        PortNetworkPtr result(new Core::PortNetwork());
        result->setPortOrder(fixture_2x->getData()->getPortOrder());
        Core::sfdCalculate(fixture_2x->getData(), total_matrix->getData(), result,
                           out_left_fixture_block->getData(), out_right_fixture_block->getData(),
                           modal_deembedding, autocorrection, fixture_type);
        return new ScriptPortNetwork(result);
      },
      nullptr);
}

ScriptPortNetwork* ScriptSmartFixtureDeembeddingNamespace::removeDCModes(ScriptPortNetwork* block,
                                                                         bool port_order_odd_even) {
  return guardedCall<ScriptPortNetwork*>(
      context(), "ScriptSmartFixtureDeembeddingNamespace::removeDCModes",
      [] { return tr("Error removing DC nodes."); },
      [&]() -> ScriptPortNetwork* {
        PELZO_HARD_ASSERT(block && block->getData());
        return new ScriptPortNetwork(Core::sfdRemoveDCModes(block->getData(), port_order_odd_even));
      },
      nullptr);
}

Core::SmartFixtureDeembeddingSettings ScriptSmartFixtureDeembeddingNamespace::autoCorrectFixture(
    ScriptPortNetwork* total_matrix, Core::SmartFixtureDeembeddingSettings settings) {
  guardedCall<bool>(
      context(), "ScriptSmartFixtureDeembeddingNamespace::autoCorrectFixture",
      [] { return tr("Error performing fixture auto-correction."); },
      [&] {
        PELZO_HARD_ASSERT(total_matrix && total_matrix->getData());
        const PortNetworkPtr& total = total_matrix->getData();
        if (total->getNumPorts() == 2)
          Core::FixtureAutoCorrectionSE(total->getMatrix(), settings);
        else
          Core::FixtureAutoCorrectionModal(total->getMatrix(), settings);
        return true;
      },
      false);
  return settings;
}

QList<ScriptPortNetwork*> ScriptSmartFixtureDeembeddingNamespace::extractSmartFixture(
    ScriptPortNetwork* block, int fixture_type, bool tdr_method) {
  return guardedCall<QList<ScriptPortNetwork*>>(
      context(), "ScriptSmartFixtureDeembeddingNamespace::extractSmartFixture",
      [] { return tr("Error extracting smart fixture."); },
      [&] {
        PELZO_HARD_ASSERT(block && block->getData());
        PortNetworkPtr left, right;
        Core::sfdExtractFixtures(left, right, block->getData(), fixture_type, tdr_method);
        return QList<ScriptPortNetwork*>{new ScriptPortNetwork(left), new ScriptPortNetwork(right)};
      },
      QList<ScriptPortNetwork*>());
}
