#pragma once
// Small synthetic networks and a report collector for the algorithm tests, with the
// mixed-mode helpers only these tests need.

#include "libraries/sparameters/parameter_matrix.h"
#include "testing/report_capture.h"
#include "testing/synthetic_networks.h"
#include "testing/thread_count.h"

#include <omp.h>

#include <complex>
#include <vector>

namespace algo_fixtures {

using cd = std::complex<double>;
using orim_test::Block;

using orim_test::makeMatrix;
using orim_test::randomBlocks;
using orim_test::randomPassive;
using orim_test::ReportCapture;
using orim_test::ThreadCountScope;

// Converts an all-pairs matrix to mixed mode (ports 2k-1, 2k paired).
inline void makeMixedMode(PelzoParameterMatrix& m) {
  m.convertPortDefinitionType(PortDefinitionHybrid,
                              orim_test::allPairsMixedModeMappings(m.getNumPorts()));
}

// The N x N block of point p.
inline Block pointBlock(const PelzoParameterMatrix& m, size_t p) {
  const size_t N = size_t(m.getNumPorts());
  Block b(N * N);
  for (size_t r = 0; r < N; ++r)
    for (size_t c = 0; c < N; ++c) b[r * N + c] = m.getComplex(r, c, p);
  return b;
}

}  // namespace algo_fixtures
