#pragma once
// The records of the single-trace (1L) analysis: the measurements of each
// DUT by name, and one measurement as the 1L dock keeps it.

#include "core/port_network/port_network.h"

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVector>

// DUT name -> its measurements in load order. Map order (ascending names)
// is the DUT order of every table, plot and report.
using DeltaL1LDutMap = QMap<QString, QVector<Core::PortNetworkPtr>>;

// One measurement: as loaded, and (while diff mode is on) a mixed-mode copy
// with the chosen port order. The tool works on effectiveNetwork().
struct DeltaL1LDutBlock {
  Core::PortNetworkPtr raw_network;
  Core::PortNetworkPtr diff_network;

  Core::PortNetworkPtr effectiveNetwork() const {
    return diff_network ? diff_network : raw_network;
  }
};

Q_DECLARE_METATYPE(DeltaL1LDutMap)
Q_DECLARE_METATYPE(DeltaL1LDutBlock)

// Registers "DeltaL1LDutMap" and "DeltaL1LDutBlock" with the type system
// (once per process; further calls do nothing).
void registerDeltaL1LMetaTypes();
