#pragma once
// Whether networks that go into one matrix share one reference impedance.
//
// Cascading, de-embedding and assembling work on the S values as they are
// stored: values of different references would be joined as if they shared
// one, and the result would carry the first one's. The matrix library changes
// no reference ("Converting reference impedance is not implemented."), so
// such a set is refused, naming every network with its reference.

#include <QString>

#include <vector>

namespace Core {

class PortNetwork;

struct NamedReferenceImpedance {
  QString name;  // as the message shows it: "\"a.s4p\"", "IL_RX0", ...
  double ohms = 0.0;
};

// `network` as a refusal names it: its name in quotes, or `unnamed` (where a
// list has it, "the total", ...) when it has none; with its reference.
NamedReferenceImpedance namedReferenceImpedance(const PortNetwork& network, const QString& unnamed);

// Empty when every entry has the first one's reference (exactly, as the
// library's reference change compares); otherwise "Converting reference
// impedance is not implemented: the networks do not share one reference
// impedance (75 ohm: "a.s4p"; 50 ohm: "x.s4p", "b.s4p")." with the
// references in order of first appearance.
QString differentReferenceImpedancesProblem(const std::vector<NamedReferenceImpedance>& networks);

// Throws ERuntimeError with that message when it is not empty.
void requireCommonReferenceImpedance(const std::vector<NamedReferenceImpedance>& networks);

}  // namespace Core
