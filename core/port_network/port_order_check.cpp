/*
 * Judges a port order by comparing the strongest through path it forms with that of the other
 * order at the first frequency point. portOrderCheckMatrix measures both levels and decides, and
 * portOrderProblem turns a bad outcome into a message. The remaining entry points build on that
 * message: one collects it over a list of networks, the other throws it. Nothing is stored between
 * calls, so each call measures the matrix anew.
 */
#include "core/port_network/port_order_check.h"

#include "libraries/support/errors.h"
#include "libraries/support/units.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace Core {

namespace {

QString tr(const char* text) {
  return QCoreApplication::translate("Core::PortNetwork", text);
}

// Exact zeros (an ideal model's uncoupled ports) read as this floor, never as -inf.
constexpr double kFloorDb = -200.0;

// Any value other than odd-even counts as sequential, as in the pairings below.
int otherOrder(int port_order) {
  return port_order == PortNetwork::PortOrderOddEven ? PortNetwork::PortOrderSequential
                                                     : PortNetwork::PortOrderOddEven;
}

// The strongest through path of the order at point 0, in either direction.
double strongestThroughDb(const PelzoParameterMatrix& matrix, int port_order) {
  // Needs at least one frequency point and values for each port pair at it; portOrderCheckMatrix
  // makes sure of both before calling.
  const int pairs = static_cast<int>(matrix.getNumPorts() / 2);
  const bool odd_even = port_order == PortNetwork::PortOrderOddEven;
  double strongest = 0.0;
  for (int i = 0; i < pairs; ++i) {
    const pelzo_uint64 in = odd_even ? 2 * i : i;
    const pelzo_uint64 out = odd_even ? 2 * i + 1 : pairs + i;
    for (const auto& [row, col] : {std::pair{out, in}, std::pair{in, out}}) {
      const double magnitude = std::hypot(matrix.getRe(row, col, 0), matrix.getIm(row, col, 0));
      // NaN and infinite entries are passed over, so one bad value cannot decide the comparison.
      // If no finite value above zero remains, the result is the floor.
      if (std::isfinite(magnitude))
        strongest = std::max(strongest, magnitude);
    }
  }
  // A magnitude of 0.1 gives -20 dB; 1e-12 would give -240 dB and is raised to -200 dB.
  return strongest > 0.0 ? std::max(kFloorDb, 20.0 * std::log10(strongest)) : kFloorDb;
}

QString db(double value) {
  return QString::number(value, 'f', 1);
}

}  // namespace

PortOrderCheck portOrderCheckMatrix(const PelzoParameterMatrix& matrix, int port_order) {
  PortOrderCheck check;
  const pelzo_uint64 ports = matrix.getNumPorts();
  // The size tests guard the reads at point 0: four ports need 16 first and 16 second values. The
  // early return hands back the defaults, so levels of 0 dB there are not measurements.
  if (ports < 4 || ports % 2 != 0 || matrix.getNumFreqs() == 0 ||
      matrix.getParameterType() != ParameterS ||
      matrix.getPortDefinitionType() != PortDefinitionSingleEnded ||
      matrix.getFirstValues().size() < ports * ports ||
      matrix.getSecondValues().size() < ports * ports)
    return check;
  check.frequency_hz = matrix.getFreq(0, FrequencyHz);
  check.chosen_db = strongestThroughDb(matrix, port_order);
  check.other_db = strongestThroughDb(matrix, otherOrder(port_order));
  // With the other order at -1 dB, a chosen order at -35 dB is wrong, being below -21 dB, but one
  // at -15 dB is not. If both sit at the floor of -200 dB, the first condition fails and neither
  // order is blamed.
  check.wrong = check.other_db >= kPortOrderNoTransmissionDb &&
                check.chosen_db <= check.other_db - kPortOrderMarginDb;
  return check;
}

// Port numbers are shown counting from 1. Eight ports in sequential order make four pairs and read
// "1→5, 2→6, …, 4→8"; up to three pairs are listed in full.
QString portOrderPairsText(int ports, int port_order) {
  const int pairs = ports / 2;
  const bool odd_even = port_order == PortNetwork::PortOrderOddEven;
  auto pair = [&](int i) {
    return odd_even ? QStringLiteral("%1→%2").arg(2 * i + 1).arg(2 * i + 2)
                    : QStringLiteral("%1→%2").arg(i + 1).arg(pairs + i + 1);
  };
  QStringList shown;
  if (pairs <= 3) {
    for (int i = 0; i < pairs; ++i) shown << pair(i);
  } else {
    shown << pair(0) << pair(1) << QStringLiteral("…") << pair(pairs - 1);
  }
  return shown.join(QStringLiteral(", "));
}

QString portOrderProblem(const PortNetwork& network, int port_order) {
  const PortOrderCheck check = portOrderCheckMatrix(network.getMatrix(), port_order);
  if (!check.wrong)
    return {};
  const int ports = network.getNumPorts();
  const QString message =
      tr("The through paths of port order %1 carry %2 dB at %3, while those of port order %4 "
         "carry %5 dB: please check the port order.")
          .arg(portOrderPairsText(ports, port_order), db(check.chosen_db),
               frequencyText(check.frequency_hz), portOrderPairsText(ports, otherOrder(port_order)),
               db(check.other_db));
  const QString name = network.getName(PortNetwork::NameAsStored);
  // A network without a stored name gets the bare message instead of one that starts with empty
  // quotes.
  return name.isEmpty() ? message : QStringLiteral("\"%1\": %2").arg(name, message);
}

QStringList portOrderProblems(const QList<PortNetworkPtr>& networks, int port_order) {
  QStringList problems;
  for (const PortNetworkPtr& network : networks) {
    // Null networks count as having no problem, so the result can be shorter than the input and
    // its indices don't match it.
    const QString problem = network ? portOrderProblem(*network, port_order) : QString();
    if (!problem.isEmpty())
      problems << problem;
  }
  return problems;
}

void portOrderRequireTransmission(const PortNetwork& network, int port_order) {
  const QString problem = portOrderProblem(network, port_order);
  if (!problem.isEmpty())
    PELZO_THROW_RUNTIME_ERROR(problem);
}

}  // namespace Core
