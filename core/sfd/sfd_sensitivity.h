#pragma once
// Sensitivity sweeps: how strongly the de-embedded result reacts to a small
// error in one element of one fixture. The total is de-embedded once as it is
// and three times with the element shifted by delta at 120, 240 and 360
// degrees; each value is the largest change of a result element divided by
// delta, a finite-difference derivative.
//
// Output: (F - 1) N^2 values, element (r, c) of point k at c + N (r + N k),
// F the points of the common grid (the last point has no value) and N the
// compared result's port count. The shifted fixture's block is restored on
// every exit, throws included.

#include "core/sfd/smart_fixture_deembedding_settings.h"
#include "libraries/sparameters/parameter_matrix.h"

#include <vector>

namespace Core {

// The single-ended result. `first_run` prepares the settings' fixture networks
// (sequential order, common grid, flipped fixtures reversed) as a
// de-embedding does; later sweeps on the same networks pass false. For a
// reversed fixture, row and column name the element as the caller sees the
// fixture (port 1 outside) and are mirrored onto the reversed block.
void sfdSensitivitySweep(const PelzoParameterMatrix& total,
                         SmartFixtureDeembeddingSettings& settings, double delta, int port_info,
                         int row, int column, std::vector<double>& sensitivities, bool first_run);

// The mixed-mode result of a 4-port total (D1, D2, C1, C2); with
// `modal_fixture` the element is shifted in the fixture's mixed-mode form.
// A total of another port count, or a modal shift of a fixture that is not a
// 4-port, leaves the output as it is.
void sfdModalSensitivitySweep(const PelzoParameterMatrix& total,
                              SmartFixtureDeembeddingSettings& settings, double delta,
                              int port_info, int row, int column,
                              std::vector<double>& sensitivities, bool first_run,
                              bool modal_fixture);

}  // namespace Core
