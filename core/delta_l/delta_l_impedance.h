#pragma once
// The characteristic impedance of a measured trace, read from its TDR
// impedance profile at the middle of the trace; the middle in time comes
// from the trace's own delay (the unwrapped phase of its transmission).

#include "core/port_network/port_network.h"

#include <vector>

namespace Core {

// The mean impedance of DeltaLGetImpedanceStatistics. timeNetwork, when
// given, is the trace's time-domain form and is converted to mixed mode in
// place (a 4-port, once); otherwise the time form is computed from the
// network (a single-ended 4-port taken as its differential pair first; the
// caller's network is not changed). A network of another parameter type is
// read as its S form; a given time network must be that of the S form.
double DeltaLGetTraceImpedance(PortNetworkPtr network, PortNetworkPtr timeNetwork);

// Largest, smallest and mean impedance of element (1,1) of the time matrix
// around the time the trace's delay (from element (2,1) of network) plus
// 50 ps gives.
void DeltaLGetImpedanceStatistics(PortNetworkPtr network, const PelzoParameterMatrix& timeMatrix,
                                  double& maximum, double& minimum, double& mean);

// The statistics of one sampled profile (time in ns) at time t: b is the
// first sample at or after t; the maximum lies before 0.9 b, the minimum
// between it and b, and the mean covers b +- 0.4 (b - minimum's index).
void deltaLImpedanceWindowStatistics(const std::vector<double>& time,
                                     const std::vector<double>& impedance, double t,
                                     double& maximum, double& minimum, double& mean);

}  // namespace Core
