#pragma once
// A discrete probability distribution of voltage on a grid of equal bins, as the COM figure is
// read off it.

#include <vector>

namespace Core {

struct CatComAmplitudeDistribution {
  // Bin number (amplitude / bin_size, a whole number) of probabilities[0].
  double first_bin = 0.0;
  // Width of one bin in V.
  double bin_size = 0.0;
  // Amplitude of each bin in V, ascending.
  std::vector<double> amplitudes;
  // Probability of each bin; they sum to 1.
  std::vector<double> probabilities;
  // Carried along; no operation fills it.
  std::vector<double> cumulative;
  // |cumulative probability - 0.5| per bin once the tail curve was taken.
  std::vector<double> tail;
};

}  // namespace Core
