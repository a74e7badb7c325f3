/*
 * Lets scripts cascade, de-embed, split and combine networks and convert them to time parameters.
 * Each method hands guardedCall a general error message and a body that throws when an input
 * cannot be used. The body passes the matrices to a core operation, checks or stores what comes
 * back and wraps it in new script networks. Cascading and de-embedding work on reordered copies,
 * so the script's own networks keep their port order. Where several networks are joined, their
 * reference impedances are compared before the operation runs.
 */
#include "plugins/script_common/script_common_namespace.h"

#include "core/matrix_operations/parameter_matrix_ext.h"
#include "core/matrix_operations/parameter_matrix_operations.h"
#include "core/port_network/reference_impedance_check.h"
#include "libraries/support/errors.h"
#include "libraries/support/units.h"
#include "solver/public/script_call_guard.h"
#include "solver/public/script_port_network.h"

#include <QCoreApplication>

#include <limits>
#include <optional>
#include <utility>
#include <vector>

using ScriptCall::guardedCall;

namespace {

// Covers both a null entry and a wrapper that holds no network. It says nothing about the matrix,
// which can still be invalid, so methods that depend on that test it themselves.
bool hasData(const ScriptPortNetwork* pn) {
  return pn != nullptr && pn->getData();
}

// Cascading joins port n+k of one block to port k of the next: a copy of the
// network in that (sequential) order.
PortNetworkPtr sequentialCopy(const ScriptPortNetwork& pn) {
  // The conversion changes the network in place, so it is done on a clone. The caller must have
  // checked hasData first, as the data pointer is dereferenced here.
  PortNetworkPtr copy = pn.getData()->clone();
  copy->convertPortOrderToSequential();
  return copy;
}

// The references of a chain's networks, each named by its name or its index.
std::vector<Core::NamedReferenceImpedance> chainReferences(
    const std::vector<PortNetworkPtr>& networks) {
  // The index is the position in the given vector. It matches the script's list only because the
  // callers refuse empty entries instead of dropping them.
  std::vector<Core::NamedReferenceImpedance> references;
  for (size_t i = 0; i < networks.size(); ++i)
    references.push_back(Core::namedReferenceImpedance(
        *networks[i],
        QCoreApplication::translate("ScriptCommonNamespace", "the network at index %1").arg(i)));
  return references;
}

// Takes the matrix over; callers hand in their finished result.
ScriptPortNetwork* newUnnamedNetwork(PelzoParameterMatrix&& matrix) {
  // The network gets no name here; extractSubmatrices adds one afterwards.
  PortNetworkPtr network(new Core::PortNetwork());
  network->setMatrix(std::move(matrix), true);
  return new ScriptPortNetwork(network);
}

}  // namespace

// Joins the networks in list order into one new network. An entry without data ends the call with
// its zero-based index in the message.
ScriptPortNetwork* ScriptCommonNamespace::cascadePortNetworks(QList<ScriptPortNetwork*> pns) {
  return guardedCall<ScriptPortNetwork*>(
      context(), "ScriptCommonNamespace::cascadePortNetworks",
      [] { return tr("Error cascading matrices."); },
      [&]() -> ScriptPortNetwork* {
        if (pns.size() < 2)
          PELZO_THROW_LOGIC_ERROR(tr("At least two matrices must be given for cascading."));
        // Skipping an empty entry would cascade a different chain and report it as success.
        std::vector<PortNetworkPtr> copies;
        for (int i = 0; i < pns.size(); ++i) {
          if (!hasData(pns.at(i)))
            PELZO_THROW_LOGIC_ERROR(
                tr("Empty port network at index %1 encountered while cascading.").arg(i));
          copies.push_back(sequentialCopy(*pns.at(i)));
        }
        // The S values are joined as they are: only a common reference makes
        // them one chain.
        Core::requireCommonReferenceImpedance(chainReferences(copies));
        std::vector<const PelzoParameterMatrix*> matrices;
        // These are pointers into the copies, which therefore have to stay alive and unchanged
        // until the cascade has been computed.
        for (const PortNetworkPtr& copy : copies) matrices.push_back(&copy->getMatrix());
        // The leading :: selects the free function. Without it, name lookup would stop at this
        // method, which has the same name.
        PelzoParameterMatrix result = ::cascadePortNetworks(matrices);
        if (!result.isValid())
          PELZO_THROW_LOGIC_ERROR(tr("Cascading returned an invalid matrix."));
        return newUnnamedNetwork(std::move(result));
      },
      nullptr);
}

