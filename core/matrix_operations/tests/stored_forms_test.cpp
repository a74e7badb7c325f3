// Chains, extraction and combination of one network stored in every form the
// files allow: S at 50 ohm, Z, Y, T, ABCD and S at 75 ohm. The result is read
// back as S at 50 ohm and held against closed forms of the network.

#include "core/matrix_operations/parameter_matrix_ext.h"
#include "core/matrix_operations/parameter_matrix_operations.h"
#include "core/matrix_operations/tests/matrix_test_support.h"
#include "libraries/sparameters/cascading.h"
#include "libraries/sparameters/pelzo_sparameters_algo.h"
#include "libraries/sparameters/renormalized_scattering_form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace Core::ParameterMatrixOperations;

struct StoredForm {
  const char* name;
  ParameterType type;
  double reference;
};

const StoredForm kForms[] = {{"S 50", ParameterS, 50.0},    {"Z", ParameterZ, 50.0},
                             {"Y", ParameterY, 50.0},       {"T", ParameterT, 50.0},
                             {"ABCD", ParameterABCD, 50.0}, {"S 75", ParameterS, 75.0}};

// The S matrix at 50 ohm, stored in `form`.
PelzoParameterMatrix stored(const PelzoParameterMatrix& s50, const StoredForm& form) {
  PelzoParameterMatrix m = scatteringFormAt(s50, form.reference);
  m.convertParameterType(form.type);
  return m;
}

double maxDifference(const PelzoParameterMatrix& a, const PelzoParameterMatrix& b) {
  EXPECT_EQ(a.getNumPorts(), b.getNumPorts());
  EXPECT_EQ(a.getNumFreqs(), b.getNumFreqs());
  double worst = 0;
  const int n = std::min(a.getNumPorts(), b.getNumPorts());
  for (size_t p = 0; p < std::min(a.getNumFreqs(), b.getNumFreqs()); ++p)
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c)
        worst = std::max(worst, std::abs(a.getComplex(r, c, p) - b.getComplex(r, c, p)));
  return worst;
}

// Read back as S at 50 ohm.
double offAsS50(const PelzoParameterMatrix& result, const PelzoParameterMatrix& expected) {
  return maxDifference(scatteringFormAt(result, 50.0), expected);
}

const std::vector<double> kFreqs = linearFreqs(100e6, 100e6, 100);  // to 10 GHz

struct Line {
  double impedance;
  double delay_s;
  double loss_sqrt;
};

// gamma l of a line at f: its loss and its phase.
Complex propagation(const Line& line, double f) {
  return Complex(line.loss_sqrt * std::sqrt(f), 2 * M_PI * f * line.delay_s);
}

// The S matrix at 50 ohm of lossy lines in a row, from the product of their
// ABCD matrices [cosh, Zc sinh; sinh / Zc, cosh] (for one line, its own).
PelzoParameterMatrix lines(const std::vector<Line>& chain) {
  return makeMatrix(2, kFreqs, [&](int r, int c, double f) {
    Complex A = 1, B = 0, C = 0, D = 1;
    for (const Line& line : chain) {
      const Complex ch = std::cosh(propagation(line, f)), sh = std::sinh(propagation(line, f));
      const Complex a = ch, b = line.impedance * sh, cc = sh / line.impedance, d = ch;
      const Complex A2 = A * a + B * cc, B2 = A * b + B * d, C2 = C * a + D * cc,
                    D2 = C * b + D * d;
      A = A2, B = B2, C = C2, D = D2;
    }
    const double z0 = 50.0;
    const Complex delta = A + B / z0 + C * z0 + D;
    if (r == 0 && c == 0)
      return (A + B / z0 - C * z0 - D) / delta;
    if (r == 1 && c == 1)
      return (-A + B / z0 - C * z0 + D) / delta;
    return r == 0 ? 2.0 * (A * D - B * C) / delta : 2.0 / delta;
  });
}

const Line kLeft{40.0, 120e-12, 1.5e-6}, kDevice{65.0, 310e-12, 3e-6}, kRight{55.0, 70e-12, 1e-6};

TEST(StoredForms, CascadeAndDeembedOfTwoPortsJoinTheNetworksTheyHold) {
  const PelzoParameterMatrix left = lines({kLeft}), device = lines({kDevice}),
                             right = lines({kRight});
  const PelzoParameterMatrix chain = lines({kLeft, kDevice, kRight});
  for (const StoredForm& form : kForms) {
    SCOPED_TRACE(form.name);
    const PelzoParameterMatrix a = stored(left, form), x = stored(device, form),
                               b = stored(right, form);
    const PelzoParameterMatrix cascaded = cascadePortNetworks({&a, &x, &b});
    EXPECT_EQ(cascaded.getParameterType(), form.type);
    EXPECT_EQ(cascaded.getRefImpedanceOhms(), form.reference);
    EXPECT_LT(offAsS50(cascaded, chain), 1e-9);
    const PelzoParameterMatrix total = stored(chain, form);
    const PelzoParameterMatrix found = deembed({&a, &b}, total, 1);
    EXPECT_EQ(found.getParameterType(), form.type);
    EXPECT_LT(offAsS50(found, device), 1e-9);
  }
  // One block of another type among S blocks, at either end or in the middle.
  for (const StoredForm& form : kForms) {
    if (form.reference != 50.0)
      continue;
    SCOPED_TRACE(std::string("middle block ") + form.name);
    const PelzoParameterMatrix x = stored(device, form);
    EXPECT_LT(offAsS50(cascadePortNetworks({&left, &x, &right}), chain), 1e-9);
    const PelzoParameterMatrix a = stored(left, form), total = stored(chain, form);
    EXPECT_LT(offAsS50(deembed({&a, &right}, chain, 1), device), 1e-9);
    EXPECT_LT(offAsS50(deembed({&left, &right}, total, 1), device), 1e-9);
    EXPECT_EQ(cascadePortNetworks({&x, &left}).getParameterType(), form.type);
  }
}

