#pragma once
// Small synthetic S-parameter networks for tests and benchmarks.

#include "libraries/sparameters/parameter_matrix.h"

#include <complex>
#include <functional>
#include <vector>

namespace orim_test {

using Block = std::vector<std::complex<double>>;

// An N-port S matrix with one row-major N x N block per point, referred to z0 ohms, at
// ghz_step, 2 ghz_step, 3 ghz_step ... GHz.
PelzoParameterMatrix makeMatrix(int N, const std::vector<Block>& points, double z0 = 50.0,
                                double ghz_step = 1.0);

// An n-port S matrix in hertz whose element (row, col) at frequency f is value(row, col, f).
PelzoParameterMatrix makeMatrix(int n, const std::vector<double>& freqs_hz,
                                const std::function<std::complex<double>(int, int, double)>& value);

// count frequencies start, start + step, start + 2 step ...
std::vector<double> linearFreqs(double start, double step, int count);

// Random complex blocks scaled to a Frobenius norm of `scale` (so the largest singular value
// is below it).
std::vector<Block> randomBlocks(int N, int points, unsigned seed, double scale);

// A random N-port scaled as randomBlocks does, at the frequencies makeMatrix gives; with a
// scale below 1 it is passive at every point.
PelzoParameterMatrix randomNetwork(int N, int points, unsigned seed, double scale,
                                   double ghz_step = 1.0);

// A random passive N-port: largest singular value below 0.9 at every point.
PelzoParameterMatrix randomPassive(int N, int points, unsigned seed);

// Element (row, col) at point p holds row*10 + col + 100*p, its imaginary part minus that, at
// 1, 2, 3 ... GHz: every stored value tells where it came from.
PelzoParameterMatrix numberedMatrix(int ports, int points);

// The mixed-mode list of an all-pairs matrix: port k below ports/2 is (D, k), the others are
// (C, k - ports/2).
PelzoParameterMatrix::PortDefinitionMappings allPairsMixedModeMappings(int ports);

// A ports x ports matrix on `points` frequencies step_hz, 2 step_hz ... (10 MHz apart unless
// told), stored in hertz, with values that fall off along the stored order (1/(i+1) real,
// -0.5/(i+2) imaginary): large networks without random draws, for the stream and transfer
// benchmarks and tests.
PelzoParameterMatrix decayingMatrix(int ports, int points, double step_hz = 1e7);

}  // namespace orim_test

namespace orim_test {

// A uniform transmission line of `impedance` ohms between ports of `reference` ohms: delay
// `delay_s` and loss loss_sqrt * sqrt(f) + loss_linear * f nepers at f hertz. A causal skin
// loss adds as much phase lag as it attenuates: skin_sqrt * sqrt(f) * (1 + j). With
// `skin_impedance` the skin loss is that of a line's series resistance and internal reactance,
// as an RLGC line's: the impedance rises toward DC, impedance * sqrt(1 + (1 - j) x) with
// x = 2 skin_sqrt sqrt(f) / (w delay_s), and the propagation is j w delay_s sqrt(1 + (1 - j) x)
// (which tends to the plain skin loss where x is small).
struct LineSpec {
  double impedance = 50.0;
  double reference = 50.0;
  double delay_s = 0.0;
  double loss_sqrt = 0.0;
  double loss_linear = 0.0;
  double skin_sqrt = 0.0;
  bool skin_impedance = false;
};

// The 2-port S matrix of the line on the given frequencies (hertz).
PelzoParameterMatrix makeLine(const LineSpec& line, const std::vector<double>& freqs_hz);

// A shunt capacitance of `farad` between ports of `reference` ohms.
PelzoParameterMatrix makeShuntCapacitor(double farad, double reference,
                                        const std::vector<double>& freqs_hz);

// A lossless 60 ohm line of 200 ps between 50 ohm ports whose through waves carry an echo of
// `echo` (5 %) `ahead` seconds (0.3 ns) ahead of them: a precursor no causal network has.
PelzoParameterMatrix makeEchoLine(const std::vector<double>& freqs_hz, double echo = 0.05,
                                  double ahead = 0.3e-9);

// The 2-port with its two ports exchanged.
PelzoParameterMatrix reversed(const PelzoParameterMatrix& two_port);

// first followed by second (same points): port 2 of first meets port 1 of second.
PelzoParameterMatrix cascade(const PelzoParameterMatrix& first, const PelzoParameterMatrix& second);

// A 2x-thru: the half followed by the same half reversed.
PelzoParameterMatrix makeTwoXThru(const PelzoParameterMatrix& half);

// The 1x standard of a fixture half (port 1 outer): its reflection at port 1 with an open
// (type 1) or a short (type 2) at its inner port, or the open at port 1 and the short at port 2
// (type 3); no transmission.
PelzoParameterMatrix makeOneXStandard(const PelzoParameterMatrix& half, int type);

// A gain bump of `gain` around 0.5 GHz (a Gaussian of 0.2 GHz) on the through waves of a lossy
// 50 ohm line of 1 ns on a 10 MHz grid to `last_hz`: active there only (on S21 alone with
// `both` false, then non-reciprocal there only), passive at and beyond the band's top.
PelzoParameterMatrix gainBumpLine(double last_hz, double gain, bool both = true);

// A one-path file: S21 alone, a flat level of `db` behind 0.5 ns, S11 = S22 = S12 = 0, on a
// 10 MHz grid to `last_hz`.
PelzoParameterMatrix onePathLine(double db, double last_hz);

// The 4-port of two uncoupled 2-ports a and b on the same points: odd/even (a joins ports 1
// and 2, b ports 3 and 4) or sequential (a joins 1 and 3, b 2 and 4).
PelzoParameterMatrix uncoupledPair(const PelzoParameterMatrix& a, const PelzoParameterMatrix& b,
                                   bool odd_even);

}  // namespace orim_test

