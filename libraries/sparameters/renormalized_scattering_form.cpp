#include "libraries/sparameters/renormalized_scattering_form.h"

#include "libraries/math/pelzo_math.h"
#include "libraries/sparameters/scattering_form.h"
#include "libraries/support/errors.h"
#include "libraries/support/text_helpers.h"

#include <QString>

#include <cmath>
#include <utility>
#include <vector>

PelzoParameterMatrix scatteringFormAt(const PelzoParameterMatrix& matrix, double reference_ohm) {
  PelzoParameterMatrix s = scatteringForm(matrix);
  const double from_ohm = s.getRefImpedanceOhms();
  if (from_ohm == reference_ohm)
    return s;
  if (!(std::isfinite(from_ohm) && from_ohm > 0.0 && std::isfinite(reference_ohm) &&
        reference_ohm > 0.0))
    PELZO_THROW_RUNTIME_ERROR(
        QStringLiteral("Cannot refer the network from %1 to %2 ohm: both references must be "
                       "finite and above 0.")
            .arg(numberToRoundTripString(from_ohm), numberToRoundTripString(reference_ohm)));
  // Every port moves by the same factor, so the single-ended and the modal
  // (mixed-mode) values move alike: the mode transform is orthogonal.
  const double g = (reference_ohm - from_ohm) / (reference_ohm + from_ohm);
  // From 50 to 100 ohm g is 50/150 = 1/3, so a one-port with S = 0 becomes -1/3, the reflection of
  // 50 ohm seen from 100.
  const int n = s.getNumPorts();
  const size_t nn = static_cast<size_t>(n) * static_cast<size_t>(n);
  const pelzo_uint64 points = s.getNumFreqs();
  std::vector<double> re(nn * points), im(nn * points);
  std::vector<pelzo_complex> numerator(nn), denominator(nn), inverse(nn);
  for (pelzo_uint64 p = 0; p < points; ++p) {
    for (int r = 0; r < n; ++r) {
      for (int c = 0; c < n; ++c) {
        const pelzo_complex value = s.getComplex(r, c, p);
        const double identity = r == c ? 1.0 : 0.0;
        numerator[r * n + c] = value - g * identity;
        denominator[r * n + c] = identity - g * value;
      }
    }
    // Both references are above 0, so |g| < 1. The inverse is missing only where S has the
    // eigenvalue 1/g, which is larger than 1 in magnitude.
    if (!pelzoMatrixInverseComplex(n, denominator.data(), inverse.data()))
      PELZO_THROW_RUNTIME_ERROR(
          QStringLiteral("Cannot refer the network from %1 to %2 ohm: I - g S is singular at "
                         "frequency point %3.")
              .arg(numberToRoundTripString(from_ohm), numberToRoundTripString(reference_ohm))
              .arg(p + 1));
    for (int r = 0; r < n; ++r) {
      for (int c = 0; c < n; ++c) {
        pelzo_complex sum = 0.0;
        for (int k = 0; k < n; ++k) sum += numerator[r * n + k] * inverse[k * n + c];
        re[nn * p + r * n + c] = sum.real();
        im[nn * p + r * n + c] = sum.imag();
      }
    }
  }
  s.setReIm(std::move(re), std::move(im));
  s.setRefImpedance(ImpedanceValue(reference_ohm, Ohm));
  return s;
}
