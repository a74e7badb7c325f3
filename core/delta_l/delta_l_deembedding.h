#pragma once
// Eigenvalue de-embedding of the length difference of two traces built the
// same way: at every frequency point the transfer matrix of one trace times
// the inverse transfer matrix of the other is similar to the transfer matrix
// of the extra line alone, whose eigenvalue of magnitude at most 1 is that
// line's transmission. Launches and fixtures common to both traces drop out.

#include "core/port_network/port_network.h"

#include <complex>

namespace Core {

// A 2 x 2 complex matrix in row-major order: 11, 12, 21, 22.
struct DeltaLTwoPortMatrix {
  std::complex<double> values[4];
};

// The one-port network (element (1,1) = the transmission of the length
// difference, frequencies in hertz) of two single-ended traces of 2 ports
// (one line) or 4 ports (a pair, whose differential block is used), stored
// into *result's matrix with its port count. Both traces must have the same
// port count. Traces of different point counts are first brought onto their
// common frequency grid; equal counts are paired by index. Traces of another
// parameter type are read as their S forms; traces of different references
// are refused (ERuntimeError, naming both). Failures are reported and thrown;
// *result is then untouched.
void calculateDeltaL2L(PortNetworkPtr total, PortNetworkPtr twoXThru, PortNetworkPtr& result);

// The two-port and four-port paths of calculateDeltaL2L without its checks.
void deltaLCalculateTwoPort(PortNetworkPtr total, PortNetworkPtr twoXThru, PortNetworkPtr& result);
void deltaLCalculateFourPort(PortNetworkPtr total, PortNetworkPtr twoXThru, PortNetworkPtr& result);

// Transfer parameters (T11 = 1/S21) of S-parameters; throws when S21 = 0.
DeltaLTwoPortMatrix deltaLTwoPortStoT(const DeltaLTwoPortMatrix& s);

}  // namespace Core
