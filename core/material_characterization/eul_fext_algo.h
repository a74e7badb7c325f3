#pragma once
// The EUL FEXT method as library calls, in the order a job runs them:
//   1. eulFextDeembed, for each structure given with its 2x-thru: the DUT, single-ended;
//   2. eulFextCalculateDkDf: from the THRU DUT the loss, the roughness level and the effective
//      Dk, from the EUL DUT's far-end crosstalk (FEXT) peak the split of that Dk between core
//      and prepreg, searched against 21 to 58 models of the outside field solver;
//   3. after the smooth model, eulFextCalculateRoughnessLevel: a check of the smooth model
//      (the level itself is found in step 2).
// User messages go through the message relay; failures are reported and thrown as
// ERuntimeError, failed conditions as ELogicError; model-run failures pass through unchanged.

#include "core/material_characterization/eul_fext.h"
#include "core/material_characterization/material_characterization_common.h"
#include "core/port_network/port_network.h"
#include "libraries/sparameters/parameter_matrix.h"

namespace Core {

// The DUT of the total structure, named "dut", single-ended, in the total's port order (the
// de-embedding core gives its DUT that order); de-embedded twice with auto-correction, modal for
// a total of four or more ports.
PortNetworkPtr eulFextDeembed(const PortNetworkPtr& total_pn, const PortNetworkPtr& thru2x_pn);

// Fills `result`: Dk of core and prepreg (two decimals) and Df (four) at 1 GHz with their values
// over the THRU's frequency points, the roughness level, and the measured and simulated FEXT
// (mV) over the time points below 10 ns (ns). The THRU is a single-ended 2-port or, with
// `thruIsDifferential_`, a 4-port in `thruPortOrder_` (converted to mixed mode here) or already
// mixed-mode; the EUL structure a 2-port (its FEXT is S21) or a 4-port (S41), single-ended or
// mixed-mode. Both are read as S at 50 ohm, the reference of the models, renormalised exactly
// where they are stored as Z, Y, T, ABCD or S at another reference. Each model runs IMLCRun in
// `imlc_info.tmp_dir`. A failure part-way leaves trial values in `result`. Settings of no structure
// (checkEulFextModelSettings) and an EUL rise time or window width that is not a positive finite
// number are refused before anything runs.
void eulFextCalculateDkDf(const PelzoParameterMatrix& thru_matrix,
                          const PelzoParameterMatrix& eul_matrix, const EulFextSettings& settings,
                          EulFextResult& result, ImlcRunInfo imlc_info);

// Accepts a smooth model of 2 or 4 ports ("Parameter matrix not supported." otherwise) and
// reports success; nothing is changed.
void eulFextCalculateRoughnessLevel(const PelzoParameterMatrix& thru_matrix,
                                    const PelzoParameterMatrix& eul_matrix,
                                    const PelzoParameterMatrix& smooth_matrix,
                                    const EulFextSettings& settings, EulFextResult& result);

}  // namespace Core
