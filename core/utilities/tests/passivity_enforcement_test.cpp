// Passivity enforcement of fitted models of realistic generated networks.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/utilities/rational_fit.h"
#include "core/utilities/utilities.h"
#include "libraries/support/errors.h"
#include "libraries/support/log.h"
#include "testing/log_capture.h"

using Core::Utilities::ComplexVector;
using cd = std::complex<double>;
using orim_test::MessageLog;

namespace {

constexpr double kTwoPi = 2.0 * M_PI;

// A G-port response given element by element over a frequency list.
struct Network {
  int ports;
  std::function<cd(int, int, double)> element;  // (row, col, f in Hz)
};

// A matched-ish lossy line: skin-effect and dielectric loss, 0.8 ns delay,
// a small periodic reflection.
Network syntheticLine() {
  return {2, [](int r, int c, double f) {
            const double g = f / 1e9;
            const double loss = std::exp(-0.25 * std::sqrt(g) - 0.02 * g);
            const double w = kTwoPi * f;
            if (r != c)
              return 0.97 * loss * std::exp(cd(0.0, -w * 0.8e-9));
            return 0.08 * std::sin(M_PI * f / 3e9) * std::exp(cd(0.0, -w * 0.25e-9)) * loss;
          }};
}

// Two coupled lines: 1 -> 3 and 2 -> 4 through, near-end crosstalk between
// 1 and 2 (and 3 and 4), far-end crosstalk growing with frequency.
Network coupledLines() {
  return {4, [](int r, int c, double f) {
            const double g = f / 1e9;
            const double loss = std::exp(-0.2 * std::sqrt(g) - 0.015 * g);
            const double w = kTwoPi * f;
            const int a = std::min(r, c), b = std::max(r, c);
            const bool sameSide = (a < 2) == (b < 2);
            if (a == b)
              return 0.05 * std::sin(M_PI * f / 4e9) * std::exp(cd(0.0, -w * 0.2e-9)) * loss;
            if (sameSide)  // near end
              return 0.04 * std::sin(M_PI * f / 5e9) * std::exp(cd(0.0, -w * 0.3e-9)) * loss;
            if (b - a == 2)  // through
              return 0.95 * loss * std::exp(cd(0.0, -w * 1.0e-9));
            return cd(0.0, -0.03 * g / 10.0) * loss * std::exp(cd(0.0, -w * 1.0e-9));  // far end
          }};
}

// A line with an open stub: energy goes back as a reflection that peaks at the
// stub's resonances, the rest passes with the line's loss.
Network lineWithStub() {
  return {2, [](int r, int c, double f) {
            const double g = f / 1e9;
            const double loss = std::exp(-0.2 * std::sqrt(g) - 0.01 * g);
            const double w = kTwoPi * f;
            const double resonance = std::pow(std::sin(M_PI * f / 4e9), 8);
            const cd reflection = 0.7 * resonance * std::exp(cd(0.0, -w * 0.5e-9)) * loss;
            if (r == c)
              return reflection;
            return std::sqrt(1.0 - std::norm(reflection)) * loss * std::exp(cd(0.0, -w * 0.7e-9));
          }};
}

struct FitOutcome {
  double rms = 0.0;
  double sigmaInBand = 0.0;
  QStringList messages;
};

FitOutcome fit(const Network& net, int N, bool enforce, int Ns = 1000, double f0 = 10e6,
               double f1 = 10e9) {
  const int G = net.ports, Nc = G * G;
  QVector<double> freq(Ns);
  ComplexVector f(Ns * Nc);
  for (int l = 0; l < Ns; ++l) {
    freq[l] = f0 + (f1 - f0) * l / (Ns - 1);
    for (int r = 0; r < G; ++r)
      for (int c = 0; c < G; ++c) f[l * Nc + r * G + c] = net.element(r, c, freq[l]);
  }
  // Dense grid over the band for the largest singular value of the model.
  const int Nx = 4 * Ns;
  QVector<double> dense(Nx);
  for (int j = 0; j < Nx; ++j) dense[j] = f0 + (f1 - f0) * j / (Nx - 1);
  ComplexVector fitted(Ns * Nc), extra(Nx * Nc), poles, residues;
  QVector<double> fittedFreq(Ns), D;
  FitOutcome out;
  MessageLog log;
  Core::Utilities::enforceResiduePassivity(Ns, f, Nc, freq, N, fitted, fittedFreq, extra, dense, Nx,
                                           out.rms, enforce, 20, poles, residues, D, true, true);
  out.messages = log.lines;
  for (int j = 0; j < Nx; ++j) {
    ComplexVector S(extra.mid(j * Nc, Nc));
    out.sigmaInBand = std::max(out.sigmaInBand, Core::Utilities::largestSingularValue(G, S));
  }
  return out;
}

}  // namespace

// An enforced model is passive in band and about as accurate as the fit it
// came from: the enforcement once returned rms errors of 179 (from 2.6e-3)
// for the line, because its first step moved the constant term alone.
TEST(PassivityEnforcement, RealisticNetworksStayAccurate) {
  const struct {
    const char* name;
    Network network;
    int poles;
  } cases[] = {{"line", syntheticLine(), 40},
               {"coupled lines", coupledLines(), 40},
               {"stub", lineWithStub(), 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FitOutcome plain = fit(c.network, c.poles, false);
    const FitOutcome enforced = fit(c.network, c.poles, true);
    EXPECT_LE(enforced.sigmaInBand, 1.0 + 1e-6);
    EXPECT_LT(enforced.rms, 2.0 * plain.rms);
  }
}

// Data passive in band whose exact model has gain 3 at a resonance just above
// it: no passive model stays near the data, and saying so beats returning a
// model far from it as a success.
TEST(PassivityEnforcement, UnrepairableModelEndsWithTheError) {
  const Network activeAboveBand = {2, [](int r, int c, double f) {
                                     const double w0 = kTwoPi * 13e9, alpha = w0 / 40.0;
                                     const cd s(0.0, kTwoPi * f);
                                     const cd h =
                                         2.0 * alpha * s / (s * s + 2.0 * alpha * s + w0 * w0);
                                     return r == c ? cd(0.0, 0.0) : 0.5 + 2.5 * h;
                                   }};
  try {
    fit(activeAboveBand, 2, true);
    ADD_FAILURE() << "no error";
  } catch (const ERuntimeError& e) {
    EXPECT_TRUE(QString(e.what()).startsWith(
        "Passivity enforcement could not keep the model accurate. rms error "))
        << e.what();
  }
}
