// The reusable transform workspace against the one-call transforms.
#include "libraries/math/real_fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

// The workspace gives the one-call transforms' values bit for bit, also when
// it transforms several sequences in turn (odd and even lengths, powers of two
// and not).
TEST(RealFftWorkspace, SameValuesAsTheOneCallTransforms) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (std::uint64_t n : {2u, 7u, 64u, 1000u, 2046u}) {
    SCOPED_TRACE(n);
    RealFftWorkspace workspace(n);
    ASSERT_EQ(workspace.size(), n);
    for (int round = 0; round < 3; ++round) {
      std::vector<double> samples(n);
      for (double& s : samples) s = u(rng);
      std::vector<std::complex<double>> expected(n / 2 + 1);
      ASSERT_TRUE(realFftForward(samples.data(), expected.data(), n));
      std::copy(samples.begin(), samples.end(), workspace.samples());
      workspace.forward();
      for (std::uint64_t k = 0; k <= n / 2; ++k) ASSERT_EQ(workspace.spectrum()[k], expected[k]);
      for (std::uint64_t i = 0; i < n; ++i) ASSERT_EQ(workspace.samples()[i], samples[i]);

      std::vector<std::complex<double>> spectrum(n / 2 + 1);
      for (auto& v : spectrum) v = {u(rng), u(rng)};
      std::vector<double> back(n);
      ASSERT_TRUE(realFftBackward(spectrum.data(), back.data(), n));
      std::copy(spectrum.begin(), spectrum.end(), workspace.spectrum());
      workspace.backward();
      for (std::uint64_t i = 0; i < n; ++i) ASSERT_EQ(workspace.samples()[i], back[i]);
    }
  }
}

TEST(RealFftWorkspace, RefusesALengthWithoutAPlan) {
  EXPECT_THROW(RealFftWorkspace(0), std::length_error);
}

}  // namespace
