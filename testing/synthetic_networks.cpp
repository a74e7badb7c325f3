/*
 * Builds S-parameter matrices from closed forms, seeded random draws or index patterns, and
 * derives further ones by cascading, embedding in 4-ports, cutting the sweep or disturbing the
 * values. The closed forms go through the makeMatrix overload that takes a callback, which samples
 * one element at a time in hertz. Values lie point by point, row-major within a point, and code
 * that indexes the flat arrays depends on that order. Functions that combine networks pair them by
 * point index, so their inputs need the same frequency list. No state outlives a call; each random
 * function seeds its own generator, so equal arguments repeat the result.
 */
#include "testing/synthetic_networks.h"

#include "libraries/sparameters/cascading.h"
#include "libraries/support/units.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <utility>

namespace orim_test {

// Each block must hold N * N values in row-major order, because they are appended as they come
// without a size check. The point index sets the frequency: with ghz_step 0.5 the third block
// lands at 1.5 GHz.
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
  // The overload with a callback sets no reference impedance, so its matrices keep the default of
  // the matrix class.
  m.setRefImpedance(ImpedanceValue(z0, Ohm));
  return m;
}

// Calls value once per element, frequency outermost, then row, then column. gainBumpLine keeps a
// running index in its callback and relies on this order.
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
  // A negative count cast to size_t would ask for an enormous reservation; with the guard it gives
  // an empty list, as zero does.
  f.reserve(size_t(count > 0 ? count : 0));
  // Multiplying by i instead of adding step repeatedly keeps rounding errors from building up
  // along a long sweep.
  for (int i = 0; i < count; ++i) f.push_back(start + i * step);
  return f;
}

// One generator runs through all points, so with the same N and seed a longer sweep begins with
// the blocks of a shorter one.
std::vector<Block> randomBlocks(int N, int points, unsigned seed, double scale) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<Block> data(points, Block(size_t(N) * N));
  for (Block& block : data) {
    double frobenius = 0.0;
    for (std::complex<double>& v : block) {
      // Braces fix the order of the two draws, real part first; as arguments of an ordinary call
      // their order would be unspecified.
      v = {u(rng), u(rng)};
      frobenius += std::norm(v);
    }
    // std::norm is the squared magnitude, so the root of the sum is the Frobenius norm. For N = 1
    // and a draw of 0.3 + 0.4j the sum is 0.25, and a scale of 0.9 gives 0.54 + 0.72j, of
    // magnitude 0.9.
    for (std::complex<double>& v : block) v *= scale / std::sqrt(frobenius);
  }
  return data;
}

PelzoParameterMatrix randomNetwork(int N, int points, unsigned seed, double scale,
                                   double ghz_step) {
  return makeMatrix(N, randomBlocks(N, points, seed, scale), 50.0, ghz_step);
}

// The Frobenius norm bounds the largest singular value from above, so 0.9 leaves a margin below
// the passivity limit of 1.
PelzoParameterMatrix randomPassive(int N, int points, unsigned seed) {
  return randomNetwork(N, points, seed, 0.9);
}

// Values are unique only up to 10 ports; beyond that row * 10 + col repeats.
PelzoParameterMatrix numberedMatrix(int ports, int points) {
  const size_t n = size_t(ports);
  std::vector<double> re(n * n * size_t(points));
  std::vector<double> im(re.size());
  for (size_t i = 0; i < re.size(); ++i) {
    // Splits the flat index into point, row and column. With 2 ports, i = 7 gives p = 1, row = 1,
    // col = 1, so the element holds 111 - 111j.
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

// ports must be even and at least 2: the index within a mode is taken modulo the number of pairs.
// With 4 ports, port 3 becomes common mode 1.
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
  // The leading size_t keeps the whole product out of int arithmetic, which matters for large
  // networks.
  std::vector<double> re(size_t(ports) * ports * points), im(re.size());
  for (size_t i = 0; i < re.size(); ++i) {
    re[i] = 1.0 / double(i + 1);
    im[i] = -0.5 / double(i + 2);
  }
  matrix.setReIm(std::move(re), std::move(im));
  return matrix;
}

}  // namespace orim_test

