#pragma once
// Propagation delay of a transmission component from its frequency response,
// linear resampling of curves and equally spaced value lists.

#include <QVector>

#include <complex>

namespace Core {
namespace Utilities {

// Delay in seconds of the response H at the frequencies f (hertz, ascending,
// same length). A first estimate tau0 comes from the phase at the two ends;
// unless tau0 <= 1e-11 s, 1024 candidate delays between tau0/10 and 10*tau0
// are scored by a Gaussian-windowed matched filter and the best one is
// returned (announcing "delay interval=[tau0/10,10*tau0]"). Needs three
// points for the scan; with fewer it returns the end-point estimate (0 for
// fewer than two points).
double estimateDelayInterval(const QVector<std::complex<double>>& H, const QVector<double>& f);

// Linear interpolation of y(x) at newX (both ascending): values below x[0]
// take y[0], values above the last x are 0. The search resumes where the
// previous new value left it.
void resampleOnGrid(const QVector<double>& y, QVector<double>& out, const QVector<double>& x,
                    const QVector<double>& newX);

// len values from a to b, the last exactly b; len < 1 gives an empty list.
void linspace(QVector<double>& out, double a, double b, int len);

}  // namespace Utilities
}  // namespace Core
