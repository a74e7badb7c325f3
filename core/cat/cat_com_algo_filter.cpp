/*
 * Applies digital filters given as feed-forward coefficients b and feedback coefficients a, with
 * samples before the start counted as zero and the output as long as the input. com_filter picks a
 * direct loop for common shapes and hands the rest to generalFilter. No branch divides by a[0], so
 * a must be scaled to make it 1.
 */
#include "core/cat/cat_com_algo.h"

#include "libraries/support/errors.h"

#include <algorithm>

namespace Core {
namespace CatComAlgo {

namespace {

// The general rule, each sum in coefficient order.
Reals generalFilter(const Reals& b, const Reals& a, const Reals& x) {
  const size_t n = x.size();
  Reals y(n, 0.0);
  if (n == 0)
    return y;
  y[0] = b[0] * x[0];
  // With b {1}, a {1, -0.5} and x {1, 0, 0} the output is 1, 0.5, 0.25.
  for (size_t i = 1; i < n; ++i) {
    double acc = 0.0;
    for (size_t k = 0; k < b.size() && k <= i; ++k) acc += b[k] * x[i - k];
    for (size_t k = 1; k < a.size() && k <= i; ++k) acc -= a[k] * y[i - k];
    y[i] = acc;
  }
  return y;
}

}  // namespace

Reals com_filter(Reals b, Reals a, Reals x) {
  PELZO_HARD_ASSERT(!b.empty() && !a.empty());
  const size_t n = x.size();
  const size_t nb = b.size();
  Reals y(n, 0.0);
  if (a.size() == 1 && a[0] == 1.0) {
    // Just the first two coefficients are tested, so a longer b that starts 1, 1 must consist of
    // ones. Four ones turn 1, 2, 3, 4, 5 into 1, 3, 6, 10, 14.
    if (nb >= 4 && b[0] == 1.0 && b[1] == 1.0) {
      // Running sum: every coefficient counts as 1.
      for (size_t i = 0; i < n; ++i) {
        double acc = 0.0;
        const size_t last = std::min(i, nb - 1);
        for (size_t k = 0; k <= last; ++k) acc += x[i - k];
        y[i] = acc;
      }
      return y;
    }
    if (nb == 3) {
      if (n > 0)
        y[0] = b[0] * x[0];
      if (n > 1)
        y[1] = b[1] * x[0] + b[0] * x[1];
      if (n > 2)
        y[2] = b[1] * x[1] + b[0] * x[2] + b[2] * x[0];
      for (size_t i = 3; i < n; ++i) y[i] = b[0] * x[i] + b[1] * x[i - 1] + b[2] * x[i - 2];
      return y;
    }
    // Finite impulse response over the non-zero taps only (an equaliser has three of 2M + 1).
    std::vector<size_t> taps;
    for (size_t k = 0; k < nb; ++k)
      if (b[k] != 0.0)
        taps.push_back(k);
    for (size_t i = 0; i < n; ++i) {
      double acc = 0.0;
      // Taps are in ascending order, so the first one beyond i ends the sum.
      for (size_t k : taps) {
        if (k > i)
          break;
        acc += b[k] * x[i - k];
      }
      y[i] = acc;
    }
    return y;
  }
  if (a.size() == 3 && nb == 3) {
    if (n > 0)
      y[0] = b[0] * x[0];
    if (n > 1)
      y[1] = b[0] * x[1] + b[1] * x[0] - a[1] * y[0];
    if (n > 2)
      y[2] = b[0] * x[2] + b[1] * x[1] + b[2] * x[0] - a[1] * y[1] - a[2] * y[0];
    for (size_t i = 3; i < n; ++i)
      y[i] = b[0] * x[i] + b[1] * x[i - 1] + b[2] * x[i - 2] - a[1] * y[i - 1] - a[2] * y[i - 2];
    return y;
  }
  return generalFilter(b, a, x);
}

// Counts below 1 become 1, which returns the impulse response unchanged.
Reals pulseResponse(Reals impulse, int samples_per_ui) {
  return com_filter(Reals(size_t(std::max(samples_per_ui, 1)), 1.0), Reals{1.0},
                    std::move(impulse));
}

}  // namespace CatComAlgo
}  // namespace Core