namespace orim_test {

// Takes the line as two equal impedance steps with one propagation factor p between them. At 0 Hz
// p is 1, so a line of positive impedance reflects nothing and transmits fully.
PelzoParameterMatrix makeLine(const LineSpec& line, const std::vector<double>& freqs_hz) {
  return makeMatrix(2, freqs_hz, [&](int row, int col, double f) {
    using C = std::complex<double>;
    const double w = 2.0 * 3.14159265358979323846 * f;
    double skin = line.skin_sqrt * std::sqrt(f);
    C impedance = line.impedance;
    C propagation = C(0.0, -w * line.delay_s);
    // The test on skin also skips 0 Hz, where w is 0 and the quotient below has no value. With
    // skin_impedance and a skin loss, delay_s must be above 0 for the same reason.
    if (line.skin_impedance && skin > 0.0) {
      const C root = std::sqrt(1.0 + C(1.0, -1.0) * (2.0 * skin / (w * line.delay_s)));
      impedance *= root;
      // For small x the root is about 1 + (1 - j) x / 2, which turns -j w delay_s into -j w
      // delay_s - skin - j skin, the plain skin loss.
      propagation *= root;
      // The skin loss now sits in propagation; leaving it here would count it a second time in
      // loss and in the phase of p.
      skin = 0.0;
    }
    const C gamma = (impedance - line.reference) / (impedance + line.reference);
    const double loss = line.loss_sqrt * std::sqrt(f) + line.loss_linear * f + skin;
    const C p = std::exp(propagation + C(-loss, -skin));
    // Sums the endless echoes between the two steps. For a matched line gamma is 0, so the
    // reflection vanishes and the transmission is p.
    const std::complex<double> denominator = 1.0 - gamma * gamma * p * p;
    if (row == col)
      return gamma * (1.0 - p * p) / denominator;
    return p * (1.0 - gamma * gamma) / denominator;
  });
}

PelzoParameterMatrix gainBumpLine(double last_hz, double gain, bool both) {
  const std::vector<double> f = linearFreqs(10e6, 10e6, int(std::lround(last_hz / 10e6)));
  LineSpec spec;
  spec.delay_s = 1e-9;
  spec.skin_sqrt = 0.8e-6;
  const PelzoParameterMatrix line = makeLine(spec, f);
  // Lives outside the callback and only moves forward, which works because makeMatrix visits the
  // frequencies in rising order and passes the very values held in f.
  size_t k = 0;
  return makeMatrix(2, f, [&](int r, int c, double x) {
    while (f[k] < x) ++k;
    // Flat row-major index: k = 3, r = 1, c = 0 gives 14, the third value of the fourth point.
    const std::complex<double> v = line.getComplex(std::uint64_t(c + 2 * (r + 2 * int(k))));
    const double bump = (x - 0.5e9) / 0.2e9;
    // The factor is 1 + gain at 0.5 GHz, and at 1 GHz the Gaussian has dropped to exp(-6.25),
    // about 0.002. With both false, row 0 is left alone, so S12 keeps the line's value.
    return r == c || (!both && r == 0) ? v : v * (1.0 + gain * std::exp(-bump * bump));
  });
}

PelzoParameterMatrix onePathLine(double db, double last_hz) {
  return makeMatrix(
      2, linearFreqs(10e6, 10e6, int(std::lround(last_hz / 10e6))), [db](int r, int c, double x) {
        // -20 dB gives a magnitude of 0.1; at 1 GHz the 0.5 ns delay turns the phase by half a
        // cycle, so S21 is -0.1.
        return r == 1 && c == 0 ? std::polar(std::pow(10.0, db / 20.0),
                                             -2.0 * 3.14159265358979323846 * x * 0.5e-9)
                                : std::complex<double>();
      });
}

PelzoParameterMatrix makeShuntCapacitor(double farad, double reference,
                                        const std::vector<double>& freqs_hz) {
  return makeMatrix(2, freqs_hz, [&](int row, int col, double f) {
    // Admittance normalised to the reference. For y = 2j the reflection is -0.5 - 0.5j and the
    // transmission 0.5 - 0.5j; at 0 Hz y is 0 and the part is a plain through.
    const std::complex<double> y(0.0, 2.0 * 3.14159265358979323846 * f * farad * reference);
    return row == col ? -y / (2.0 + y) : 2.0 / (2.0 + y);
  });
}

PelzoParameterMatrix makeEchoLine(const std::vector<double>& freqs_hz, double echo, double ahead) {
  constexpr double kTwoPi = 2.0 * 3.14159265358979323846;
  // Reflection of the step from 50 to 60 ohm, (60 - 50) / (60 + 50).
  const double g = 10.0 / 110.0;
  return makeMatrix(2, freqs_hz, [g, echo, ahead](int r, int c, double f) {
    const std::complex<double> d = std::polar(1.0, -kTwoPi * f * 2e-10);
    const std::complex<double> den = 1.0 - g * g * d * d;
    if (r == c)
      return g * (1.0 - d * d) / den;
    // The positive phase moves the echo forward in time. With the default 0.3 ns against the
    // line's 0.2 ns delay, it arrives 0.1 ns before the excitation.
    return (1.0 - g * g) * d / den * (1.0 + echo * std::polar(1.0, kTwoPi * f * ahead));
  });
}

PelzoParameterMatrix reversed(const PelzoParameterMatrix& two_port) {
  PelzoParameterMatrix result = two_port;
  // Port numbers in this list count from 1, unlike the row and column indices used elsewhere here.
  result.reorderPorts({2, 1});
  return result;
}

PelzoParameterMatrix cascade(const PelzoParameterMatrix& first,
                             const PelzoParameterMatrix& second) {
  // The cascade returns a matrix the caller owns, released through the library's own deleter once
  // the return value has been copied from it.
  std::unique_ptr<PelzoParameterMatrix, PelzoParameterMatrixDeleter> result(
      pelzoCascadeTwoParameterMatrices(&first, &second));
  return *result;
}

// Reversing the second half makes the two inner ports meet, so both ports of the result are outer
// ports.
PelzoParameterMatrix makeTwoXThru(const PelzoParameterMatrix& half) {
  return cascade(half, reversed(half));
}

PelzoParameterMatrix makeOneXStandard(const PelzoParameterMatrix& half, int type) {
  const std::vector<double> freqs = half.getFreqValues(0);
  return makeMatrix(2, freqs, [&](int r, int c, double f) -> std::complex<double> {
    if (r != c)
      return 0.0;
    // An open reflects +1 and a short -1. In type 3 the row picks the load: open for port 1, short
    // for port 2.
    const std::complex<double> load = (type == 1 || (type == 3 && r == 0)) ? 1.0 : -1.0;
    // Recovers the point index from f. The search needs rising frequencies and finds an exact
    // match, since f comes from this same list.
    const pelzo_uint64 p =
        static_cast<pelzo_uint64>(std::lower_bound(freqs.begin(), freqs.end(), f) - freqs.begin());
    const std::complex<double> t = half.getComplex(1, 0, p) * half.getComplex(0, 1, p);
    // The load seen through the half, including repeated bounces between load and inner port. With
    // S11 = S22 = 0 and S21 = S12 = 0.5, the open gives 0.25 and the short -0.25.
    return half.getComplex(0, 0, p) + t * load / (1.0 - half.getComplex(1, 1, p) * load);
  });
}

PelzoParameterMatrix uncoupledPair(const PelzoParameterMatrix& a, const PelzoParameterMatrix& b,
                                   bool odd_even) {
  // Sequential port numbers of a's and b's two ports.
  const int ports_a[2] = {0, odd_even ? 1 : 2};
  const int ports_b[2] = {odd_even ? 2 : 1, 3};
  const std::vector<double> freqs = a.getFreqValues(0);
  // Starting from zeros leaves the elements between a's and b's ports at zero, as the loop writes
  // only within each pair.
  PelzoParameterMatrix result = makeMatrix(4, freqs, [](int, int, double) { return 0.0; });
  for (pelzo_uint64 p = 0; p < freqs.size(); ++p) {
    for (int r = 0; r < 2; ++r) {
      for (int c = 0; c < 2; ++c) {
        const std::complex<double> va = a.getComplex(r, c, p);
        const std::complex<double> vb = b.getComplex(r, c, p);
        result.setDataFirst(ports_a[r], ports_a[c], p, va.real());
        result.setDataSecond(ports_a[r], ports_a[c], p, va.imag());
        result.setDataFirst(ports_b[r], ports_b[c], p, vb.real());
        result.setDataSecond(ports_b[r], ports_b[c], p, vb.imag());
      }
    }
  }
  return result;
}

}  // namespace orim_test

