#pragma once
// Where S-parameters restored from gated time parameters are materially less
// passive than the network they were gated from. Gating a passive network's
// responses and dividing the pulse back out can give values no passive network
// has: a gate's residue at the top of time parameters that end at the network's
// band, or one divided by a weak pulse, comes back many times larger than the
// network itself. Not part of the public interface.

#include "libraries/sparameters/parameter_matrix.h"

#include <QString>

#include <vector>

namespace Core {
namespace MatrixOperationsDetail {

// A gated point counts once its largest singular value exceeds this share above
// that of the network it was gated from, or above 1 where that one is passive:
// below it lie a gate's ordinary errors (at most 3 % on the lines and examples
// gated in the Gating tool's own way, at rise times up to the default).
constexpr double kGatedPassivityMargin = 0.05;

struct GatedPassivityBand {
  size_t first = 0, last = 0;  // point indices, inclusive
  double from_hz = 0.0, to_hz = 0.0;
  // Whether every element stays within the limit at every point of the band:
  // then only the elements together are not passive, as when gates keep
  // different parts of the elements' responses.
  bool elements_within = true;
};

struct GatedPassivityExcess {
  // Maximal runs of points that count, in frequency order.
  std::vector<GatedPassivityBand> bands;
  // The point that exceeds its limit the most: its frequency, the gated
  // network's largest singular value there and the source's.
  double worst_hz = 0.0;
  double worst_sigma = 0.0;
  double source_sigma = 0.0;
  // False when a singular value decomposition failed: nothing was judged.
  bool judged = true;
};

// Compares the gated S matrix with the S form of the network it came from,
// point by point (both on the same frequencies, S-parameters at one
// reference). A non-finite gated value counts.
GatedPassivityExcess gatedPassivityExcess(const PelzoParameterMatrix& source_s,
                                          const PelzoParameterMatrix& gated_s);

// "at 20 GHz", "from 16.8 to 20 GHz", "from 0.01 to 0.05 GHz and from 19.6 to
// 20 GHz"; beyond three bands the rest are counted.
QString gatedBandsText(const std::vector<GatedPassivityBand>& bands);

}  // namespace MatrixOperationsDetail
}  // namespace Core
