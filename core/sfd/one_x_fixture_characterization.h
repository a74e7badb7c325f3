#pragma once
// Fixture characterisation from 1x standards: one fixture half terminated in
// a short, in an open, or measured both ways. The outer reflection comes from
// time gating, the inner reflection and the transmission from the half's
// reflections matched, shorted and open; a missing termination is made by
// turning the sign of the odd round-trip echoes.

#include "core/sfd/fixture_characterization_records.h"
#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/support/units.h"

#include <complex>
#include <vector>

namespace Core {

// The half of a 2-port standard whose S11 holds the 1x measurement (the open
// with `short_open`, whose S22 then holds the short). `open` tells whether a
// lone measurement is the open. Left and right halves of the result are the
// same fixture, on the standard's frequencies; the profile maps stay empty.
// Its inner port is renormalised to `reference_impedance` from the line's
// impedance, estimated from the standard when `estimate_impedance` is set and
// `used_impedance` otherwise. The response source, ideal-line and run
// arguments have no effect (the argument list is that of the 2x-thru route).
// An echo that cannot be found, a half too short for the standard's band (its
// echo not apart from the incident pulse), an echo that the reflection's phase
// does not confirm, a line impedance that cannot be estimated, or non-finite
// fixture values are refused before the result is written; a half that comes
// out active, or whose lone standard leaves its transmission uncertain by more
// than 1 dB, is written with a warning.
void calculate1xFixtureCharacterization(PelzoParameterMatrix& standard,
                                        const ImpedanceValue& used_impedance,
                                        const ImpedanceValue& reference_impedance,
                                        qint32 response_source, const TimeValue& ideal_line_delay,
                                        bool ideal_line, bool estimate_impedance,
                                        FixtureCharacterizationResult& result, bool reflection_run,
                                        bool short_open, bool open);

// The impulse (step false) or step response of a one-sided spectrum of n
// points filtered by a Gaussian pulse of width rise / 3 centred at twice the
// rise parameter, on 2n - 2 samples t(i) = i * 0.5 / f[n - 1].
void calculate1xTimeResponse(int n, const std::vector<std::complex<double>>& spectrum,
                             const std::vector<double>& frequencies, std::vector<double>& time_axis,
                             std::vector<std::complex<double>>& response, double rise, int& status,
                             bool step);

// A DUT de-embedded with fixture halves from 1x standards whose largest singular value passes
// this limit (0.17 dB of gain) is reported as active: a lone open or short cannot always part
// a lossy half's echo from what follows it, and the half then takes up or gives away the
// difference. Measurement noise stays below it.
constexpr double kOneXDutGainLimit = 1.02;

// Warns, in words, when the DUT de-embedded with fixtures from 1x standards is active.
void warnIfOneXDutActive(const PelzoParameterMatrix& dut);

// The pulse width of the 1x method for a standard up to `top_hz`: the pulse
// whose spectrum falls to 0.2 there, and 33.3 ps below 8 GHz.
double oneXPulseSigma(double top_hz);

}  // namespace Core
