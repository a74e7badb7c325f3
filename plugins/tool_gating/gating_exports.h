#pragma once
// What the Gating tool writes besides the settings file: the time parameters of a network as
// a CSV table, and the names its export dialogs propose.

#include "core/port_network/port_network.h"

#include <QString>

// The network's name for a proposed file name: without its Touchstone extension (".s4p",
// any case) and folder when it has one, else as it stands.
QString gatingExportBaseName(const QString& network_name);

// Writes the time parameters as CSV: "Time (ns)", then for every element in row-major order
// its step response "<name> (V)" and impedance "<name> (Ohm)" (shorter where the impedance was
// cut off above 300 Ω, leaving empty cells). The folder must exist. Returns "" on success,
// else the error text of the save.
QString exportTimeParametersToCsv(const QString& file_name, const PortNetworkPtr& network);