// Computes the block missing from a chain, given the known blocks and the network of the whole
// chain. One known block is enough here, while cascading needs two networks.
ScriptPortNetwork* ScriptCommonNamespace::deembedPortNetworks(QList<ScriptPortNetwork*> pns,
                                                              ScriptPortNetwork* cascaded,
                                                              int unknown_before_index) {
  return guardedCall<ScriptPortNetwork*>(
      context(), "ScriptCommonNamespace::deembedPortNetworks",
      [] { return tr("Error performing de-embedding."); },
      [&]() -> ScriptPortNetwork* {
        if (pns.isEmpty())
          PELZO_THROW_LOGIC_ERROR(tr("No matrices given for de-embedding."));
        if (!hasData(cascaded))
          PELZO_THROW_LOGIC_ERROR(tr("Empty cascaded matrix encountered while de-embedding."));
        // A skipped entry would shift the position of the unknown block.
        std::vector<PortNetworkPtr> copies;
        for (int i = 0; i < pns.size(); ++i) {
          if (!hasData(pns.at(i)))
            PELZO_THROW_LOGIC_ERROR(
                tr("Empty port network at index %1 encountered while de-embedding.").arg(i));
          copies.push_back(sequentialCopy(*pns.at(i)));
        }
        // The known blocks and the measurement in the order the cascade uses,
        // so that de-embedding a cascade gives back its missing block.
        const PortNetworkPtr total = sequentialCopy(*cascaded);
        std::vector<Core::NamedReferenceImpedance> references = chainReferences(copies);
        // The measurement takes part in the same comparison as the blocks: with two known blocks,
        // three references have to agree. It gets its own label because it has no index in the
        // list.
        references.push_back(Core::namedReferenceImpedance(*total, tr("the cascaded network")));
        Core::requireCommonReferenceImpedance(references);
        std::vector<const PelzoParameterMatrix*> matrices;
        for (const PortNetworkPtr& copy : copies) matrices.push_back(&copy->getMatrix());
        PelzoParameterMatrix result = Core::ParameterMatrixOperations::deembed(
            matrices, total->getMatrix(), unknown_before_index);
        if (!result.isValid())
          PELZO_THROW_LOGIC_ERROR(tr("De-embedding returned an invalid matrix."));
        return newUnnamedNetwork(std::move(result));
      },
      nullptr);
}

// Splits one network into two, and odd_even decides both how the matrix is divided and which
// suffixes the results carry.
QList<ScriptPortNetwork*> ScriptCommonNamespace::extractSubmatrices(ScriptPortNetwork* combined,
                                                                    bool odd_even) {
  return guardedCall<QList<ScriptPortNetwork*>>(
      context(), "ScriptCommonNamespace::extractSubmatrices",
      [] { return tr("Error extracting matrices."); },
      [&] {
        // hasData comes first because the second test dereferences the data. The matrix is tested
        // as well, since a network can exist without a usable one.
        if (!hasData(combined) || !combined->getData()->getMatrix().isValid())
          PELZO_THROW_LOGIC_ERROR(tr("Empty combined matrix given."));
        const Core::PortNetwork& source = *combined->getData();
        PelzoParameterMatrix first;
        PelzoParameterMatrix second;
        Core::ParameterMatrixOperations::extractSubmatrices(source.getMatrix(), first, second,
                                                            odd_even);
        // Both halves are checked before any script network is created, so a failed split leaves
        // no half result behind.
        if (!first.isValid() || !second.isValid())
          PELZO_THROW_LOGIC_ERROR(tr("Invalid matrix extracted."));
        // The suffix replaces the file extension. For "cable.s4p", odd_even gives "cable_p1_p2"
        // and "cable_p3_p4"; otherwise the names are "cable_p1_p3" and "cable_p2_p4".
        const QString base = source.getName(Core::PortNetwork::NameWithoutExt);
        ScriptPortNetwork* a = newUnnamedNetwork(std::move(first));
        a->getData()->setName(base + (odd_even ? "_p1_p2" : "_p1_p3"));
        ScriptPortNetwork* b = newUnnamedNetwork(std::move(second));
        b->getData()->setName(base + (odd_even ? "_p3_p4" : "_p2_p4"));
        return QList<ScriptPortNetwork*>{a, b};
      });
}

