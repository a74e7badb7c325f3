/*
 * Decides which port networks may be loaded and gives the user a translated reason for each
 * refusal. check() runs its tests in a fixed order and returns the first reason that applies, or
 * an empty string to accept. checkAll() calls it for a whole list and sorts the entries into
 * accepted and refused. The port count of the first accepted network is remembered between calls,
 * so results can depend on the order of checking.
 */
#include "plugin_tools/port_network_checker.h"

#include "libraries/support/errors.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("PortNetworkChecker", text);
}

// "Invalid number of ports.", with the counts that are needed when the checker names them.
QString invalidPortCount(bool name_counts, QList<int> needed, int ports) {
  const QString refusal = tr("Invalid number of ports.");
  if (!name_counts || needed.isEmpty())
    return refusal;
  // The counts come from a set, which has no fixed order. Sorted, {4, 2, 3} reads "2, 3 or 4"; a
  // single count is shown alone.
  std::sort(needed.begin(), needed.end());
  QStringList counts;
  for (int count : needed) counts << QString::number(count);
  const QString listed =
      counts.size() == 1
          ? counts.first()
          : tr("%1 or %2").arg(counts.mid(0, counts.size() - 1).join(", "), counts.last());
  return refusal + QLatin1Char(' ') +
         tr("A network of %1 ports is needed; this one has %2.").arg(listed).arg(ports);
}

}  // namespace

PortNetworkChecker::PortNetworkChecker(const QSet<QString>& known_files,
                                       const QSet<QString>& known_names, int options)
    : known_files_(known_files), known_names_(known_names), options_(options) {}

PortNetworkChecker::PortNetworkChecker(const QSet<QString>& known_files,
                                       const QSet<QString>& known_names,
                                       const QSet<int>& allowed_port_counts, int options)
    : known_files_(known_files),
      known_names_(known_names),
      options_(options),
      allowed_port_counts_(allowed_port_counts) {}

QString PortNetworkChecker::check(const PortNetworkPtr& pn) {
  // A null pointer is refused here, before anything below dereferences it.
  if (!PELZO_SOFT_ASSERT(pn))
    return tr("Internal error");
  const QString& name = pn->getName();
  // Unnamed networks skip this test, so several can be loaded; the file test below treats an empty
  // file name the same way.
  if (!name.isEmpty() && known_names_.contains(name))
    return tr("Data with the same name is already loaded.");
  const QString& file = pn->getMatrixFile();
  if (!file.isEmpty() && known_files_.contains(file))
    return tr("File is already loaded.");
  const PelzoParameterMatrix& matrix = pn->getMatrix();
  // Time-domain data is counted by its time points, everything else by its frequencies.
  const quint64 points = matrix.getParameterType() == ParameterTime ? matrix.getTimePoints().size()
                                                                    : matrix.getNumFreqs();
  if (matrix.getNumPorts() <= 0)
    return tr("No valid matrix is present.");
  if (points < 2)
    return tr("No valid matrix is present.") + QLatin1Char(' ') +
           (points == 1 ? tr("It holds 1 point; at least 2 are needed.")
                        : tr("It holds no point; at least 2 are needed."));
  const int ports = pn->getNumPorts();
  const bool name_counts = options_ & NamePortCounts;
  if (!allowed_port_counts_.isEmpty() && !allowed_port_counts_.contains(ports))
    return invalidPortCount(name_counts, allowed_port_counts_.values(), ports);
  if ((options_ & OddPorts) && ports % 2 == 0)
    return tr("The number of ports must be odd.");
  if ((options_ & EvenPorts) && ports % 2 != 0)
    return tr("The number of ports must be even.");
  if ((options_ & SamePortCount) && first_port_count_ != 0 && first_port_count_ != ports)
    return invalidPortCount(name_counts, {first_port_count_}, ports);
  // Reached only once every test has passed, so a refused network never sets the count that later
  // ones must match. Zero means that none has been accepted yet.
  if (first_port_count_ == 0)
    first_port_count_ = ports;
  return QString();
}

// Keeps the order of the input and appends to refused without clearing it. With SamePortCount and
// no other limits, networks of 2, 4 and 2 ports give the first and third as accepted and the
// second as refused.
QList<PortNetworkPtr> PortNetworkChecker::checkAll(const QList<PortNetworkPtr>& pns,
                                                   QList<QPair<PortNetworkPtr, QString>>& refused) {
  QList<PortNetworkPtr> accepted;
  for (const PortNetworkPtr& pn : pns) {
    const QString error = check(pn);
    if (error.isEmpty())
      accepted.append(pn);
    else
      refused.append(qMakePair(pn, error));
  }
  return accepted;
}
