#pragma once
// The curves of the fixture-quality plot: per DUT port row, the return loss or TDR impedance
// seen into the fixture at that port beside the one seen into the total structure. The index
// arithmetic that picks the port entry and the diagonal element lives here so that it can be
// read and tested apart from the widgets.

#include "core/port_network/port_network.h"
#include "core/sfd/smart_fixture.h"
#include "core/sfd/smart_fixture_deembedding_settings.h"

#include <QVector>

#include <vector>

// The blocks of the total structure a quality curve reads from: S-parameters and time-domain
// parameters, each as stored and as a mixed-mode copy (any may be null).
struct SfdQualityTotalBlocks {
  PortNetworkPtr s_parameters;
  PortNetworkPtr s_parameters_mixed;
  PortNetworkPtr time_parameters;
  PortNetworkPtr time_parameters_mixed;
};

// The diagonal element of the total structure that port row `row` (0 .. 11) reads: the row
// itself single-ended; in mixed mode the differential mode of pair row / 2 for an even row and
// the common mode of that pair for an odd one.
int sfdQualityTotalElement(bool mixed_mode, int dut_ports, int row);

// The fixture side of port row `row`: the fixture index of the port entry the row falls on
// (-1 for none) and, in `element`, the diagonal element of that fixture's block (or of its
// mixed-mode copy) the curve reads. `fixture_port_order` is the port-order code of the
// fixture's block, `total_port_order` that of the total structure. False when the row gives
// no curve (no fixture, or the entry that carries the orientation is missing).
bool sfdQualityFixtureElement(bool mixed_mode, int dut_ports, int fixture_ports, int row,
                              const QVector<Core::SmartTotalStructurePortInfo>& port_infos,
                              int total_port_order, const QVector<Core::SmartFixture>& fixtures,
                              int& fixture_index, int& element);

// One quality curve: x in gigahertz and y in dB (`s_parameters`), or x in nanoseconds and y in
// ohms, cut before the first impedance above 300 ohms in magnitude. `side` 0 is the fixture
// at the port, 1 the total structure. Both vectors stay empty when the curve has no data.
void sfdQualityComponents(bool s_parameters, bool mixed_mode, int dut_ports, int fixture_ports,
                          const QVector<Core::SmartFixture>& fixtures,
                          const QVector<Core::SmartTotalStructurePortInfo>& port_infos,
                          const SfdQualityTotalBlocks& total, int row, int side,
                          std::vector<double>& x, std::vector<double>& y);
