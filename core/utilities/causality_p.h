#pragma once
// Internals of the causality check, open to the tests.

#include <QVector>

#include <complex>

namespace Core {
namespace Utilities {
namespace Detail {

// Error of the delayed minimum-phase model for every candidate delay k*dt,
// k = 0 .. count-1:  sum_j |model_j * exp(-j 2 pi g_j k dt) - data_j|^2 with
// g_j = j * df. Evaluated with one chirp transform instead of count sums.
QVector<double> minimumPhaseDelayErrors(const QVector<std::complex<double>>& model,
                                        const QVector<std::complex<double>>& data, double df,
                                        double dt, int count);

// The time-domain reconstruction: sum_i c_i h'_i exp(-j 2 pi f_k t_i) over
// the w samples of the folded impulse response h' (trapezoid weights c, half
// at both ends), for the K grid frequencies, by one real FFT of length
// N = 2K - 2. Unscaled, so it undoes the 1/N of the inverse transform: a
// causal component gets its own spectrum back.
QVector<std::complex<double>> timeDomainSpectrum(const QVector<double>& folded_response, int K);

}  // namespace Detail
}  // namespace Utilities
}  // namespace Core
