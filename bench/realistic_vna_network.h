#pragma once
// The realistic 16-port of the PCR benchmarks, shared by the check's own
// benchmark and the job's end-to-end one.

#include "core/port_network/port_network.h"
#include "testing/synthetic_networks.h"

#include <cmath>
#include <complex>
#include <random>

namespace orim_bench {

constexpr double kRealisticPi = 3.141592653589793;

// A random passive 16-port as a VNA measures it: 10 000 points in 2 MHz steps to 20 GHz.
// Each element is a delayed low-pass with a random gain, delay and corner, plus a little
// measurement noise; every row and column of gains sums to below 1, so the largest singular
// value stays below 1 at every point. At the default settings the grid reaches 320 GHz in
// 2 MHz steps: 160 001 points, records of 320 001 samples.
inline PortNetworkPtr realisticVnaNetwork() {
  constexpr int ports = 16;
  constexpr int points = 10000;
  constexpr double step = 2e6;
  std::mt19937_64 random(121);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  double gain[ports][ports], delay[ports][ports], corner[ports][ports];
  for (int r = 0; r < ports; ++r)
    for (int c = r; c < ports; ++c) {
      const bool thru = std::abs(r - c) == ports / 2;
      gain[r][c] = gain[c][r] = r == c ? 0.05 + 0.1 * unit(random)
                                       : (thru ? 0.5 + 0.15 * unit(random) : 0.01 * unit(random));
      delay[r][c] = delay[c][r] = (r == c ? 0.1e-9 : 0.8e-9) * (1 + unit(random));
      corner[r][c] = corner[c][r] = 10e9 + 20e9 * unit(random);
    }
  std::normal_distribution<double> noise(0.0, 1e-4);
  PelzoParameterMatrix matrix = orim_test::makeMatrix(
      ports, orim_test::linearFreqs(step, step, points), [&](int r, int c, double f) {
        const std::complex<double> lowpass =
            1.0 / std::pow(std::complex<double>(1.0, f / corner[r][c]), 2);
        return gain[r][c] * lowpass * std::polar(1.0, -2 * kRealisticPi * f * delay[r][c]) +
               std::complex<double>(noise(random), noise(random));
      });
  PortNetworkPtr network(new Core::PortNetwork());
  network->setMatrix(std::move(matrix), true);
  network->setName("vna.s16p");
  return network;
}

}  // namespace orim_bench
