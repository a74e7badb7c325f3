#pragma once
// Rational (pole/residue) fitting of parameter matrices, the common frequency
// grid of several matrices and the cascade of a matrix list.

#include "core/records/fitting_records.h"
#include "core/records/frequency_sweeper.h"
#include "libraries/sparameters/parameter_matrix.h"

#include <QVector>

#include <vector>

namespace ParameterMatrixExt {

// Replaces the data of `matrix` by a rational model of its elements sampled
// on the points of `sweeper` (hertz, real/imaginary afterwards). With
// common_poles one set of poles serves all elements (fitted as a reciprocal
// matrix: element (c, r) takes the model of (r, c)) and passivity of the
// residues can be enforced; otherwise each element gets its own fit without
// enforcement. Every failure is thrown as EWrapperMessageError "Error fitting
// matrix." around the cause; the matrix then keeps its data.
void fit(PelzoParameterMatrix& matrix, int num_poles, bool common_poles, bool use_residue_d,
         const FrequencySweeper& sweeper, bool enforce_passivity, int max_iterations);

// The common-pole model of all elements with the fewest poles (from the
// options' initial count, in steps of the options' pole step, below the
// number of frequency points) whose rms error is within the tolerance, or the
// last model tried. Validation errors are thrown as ERuntimeError.
Core::ParameterMatrixFittingParameters getFittingParameters(const PelzoParameterMatrix& matrix,
                                                            const Core::FittingOptions& options);

// The grid on which all matrices can be combined: from the largest first to
// the smallest last frequency (hertz) in the largest mean step among them,
// built by repeated addition while point < stop + step / 10. Without matrices
// start, stop and step are used as given. Each matrix needs two points and a
// positive mean step, and the step must be positive (ELogicError otherwise).
void getFittedFrequencies(std::vector<const PelzoParameterMatrix*> matrices, double& start,
                          double& stop, double& step, QVector<double>& grid);

}  // namespace ParameterMatrixExt

// The list cascaded from left to right (a copy for one matrix, the empty
// matrix for an empty list or when the library returns none). Every entry must
// be set, with ports and at least two points (ELogicError otherwise). Each
// entry is joined through its S form at its own reference (callers make sure
// the references agree); the result is in the first entry's type.
PelzoParameterMatrix cascadePortNetworks(const std::vector<const PelzoParameterMatrix*>& matrices);
