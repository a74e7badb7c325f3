#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/sparameters/tests/algo_fixtures.h"

#include "libraries/support/errors.h"
#include "libraries/support/units.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace {

using cd = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;

// A one-sided line: S11 = S22 = r*e^(-jw*t_r), S21 = S12 = a*e^(-jw*t_d).
cd lineValue(int row, int col, double f_hz) {
  const double w = 2.0 * kPi * f_hz;
  if (row == col)
    return 0.1 * std::exp(cd(0.0, -w * 0.2e-9));
  return 0.9 * std::exp(cd(0.0, -w * 1.0e-9));
}

PelzoParameterMatrix lineMatrix(const std::vector<double>& f_ghz) {
  PelzoParameterMatrix m;
  m.setNumPorts(2);
  std::vector<double> re, im;
  for (double f : f_ghz)
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) {
        const cd v = lineValue(r, c, f * 1e9);
        re.push_back(v.real());
        im.push_back(v.imag());
      }
  m.setFreq(f_ghz, 3);
  m.setReIm(re, im);
  m.convertDataFormat(FormatDbAngle);  // resampling must read any format
  return m;
}

using orim_test::linearFreqs;

TEST(ParameterMatrixAxes, FrequencyUnits) {
  PelzoParameterMatrix m;
  m.setFreq({1.0, 2.5}, 3);
  EXPECT_EQ(m.getFreqValues(2), (std::vector<double>{1000.0, 2500.0}));
  EXPECT_EQ(m.getFreqValues(3), (std::vector<double>{1.0, 2.5}));
  EXPECT_DOUBLE_EQ(m.getFreq(1, 0), 2.5e9);
  EXPECT_EQ(m.getFreq(0, 7), 0.0);
  EXPECT_THROW(m.getFreq(2, 3), ELogicError);
  m.setFreqUnit(1);
  EXPECT_EQ(m.getFreqUnit(), 1);
  EXPECT_DOUBLE_EQ(m.getFreq(1, 1), 2.5e6);
}

// Delay-removed resampling of a line with a 1 ns delay on a coarse grid (0.63 rad
// per step) must follow the closed form at every new point, including points
// below the first old frequency and at DC, where every element is real.
TEST(ParameterMatrixAxes, InterpolateKeepsDelayPhase) {
  PelzoParameterMatrix m = lineMatrix(linearFreqs(1.0, 0.1, 91));  // 1..10 GHz
  std::vector<double> fine = linearFreqs(0.0, 5e6, 2001);          // 0..10 GHz
  m.interpolate(fine);
  ASSERT_EQ(m.getNumFreqs(), fine.size());
  EXPECT_EQ(m.getFreqUnit(), 0);
  EXPECT_EQ(m.getDataFormat(), FormatReIm);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      EXPECT_EQ(m.getIm(r, c, 0), 0.0);
      EXPECT_NEAR(m.getRe(r, c, 0), r == c ? 0.1 : 0.9, 1e-12);
      for (size_t p = 1; p < fine.size(); ++p) {
        const cd want = lineValue(r, c, fine[p]);
        ASSERT_NEAR(std::abs(m.getComplex(r, c, p) - want), 0.0, 1e-9) << r << c << " " << p;
      }
    }
}

// Equal elements share one measured delay; elements that are equal only at
// some points (here all start at 0.5 at DC) keep their own.
TEST(ParameterMatrixAxes, ComponentDelaysOfEqualAndDifferentElements) {
  const std::vector<double> f = linearFreqs(0.0, 0.01, 501);  // 0..5 GHz
  const double delays_ns[4] = {0.2, 1.0, 1.0, 0.3};
  PelzoParameterMatrix m;
  m.setNumPorts(2);
  std::vector<double> re, im;
  for (double ghz : f)
    for (int e = 0; e < 4; ++e) {
      const cd v = 0.5 * std::exp(cd(0.0, -2.0 * kPi * ghz * delays_ns[e]));
      re.push_back(v.real());
      im.push_back(v.imag());
    }
  m.setFreq(f, 3);
  m.setReIm(re, im);
  std::vector<double> delays;
  m.removeComponentDelays(delays);
  ASSERT_EQ(delays.size(), 4u);
  for (int e = 0; e < 4; ++e) EXPECT_NEAR(delays[e], delays_ns[e] * 1e-9, 1e-15) << e;
  EXPECT_EQ(delays[1], delays[2]);
  // Every value is back at its DC phase.
  for (size_t i = 0; i < re.size(); ++i)
    EXPECT_NEAR(std::abs(m.getComplex(i) - cd(0.5, 0.0)), 0.0, 1e-12) << i;
}

