#pragma once
// One element of a parameter matrix resampled onto a new frequency grid, for
// analyses that read a few elements of a large network: resampling the whole
// matrix would be n^2 times the work and memory.

#include <complex>
#include <vector>

class PelzoParameterMatrix;

namespace Core {

// Element S(row, col) (1-based) of a matrix resampled onto `grid` (hertz, more
// than two points) exactly as resampling the whole matrix would give it.
std::vector<std::complex<double>> resampledMatrixElement(const PelzoParameterMatrix& matrix,
                                                         int row, int col,
                                                         const std::vector<double>& grid);

}  // namespace Core
