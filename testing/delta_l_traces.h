#pragma once
// Closed-form traces for the Delta-L tests and benchmarks: a uniform lossy
// line between two equal launches, whose loss per inch is known exactly.
//
// Propagation per inch: gamma(s) = s tau + k sqrt(s) + g omega with s = j omega
// (delay, skin-effect conductor loss and dielectric loss), the same for the
// launches; impedances are real and constant.

#include "libraries/sparameters/parameter_matrix.h"

#include <complex>
#include <vector>

namespace orim_test {

struct DeltaLLineModel {
  double tauSecondsPerInch = 170e-12;
  double skinLoss = 1.95e-7;        // k: 0.3 dB/in at 10 GHz
  double dielectricLoss = 7.3e-13;  // g: 0.4 dB/in at 10 GHz
  double lineOhm = 45.0;            // the trace (the odd mode of a pair)
  double launchOhm = 60.0;
  double launchInches = 0.3;
  double evenLineOhm = 58.0;  // the even mode of a pair
  double evenLaunchOhm = 75.0;
  double referenceOhm = 50.0;

  std::complex<double> gammaPerInch(double hz) const;
  // 20 log10(e) Re gamma: the loss per inch in dB.
  double lossDbPerInch(double hz) const;
};

// The 2-port S matrix (hertz) of launch, `inches` of line, launch.
PelzoParameterMatrix deltaLTwoPortTrace(const DeltaLLineModel& model, double inches,
                                        const std::vector<double>& hz);

// The single-ended 4-port of an uncoupled-mode pair: odd mode on the model's
// line and launch impedances, even mode on the even ones. Ports in odd/even
// order (lines 1-2 and 3-4) or sequential order (lines 1-3 and 2-4).
PelzoParameterMatrix deltaLFourPortTrace(const DeltaLLineModel& model, double inches,
                                         const std::vector<double>& hz, bool oddEvenOrder);

// The loss per inch in dB of the example traces (examples/line_*in.s4p, made
// by tools/make_example_networks.py): 20 log10(e) Re gamma with the causal
// gamma = k sqrt(s) + (s / c) sqrt(eps(omega)), eps a wideband Debye
// permittivity (poles 10 kHz .. 1 THz) whose dielectric term loses 0.4 dB/in
// at 10 GHz with a phase delay of 170 ps/in; k as in DeltaLLineModel.
double exampleTraceLossDbPerInch(double hz);

// count points from start to stop hertz, evenly spaced.
std::vector<double> evenlySpacedHz(double start, double stop, int count);

}  // namespace orim_test