namespace orim_test {

// A TEM line given by its per-unit-length constants, the closed form the material
// characterization tests check against:
//   Z = R (1 + j) + j w L     R = skin_k sqrt(f) K(N), the internal reactance equal to R
//   Y = j w C0 eps(w) / dk    eps = eps' - j eps'' of the Djordjevic-Sarkar dielectric with
//                             dk and df at 1 GHz and corners at 1 Hz and 1 THz
// where L = z0 sqrt(dk) / c and C0 = sqrt(dk) / (c z0) (c = 2.99792e8 m/s), so that the
// line's external impedance sqrt(L / C) is z0 at 1 GHz and its lossless delay sqrt(dk) / c per
// metre. K(N) is the snowball (Huray) factor of N spheres of 0.5 um radius on a tile of
// 88.36 um^2 on copper of 5.8e7 S/m: 1 for N = 0.
struct RlgcLineSpec {
  double z0 = 50.0;         // ohm
  double dk = 3.9;          // at 1 GHz
  double df = 0.01;         // at 1 GHz
  double skin_k = 2.06e-3;  // ohm / (m sqrt(Hz)) of the smooth conductor
  double sphere_count = 0.0;
  double length_m = 0.254;
};

constexpr double kMaterialSpeedOfLight = 2.99792e8;

// The snowball roughness factor K(N) at f hertz.
double snowballFactor(double sphere_count, double f);
// eps' and eps'' of the Djordjevic-Sarkar dielectric at f hertz.
std::complex<double> djordjevicSarkarPermittivity(double dk, double df, double f);
// Z and Y per metre at f hertz.
std::complex<double> rlgcSeriesImpedance(const RlgcLineSpec& line, double f);
std::complex<double> rlgcShuntAdmittance(const RlgcLineSpec& line, double f);
// External inductance L and capacitance C0 per metre (frequency independent).
double rlgcExternalInductance(const RlgcLineSpec& line);
double rlgcCapacitance(const RlgcLineSpec& line);

// The 2-port S matrix (hertz) of the line's length between ports of `reference` ohms.
PelzoParameterMatrix makeRlgcLine(const RlgcLineSpec& line, const std::vector<double>& freqs_hz,
                                  double reference = 50.0);

// `line` (a 2-port on `freqs_hz`) behind a lossless launch of `delay_s` seconds and `z0` ohms
// at each end, as a board's connector and via put one there (45 to 48 ohm over 20 ps give
// |S11| of -18 to -26 dB).
PelzoParameterMatrix withLaunches(const PelzoParameterMatrix& line,
                                  const std::vector<double>& freqs_hz, double z0, double delay_s);

// The gating tests' line with launch reflections: a lossy 50 ohm line of 1 ns and 0.5 dB/sqrt(GHz)
// behind launches of 45 ohm and 20 ps (withLaunches), and its closed form gated around the first
// transit: no reflection, and the transmission of both launches and the line without the echoes
// between the launches.
struct LaunchedLine {
  PelzoParameterMatrix network;
  PelzoParameterMatrix first_transit;
};
LaunchedLine launchedLossyLine(const std::vector<double>& freqs_hz);

// The points of `m` from `start_hz` up to `stop_hz`, as a sweep that starts and stops there.
PelzoParameterMatrix pointsFrom(const PelzoParameterMatrix& m, double start_hz,
                                double stop_hz = 1e300);

// `above` (a 2-port line swept from above 0 Hz) with a DC point before it: that of a line without
// DC loss (S21 = 1, S11 = 0), or with `from_magnitude` the magnitudes of its first point, real
// and positive, as a tool that adds a DC point from the magnitude makes it.
PelzoParameterMatrix withDcPoint(PelzoParameterMatrix above, bool from_magnitude = false);

// `m` with complex Gaussian noise of `level_db` (its power relative to 1, as a measurement's
// noise floor) added to every element, the same for a given seed.
PelzoParameterMatrix withNoiseFloor(PelzoParameterMatrix m, double level_db, unsigned seed = 7);

// `m` with every value multiplied by (1 + relative n), n complex Gaussian noise (the same for a
// given seed): the same network in other last bits for a relative of 1e-12.
PelzoParameterMatrix withLastBitsMoved(PelzoParameterMatrix m, double relative, unsigned seed);

// `m` (ports 1 and 2 a line) with S21 and S12 negated at its points above `above_hz` and at or
// below `up_to_hz` (all of them by default), as one end's P/N pair swapped gives; above 0 Hz
// alone, the DC point stays as a tool adds one from the magnitude.
PelzoParameterMatrix withInvertedThrough(PelzoParameterMatrix m, double up_to_hz = 1e300,
                                         double above_hz = -1.0);

// The single-ended 4-port of a symmetric coupled pair from its two modes, without mode
// conversion: `odd` is the differential mode's 2-port and `even` the common mode's, each
// referred to the single-ended reference (as makeRlgcLine gives them: the odd line with the
// odd-mode impedance, the even line with the even-mode one). Trace a runs between ports 1 and 2
// (odd/even order) or 1 and 3 (sequential), trace b between the other two. Equal modes give
// the uncoupledPair of that line.
PelzoParameterMatrix modalPair(const PelzoParameterMatrix& odd, const PelzoParameterMatrix& even,
                               bool odd_even);

}  // namespace orim_test
