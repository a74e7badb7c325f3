#pragma once
// One element of an S-parameter matrix turned into one sampled time response
// of the step instrument: the element's spectrum for a step whose incident
// wave is half the step (reflection adds the incident half), and its response
// on the run's time grid, by sampling the spectrum through a Gaussian-edged
// step or through a pole-residue fit convolved with the excitation.

#include <complex>
#include <vector>

class PelzoParameterMatrix;

namespace Core {

class TdrTdtSettings;

using TdrTdtSpectrum = std::vector<std::complex<double>>;

// Spectra read from a whole matrix (1-based ports; k frequencies written into
// `out`, which the caller sized), each multiplied by exp(-j 2 pi f delay).
// Reflection: (S(b, a) E + 1) / 2 on the diagonal, S(b, a) E / 2 off it.
void tdrTdtReflectionSpectrum(int port_a, int port_b, int port_count, int frequency_count,
                              const PelzoParameterMatrix& matrix, TdrTdtSpectrum& out,
                              double delay);
// Transmission: S(a, b) E / 2.
void tdrTdtTransmissionSpectrum(int port_a, int port_b, int port_count, int frequency_count,
                                const PelzoParameterMatrix& matrix, TdrTdtSpectrum& out,
                                double delay);

// The same spectra from one element's values over the frequencies (hertz).
void tdrTdtElementSpectrum(const TdrTdtSpectrum& element, const std::vector<double>& frequencies,
                           bool add_incident_half, double delay, TdrTdtSpectrum& out);

// Number of points the spectrum has once it is extended up to half the
// sampling rate 1/time_step, or `limit` + 1 once it passes `limit`.
// Frequencies as tdrTdtCalculateResponse takes them.
long long tdrTdtExtendedPointCount(const std::vector<double>& frequencies, double time_step,
                                   long long limit);

// Fills `output` (n samples on k * time_step, sized by the caller) with the
// response of `spectrum` to a unit source. Sampling path (default): the step
// response through a Gaussian edge of the settings' rise time, delayed by the
// source delay plus 20 ps; `excitation` is replaced by the unit step it used.
// Fitting path: the pole-residue model of the spectrum driven by `excitation`
// (left unchanged) and delayed by the source delay.
void tdrTdtCalculateResponse(const TdrTdtSpectrum& spectrum, const std::vector<double>& frequencies,
                             const TdrTdtSettings& settings, double time_step, int n,
                             std::vector<double>& excitation, std::vector<double>& output,
                             double source_delay);

}  // namespace Core
