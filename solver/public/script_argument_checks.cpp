/*
 * Turns unsuitable script arguments into runtime errors worded for the script writer. Each require
 * function tests what it is given and either returns, in some cases handing back the network or
 * networks, or throws, mostly through refuse, which builds the sentence. Data checks share
 * dataProblem, where an empty text means the network can be used. Nothing is kept between calls.
 */
#include "solver/public/script_argument_checks.h"

#include "libraries/support/errors.h"
#include "solver/public/script_port_network.h"

#include <QCoreApplication>

namespace ScriptArguments {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("ScriptArguments", text);
}

// Leaves the end of the sentence open, since one refuse adds a full stop and the other a semicolon
// and the detail. The three texts go in with one arg call, so a percent sign in one is not taken
// for a marker.
QString sentence(const char* function, int position, const QString& expected) {
  return tr("%1 expects %2 as its %3 argument")
      .arg(QString::fromLatin1(function), expected, ordinalWord(position));
}

QString networkName(const PortNetworkPtr& network) {
  return network->getName(Core::PortNetwork::NameAsStored);
}

// Why `network` cannot be analysed ("" when it can): no parameter data, or a single point that
// no analysis can work on.
QString dataProblem(const PortNetworkPtr& network, bool one_point_will_do) {
  const PelzoParameterMatrix& matrix = network->getMatrix();
  if (matrix.isValid(!one_point_will_do))
    return QString();
  const QString name = networkName(network);
  // Reached only when the caller's test failed, so passing the looser one means the point count
  // alone was the trouble. With one_point_will_do set both tests are the same, and the answer is
  // always missing data.
  if (matrix.isValid(false))
    return name.isEmpty()
               ? tr("the network has a single point; at least two are needed.")
               : tr("the network \"%1\" has a single point; at least two are needed.").arg(name);
  return name.isEmpty() ? tr("the network holds no parameter data.")
                        : tr("the network \"%1\" holds no parameter data.").arg(name);
}

}  // namespace

QString ordinalWord(int position) {
  static const char* const kWords[] = {"first", "second",  "third",  "fourth", "fifth",
                                       "sixth", "seventh", "eighth", "ninth",  "tenth"};
  // Positions count from 1 and the table from 0: 3 reads kWords[2], "third". Zero, negatives and
  // 11 upwards would read outside the table, so they get the numbered form.
  if (position >= 1 && position <= 10)
    return tr(kWords[position - 1]);
  return tr("argument %1").arg(position);
}

void refuse(const char* function, int position, const QString& expected) {
  PELZO_THROW_RUNTIME_ERROR(sentence(function, position, expected) + QLatin1Char('.'));
}

// The detail must bring its own full stop, as none is added here.
void refuse(const char* function, int position, const QString& expected, const QString& detail) {
  PELZO_THROW_RUNTIME_ERROR(sentence(function, position, expected) + QStringLiteral("; ") + detail);
}

PortNetworkPtr requireNetwork(const ScriptPortNetwork* wrapper, const char* function,
                              int position) {
  if (wrapper == nullptr || !wrapper->getData())
    refuse(function, position, tr("a network"));
  return wrapper->getData();
}

PortNetworkPtr requireNetworkWithData(const ScriptPortNetwork* wrapper, const char* function,
                                      int position, bool one_point_will_do) {
  // Has to come first: dataProblem uses the network without a null check.
  PortNetworkPtr network = requireNetwork(wrapper, function, position);
  const QString problem = dataProblem(network, one_point_will_do);
  if (!problem.isEmpty())
    refuse(function, position, tr("a network"), problem);
  return network;
}

QVector<PortNetworkPtr> requireNetworkList(const QList<ScriptPortNetwork*>& list,
                                           const char* function, int position, bool require_data) {
  const QString expected = tr("a list of networks");
  if (list.isEmpty())
    refuse(function, position, expected, tr("the list is empty."));
  QVector<PortNetworkPtr> networks;
  networks.reserve(list.size());
  for (int i = 0; i < list.size(); ++i) {
    const ScriptPortNetwork* wrapper = list.at(i);
    // Entries are numbered from 0, as in the script's array, so a bad second element is reported
    // as entry 1.
    if (wrapper == nullptr || !wrapper->getData())
      refuse(function, position, expected, tr("entry %1 is no network.").arg(i));
    // Passing true lets single-point networks into a list; only missing data is refused.
    const QString problem = require_data ? dataProblem(wrapper->getData(), true) : QString();
    if (!problem.isEmpty())
      refuse(function, position, expected, tr("entry %1: %2").arg(i).arg(problem));
    networks.append(wrapper->getData());
  }
  return networks;
}

// The network is no argument here, so there is no position to name and refuse is not used. It must
// not be null.
void requireOwnData(const PortNetworkPtr& network, const char* function, bool one_point_will_do) {
  const QString problem = dataProblem(network, one_point_will_do);
  if (!problem.isEmpty())
    PELZO_THROW_RUNTIME_ERROR(
        tr("%1 has nothing to work on: %2").arg(QString::fromLatin1(function), problem));
}

void requireIndex(int value, int count, const char* function, int position, const QString& what) {
  // With a count of 4, 0 to 3 pass and 4 is refused as "it is 4."; a count of 0 refuses every
  // value.
  if (value < 0 || value >= count)
    refuse(function, position, tr("%1 from 0 to %2").arg(what).arg(count - 1),
           tr("it is %1.").arg(value));
}

void requireText(const QString& text, const char* function, int position, const QString& expected) {
  if (text.isEmpty())
    refuse(function, position, expected);
}

void requirePositive(int value, const char* function, int position, const QString& expected) {
  if (value <= 0)
    refuse(function, position, expected, tr("it is %1.").arg(value));
}

}  // namespace ScriptArguments