// A 3-port on a grid large enough to be resampled on several threads: every
// element follows its closed form on the new grid (a constant real element
// has no delay to take out), and the values do not depend on the thread count.
TEST(ParameterMatrixAxes, InterpolateLargeMatrixOnThreads) {
  const auto value = [](int r, int c, double f_hz) {
    if (r == 2 && c == 0)
      return cd(0.25, 0.0);
    return (r == c ? 0.2 : 0.7) * std::exp(cd(0.0, -2.0 * kPi * f_hz * 0.1e-9 * (1 + r + 2 * c)));
  };
  const std::vector<double> coarse = linearFreqs(0.01, 0.01, 2500);  // GHz
  PelzoParameterMatrix m;
  m.setNumPorts(3);
  std::vector<double> re, im;
  for (double f : coarse)
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        re.push_back(value(r, c, f * 1e9).real());
        im.push_back(value(r, c, f * 1e9).imag());
      }
  m.setFreq(coarse, 3);
  m.setReIm(re, im);
  const std::vector<double> fine = linearFreqs(0.0, 7e6, 3500);
  for (DataFormat format : {FormatReIm, FormatDbAngle}) {
    PelzoParameterMatrix one = m, four = m;
    one.convertDataFormat(format);
    four.convertDataFormat(format);
    {
      algo_fixtures::ThreadCountScope threads(1);
      one.interpolate(fine);
    }
    {
      algo_fixtures::ThreadCountScope threads(4);
      four.interpolate(fine);
    }
    EXPECT_EQ(one.getFirstValues(), four.getFirstValues()) << format;
    EXPECT_EQ(one.getSecondValues(), four.getSecondValues()) << format;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        for (size_t p = 1; p < fine.size(); ++p)
          ASSERT_NEAR(std::abs(four.getComplex(r, c, p) - value(r, c, fine[p])), 0.0, 1e-9)
              << format << r << c << " " << p;
  }
}

// A resampled point does not depend on the other points asked for: a few
// points out of a dense source (only the source points around them lose
// their delay) equal, bit for bit, the same points of a resampling that
// reads every source point, including points below, at and above the ends.
TEST(ParameterMatrixAxes, InterpolateFewPointsEqualsDenseResampling) {
  const PelzoParameterMatrix m = lineMatrix(linearFreqs(1.0, 0.004, 2251));  // 1..10 GHz
  std::vector<double> dense = linearFreqs(0.0, 2e6, 5501);                   // 0..11 GHz
  std::vector<size_t> at = {1, 1234, 1235};
  for (size_t k = 0; k < dense.size(); k += 250) at.push_back(k);
  std::sort(at.begin(), at.end());
  std::vector<double> few;
  for (size_t k : at) few.push_back(dense[k]);
  PelzoParameterMatrix all = m, some = m;
  all.interpolate(dense);
  some.interpolate(few);
  ASSERT_EQ(some.getNumFreqs(), few.size());
  for (size_t k = 0; k < few.size(); ++k)
    for (size_t e = 0; e < 4; ++e)
      ASSERT_EQ(some.getComplex(e + 4 * k), all.getComplex(e + 4 * at[k])) << k << " " << e;
}

