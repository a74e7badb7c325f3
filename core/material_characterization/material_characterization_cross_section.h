#pragma once
// The smooth and rough model matrices of the material characterization line from the built-in
// 2-D field solver, the alternative to IMLCRun. The measured trace becomes a stripline whose
// laminate has the Dk and Df just extracted (Djordjevic-Sarkar, given at 1 GHz); GC and RL
// solve on a logarithmic sweep from 10 MHz to the truncation frequency (20 points per decade);
// the per-unit-length data are resampled onto 6401 points from 0 Hz to the truncation frequency
// and turned into the S-parameters of a line of the DUT length at 50 ohm.
//
// The steps are public so that tests and benchmarks can look at the cross-section and run the
// solver on a changed copy; calculateMaterialCharacterizationCrossSection runs them in order.
// Everything runs on the caller's thread and blocks it for the whole solve.

#include "core/material_characterization/material_characterization.h"
#include "core/mesh/rlgc_data.h"
#include "core/mesh/solver_input.h"
#include "core/port_network/port_network.h"

namespace Core {

// Points of the output grid: k x f_top / 6400 for k = 0 ... 6400.
constexpr int kMaterialCharacterizationGridPoints = 6401;
// The lowest sweep frequency; the truncation frequency must lie above it.
constexpr double kMaterialCharacterizationSweepStartHz = 1e7;

// Snowballs of the Huray model per hexagonal tile for a roughness level:
// 46.778 + 3.222 x level.
double materialCharacterizationSnowballCount(double roughness_level);

// The solver input of the model: GC and RL each on their own copy of the stripline, adaptive
// refinement (GC 20 passes at 0.1 %, RL 10 passes at 1 %), no field output, the logarithmic
// sweep, and for the rough model (smooth false) the Huray snowball roughness of the result's
// roughness level (0 when it has none). Settings of no line (a DUT length, trace dimension or
// height that is not a positive finite number, a copper conductivity below 1e6 S/m) and a
// truncation frequency at or below 10 MHz, which leaves the sweep without a band, are reported
// and thrown as ERuntimeError in words ("The DUT length must be greater than zero.").
Mesh::SolverInput materialCharacterizationCrossSectionInput(
    const MaterialCharacterizationSettings& settings, const MaterialCharacterizationResult& result,
    bool smooth);

// Prepares `input` (its one geometry combination, edge settings, meshes), solves every sweep
// index and returns the per-unit-length data at the sweep frequencies. Field-solver failures
// propagate as its exceptions.
Mesh::RlgcData solveMaterialCharacterizationCrossSection(Mesh::SolverInput& input);

// `data` linearly interpolated onto the output grid up to `top_hz`, every quantity held at its
// first and last values outside the solved range (so the points below 10 MHz take the 10 MHz
// values).
Mesh::RlgcData resampleMaterialCharacterizationRlgc(const Mesh::RlgcData& data, double top_hz);

// The smooth (true) or rough (false) model, named "smooth" or "rough", odd/even port order,
// converted to mixed mode for a pair (D1 D2 C1 C2) and single-ended for one trace. The smooth
// run also stores its resampled RLGC data as the result's smoothRlgcData_, which the roughness
// level step reads; the rough run leaves it alone. A model whose S-parameters are not all finite
// (a line so long that they overflow) is refused and keeps no RLGC data.
PortNetworkPtr calculateMaterialCharacterizationCrossSection(
    const MaterialCharacterizationSettings& settings, MaterialCharacterizationResult& result,
    bool smooth);

}  // namespace Core
