/*
 * Turns a port row of the quality plot into one curve. sfdQualityComponents first picks a source
 * block and a diagonal element: from the total structure for side 1, otherwise from the fixture
 * that sfdQualityFixtureElement finds through the port entries. It then reads that element as dB
 * over frequency or hands it to impedanceProfile. The functions keep no state; a row without data
 * ends in empty vectors.
 */
#include "plugins/tool_smart_fixture_deembedding/sfd_quality_components.h"

#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/support/units.h"

// With 4 DUT ports in mixed mode, rows 0, 1, 2, 3 read elements 0, 2, 1, 3: the differential modes
// fill the first half of the matrix and the common modes the second.
int sfdQualityTotalElement(bool mixed_mode, int dut_ports, int row) {
  if (!mixed_mode)
    return row;
  return row % 2 == 0 ? row / 2 : (row - 1 + dut_ports) / 2;
}

bool sfdQualityFixtureElement(bool mixed_mode, int dut_ports, int fixture_ports, int row,
                              const QVector<Core::SmartTotalStructurePortInfo>& port_infos,
                              int total_port_order, const QVector<Core::SmartFixture>& fixtures,
                              int& fixture_index, int& element) {
  fixture_index = -1;
  element = -1;
  // Each entry covers half the fixture's ports: with 4-port fixtures rows 0 and 1 fall on entry 0,
  // rows 2 and 3 on entry 1. The test for 2 avoids a division by zero.
  const int entry = fixture_ports >= 2 ? row / (fixture_ports / 2) : row;
  if (entry < 0 || entry >= port_infos.size())
    return false;
  fixture_index = port_infos[entry].getFixtureIndex();
  if (fixture_index < 0 || fixture_index >= fixtures.size())
    return false;
  // The orientation comes from the entry of the single-ended port in odd/even order, where
  // two neighbouring rows share one fixture.
  int oriented = entry;
  // Rows 0 .. 3 take entries 0, 1, 0, 1 and rows 4 .. 7 take entries 2, 3, 2, 3.
  if (!mixed_mode && total_port_order == Core::PortNetwork::PortOrderOddEven)
    oriented = 2 * (row / 4) + row % 2;
  if (oriented >= port_infos.size())
    return false;
  const bool flipped = port_infos[oriented].isFlipped();
  const PortNetworkPtr& block = fixtures[fixture_index].block_;
  switch (fixture_ports) {
    case 2:
      // Row 0 reads element 0, or 1 when flipped; other rows read the opposite end.
      element = flipped != (row != 0) ? 1 : 0;
      break;
    case 4:
      if (mixed_mode) {
        // Unflipped, rows 0 .. 3 read elements 0, 2, 1, 3. A flip exchanges 0 with 1 and 2 with 3,
        // so the mode stays and the fixture side changes.
        element = 2 * (row % 2) + (flipped != (row >= 2) ? 1 : 0);
      } else {
        element = row % 4;
        if (flipped)
          element += element % 2 == 0 ? 1 : -1;
        if (block && block->getPortOrder() == Core::PortNetwork::PortOrderSequential &&
            (element == 1 || element == 2))
          element = 1;
      }
      break;
    default:
      element = sfdQualityTotalElement(mixed_mode, dut_ports, row);
      break;
  }
  return true;
}

namespace {

// The step response of diagonal element g as an impedance profile against the block's own
// reference: the reference itself for a single-ended block, twice it for a differential and
// half of it for a common-mode port of a mixed-mode one.
void impedanceProfile(const PortNetworkPtr& source, int element, bool mixed_mode, bool common_mode,
                      std::vector<double>& x, std::vector<double>& y) {
  std::vector<double> volts;
  source->getMatrix().getTimeResponse(x, volts, static_cast<pelzo_uint64>(element),
                                      static_cast<pelzo_uint64>(element), TimeValue{0.0, TimeNs},
                                      false, std::nullopt, false, false);
  // A 50 ohm block gives a reference of 100 ohms for a differential port and 25 ohms for a
  // common-mode one.
  const double amplitude = mixed_mode ? 2.0 : 1.0;
  const double z = source->getMatrix().getRefImpedanceOhms();
  const double reference = !mixed_mode ? z : common_mode ? z / 2.0 : 2.0 * z;
  y = stepResponseToImpedance(volts, amplitude, reference, true);
}

}  // namespace

void sfdQualityComponents(bool s_parameters, bool mixed_mode, int dut_ports, int fixture_ports,
                          const QVector<Core::SmartFixture>& fixtures,
                          const QVector<Core::SmartTotalStructurePortInfo>& port_infos,
                          const SfdQualityTotalBlocks& total, int row, int side,
                          std::vector<double>& x, std::vector<double>& y) {
  x.clear();
  y.clear();
  // The S-parameter block is required even for time curves and the fixture side, because its port
  // order is read below.
  if (!total.s_parameters || port_infos.isEmpty() || fixtures.isEmpty())
    return;
  PortNetworkPtr source;
  int element = 0;
  bool common_mode = false;
  if (side == 1) {
    if (s_parameters)
      source = mixed_mode ? total.s_parameters_mixed : total.s_parameters;
    else
      source = mixed_mode ? total.time_parameters_mixed : total.time_parameters;
    element = sfdQualityTotalElement(mixed_mode, dut_ports, row);
    common_mode = row % 2 == 1;
  } else {
    int fixture_index = -1;
    if (!sfdQualityFixtureElement(mixed_mode, dut_ports, fixture_ports, row, port_infos,
                                  total.s_parameters->getPortOrder(), fixtures, fixture_index,
                                  element))
      return;
    source = fixtures[fixture_index].getPlotBlock(!s_parameters, !mixed_mode);
    common_mode = element > 1;
  }
  // Mixed-mode copies may be null, and a time response needs a block that really holds time
  // parameters.
  if (!source || element < 0 || element >= source->getNumPorts() ||
      (!s_parameters && source->getMatrix().getParameterType() != ParameterTime))
    return;
  if (s_parameters) {
    const PelzoParameterMatrix& matrix = source->getMatrix();
    x = matrix.getFreqValues(FrequencyGHz);
    y = matrix.getDb(static_cast<pelzo_uint64>(element), static_cast<pelzo_uint64>(element));
  } else {
    impedanceProfile(source, element, mixed_mode, common_mode, x, y);
  }
}