// Builds one network from several partial ones. Unlike cascading, it leaves out entries without
// data and goes on with the rest.
ScriptPortNetwork* ScriptCommonNamespace::combineMatrices(QList<ScriptPortNetwork*> pns,
                                                          bool use_user_freqs,
                                                          FrequencySweeper fs) {
  return guardedCall<ScriptPortNetwork*>(
      context(), "ScriptCommonNamespace::combineMatrices",
      [] { return tr("Error combining matrices."); },
      [&]() -> ScriptPortNetwork* {
        if (pns.isEmpty())
          PELZO_THROW_LOGIC_ERROR(tr("No matrices given for combining."));
        // The sweeper matters only when user frequencies are requested; otherwise fs is ignored,
        // whatever it holds.
        if (use_user_freqs && fs.getNumPoints() < 2)
          PELZO_THROW_LOGIC_ERROR(tr("Invalid frequency sweeper given for user frequencies."));
        // Holds copies, because the list is moved into the core operation below while the script's
        // networks must keep their matrices.
        std::vector<PelzoParameterMatrix> matrices;
        std::vector<Core::NamedReferenceImpedance> references;
        for (int i = 0; i < pns.size(); ++i) {
          if (!hasData(pns.at(i)))
            continue;
          matrices.push_back(pns.at(i)->getData()->getMatrix());
          // The label uses the index in the script's list, which chainReferences could not do
          // here. In {a, null, b}, b is second in matrices but is reported as index 2.
          references.push_back(Core::namedReferenceImpedance(*pns.at(i)->getData(),
                                                             tr("the network at index %1").arg(i)));
        }
        // The parts keep their values: only a common reference makes them one network.
        Core::requireCommonReferenceImpedance(references);
        // An empty optional tells the operation that no user frequencies were given.
        PelzoParameterMatrix result = Core::ParameterMatrixOperations::combineMatrices(
            std::move(matrices),
            use_user_freqs ? std::optional<FrequencySweeper>(fs) : std::nullopt);
        if (!result.isValid())
          PELZO_THROW_LOGIC_ERROR(tr("Combining procedure returned an invalid matrix."));
        return newUnnamedNetwork(std::move(result));
      },
      nullptr);
}

// Converts each network separately and returns the results in input order. It is all or nothing:
// one entry that fails makes the whole list come back empty.
QList<ScriptPortNetwork*> ScriptCommonNamespace::calculateTimeParameters(
    QList<ScriptPortNetwork*> pns) {
  // Declared outside the guarded body so that networks already created can still be reached and
  // deleted after a failure.
  QList<ScriptPortNetwork*> results;
  const bool done = guardedCall<bool>(
      context(), "ScriptCommonNamespace::calculateTimeParameters",
      [] { return tr("Error calculating Time-Parameters."); },
      [&] {
        for (int i = 0; i < pns.size(); ++i) {
          const ScriptPortNetwork* pn = pns.at(i);
          // Read before the try block because the catch block quotes it. For an entry without data
          // it stays empty, and the inner message gives the index instead.
          const QString name = hasData(pn) ? pn->getData()->getName() : QString();
          try {
            if (!hasData(pn))
              PELZO_THROW_LOGIC_ERROR(
                  tr("Empty port network at index %1 encountered while calculating "
                     "Time-Parameters.")
                      .arg(i));
            // The conversion needs a sweep; a network never loaded or of one point has none.
            const PelzoParameterMatrix& matrix = pn->getData()->getMatrix();
            // The looser test runs first so that the two causes get different messages: a network
            // without data fails here, while one with a single frequency point passes and is
            // caught by the next test.
            if (!matrix.isValid(false))
              PELZO_THROW_LOGIC_ERROR(
                  tr("The port network at index %1 holds no parameter data.").arg(i));
            if (!matrix.isValid())
              PELZO_THROW_LOGIC_ERROR(
                  tr("The port network at index %1 has a single frequency point; the conversion "
                     "to time needs at least two.")
                      .arg(i));
            // The clone keeps the network's other properties, such as its name; only the matrix is
            // replaced by the time result.
            PortNetworkPtr copy = pn->getData()->clone();
            PelzoParameterMatrix time;
            Core::ParameterMatrixOperations::convertFreqParametersToTime(
                pn->getData()->getMatrix(), time,
                TimeValue{std::numeric_limits<double>::quiet_NaN(), TimeS}, TimeValue{0.0, TimeS});
            copy->setMatrix(std::move(time), true);
            results.append(new ScriptPortNetwork(copy));
          } catch (...) {
            // Adds the name of the failing network around the cause, inside the general message
            // given to guardedCall.
            throwWrapperMessageError(tr("Error calculating Time-Parameters for \"%1\".").arg(name),
                                     "ScriptCommonNamespace::calculateTimeParameters", __FILE__,
                                     __LINE__);
          }
        }
        return true;
      },
      false);
  // If the third of three networks fails, the first two results already exist. They are deleted
  // here, and the list is cleared so that no dangling pointers are returned.
  if (!done) {
    qDeleteAll(results);
    results.clear();
  }
  return results;
}
