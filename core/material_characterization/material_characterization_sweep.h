#pragma once
// Sweeps made of bands of different frequency steps (segmented VNA sweeps) for the steps of the
// material characterization and the EUL FEXT THRU that average over a number of points: their
// windows span a fixed count of points, so across a change of step they are off-centre in
// frequency and bend the line constants. Such a sweep is taken onto a uniform grid first; a
// uniform sweep is used as it stands.

#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/support/units.h"

#include <QString>

#include <vector>

namespace Core {

// A sweep's frequency steps: uniform, or where their size changes.
struct SweepSteps {
  struct Change {
    double at_hz = 0.0;    // the first frequency of the new step
    double from_hz = 0.0;  // the step before it
    double to_hz = 0.0;    // the step from it on
  };
  std::vector<Change> changes;  // empty for a uniform sweep
  double grid_step_hz = 0.0;    // the step of the uniform grid that stands for the sweep
  bool uniform() const { return changes.empty(); }
};

// The steps of `f` (hertz). Steps within 1 % of each other count as one (frequencies printed
// with few digits). The grid step is the finest step of the bands of at least three steps that
// reach above 0.1 GHz, where the analysis starts (bands below it only lead the phase up to it).
// Fails in words for frequencies that do not rise from point to point, naming them.
SweepSteps materialCharacterizationSweepSteps(const std::vector<double>& f);

// `matrix` on a uniform grid of the grid step of its sweep, ending at its last frequency, or
// `matrix` itself when its sweep is uniform. The elements are resampled with their linear delay
// taken out (PelzoParameterMatrix::interpolate), so that a line's transmission keeps its turns
// between coarse points. Fails in words when the grid would hold more than a million points.
PelzoParameterMatrix materialCharacterizationUniformSweep(const PelzoParameterMatrix& matrix);

// The one line that says a sweep was taken onto a uniform grid ("The sweep's step changes at
// … GHz: …"); empty for a uniform sweep.
QString materialCharacterizationSweepNote(const SweepSteps& steps);

}  // namespace Core
