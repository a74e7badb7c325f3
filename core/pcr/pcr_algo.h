#pragma once
// The passivity, causality and reciprocity check of one port network.

#include "core/pcr/pcr.h"
#include "core/port_network/port_network.h"

namespace Core {

// Rates the network in the frequency domain (percentages, largest singular
// value per point, non-passive ranges) and in the time domain (the volts by
// which every element's pulse response changes in a passive, a causal and a
// reciprocal model), logs the estimates in millivolts and fills `info`.
//
// Refuses with ERuntimeError, before any work, a network without ports, with
// fewer than 3 points or with points that do not ascend strictly, settings
// with a rate or rise time that is not a positive number or no sample per UI,
// a rise time of a whole UI or more (1/1.4 UI for the rectangular pulses),
// and a time grid of more than 2^24 points or 2^28 values. `info` is only
// written when the check completes.
void pcrCalculateAll(PortNetworkPtr input_pn, const PcrSettings& settings, PcrCheckInfo& info);

// The settings checks of pcrCalculateAll on one network, for a caller that refuses a whole run
// before anything is sent: throws the same ERuntimeError for the rate, the rise time, the
// samples per UI and the time grid. A network refused for its own points or ports passes here;
// pcrCalculateAll refuses it.
void pcrRefuseUnusableSettings(const PortNetwork& network, const PcrSettings& settings);

}  // namespace Core