// Resampling onto the matrix's own grid gives back its values exactly (not
// within rounding of the delay round trip), in real/imaginary form, and still
// makes the DC point real.
TEST(ParameterMatrixAxes, InterpolateOntoOwnGridIsExact) {
  PelzoParameterMatrix m = lineMatrix(linearFreqs(0.0, 0.05, 201));  // stored in dB/angle
  PelzoParameterMatrix reim = m;
  reim.convertDataFormat(FormatReIm);
  const std::vector<double> re = reim.getFirstValues();
  std::vector<double> im = reim.getSecondValues();
  std::fill(im.begin(), im.begin() + 4, 0.0);
  m.interpolate(m.getFreqValues(0));
  EXPECT_EQ(m.getFreqUnit(), 0);
  EXPECT_EQ(m.getDataFormat(), FormatReIm);
  EXPECT_EQ(m.getFirstValues(), re);
  EXPECT_EQ(m.getSecondValues(), im);
}

TEST(ParameterMatrixAxes, InterpolateGridAndRefusals) {
  PelzoParameterMatrix m = lineMatrix(linearFreqs(0.001, 0.001, 1000));
  EXPECT_THROW(m.interpolate(std::vector<double>{1e6, 2e6}), ELogicError);
  PelzoParameterMatrix three = m;
  three.interpolate(std::vector<double>{1e6, 2e6, 3e6});
  EXPECT_EQ(three.getNumFreqs(), 3u);

  PelzoParameterMatrix log_grid = m;
  log_grid.interpolate(FrequencyValue{1.0, FrequencyMHz}, FrequencyValue{1.0, FrequencyGHz}, 10, 1);
  ASSERT_EQ(log_grid.getNumFreqs(), 10u);
  for (int i = 0; i < 10; ++i)
    EXPECT_NEAR(log_grid.getFreq(i, 2), std::pow(10.0, i / 3.0), 1e-9 * std::pow(10.0, i / 3.0));

  PelzoParameterMatrix lin = m;
  lin.interpolate(FrequencyValue{1.0, FrequencyGHz}, FrequencyValue{2.0, FrequencyGHz}, 11, 0);
  EXPECT_NEAR(lin.getFreq(10, 0), 2e9, 1.0);

  const FrequencyValue a{1.0, FrequencyMHz}, b{1.0, FrequencyGHz};
  try {
    m.interpolate(a, b, 10, 2);
    FAIL();
  } catch (const ERuntimeError& e) {
    EXPECT_NE(std::string(e.what()).find("Matrix interpolation with dB scale is unsupported."),
              std::string::npos);
  }
  EXPECT_THROW(m.interpolate(a, b, 10, 3), ELogicError);
  // A logarithmic grid needs positive ends; the matrix is left as it was.
  const PelzoParameterMatrix before = m;
  for (const FrequencyValue& start :
       {FrequencyValue{0.0, FrequencyHz}, FrequencyValue{-1.0, FrequencyMHz}})
    EXPECT_THROW(m.interpolate(start, b, 10, 1), ERuntimeError);
  EXPECT_THROW(m.interpolate(a, FrequencyValue{0.0, FrequencyHz}, 10, 1), ERuntimeError);
  EXPECT_EQ(m, before);
  EXPECT_THROW(m.interpolate(a, b, 1, 0), ELogicError);
  PelzoParameterMatrix time = m;
  time.setParameterType(ParameterTime);
  time.setTimePoints({0.0, 1.0});
  EXPECT_THROW(time.interpolate(std::vector<double>{1e6, 2e6, 3e6}), ELogicError);
}

