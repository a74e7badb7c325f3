#include "testing/synthetic_networks.h"

#include <cmath>
#include <random>

namespace orim_test {

PelzoParameterMatrix makeMatrix(int N, const std::vector<Block>& points, double z0,
                                double ghz_step) {
  PelzoParameterMatrix m;
  m.setNumPorts(N);
  std::vector<double> f, re, im;
  f.reserve(points.size());
  re.reserve(points.size() * size_t(N) * size_t(N));
  im.reserve(re.capacity());
  for (size_t p = 0; p < points.size(); ++p) {
    f.push_back(ghz_step * double(p + 1));
    for (const std::complex<double>& v : points[p]) {
      re.push_back(v.real());
      im.push_back(v.imag());
    }
  }
  m.setFreq(f, 3);
  m.setReIm(re, im);
  m.setRefImpedance(ImpedanceValue(z0, Ohm));
  return m;
}

PelzoParameterMatrix makeMatrix(
    int n, const std::vector<double>& freqs_hz,
    const std::function<std::complex<double>(int, int, double)>& value) {
  PelzoParameterMatrix matrix;
  matrix.setNumPorts(n);
  std::vector<double> re, im;
  re.reserve(freqs_hz.size() * size_t(n) * size_t(n));
  im.reserve(re.capacity());
  for (const double f : freqs_hz)
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) {
        const std::complex<double> v = value(r, c, f);
        re.push_back(v.real());
        im.push_back(v.imag());
      }
  matrix.setFreq(freqs_hz, 0);
  matrix.setReIm(re, im);
  return matrix;
}

std::vector<double> linearFreqs(double start, double step, int count) {
  std::vector<double> f;
  f.reserve(size_t(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) f.push_back(start + i * step);
  return f;
}

std::vector<Block> randomBlocks(int N, int points, unsigned seed, double scale) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<Block> data(points, Block(size_t(N) * N));
  for (Block& block : data) {
    double frobenius = 0.0;
    for (std::complex<double>& v : block) {
      v = {u(rng), u(rng)};
      frobenius += std::norm(v);
    }
    for (std::complex<double>& v : block) v *= scale / std::sqrt(frobenius);
  }
  return data;
}

PelzoParameterMatrix randomNetwork(int N, int points, unsigned seed, double scale,
                                   double ghz_step) {
  return makeMatrix(N, randomBlocks(N, points, seed, scale), 50.0, ghz_step);
}

PelzoParameterMatrix randomPassive(int N, int points, unsigned seed) {
  return randomNetwork(N, points, seed, 0.9);
}

PelzoParameterMatrix numberedMatrix(int ports, int points) {
  const size_t n = size_t(ports);
  std::vector<double> re(n * n * size_t(points));
  std::vector<double> im(re.size());
  for (size_t i = 0; i < re.size(); ++i) {
    const size_t p = i / (n * n), row = (i / n) % n, col = i % n;
    re[i] = double(row * 10 + col + 100 * p);
    im[i] = -re[i];
  }
  PelzoParameterMatrix matrix;
  matrix.setNumPorts(ports);
  std::vector<double> freq;
  for (int p = 0; p < points; ++p) freq.push_back(p + 1);
  matrix.setFreq(freq, 3);
  matrix.setReIm(re, im);
  return matrix;
}

PelzoParameterMatrix::PortDefinitionMappings allPairsMixedModeMappings(int ports) {
  const pelzo_uint64 pairs = pelzo_uint64(ports / 2);
  PelzoParameterMatrix::PortDefinitionMappings mappings;
  for (pelzo_uint64 r = 0; r < pelzo_uint64(ports); ++r) {
    for (pelzo_uint64 c = 0; c < pelzo_uint64(ports); ++c) {
      mappings.push_back({r, c, r < pairs ? CdsDifferential : CdsCommon,
                          c < pairs ? CdsDifferential : CdsCommon, r % pairs, c % pairs});
    }
  }
  return mappings;
}

PelzoParameterMatrix decayingMatrix(int ports, int points, double step_hz) {
  PelzoParameterMatrix matrix;
  matrix.setNumPorts(ports);
  std::vector<double> freq(points);
  for (int p = 0; p < points; ++p) freq[p] = step_hz * (p + 1);
  matrix.setFreq(freq, 0);
  std::vector<double> re(size_t(ports) * ports * points), im(re.size());
  for (size_t i = 0; i < re.size(); ++i) {
    re[i] = 1.0 / double(i + 1);
    im[i] = -0.5 / double(i + 2);
  }
  matrix.setReIm(std::move(re), std::move(im));
  return matrix;
}

}  // namespace orim_test
