/*
 * Judges whether gating made a network less passive. At each frequency the largest singular value
 * of the gated S-matrix is held against a limit derived from the source network, and points over
 * it are gathered into bands, along with the single worst point. Points are paired by index, so
 * both networks must share one frequency grid. The bands can then be turned into a phrase for a
 * message.
 */
#include "core/matrix_operations/gated_passivity_p.h"

#include "core/matrix_operations/matrix_operations_p.h"
#include "libraries/sparameters/passivity.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace Core {
namespace MatrixOperationsDetail {

namespace {

// Largest singular value of every point; false when a decomposition failed.
bool largestSingularValues(const PelzoParameterMatrix& s, std::vector<double>& sigmas) {
  sigmas.assign(s.getNumFreqs(), 0.0);
  // Starting at -1 makes a check that never sets `error` count as failed.
  pelzo_int32 passive = 0, intervals = 0, error = -1;
  try {
    pelzoPassivityCheck(&s, 1.0, &passive, sigmas.data(), &intervals, &error);
  } catch (const std::exception&) {
    return false;
  }
  return error == 0;
}

QString ghzText(double hz) {
  return QString::number(hz * 1e-9, 'g', 4);
}

}  // namespace

GatedPassivityExcess gatedPassivityExcess(const PelzoParameterMatrix& source_s,
                                          const PelzoParameterMatrix& gated_s) {
  GatedPassivityExcess excess;
  std::vector<double> source_sigmas, gated_sigmas;
  if (!largestSingularValues(source_s, source_sigmas) ||
      !largestSingularValues(gated_s, gated_sigmas) ||
      source_sigmas.size() != gated_sigmas.size()) {
    // The bands are empty here as well, so `judged` must be read before taking no bands for no
    // excess.
    excess.judged = false;
    return excess;
  }
  const std::vector<double> hz = frequenciesHz(gated_s);
  const int n = gated_s.getNumPorts();
  double worst_ratio = 0.0;
  bool open = false;
  for (size_t p = 0; p < gated_sigmas.size(); ++p) {
    // An active network is judged against itself: the gate is not blamed for its gain.
    const double reference = std::max(1.0, source_sigmas[p]);
    const double limit = reference * (1.0 + kGatedPassivityMargin);
    const double ratio = gated_sigmas[p] / reference;
    // A NaN fails this comparison and so counts as over the limit.
    if (gated_sigmas[p] <= limit) {
      open = false;
      continue;
    }
    if (!open)
      excess.bands.push_back({p, p, hz[p], hz[p], true});
    open = true;
    GatedPassivityBand& band = excess.bands.back();
    band.last = p;
    band.to_hz = hz[p];
    // Tells whether the elements exceed the limit only in combination: a two-port with all four at
    // 0.6 has a largest singular value of 1.2.
    for (int row = 0; row < n && band.elements_within; ++row)
      for (int col = 0; col < n && band.elements_within; ++col)
        band.elements_within = std::abs(gated_s.getComplex(row, col, p)) <= limit;
    // A non-finite point is the worst one there can be.
    if (std::isnan(ratio) ? !std::isnan(worst_ratio) : ratio > worst_ratio) {
      // Ranked by ratio, not by value: 1.3 over a reference of 1 beats 2.4 over 2. The first NaN
      // stays.
      worst_ratio = ratio;
      excess.worst_hz = hz[p];
      excess.worst_sigma = gated_sigmas[p];
      excess.source_sigma = source_sigmas[p];
    }
  }
  return excess;
}

QString gatedBandsText(const std::vector<GatedPassivityBand>& bands) {
  constexpr size_t kListed = 3;
  QStringList parts;
  for (size_t i = 0; i < bands.size() && i < kListed; ++i) {
    const GatedPassivityBand& band = bands[i];
    if (band.first == band.last)
      parts << trOperations("at %1 GHz").arg(ghzText(band.from_hz));
    else
      parts << trOperations("from %1 to %2 GHz").arg(ghzText(band.from_hz), ghzText(band.to_hz));
  }
  if (bands.size() > kListed)
    parts << trOperations("in %1 more bands").arg(bands.size() - kListed);
  // No bands give an empty string, one band its bare phrase.
  if (parts.size() < 2)
    return parts.value(0);
  const QString last = parts.takeLast();
  return trOperations("%1 and %2").arg(parts.join(QStringLiteral(", ")), last);
}

}  // namespace MatrixOperationsDetail
}  // namespace Core