TEST(ParameterMatrixAxes, Extrapolate) {
  PelzoParameterMatrix m;
  m.setNumPorts(1);
  m.setFreq({1.0, 2.0}, 3);
  m.setReIm({1.0, 0.0}, {0.0, 1.0});
  PelzoParameterMatrix same = m;
  same.extrapolate(0.0);
  EXPECT_EQ(same, m);

  m.extrapolate(1.25);  // up to 4.5 GHz: points 3 and 4 GHz
  ASSERT_EQ(m.getFreq(), (std::vector<double>{1.0, 2.0, 3.0, 4.0}));
  EXPECT_EQ(m.getFreqUnit(), 3);
  EXPECT_NEAR(std::abs(m.getComplex(0, 0, 2) - cd(-1.0, 0.0)), 0.0, 1e-15);
  EXPECT_NEAR(std::abs(m.getComplex(0, 0, 3) - cd(0.0, -1.0)), 0.0, 1e-15);

  // A delayed, lossy element keeps its magnitude and phase slope.
  PelzoParameterMatrix line = lineMatrix(linearFreqs(0.01, 0.01, 2000));  // to 20 GHz
  line.extrapolate(0.25);
  const std::vector<double> f = line.getFreq();
  EXPECT_LT(f.back(), 25.0);
  EXPECT_GT(f.back(), 24.98);
  EXPECT_NEAR(std::abs(line.getComplex(1, 0, f.size() - 1) - lineValue(1, 0, f.back() * 1e9)), 0.0,
              1e-9);

  // Values whose products leave the normal range (a deep notch, a huge gain) still
  // continue at their magnitude with the last phase step.
  for (double size : {1e-100, 1e100}) {
    PelzoParameterMatrix tiny;
    tiny.setNumPorts(1);
    tiny.setFreq({1.0, 2.0}, 3);
    tiny.setReIm({size, 0.0}, {0.0, size});
    tiny.extrapolate(1.25);
    ASSERT_EQ(tiny.getNumFreqs(), 4u) << size;
    EXPECT_NEAR(std::abs(tiny.getComplex(0, 0, 2) / size - cd(-1.0, 0.0)), 0.0, 1e-15) << size;
    EXPECT_NEAR(std::abs(tiny.getComplex(0, 0, 3) / size - cd(0.0, -1.0)), 0.0, 1e-15) << size;
  }

  // A 6-port large enough to take the threads continues every element as that element alone
  // does, to the last bit: also one that ends in zero and one whose last step starts from zero.
  PelzoParameterMatrix six = orim_test::randomNetwork(6, 3000, 11, 0.9, 0.01);
  std::vector<double> re = six.getFirstValues();
  std::vector<double> im = six.getSecondValues();
  const size_t last = 36 * (six.getNumFreqs() - 1);
  re[last + 7] = im[last + 7] = 0.0;
  re[last - 36 + 20] = im[last - 36 + 20] = 0.0;
  six.setReIm(re, im);
  PelzoParameterMatrix grown = six;
  grown.extrapolate(0.25);
  ASSERT_GT(grown.getNumFreqs(), six.getNumFreqs() + 700);
  for (int e = 0; e < 36; ++e) {
    PelzoParameterMatrix alone;
    alone.setNumPorts(1);
    alone.setFreq(six.getFreq(), six.getFreqUnit());
    std::vector<double> alone_re, alone_im;
    for (size_t p = 0; p < six.getNumFreqs(); ++p) {
      alone_re.push_back(re[size_t(e) + 36 * p]);
      alone_im.push_back(im[size_t(e) + 36 * p]);
    }
    alone.setReIm(alone_re, alone_im);
    alone.extrapolate(0.25);
    ASSERT_EQ(alone.getNumFreqs(), grown.getNumFreqs());
    for (size_t p = six.getNumFreqs(); p < grown.getNumFreqs(); ++p)
      ASSERT_EQ(grown.getComplex(e / 6, e % 6, p), alone.getComplex(0, 0, p)) << e << " " << p;
  }

  PelzoParameterMatrix falling;
  falling.setNumPorts(1);
  falling.setFreq({2.0, 1.0}, 3);
  falling.setReIm({1.0, 1.0}, {0.0, 0.0});
  EXPECT_THROW(falling.extrapolate(0.5), ELogicError);

  // Fractions that would need unbounded memory are refused and change nothing.
  PelzoParameterMatrix before = m;
  for (double fraction :
       {1e12, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_THROW(m.extrapolate(fraction), ERuntimeError) << fraction;
    EXPECT_EQ(m, before) << fraction;
  }
}

// A 2-port time record of 2m samples with time step dt.
PelzoParameterMatrix timeMatrix(int m, double dt) {
  PelzoParameterMatrix t;
  t.setNumPorts(2);
  t.setParameterType(ParameterTime);
  std::vector<double> time(2 * m);
  for (int k = 0; k < 2 * m; ++k) time[k] = k * dt;
  t.setTimePoints(time);
  t.setTimeStep(dt);
  t.setDataVectors(std::vector<double>(4 * 2 * m, 0.0), {});
  t.setFreq({}, 0);
  t.setReferenceResponse(std::vector<double>(2 * m, 0.25));
  return t;
}

TEST(ParameterMatrixAxes, TimeData) {
  PelzoParameterMatrix t = timeMatrix(3, 1e-12);
  const std::vector<double> v = {1, 2, 3, 4, 5, 6};
  t.setTimeData(1, 0, v);
  EXPECT_EQ(t.getTimeData(1, 0), v);
  EXPECT_EQ(t.getDataFirst(1, 0, 2), 3.0);
  EXPECT_THROW(t.setTimeData(1, 0, {1.0}), ELogicError);
  EXPECT_THROW(t.setTimeData(2, 0, v), ELogicError);
  EXPECT_THROW(t.getTimeData(0, 2), ELogicError);
  t.setTimePoints(std::vector<double>(7, 0.0));
  EXPECT_THROW(t.getTimeData(0, 0), ELogicError);
}

TEST(ParameterMatrixAxes, TimeResponse) {
  const int m = 5;
  const double dt = 1e-12;
  PelzoParameterMatrix t = timeMatrix(m, dt);
  t.setTimeData(0, 1, std::vector<double>(2 * m, 2e12));  // constant impulse
  t.setTimeData(1, 1, std::vector<double>(2 * m, 2e12));
  std::vector<double> time_ns, values;
  t.getTimeResponse(time_ns, values, 0, 1, TimeValue{0.0, TimePs}, false, std::nullopt, false,
                    false);
  ASSERT_EQ(time_ns.size(), size_t(m));
  ASSERT_EQ(values.size(), size_t(m));
  // Sample 0 is never read: r[i] = c*dt*(i - 1/2), halved for a single-ended matrix.
  EXPECT_EQ(values[0], 0.0);
  for (int i = 1; i < m; ++i) {
    EXPECT_NEAR(time_ns[i], i * 1e-3, 1e-15);
    EXPECT_NEAR(values[i], 0.5 * 2.0 * (i - 0.5), 1e-12);
  }
  // The diagonal element adds the reference response (0.25) from sample 1 on.
  std::vector<double> diagonal;
  t.getTimeResponse(time_ns, diagonal, 1, 1, TimeValue{0.0, TimePs}, false, std::nullopt, false,
                    false);
  EXPECT_EQ(diagonal[0], 0.0);
  for (int i = 1; i < m; ++i) EXPECT_NEAR(diagonal[i], values[i] + 0.5 * 0.25, 1e-12);

  // Rise time 1 ps = shift by 2 samples, read circularly; times moved by 2 ps.
  std::vector<double> ramp(2 * m);
  for (int k = 0; k < 2 * m; ++k) ramp[k] = k;
  t.setTimeData(0, 1, ramp);
  t.getTimeResponse(time_ns, values, 0, 1, TimeValue{1.0, TimePs}, true, std::nullopt, false,
                    false);
  const double last = 2 * m - 1;
  EXPECT_NEAR(values[1], 0.5 * last * dt / 2, 1e-24);
  EXPECT_NEAR(values[2], 0.5 * last * dt, 1e-24);
  EXPECT_NEAR(values[3], 0.5 * (last + 0.5) * dt, 1e-24);
  EXPECT_NEAR(time_ns[0], -2e-3, 1e-15);

  // Start time drops the leading points of both lists.
  t.getTimeResponse(time_ns, values, 0, 1, TimeValue{1.0, TimePs}, true, TimeValue{0.5, TimePs},
                    false, false);
  ASSERT_EQ(time_ns.size(), 2u);  // -2, -1, 0, 1, 2 ps: 1 and 2 remain
  EXPECT_EQ(values.size(), 2u);
  EXPECT_NEAR(time_ns[0], 1e-3, 1e-15);

  // A rise time far beyond the record reads nothing (and no integer
  // overflow); one that is not a number is refused.
  t.getTimeResponse(time_ns, values, 0, 1, TimeValue{1e300, TimeS}, false, std::nullopt, false,
                    false);
  EXPECT_EQ(values, std::vector<double>(m, 0.0));
  t.getTimeResponse(time_ns, values, 0, 1, TimeValue{-1e300, TimeS}, false, std::nullopt, false,
                    false);
  EXPECT_EQ(values, std::vector<double>(m, 0.0));
  EXPECT_THROW(t.getTimeResponse(time_ns, values, 0, 1, TimeValue{std::nan(""), TimePs}, false,
                                 std::nullopt, false, false),
               ELogicError);
}

TEST(ParameterMatrixAxes, ImpedanceProfile) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(stepResponseToImpedance({0.5, 1.0}, 1.0, 50.0, false),
            (std::vector<double>{50.0, inf}));
  EXPECT_EQ(stepResponseToImpedance({0.5, 1.0, 0.5}, 1.0, 50.0, true), (std::vector<double>{50.0}));
  EXPECT_EQ(stepResponseToImpedance({1.0}, 2.0, 100.0, true), (std::vector<double>{100.0}));
  EXPECT_EQ(stepResponseToImpedance({0.3, 7.0}, 0.0, 42.0, true),
            (std::vector<double>{42.0, 42.0}));
  EXPECT_NEAR(stepResponseToImpedance({0.0}, 1.0, 50.0, true)[0], 0.0, 1e-15);

  // An open end: the single-ended step climbs to 1 and the profile stops.
  const int m = 6;
  PelzoParameterMatrix t = timeMatrix(m, 1.0);
  std::vector<double> impulse(2 * m, 0.0);
  impulse[1] = impulse[2] = 1.0;  // r = 0, 0.5, 1.5, 2, 2, 2 -> values 0, .25, .75, 1, 1, 1
  t.setTimeData(0, 1, impulse);
  std::vector<double> time_ns, z;
  t.getTimeResponse(time_ns, z, 0, 1, TimeValue{0.0, TimePs}, false, std::nullopt, true, true);
  EXPECT_EQ(time_ns.size(), size_t(m));
  ASSERT_EQ(z.size(), 3u);
  EXPECT_NEAR(z[0], 0.0, 1e-12);
  EXPECT_NEAR(z[1], 50.0 * 0.5 / 1.5, 1e-12);
  EXPECT_NEAR(z[2], 50.0 * 1.5 / 0.5, 1e-12);

  // Another reference forms the profile against itself.
  t.setRefImpedance(ImpedanceValue(75.0, Ohm));
  t.getTimeResponse(time_ns, z, 0, 1, TimeValue{0.0, TimePs}, false, std::nullopt, true, true);
  ASSERT_EQ(z.size(), 3u);
  EXPECT_NEAR(z[1], 75.0 * 0.5 / 1.5, 1e-12);
  t.setRefImpedance(ImpedanceValue(50.0, Ohm));

  // Mixed mode: the step is not halved and the amplitude is 2; the reference
  // is twice the matrix's, or half of it for a column of the second half.
  t.setPortDefinitionType(PortDefinitionHybrid);
  t.setTimeData(1, 0, impulse);
  const struct {
    pelzo_uint64 row, col;
    double reference, z_ref;
  } mixed[] = {{1, 0, 50.0, 100.0}, {0, 1, 50.0, 25.0}, {1, 0, 75.0, 150.0}, {0, 1, 75.0, 37.5}};
  for (const auto& c : mixed) {
    t.setRefImpedance(ImpedanceValue(c.reference, Ohm));
    t.getTimeResponse(time_ns, z, c.row, c.col, TimeValue{0.0, TimePs}, false, std::nullopt, true,
                      false);
    ASSERT_EQ(z.size(), size_t(m)) << c.z_ref;
    // steps 0, .5, 1.5, 2, ...: reflections -1, -.5, .5, 1, ...
    EXPECT_NEAR(z[0], 0.0, 1e-12) << c.z_ref;
    EXPECT_NEAR(z[1], c.z_ref / 3.0, 1e-12) << c.z_ref;
    EXPECT_NEAR(z[2], 3.0 * c.z_ref, 1e-12) << c.z_ref;
    EXPECT_TRUE(std::isinf(z[3])) << c.z_ref;
  }
}

}  // namespace
