#pragma once
// The numeric routines behind the USB cable calculation: frequency search and cut, decibels,
// pulse spectra, the weighted insertion-loss fit and the integrated figures (IMR, IRL, the
// crosstalk of a SuperSpeed pair and of the D+/D- pair) with their limit lines.
//
// Frequencies are in GHz, magnitudes linear; every vector handed to one routine has the
// frequency vector's length (not checked). Private to the module and its tests.

#include <vector>

namespace Core {

using UsbCableVector = std::vector<double>;

// Index of the first point with f >= frequency; the length when there is none.
int usbCableFindFrequencyIndex(const UsbCableVector& freq, double frequency);
// Keeps the points below `frequency`; a grid ending at or below it stays whole.
void usbCableTruncateAtFrequency(UsbCableVector& data, UsbCableVector& freq, double frequency);
UsbCableVector usbCableMagnitudeToDb(const UsbCableVector& values);
// sin(pi f T) / (pi f T) with f as it stands.
UsbCableVector usbCableSincSpectrum(const UsbCableVector& freq, double duration);
// The same with f in GHz taken to hertz; the duration is held in single precision.
UsbCableVector usbCableSincSpectrumGhz(const UsbCableVector& freq_ghz, float duration);

// The limit formulas at an IL fit at Nyquist x (dB).
double usbCableImrLimit(double x);
double usbCableIrlLimit(double x);

struct UsbCableLossFit {
  double coefficients[4] = {0.0, 0.0, 0.0, 0.0};  // of f^0, f^0.5, f^1, f^1.5
  UsbCableVector fit;                             // linear magnitude
  UsbCableVector ild;                             // magnitude - fit, linear
};
// The weighted least-squares fit of ln|SDD21| over 1, sqrt(f), f, f^1.5. Fewer than four points
// throw ERuntimeError "Cannot perform polynomial fitting." (with the error mode on).
UsbCableLossFit usbCableInsertionLossFit(const UsbCableVector& magnitude,
                                         const UsbCableVector& freq);
// The four coefficients of the weighted data and the log-domain fit divided back by the weights.
void usbCableEvaluateLossFit(const UsbCableVector& weighted, const UsbCableVector& freq,
                             const UsbCableVector& exponents, const UsbCableVector& weights,
                             double coefficients[4], UsbCableVector& log_fit);

// An integrated figure with its limit at x and the 1000-point limit line over x from -16 to -2.
struct UsbCableIntegrated {
  double value = 0.0;  // dB
  double limit = 0.0;  // dB, at x
  UsbCableVector limit_x;
  UsbCableVector limit_y;
};
UsbCableIntegrated usbCableIntegratedMultiReflection(const UsbCableVector& ild,
                                                     const UsbCableVector& freq, double x);
UsbCableIntegrated usbCableIntegratedReturnLoss(const UsbCableVector& sdd21,
                                                const UsbCableVector& sdd11,
                                                const UsbCableVector& sdd22,
                                                const UsbCableVector& freq, double x);
// Crosstalk A of a pair, mode conversion B (weighed 1/64) and D+/D- coupling C (USB 2.0
// weighting), left-point rectangles over points 1 to N-2; dB.
double usbCableIntegratedCrosstalk(const UsbCableVector& a, const UsbCableVector& b,
                                   const UsbCableVector& c, const UsbCableVector& freq);
// Two D+/D- couplings, trapezoids over every interval; dB.
double usbCableIntegratedDdCrosstalk(const UsbCableVector& a, const UsbCableVector& b,
                                     const UsbCableVector& freq);

}  // namespace Core