namespace orim_test {

namespace {

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

double snowballFactor(double sphere_count, double f) {
  // 2 / (mu0 sigma a^2) for a = 0.5 um, sigma = 5.8e7 S/m; 6 pi a^2 / A for A = 88.36 um^2.
  constexpr double kOmegaG = 109762029718.5485;
  constexpr double kH = 0.053331699642198846;
  const double ratio = kTwoPi * f / kOmegaG;  // (a / delta)^2
  // Rises from 1 at low frequency toward 1 + kH * sphere_count, about 1.53 for 10 spheres. At 0 Hz
  // both quotients become infinite and the factor is exactly 1.
  return 1.0 + 2.0 * kH * sphere_count / (2.0 / std::sqrt(ratio) + 2.0 + 1.0 / ratio);
}

std::complex<double> djordjevicSarkarPermittivity(double dk, double df, double f) {
  constexpr double kOmega1 = kTwoPi;          // 1 Hz
  constexpr double kOmega2 = kTwoPi * 1e12;   // 1 THz
  constexpr double kOmegaRef = kTwoPi * 1e9;  // 1 GHz
  const auto real_part = [](double slope, double w) {
    return 0.5 * slope * std::log((w * w + kOmega2 * kOmega2) / (w * w + kOmega1 * kOmega1));
  };
  const auto imaginary_part = [](double slope, double w) {
    return slope * (std::atan(w / kOmega1) - std::atan(w / kOmega2));
  };
  // The slope that gives eps'' = df dk at 1 GHz, and eps_inf that gives eps' = dk there.
  const double slope = df * dk / imaginary_part(1.0, kOmegaRef);
  // Needs the slope first. For dk 3.9 and df 0.01 the slope is about 0.0248, the logarithmic part
  // at 1 GHz about 0.172, and eps_inf about 3.728.
  const double eps_inf = dk - real_part(slope, kOmegaRef);
  const double w = kTwoPi * f;
  // The second part is eps'' with a positive sign, not the imaginary part of eps' - j eps'';
  // rlgcShuntAdmittance applies the sign convention.
  return {eps_inf + real_part(slope, w), imaginary_part(slope, w)};
}

// Chosen together with rlgcCapacitance so that sqrt(L / C) is z0 and sqrt(L C) is sqrt(dk) / c.
// The default line gives about 329 nH/m and 132 pF/m.
double rlgcExternalInductance(const RlgcLineSpec& line) {
  return line.z0 * std::sqrt(line.dk) / kMaterialSpeedOfLight;
}

double rlgcCapacitance(const RlgcLineSpec& line) {
  return std::sqrt(line.dk) / (kMaterialSpeedOfLight * line.z0);
}

std::complex<double> rlgcSeriesImpedance(const RlgcLineSpec& line, double f) {
  // The roughness factor scales r before it is used twice, so resistance and internal reactance
  // stay equal on a rough conductor too.
  const double r = line.skin_k * std::sqrt(f) * snowballFactor(line.sphere_count, f);
  return {r, r + kTwoPi * f * rlgcExternalInductance(line)};
}

std::complex<double> rlgcShuntAdmittance(const RlgcLineSpec& line, double f) {
  const std::complex<double> eps = djordjevicSarkarPermittivity(line.dk, line.df, f);
  // The capacitance already contains dk, so dividing by it leaves eps / dk as the frequency
  // dependence, whose real part is 1 at 1 GHz.
  const double wc = kTwoPi * f * rlgcCapacitance(line) / line.dk;
  // j w C0 (eps' - j eps'') / dk = w C0 eps'' / dk + j w C0 eps' / dk.
  return {wc * eps.imag(), wc * eps.real()};
}

// Frequencies must be above 0 Hz: there z and y both vanish and z / y has no value. This also
// holds for withLaunches and launchedLossyLine, which build their launches here.
PelzoParameterMatrix makeRlgcLine(const RlgcLineSpec& line, const std::vector<double>& freqs_hz,
                                  double reference) {
  return makeMatrix(2, freqs_hz, [&](int row, int col, double f) {
    const std::complex<double> z = rlgcSeriesImpedance(line, f);
    const std::complex<double> y = rlgcShuntAdmittance(line, f);
    // With non-negative losses z and y lie in the first quadrant, so the principal roots belong
    // together: their product is z times the length, and the wave decays along the line.
    const std::complex<double> zc = std::sqrt(z / y);
    const std::complex<double> gl = std::sqrt(z * y) * line.length_m;
    const std::complex<double> sh = std::sinh(gl);
    // When zc equals the reference this becomes 2 zc^2 exp(gl), so the transmission reduces to
    // exp(-gl) and the reflection to 0.
    const std::complex<double> denominator =
        2.0 * zc * reference * std::cosh(gl) + (zc * zc + reference * reference) * sh;
    if (row == col)
      return (zc * zc - reference * reference) * sh / denominator;
    return 2.0 * zc * reference / denominator;
  });
}

namespace {

// withLaunches' launch: a lossless section of z0 ohms and delay_s seconds.
PelzoParameterMatrix launchSection(const std::vector<double>& freqs_hz, double z0, double delay_s) {
  RlgcLineSpec launch;
  launch.z0 = z0;
  // Zero df makes the dielectric's slope zero, so the permittivity stays at dk at all frequencies
  // and the section has neither loss nor dispersion.
  launch.df = 0.0;
  launch.skin_k = 0.0;
  // dk cancels between length and wave speed, so its default value does not affect the delay. 20
  // ps corresponds to about 3.04 mm.
  launch.length_m = delay_s * kMaterialSpeedOfLight / std::sqrt(launch.dk);
  return makeRlgcLine(launch, freqs_hz);
}

}  // namespace

PelzoParameterMatrix withLaunches(const PelzoParameterMatrix& line,
                                  const std::vector<double>& freqs_hz, double z0, double delay_s) {
  const PelzoParameterMatrix end = launchSection(freqs_hz, z0, delay_s);
  return cascade(cascade(end, line), reversed(end));
}

LaunchedLine launchedLossyLine(const std::vector<double>& freqs_hz) {
  constexpr double kZ0 = 45.0, kLaunchS = 20e-12;
  LineSpec spec;
  spec.delay_s = 1e-9;
  spec.loss_sqrt = 0.5 / (8.685889638 * 31622.7766);  // 0.5 dB/sqrt(GHz) in Np/sqrt(Hz)
  const PelzoParameterMatrix line = makeLine(spec, freqs_hz);
  const PelzoParameterMatrix end = launchSection(freqs_hz, kZ0, kLaunchS);
  LaunchedLine launched{withLaunches(line, freqs_hz, kZ0, kLaunchS),
                        makeMatrix(2, freqs_hz, [](int, int, double) { return 0.0; })};
  for (pelzo_uint64 p = 0; p < freqs_hz.size(); ++p) {
    // Only the two through elements are written; the reflections stay at the zeros set above.
    for (const auto& [row, col] : {std::pair<int, int>(1, 0), std::pair<int, int>(0, 1)}) {
      // A plain product lacks the denominators with which a cascade adds the bounces between
      // sections. Echoes inside one launch remain, being part of its own transmission.
      const std::complex<double> v =
          end.getComplex(row, col, p) * line.getComplex(row, col, p) * end.getComplex(row, col, p);
      launched.first_transit.setDataFirst(row, col, p, v.real());
      launched.first_transit.setDataSecond(row, col, p, v.imag());
    }
  }
  return launched;
}

PelzoParameterMatrix modalPair(const PelzoParameterMatrix& odd, const PelzoParameterMatrix& even,
                               bool odd_even) {
  // Per single-ended port (0-based): its trace (0 a, 1 b) and its end (0 near, 1 far).
  const int trace[4] = {0, odd_even ? 0 : 1, odd_even ? 1 : 0, 1};
  // The two tables must be changed together, as they jointly describe one port order. In
  // sequential order port 2 is the near end of trace b; in odd/even order it is the far end of
  // trace a.
  const int end[4] = {0, odd_even ? 1 : 0, odd_even ? 0 : 1, 1};
  const std::vector<double> freqs = odd.getFreqValues(0);
  PelzoParameterMatrix result = makeMatrix(4, freqs, [](int, int, double) { return 0.0; });
  for (pelzo_uint64 p = 0; p < freqs.size(); ++p) {
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        // a = (c + d) / sqrt 2, b = (c - d) / sqrt 2 at each end.
        const double sign = trace[r] == trace[c] ? 1.0 : -1.0;
        // Elements on one trace get half the sum of the modes, those between traces half the
        // difference. Even 0.8 and odd 0.6 give 0.7 and 0.1; equal modes give no coupling.
        const std::complex<double> v =
            0.5 * (even.getComplex(end[r], end[c], p) + sign * odd.getComplex(end[r], end[c], p));
        result.setDataFirst(r, c, p, v.real());
        result.setDataSecond(r, c, p, v.imag());
      }
    }
  }
  return result;
}

