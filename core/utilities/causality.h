#pragma once
// Causality check of network-parameter matrices: every component is brought
// onto a uniform grid from zero frequency, turned into an impulse response,
// given a causal reconstruction and rated by the share of its energy that
// arrives before its delay. A share below 5e-7 counts as causal.
//
// The frequency-domain method fits the delay and also counts the second half
// of the response's period (negative times), so a time-advanced component
// is flagged. On a grid of step df the response therefore has to die out
// within half the period, 1 / (2 df), after time zero: later echoes of a long
// line on a coarse grid cannot be told from an advance and count as
// non-causal. A response still strong at the highest frequency rings before
// its delay (the band edge cuts it off), and that ringing counts as well: an
// ideal line whose delay falls between two time steps comes out non-causal.
// The time-domain method measures against delay 0 and no
// negative times: it rates every component with energy causal and serves
// for its reconstruction, not for its verdict.

#include "core/records/causality_info.h"
#include "libraries/sparameters/parameter_matrix.h"

#include <QVector>

namespace Core {
namespace Utilities {

// The records of component (row, col), or of all n*n components in row-major
// order when row and col are both -1. method is a CausalityMethod::Type
// (frequency domain 0: minimum-phase model with a fitted delay; time domain
// 1: the impulse response transformed back); other values skip the
// reconstruction. A matrix whose first frequency is above 500 MHz is refused
// with ERuntimeError.
QVector<CausalityInfo> causalityCheck(const PelzoParameterMatrix& matrix, int row, int col,
                                      int method);

// All components on the OpenMP pool; the first failure stops the remaining
// work and is rethrown after the loop.
QVector<CausalityInfo> causalityCheckAllComponents(const PelzoParameterMatrix& matrix, int method);

// Fills the record of one component; only that component is re-gridded.
void causalityCheckWorker(const PelzoParameterMatrix& matrix, int row, int col, CausalityInfo& info,
                          int method);

// time_ of the record: i * dt, dt = 0.5 / last frequency, as many samples as
// cover 1 / (first frequency step).
void createCausalityTimeData(const QVector<double>& freq, CausalityInfo& info);

// Minimum-phase model of the component (re_, im_ on the uniform grid that
// starts at 0), delayed by the whole number of time steps of time_ that fits
// the data best: sets reference_time_, freq_ (the model's grid) and
// causal_re_ / causal_im_ (the model on `grid`).
void reconstructMinimumPhase(const QVector<double>& grid, CausalityInfo& info);

// Replaces every element's values by its causal reconstruction at the grid
// indices of the matrix's frequencies; the matrix becomes real/imaginary.
// infos holds n*n records in row-major order.
bool enforceMatrixCausality(PelzoParameterMatrix& matrix, const QVector<CausalityInfo>& infos);

}  // namespace Utilities
}  // namespace Core
