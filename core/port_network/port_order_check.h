#pragma once
// Whether a port order pairs a network's ports into its real through paths.
//
// A line measured with its through paths on 1→3 and 2→4 reads, in the order
// 1→2, 3→4, only the near-end crosstalk of its ends: an analysis then fits
// noise, divides by nothing ("Cannot calculate inverse complex matrix.") or
// shows inf and nan. The check compares, at the lowest frequency of the
// band, the strongest through path of the chosen order with that of the
// other order, and names both orders when the chosen one carries far less.

#include "core/port_network/port_network.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Core {

struct PortOrderCheck {
  // The chosen order's through paths carry far less than the other order's.
  bool wrong = false;
  double chosen_db = 0.0;  // strongest |S| of the chosen order's through paths, in dB
  double other_db = 0.0;   // the same for the other order
  double frequency_hz = 0.0;
};

// The other order carries the signal when its strongest through path reaches
// this level at the low end of the band (the level of the compliance tools'
// check of the DC insertion loss) ...
constexpr double kPortOrderNoTransmissionDb = -40.0;
// ... and the chosen order is named when its strongest through path stays this
// far below. Near the ends of a pair the lines of the wrong pairing still see
// each other (coupling, the pair's reflection): an absolute floor alone would
// miss them.
constexpr double kPortOrderMarginDb = 20.0;

// Checks a single-ended S-parameter matrix of 2N ports (N >= 2) in
// `port_order` (PortNetwork::PortOrderType). Anything else (fewer than four or
// an odd number of ports, mixed-mode or non-S data, no points) is not rated and
// never reads as wrong.
PortOrderCheck portOrderCheckMatrix(const PelzoParameterMatrix& matrix, int port_order);

// The pairs of a port order for `ports` ports, as the message shows them:
// "1→2, 3→4" or, for many pairs, "1→2, 3→4, …, 15→16".
QString portOrderPairsText(int ports, int port_order);

// Empty when the port order carries the network's signal (or is not rated);
// otherwise the message that names the chosen and the other order.
QString portOrderProblem(const PortNetwork& network, int port_order);

// portOrderProblem of each network that is not null, in order: a tool names
// every misordered input before it refuses its calculation.
QStringList portOrderProblems(const QList<PortNetworkPtr>& networks, int port_order);

// Throws ERuntimeError with portOrderProblem's message when it is not empty.
void portOrderRequireTransmission(const PortNetwork& network, int port_order);

}  // namespace Core