// Frequencies must rise and start_hz must not exceed stop_hz, since the two searches mark a
// half-open index range.
PelzoParameterMatrix pointsFrom(const PelzoParameterMatrix& m, double start_hz, double stop_hz) {
  PelzoParameterMatrix copy = m;
  if (copy.getDataFormat() != FormatReIm)
    copy.convertDataFormat(FormatReIm);
  const std::vector<double> f = copy.getFreqValues(FrequencyHz);
  const size_t first = static_cast<size_t>(
      std::find_if(f.begin(), f.end(), [&](double v) { return v >= start_hz; }) - f.begin());
  // Stops at the first point beyond stop_hz, so both limits are included. From 1, 2, 3, 4 GHz,
  // limits of 2 and 3 GHz give first = 1 and end = 3, two points.
  const size_t end = static_cast<size_t>(
      std::find_if(f.begin(), f.end(), [&](double v) { return v > stop_hz; }) - f.begin());
  // Number of values per point, which turns point indices into offsets in the flat arrays.
  const size_t block = static_cast<size_t>(copy.getNumPorts()) * copy.getNumPorts();
  const std::vector<double> re = copy.getReValues(), im = copy.getImValues();
  copy.setFreq(std::vector<double>(f.begin() + first, f.begin() + end), FrequencyHz);
  copy.setReIm(std::vector<double>(re.begin() + block * first, re.begin() + block * end),
               std::vector<double>(im.begin() + block * first, im.begin() + block * end));
  return copy;
}

