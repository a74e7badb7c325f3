/*
 * Carries script calls over to the core's de-embedding functions. Each function runs its body
 * inside guardedCall, with a builder for the error text and a neutral value for the failure case.
 * The body first checks the network arguments and takes the networks out of their wrappers, then
 * calls the core and puts the results into new wrappers. Because the checks run inside the guard,
 * a bad argument and a failure in the core reach the script in the same form.
 */
#include "plugins/script_smart_fixture_deembedding/script_smart_fixture_deembedding_namespace.h"

#include "core/port_network/scattering_reference.h"
#include "core/sfd/fixture_auto_correction.h"
#include "core/sfd/sfd_algo.h"
#include "core/sfd/sfd_error_bounds.h"
#include "core/sfd/sfd_inputs.h"
#include "libraries/support/errors.h"
#include "solver/public/script_argument_checks.h"
#include "solver/public/script_call_guard.h"
#include "solver/public/script_port_network.h"

using ScriptArguments::requireNetwork;
using ScriptArguments::requireNetworkWithData;
using ScriptCall::guardedCall;

QList<ScriptPortNetwork*> ScriptSmartFixtureDeembeddingNamespace::calculateFixtureDeembedding(
    ScriptPortNetwork* block, Core::SmartFixtureDeembeddingSettings settings) {
  return guardedCall<QList<ScriptPortNetwork*>>(
      context(), "ScriptSmartFixtureDeembeddingNamespace::calculateFixtureDeembedding",
      [block] {
        // The text is also needed when the block itself is the bad argument, so a null wrapper or
        // one without a network must not be dereferenced here; the message then reads: for "".
        const QString name = block && block->getData() ? block->getData()->getName() : QString();
        return tr("Error calculating fixture deembedding for \"%1\".").arg(name);
      },
      [&] {
        const PortNetworkPtr total =
            requireNetworkWithData(block, "calculateFixtureDeembedding", 1);
        QList<PortNetworkPtr> networks;
        Core::sfdCalculateFixtureDeembedding(total, settings, networks);
        QList<ScriptPortNetwork*> wrapped;
        // Keeps the order of the core's list, which scripts index by: with error bounds enabled,
        // [0] is the device, [1] the upper bound and [2] the lower bound.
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
        const PortNetworkPtr standard = requireNetworkWithData(fixture_2x, "calculate", 1);
        // The number is the argument's position as the message names it: 2 gives "calculate
        // expects a network as its second argument". The checks run in argument order, so the
        // first bad argument is the one reported.
        const PortNetworkPtr total = requireNetworkWithData(total_matrix, "calculate", 2);
        // The two halves are written into these: new empty networks will do.
        const PortNetworkPtr left = requireNetwork(out_left_fixture_block, "calculate", 3);
        const PortNetworkPtr right = requireNetwork(out_right_fixture_block, "calculate", 4);
        PortNetworkPtr result(new Core::PortNetwork());
        // The port order comes from the fixture standard, not from the total, and is set before
        // the core receives the result network to fill.
        result->setPortOrder(standard->getPortOrder());
        // left and right are the networks held by the script's own wrappers, so the halves show up
        // in the objects the script passed in; only the device is returned.
        Core::sfdCalculate(standard, total, result, left, right, modal_deembedding, autocorrection,
                           fixture_type);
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
        const PortNetworkPtr network = requireNetworkWithData(block, "removeDCModes", 1);
        return new ScriptPortNetwork(Core::sfdRemoveDCModes(network, port_order_odd_even));
      },
      nullptr);
}

// Works on its by-value copy of the settings. The guard's bool merely satisfies its signature and
// is dropped: the settings are returned after the guard, with or without a script error, including
// changes made before a failure.
Core::SmartFixtureDeembeddingSettings ScriptSmartFixtureDeembeddingNamespace::autoCorrectFixture(
    ScriptPortNetwork* total_matrix, Core::SmartFixtureDeembeddingSettings settings) {
  guardedCall<bool>(
      context(), "ScriptSmartFixtureDeembeddingNamespace::autoCorrectFixture",
      [] { return tr("Error performing fixture auto-correction."); },
      [&] {
        // The correction rates the total and the fixtures by their S-parameters
        // (each at its own reference); other stored types are taken as their S form.
        const PortNetworkPtr total = Core::networkScatteringForm(
            requireNetworkWithData(total_matrix, "autoCorrectFixture", 1));
        Core::sfdFixturesToScatteringForm(settings);
        // Every port count other than 2 goes to the modal correction, which does its own refusing:
        // an 8-port total ends there with the message that a 4-port structure is needed.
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
        const PortNetworkPtr standard = requireNetworkWithData(block, "extractSmartFixture", 1);
        // Both start null and are set by the core through references; the list below fixes their
        // places, left at [0] and right at [1].
        PortNetworkPtr left, right;
        Core::sfdExtractFixtures(left, right, standard, fixture_type, tdr_method);
        return QList<ScriptPortNetwork*>{new ScriptPortNetwork(left), new ScriptPortNetwork(right)};
      },
      QList<ScriptPortNetwork*>());
}
