#pragma once
// A known 16-port K in the layout of the port-count assembly (random values in the blocks the
// layout fills, zero elsewhere, symmetric) and the 4-port pieces cut from it.

#include "core/port_network/port_network.h"
#include "core/snp_to_smp/snp_to_smp.h"

#include <array>

namespace orim_test {

// Output ports (1-based) of each label's input ports 1 to 4.
std::array<int, 4> sixteenPortPiecePorts(SnpToSmp::PortLabel label);

// K over `points` points from 1 GHz in steps of 100 MHz, in Hz; with Symmetric the TX0-TX1 and
// RX0-RX1 blocks are zero.
PelzoParameterMatrix knownSixteenPort(SnpToSmp::Method method, int points = 101, unsigned seed = 3);

// The 4-port piece of `label` cut from K, marked sequential; with odd_even its ports are laid
// out 1->2, 3->4 and it is marked so.
PortNetworkPtr sixteenPortPiece(const PelzoParameterMatrix& k, SnpToSmp::PortLabel label,
                                bool odd_even = false);

// Every piece the method reads.
SnpToSmp::InputMap sixteenPortPieces(const PelzoParameterMatrix& k, SnpToSmp::Method method,
                                     bool odd_even = false);

// The largest difference of two matrices of equal size, element by element.
double maxElementDifference(const PelzoParameterMatrix& a, const PelzoParameterMatrix& b);

}  // namespace orim_test
