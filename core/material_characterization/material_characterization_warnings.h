#pragma once
// The words in which the Dk/Df extractions warn about results they give but cannot vouch for,
// and refuse a band that runs into the noise floor; shared by the calculations, which emit them,
// and the material tools, which show them beside the values they concern.

#include <QString>

namespace Core {

// The highest Dk a circuit-board laminate has, with room: ceramic-filled laminates reach about
// 13. A Dk above it most likely comes from a DUT shorter than its stated length (Dk goes with the
// square of the length's error) or from ports out of order, and is answered with a warning.
constexpr double kHighestLaminateDk = 15.0;

// The warning for a Dk above kHighestLaminateDk, naming `dk` as a page shows it (6 significant
// digits) and pointing to the length and port order of the DUT (material characterization) or
// of the THRU (EUL FEXT); empty for a Dk at or below it.
QString materialCharacterizationHighDkWarning(double dk);
QString eulFextHighDkWarning(double dk);

// The Df from which the loss-balance search steps down.
constexpr double kLossBalanceDfStart = 0.02;

// The warning for a Df that the loss-balance search gives from its start value, which the
// measured loss never moved: more loss than the copper and that Df explain.
QString materialCharacterizationDfAtSearchStartWarning();

// The Df that the loss-balance search's margin of 0.3 Np/m of measured attenuation stands for at
// `f_hz` in a laminate of `dk`: 0.3 c / (π f √Dk), the dielectric loss √Dk π f Df / c of that
// margin.
double lossBalanceMarginDf(double dk, double f_hz);

// The warning for a Df the search cannot resolve: the search stops at the first Df that leaves
// its margin of the measured loss, so every Df reads low by up to the margin's Df at the band
// edge; where that is more than a quarter of `df`, the Df is below what the band to `edge_ghz`
// resolves. The material characterization names its truncation frequency, EUL FEXT the THRU's
// band edge. Empty where the Df is resolved.
QString materialCharacterizationLowDfWarning(double df, double dk, double edge_ghz);
QString eulFextLowDfWarning(double df, double dk, double edge_ghz);

// The gain by which a through path may lie above 0 dB and still be a passive line measured with
// a calibrated analyser's ripple.
constexpr double kThroughRippleDb = 0.05;

// The warning for a through path that gains (|S21| of `gain_db` above 0 dB at `at_ghz`, more than
// kThroughRippleDb): the DUT's of the material characterization, the THRU's of EUL FEXT.
QString materialCharacterizationActiveWarning(double at_ghz, double gain_db);
QString eulFextActiveWarning(double at_ghz, double gain_db);

// Whether `warning` is one that concerns the Df a run gave: the search left at its start, a Df
// below what the band resolves, or a through path that gains.
bool materialCharacterizationWarningConcernsDf(const QString& warning);

// The refusal of a truncation frequency (GHz) above the noise edge (hertz) of the DUT's through
// path, naming the edge and the truncation with as many digits as it takes to tell them apart
// and a truncation rounded down to tenths of a GHz that is itself accepted; empty when the edge
// is not below the truncation. Frequencies closer than a billionth count as the same, since a
// typed value read back through another unit differs from itself in its last digits.
QString materialCharacterizationNoiseEdgeRefusal(double edge_hz, double truncation_ghz);

}  // namespace Core