PelzoParameterMatrix withDcPoint(PelzoParameterMatrix above, bool from_magnitude) {
  if (above.getDataFormat() != FormatReIm)
    above.convertDataFormat(FormatReIm);
  std::vector<double> f = above.getFreqValues(FrequencyHz);
  std::vector<double> re = above.getReValues(), im = above.getImValues();
  // Row-major order S11, S12, S21, S22; these four values fix the function to 2-ports.
  std::vector<double> dc_re = {0.0, 1.0, 1.0, 0.0};
  // Reads the first swept point, so it has to run before the new frequencies and values are stored
  // in the matrix.
  if (from_magnitude)
    for (int i = 0; i < 4; ++i) dc_re[i] = std::abs(above.getComplex(i / 2, i % 2, 0));
  f.insert(f.begin(), 0.0);
  re.insert(re.begin(), dc_re.begin(), dc_re.end());
  im.insert(im.begin(), {0.0, 0.0, 0.0, 0.0});
  above.setFreq(std::move(f), FrequencyHz);
  above.setReIm(std::move(re), std::move(im));
  return above;
}

PelzoParameterMatrix withNoiseFloor(PelzoParameterMatrix m, double level_db, unsigned seed) {
  std::mt19937 random(seed);
  // Power splits evenly between real and imaginary parts, hence the division by sqrt 2. At -60 dB
  // the amplitude is 0.001 and each part has a deviation of about 0.000707.
  std::normal_distribution<double> normal(0.0, std::pow(10.0, level_db / 20.0) / std::sqrt(2.0));
  if (m.getDataFormat() != FormatReIm)
    m.convertDataFormat(FormatReIm);
  std::vector<double> re = m.getReValues(), im = m.getImValues();
  for (size_t i = 0; i < re.size(); ++i) {
    re[i] += normal(random);
    im[i] += normal(random);
  }
  m.setReIm(std::move(re), std::move(im));
  return m;
}

