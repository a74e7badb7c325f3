#pragma once
// The material characterization of one trace structure as library calls, in the order a job
// runs them:
//   1. materialCharacterizationDeembed, when a 2x-thru is given: the DUT of the total
//      structure, de-embedded in two passes (the second on networks cut to the suggested
//      cut-off frequency of the first); the caller converts a DUT of four or more ports to
//      mixed mode before the next step;
//   2. materialCharacterizationCalculateDkDf: the suggested cut-off frequency, Dk and Df (and
//      in dual mode their curves); writes the effective truncation frequency into the settings;
//   3. with the stack-up given, a smooth model of the trace, then
//      materialCharacterizationCalculateRoughnessLevel: the roughness level and the final Dk
//      and Df.
// Accepted inputs: a single-ended 2-port, or a mixed-mode 4-port D1 D2 C1 C2 (the differential
// line between the first two ports), stored as S, Z, Y, T or ABCD at any reference: the entries
// read it (and the smooth model) as S at 50 ohm, the reference of the models, renormalised
// exactly where it is stored otherwise. User messages go through the message relay; failures are
// reported and thrown as ERuntimeError, failed conditions as ELogicError.

#include "core/material_characterization/material_characterization.h"
#include "core/port_network/port_network.h"
#include "libraries/sparameters/parameter_matrix.h"

namespace Core {

// The DUT, single-ended, named "dut", with the total's port order. Modal de-embedding for a
// total of four or more ports, auto-correction as the settings say. `total_pn` and `thru_pn`
// are left cut to the points up to the first DUT's suggested cut-off frequency.
PortNetworkPtr materialCharacterizationDeembed(const PortNetworkPtr& total_pn,
                                               const PortNetworkPtr& thru_pn,
                                               const MaterialCharacterizationSettings& settings);

// Sets `suggestedCutFreq_`, `dk_`, `df_` (dual mode also `dkVector_`, `dfVector_`, one value
// per input point) and the settings' `truncationFreq_`.
void materialCharacterizationCalculateDkDf(const PelzoParameterMatrix& input_matrix,
                                           MaterialCharacterizationSettings& settings,
                                           MaterialCharacterizationResult& result);

// Sets `roughnessLevel_` and the rounded `dk_` and `df_`; single mode refines Dk and Df with
// the roughness and writes their curves. The smooth model must reach the band edge.
void materialCharacterizationCalculateRoughnessLevel(
    const PelzoParameterMatrix& input_matrix, const PelzoParameterMatrix& smooth_matrix,
    const MaterialCharacterizationSettings& settings, MaterialCharacterizationResult& result);

}  // namespace Core
