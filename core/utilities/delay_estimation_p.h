#pragma once
// Internals of the delay estimate, open to the tests.

#include <QVector>

#include <complex>

namespace Core {
namespace Utilities {
namespace Detail {

// Half-width T of the scan kernel for the scale o: 8*o rounded half up.
long long delayKernelHalfWidth(double o);

// Kernel value at offset x for the dimensionless candidate v (delay times
// frequency step): a Gaussian window of scale o = 10/v carrying v cycles per
// frequency sample.
std::complex<double> delayKernel(double x, double v);

// Score of every candidate v: the magnitudes of the central K values of the
// linear convolution of H with the candidate's kernel, summed and divided by
// sqrt(o). Computed by FFT; only kernel offsets that can meet a sample of H
// take part, the others multiply zeros.
QVector<double> delayCandidateScores(const QVector<std::complex<double>>& H,
                                     const QVector<double>& candidates);

}  // namespace Detail
}  // namespace Utilities
}  // namespace Core