// Two lines side by side as a 4-port, ports 1, 2 on the left and 3, 4 on the
// right, with a little coupling, so that no block commutes with another.
PelzoParameterMatrix pair(const Line& first, const Line& second, double coupling) {
  const PelzoParameterMatrix a = lines({first}), b = lines({second});
  return makeMatrix(4, kFreqs, [&](int r, int c, double f) {
    const size_t p = static_cast<size_t>(std::lround(f / 100e6)) - 1;
    const PelzoParameterMatrix& line = r % 2 == 0 ? a : b;
    if (r % 2 == c % 2)
      return line.getComplex(r / 2, c / 2, p);
    return Complex(coupling, coupling * (r + 2 * c) * 0.1) * std::polar(1.0, -f * 1e-10);
  });
}

TEST(StoredForms, FourPortChainsGiveTheSameDeviceInEveryForm) {
  const PelzoParameterMatrix left = pair(kLeft, kRight, 0.01), device = pair(kDevice, kLeft, 0.02),
                             right = pair(kRight, kDevice, 0.015);
  const PelzoParameterMatrix chain = cascadePortNetworks({&left, &device, &right});
  for (const StoredForm& form : kForms) {
    SCOPED_TRACE(form.name);
    const PelzoParameterMatrix a = stored(left, form), x = stored(device, form),
                               b = stored(right, form);
    const PelzoParameterMatrix cascaded = cascadePortNetworks({&a, &x, &b});
    EXPECT_LT(offAsS50(cascaded, chain), 1e-9);
    EXPECT_LT(offAsS50(deembed({&a, &b}, cascaded, 1), device), 1e-9);
  }
  // An S chain at 50 ohm is what it was: the library's cascade, value for value.
  const std::vector<const PelzoParameterMatrix*> s_chain{&left, &device, &right};
  const PelzoParameterMatrixPtr library(pelzoCascadeParameterMatrixSequence(s_chain.data(), 3));
  EXPECT_EQ(chain, *library);
}

TEST(StoredForms, ExtractionGivesTheTwoPortsWithTheOtherPortsInTheirReference) {
  const PelzoParameterMatrix four = pair(kDevice, kLeft, 0.05);
  for (const StoredForm& form : kForms) {
    SCOPED_TRACE(form.name);
    // With the other two ports in their reference, each 2-port is a sub-block of the S form
    // at that reference.
    const PelzoParameterMatrix s = scatteringFormAt(four, form.reference);
    for (const bool odd_even : {true, false}) {
      PelzoParameterMatrix first, second;
      PelzoParameterMatrix input = stored(four, form);
      input.convertDataFormat(FormatMagnAngle);
      extractSubmatrices(input, first, second, odd_even);
      const int ports[2][2] = {{0, odd_even ? 1 : 2}, {odd_even ? 2 : 1, 3}};
      for (int half = 0; half < 2; ++half) {
        const PelzoParameterMatrix& out = half == 0 ? first : second;
        EXPECT_EQ(out.getParameterType(), form.type);
        EXPECT_EQ(out.getDataFormat(), FormatMagnAngle);
        const PelzoParameterMatrix out_s = scatteringFormAt(out, form.reference);
        double worst = 0;
        for (size_t p = 0; p < kFreqs.size(); ++p)
          for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
              worst = std::max(worst, std::abs(out_s.getComplex(r, c, p) -
                                               s.getComplex(ports[half][r], ports[half][c], p)));
        EXPECT_LT(worst, 1e-9) << odd_even << half;
      }
    }
  }
}

TEST(StoredForms, CombinationJoinsTheNetworksInTheFirstOnesType) {
  const PelzoParameterMatrix a = lines({kLeft}), b = lines({kDevice});
  const PelzoParameterMatrix expected = combineMatrices({a, b});
  for (const StoredForm& first : kForms) {
    for (const StoredForm& second : kForms) {
      if (first.reference != second.reference)
        continue;
      SCOPED_TRACE(std::string(first.name) + " with " + second.name);
      const std::vector<PelzoParameterMatrix> parts{stored(a, first), stored(b, second)};
      if (first.type == ParameterT || first.type == ParameterABCD) {
        // Side by side the parts do not transmit into each other: no T or ABCD form.
        EXPECT_NE(
            errorText([&] { combineMatrices(parts); }).find("Matrices cannot be combined into "),
            std::string::npos);
        continue;
      }
      const PelzoParameterMatrix combined = combineMatrices(parts);
      EXPECT_EQ(combined.getParameterType(), first.type);
      EXPECT_LT(offAsS50(combined, expected), 1e-9);
    }
  }
}

}  // namespace
