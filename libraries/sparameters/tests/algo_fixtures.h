#pragma once
// Small synthetic networks and a report collector for the algorithm tests.

#include "libraries/sparameters/parameter_matrix.h"
#include "platform/error_report.h"

#include <omp.h>

#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

namespace algo_fixtures {

using cd = std::complex<double>;
using Block = std::vector<cd>;

// Collects every report made while it lives.
struct ReportCapture {
  static std::vector<std::string>& reports() {
    static std::vector<std::string> list;
    return list;
  }
  static void collect(const char* message, const std::string& function, const std::string&, int) {
    reports().push_back(function + ": " + message);
  }
  ReportCapture() {
    reports().clear();
    previous_ = eSetReportingFunction(&collect);
  }
  ~ReportCapture() { eSetReportingFunction(previous_); }
  ErrorReportingFunction previous_;
};

// OpenMP regions opened while it lives run on `threads` threads.
struct ThreadCountScope {
  explicit ThreadCountScope(int threads) : saved_(omp_get_max_threads()) {
    omp_set_num_threads(threads);
  }
  ~ThreadCountScope() { omp_set_num_threads(saved_); }
  ThreadCountScope(const ThreadCountScope&) = delete;
  ThreadCountScope& operator=(const ThreadCountScope&) = delete;
  int saved_;
};

// An N-port S matrix with one row-major N x N block per point, at 1, 2, 3 ... GHz.
inline PelzoParameterMatrix makeMatrix(int N, const std::vector<Block>& points) {
  PelzoParameterMatrix m;
  m.setNumPorts(N);
  std::vector<double> f, re, im;
  for (size_t p = 0; p < points.size(); ++p) {
    f.push_back(1.0 + double(p));
    for (const cd& v : points[p]) {
      re.push_back(v.real());
      im.push_back(v.imag());
    }
  }
  m.setFreq(f, 3);
  m.setReIm(re, im);
  return m;
}

// Random complex blocks scaled to a Frobenius norm of `scale` (so the largest
// singular value is below it).
inline std::vector<Block> randomBlocks(int N, int points, unsigned seed, double scale) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<Block> data(points, Block(size_t(N) * N));
  for (Block& block : data) {
    double frobenius = 0.0;
    for (cd& v : block) {
      v = {u(rng), u(rng)};
      frobenius += std::norm(v);
    }
    for (cd& v : block) v *= scale / std::sqrt(frobenius);
  }
  return data;
}

inline PelzoParameterMatrix randomPassive(int N, int points, unsigned seed) {
  return makeMatrix(N, randomBlocks(N, points, seed, 0.9));
}

// Converts an all-pairs matrix to mixed mode (ports 2k-1, 2k paired).
inline void makeMixedMode(PelzoParameterMatrix& m) {
  const pelzo_uint64 ports = pelzo_uint64(m.getNumPorts());
  const pelzo_uint64 pairs = ports / 2;
  PelzoParameterMatrix::PortDefinitionMappings mappings;
  for (pelzo_uint64 r = 0; r < ports; ++r)
    for (pelzo_uint64 c = 0; c < ports; ++c)
      mappings.push_back({r, c, r < pairs ? CdsDifferential : CdsCommon,
                          c < pairs ? CdsDifferential : CdsCommon, r % pairs, c % pairs});
  m.convertPortDefinitionType(PortDefinitionHybrid, mappings);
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
