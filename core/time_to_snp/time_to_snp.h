#pragma once
// TDR and TDT step waveforms into a symmetric, reciprocal two-port S-parameter network.
//
// The incident step is the first 100 TDR samples held at 0.25 V from then on, which separates
// it from what the device reflects only when those samples hold the whole edge (the TDR starts
// on its 0 V baseline), reach 0.25 V by their end and leave it only with the edge's own
// aberrations, dying away by then (the TDT, which they pass through, tells them from an early
// reflection); other waveforms are refused, but for a step away from the level that sets in
// at their end, which counts as incident. Each waveform's spectrum comes
// from a step transform that makes the record periodic twice: the odd points of the grid
// (spacing h = 0.5 / record length) from the record followed by its mirrored fall, the even
// points from the record with its end-to-end ramp removed. S11 = S22 is the reflected spectrum
// over the incident one, S21 = S12 the transmitted spectrum over it. Where the incident
// spectrum is too small for what else the record holds (its noise, its start off the baseline,
// the rounding of the sums), where the part of the edge above the samples' Nyquist frequency
// folds back onto the band and the device's delays off the sample grid turn it into the
// S-parameters, where what the incident samples hold of a step away, or of a departure the TDT
// cannot tell from a reflection, would take a share of them, or where the result has a gain no
// passive device has, a warning names the frequency from which the S-parameters are not
// reliable; they stay as computed.

#include <QCoreApplication>
#include <QVector>

#include <complex>
#include <vector>

namespace Core {

class TimeToSnpResult;
class TimeToSnpSettings;

namespace TimeToSnp {
constexpr int kIncidentEdgeSamples = 100;
constexpr double kIncidentLevel = 0.25;  // V
// How far, relative to the incident level, the TDR may lie from it over the settled edge, at
// least, and at most where the waveform's noise widens that band.
constexpr double kIncidentLevelTolerance = 0.01;
constexpr double kIncidentNoiseBandLimit = 0.04;
constexpr double kLowestFrequency = 5e7;      // Hz: the first output point lies at or above
constexpr double kReferenceImpedance = 50.0;  // ohm
}  // namespace TimeToSnp

// The step spectrum of `waveform` sampled at `time` (at least as many instants, finite and
// increasing) on the grid points from the lowest frequency up to `stop_frequency` (Hz, finite,
// not negative), limited to the points the transforms provide. Throws ERuntimeError (reported
// first) for input it cannot convert and when fewer than two output points remain (a stop
// frequency too low, or too few samples).
void timeToSnpTransformWaveform(const QVector<double>& time, const QVector<double>& waveform,
                                double stop_frequency, std::vector<double>& frequencies,
                                std::vector<std::complex<double>>& values);

// Replaces the result's network with the new two-port "frequency" network (S, 50 ohm, Hz),
// and emits the warning above (MessageLevel::Warning) when it has one. Throws as
// timeToSnpTransformWaveform, for TDR or TDT lengths other than the time vector's, for a sample
// that is NaN or infinite, for samples so large that a spectrum overflows, when the TDR does not
// start on its baseline (below half the incident level, and within the level's band of 0 V),
// when the TDR of more than 100 samples is not at the incident level at its 100th sample, still
// rings there by more than the record resolves, or leaves that level within them other than
// with the edge's dying aberrations (or with a departure the TDT does not show though it passes
// the edge, also one that sets in before the edge has come within the level's band), and when
// an incident bin is zero (no S-parameter there);
// the result is then unchanged.
void timeToSnpCalculate(const TimeToSnpSettings& settings, TimeToSnpResult* result);

}  // namespace Core
