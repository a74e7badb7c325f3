/*
 * Finds out whether several networks share one reference impedance and, if not, builds a message
 * that lists the networks under each value. Callers pair names with impedances through
 * namedReferenceImpedance, then either ask for the message or have it thrown.
 */
#include "core/port_network/reference_impedance_check.h"

#include "core/port_network/port_network.h"

#include "libraries/support/errors.h"
#include "libraries/support/text_helpers.h"

#include <QCoreApplication>
#include <QStringList>

namespace Core {

// A stored name is put in quotes; the caller's substitute for a nameless network is used as given.
NamedReferenceImpedance namedReferenceImpedance(const PortNetwork& network,
                                                const QString& unnamed) {
  const QString name = network.getName();
  return {name.isEmpty() ? unnamed : QStringLiteral("\"%1\"").arg(name),
          network.getMatrix().getRefImpedanceOhms()};
}

QString differentReferenceImpedancesProblem(const std::vector<NamedReferenceImpedance>& networks) {
  bool differ = false;
  // The comparison is exact, with no tolerance. An empty list never enters the loop, so front() is
  // not called on it.
  for (const NamedReferenceImpedance& network : networks)
    differ = differ || network.ohms != networks.front().ohms;
  if (!differ)
    return QString();
  // Grouped by reference, so that a long list still reads at a glance.
  std::vector<double> references;
  // Runs parallel to references: names[k] holds the networks of references[k], so both must grow
  // together. A at 50, B at 75 and C at 50 give "50 ohm: A, C; 75 ohm: B".
  std::vector<QStringList> names;
  for (const NamedReferenceImpedance& network : networks) {
    size_t group = 0;
    while (group < references.size() && !(references[group] == network.ohms)) ++group;
    if (group == references.size()) {
      references.push_back(network.ohms);
      names.emplace_back();
    }
    names[group] << network.name;
  }
  QStringList groups;
  for (size_t i = 0; i < references.size(); ++i)
    groups << QCoreApplication::translate("Core::PortNetwork", "%1 ohm: %2")
                  .arg(numberToRoundTripString(references[i]), names[i].join(QStringLiteral(", ")));
  return QCoreApplication::translate("Core::PortNetwork",
                                     "Converting reference impedance is not implemented: the "
                                     "networks do not share one reference impedance (%1).")
      .arg(groups.join(QStringLiteral("; ")));
}

// Returns quietly for an empty list or equal references and throws the full message otherwise.
void requireCommonReferenceImpedance(const std::vector<NamedReferenceImpedance>& networks) {
  const QString problem = differentReferenceImpedancesProblem(networks);
  if (!problem.isEmpty())
    PELZO_THROW_RUNTIME_ERROR(problem);
}

}  // namespace Core
