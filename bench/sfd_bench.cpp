// The fixture de-embedding numerics: the branch-following square root over a
// sweep of 10 000 points, as every fixture extraction runs it per point in
// several places.

#include "core/sfd/fixture_matrix_operations.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <vector>

namespace {

using Complex = std::complex<double>;

// n x n matrices along a sweep: a delay phase on a coupled block, so the root
// has to follow the branch.
std::vector<Complex> sweepMatrices(int n, int points) {
  std::vector<Complex> a(static_cast<size_t>(n) * n * points);
  for (int p = 0; p < points; ++p) {
    const Complex phase = std::polar(0.9, -2e-3 * p);
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c)
        a[(static_cast<size_t>(p) * n + r) * n + c] = r == c ? phase : 0.1 * phase * (1.0 + r);
  }
  return a;
}

void BM_FixtureSquareRootSweep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int points = 10000;
  const std::vector<Complex> a = sweepMatrices(n, points);
  std::vector<Complex> out(a.size());
  const size_t nn = static_cast<size_t>(n) * n;
  for (auto _ : state) {
    for (int p = 0; p < points; ++p) {
      const Complex* reference = p == 0 ? a.data() : out.data() + (p - 1) * nn;
      Core::complexMatrixSquareRoot(n, a.data() + p * nn, reference, out.data() + p * nn, p == 0);
    }
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_FixtureSquareRootSweep)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
