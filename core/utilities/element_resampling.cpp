#include "core/utilities/element_resampling.h"

#include "libraries/sparameters/parameter_matrix.h"

#include <utility>

namespace Core {

std::vector<std::complex<double>> resampledMatrixElement(const PelzoParameterMatrix& matrix,
                                                         int row, int col,
                                                         const std::vector<double>& grid) {
  // A one-port matrix of this element resamples exactly like the element does
  // inside the whole matrix: every step of the resampling (delay removal,
  // interpolation, delay restoration) works on each element on its own.
  PelzoParameterMatrix one;
  one.setNumPorts(1);
  one.setFreq(matrix.getFreq(), matrix.getFreqUnit());
  const std::vector<std::complex<double>> v =
      matrix.getComplex(static_cast<pelzo_uint64>(row - 1), static_cast<pelzo_uint64>(col - 1));
  std::vector<double> re(v.size()), im(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    re[i] = v[i].real();
    im[i] = v[i].imag();
  }
  one.setDataFormat(FormatReIm);
  one.setReIm(std::move(re), std::move(im));
  one.interpolate(grid);
  std::vector<std::complex<double>> out(grid.size());
  for (size_t i = 0; i < grid.size(); ++i) out[i] = one.getComplex(0, 0, i);
  return out;
}

}  // namespace Core