PelzoParameterMatrix withLastBitsMoved(PelzoParameterMatrix m, double relative, unsigned seed) {
  std::mt19937_64 random(seed);
  std::normal_distribution<double> normal;
  if (m.getDataFormat() != FormatReIm)
    m.convertDataFormat(FormatReIm);
  std::vector<double> re = m.getReValues(), im = m.getImValues();
  for (size_t i = 0; i < re.size(); ++i) {
    // The disturbance multiplies the value, so it scales with each element and an exact zero stays
    // zero.
    const std::complex<double> v =
        std::complex<double>(re[i], im[i]) *
        std::complex<double>(1.0 + relative * normal(random), relative * normal(random));
    re[i] = v.real();
    im[i] = v.imag();
  }
  m.setReIm(std::move(re), std::move(im));
  return m;
}

// m must already hold real and imaginary values, because the parts are written back without a
// format conversion. Reflections are untouched.
PelzoParameterMatrix withInvertedThrough(PelzoParameterMatrix m, double up_to_hz, double above_hz) {
  const std::vector<double> f = m.getFreqValues(FrequencyHz);
  // The loop ends at the first point above up_to_hz, so frequencies must rise. The default
  // above_hz of -1 lets a 0 Hz point be negated too.
  for (pelzo_uint64 p = 0; p < f.size() && f[p] <= up_to_hz; ++p)
    if (f[p] > above_hz)
      for (const auto& [row, col] : {std::make_pair(0, 1), std::make_pair(1, 0)}) {
        const std::complex<double> v = -m.getComplex(row, col, p);
        m.setDataFirst(row, col, p, v.real());
        m.setDataSecond(row, col, p, v.imag());
      }
  return m;
}

}  // namespace orim_test
