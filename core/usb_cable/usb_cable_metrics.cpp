/*
 * Turns curves of linear magnitude over frequency in GHz into the loss fit, the integrated figures
 * and their limits. Each integral sums squared magnitudes weighted by a squared pulse spectrum,
 * divides by the sum of the weight alone and gives the ratio in dB. The loss fit runs first: its
 * deviation feeds the multi-reflection integral, and its value at 5 GHz is the x at which the
 * caller has the limits evaluated. Point k of each curve must belong to freq[k]; the integrals do
 * not compare lengths, so the caller cuts all curves at one frequency beforehand.
 */
#include "core/usb_cable/usb_cable_metrics_p.h"

#include "libraries/math/pelzo_math.h"

#include <cmath>

namespace Core {

namespace {

constexpr double kPi = 3.14159265358979323846;

// SuperSpeed and USB 2.0 pulse durations (single precision, as the weighting has always used)
// and the IMR durations (double).
constexpr float kSuperSpeedT1 = 40e-12f;
constexpr float kSuperSpeedT2 = 100e-12f;
constexpr float kUsb2T1 = 832e-12f;
constexpr float kUsb2T2 = 2.08e-9f;
constexpr double kImrT1 = 4.0000000000000004e-11;
constexpr double kImrT2 = 1e-10;

// |P(f; t1) P(f; t2)| with f in GHz taken to hertz.
UsbCableVector pulseWeighting(const UsbCableVector& freq_ghz, float t1, float t2) {
  const UsbCableVector p1 = usbCableSincSpectrumGhz(freq_ghz, t1);
  const UsbCableVector p2 = usbCableSincSpectrumGhz(freq_ghz, t2);
  UsbCableVector w(freq_ghz.size());
  for (size_t k = 0; k < w.size(); ++k) w[k] = std::abs(p1[k] * p2[k]);
  return w;
}

// The ratio is one of powers, so 0.01 gives -20 dB. The frequency step appears in both sums and
// cancels, which is why it can stay in GHz.
double rmsDb(double numerator, double denominator) {
  return 20.0 * std::log10(std::sqrt(numerator / denominator));
}

// 1000 points from x = -16 dB by repeated steps of 14/999 dB, y the limit at each x.
void limitLine(double (*limit)(double), UsbCableVector& xs, UsbCableVector& ys) {
  xs.resize(1000);
  ys.resize(1000);
  double x = -16.0;
  for (int j = 0; j < 1000; ++j) {
    // The trip through a magnitude can change the last bits of x, so y is taken at the stored
    // value to keep each pair consistent. The line ends near -2 dB.
    xs[j] = 20.0 * std::log10(std::pow(10.0, x / 20.0));
    ys[j] = limit(xs[j]);
    x += 0.014014014014014014;
  }
}

}  // namespace

// Gives the first point at or above the frequency, relying on ascending order, and the list's size
// when there is none. Callers must rule out that size before indexing with it.
int usbCableFindFrequencyIndex(const UsbCableVector& freq, double frequency) {
  const int n = static_cast<int>(freq.size());
  for (int i = 0; i < n; ++i)
    if (frequency <= freq[i])
      return i;
  return n;
}

// Keeps the points strictly below the cut, except that a list ending exactly at the cut stays
// whole: a cut at 0.4 leaves {0.1, 0.2} of {0.1, 0.2, 0.4, 0.5} but all of {0.1, 0.2, 0.4}.
void usbCableTruncateAtFrequency(UsbCableVector& data, UsbCableVector& freq, double frequency) {
  if (freq.empty() || !(frequency < freq.back()))
    return;
  const size_t keep = static_cast<size_t>(usbCableFindFrequencyIndex(freq, frequency));
  // The minimum keeps data from growing, so an empty vector can be passed when only the
  // frequencies matter.
  data.resize(std::min(keep, data.size()));
  freq.resize(keep);
}

UsbCableVector usbCableMagnitudeToDb(const UsbCableVector& values) {
  UsbCableVector db(values.size());
  for (size_t i = 0; i < values.size(); ++i) db[i] = 20.0 * std::log10(std::abs(values[i]));
  return db;
}

UsbCableVector usbCableSincSpectrum(const UsbCableVector& freq, double duration) {
  UsbCableVector p(freq.size());
  for (size_t i = 0; i < freq.size(); ++i) {
    const double a = kPi * freq[i] * duration;
    p[i] = std::sin(a) / a;
  }
  return p;
}

// The float parameter keeps the single-precision rounding of the duration when it is widened; the
// IMR integral does its own conversion to hertz to avoid that rounding.
UsbCableVector usbCableSincSpectrumGhz(const UsbCableVector& freq_ghz, float duration) {
  UsbCableVector hz(freq_ghz.size());
  for (size_t i = 0; i < hz.size(); ++i) hz[i] = freq_ghz[i] * 1e9;
  return usbCableSincSpectrum(hz, static_cast<double>(duration));
}

// At x = -6 dB this gives 4.536 - 18.144 - 23.392 = -37 dB. The parabola is lowest at x = -12 and
// rises again for greater loss.
double usbCableImrLimit(double x) {
  return 0.126 * x * x + 3.024 * x - 23.392;
}

// At x = -6 dB this gives 1.656 - 10.872 - 10.784 = -20 dB.
double usbCableIrlLimit(double x) {
  return 0.046 * x * x + 1.812 * x - 10.784;
}

void usbCableEvaluateLossFit(const UsbCableVector& weighted, const UsbCableVector& freq,
                             const UsbCableVector& exponents, const UsbCableVector& weights,
                             double coefficients[4], UsbCableVector& log_fit) {
  int info = 0;
  pelzoPolynomialFitting(static_cast<int>(freq.size()), freq.data(), weighted.data(),
                         static_cast<int>(exponents.size()), exponents.data(), coefficients, &info);
  log_fit.resize(freq.size());
  for (size_t i = 0; i < freq.size(); ++i) {
    const double f = freq[i], w = weights[i];
    // The fit was made on weighted logarithms, so each term is divided by the point's weight. The
    // powers here are fixed and must match the order of the exponents passed in: 0, 0.5, 1, 1.5.
    log_fit[i] =
        coefficients[3] / w * std::pow(f, 1.5) +
        (coefficients[1] / w * std::sqrt(f) + coefficients[0] / w + coefficients[2] / w * f);
  }
}

UsbCableLossFit usbCableInsertionLossFit(const UsbCableVector& magnitude,
                                         const UsbCableVector& freq) {
  const size_t n = freq.size();
  UsbCableVector weights(n), weighted(n);
  for (size_t i = 0; i < n; ++i) {
    // The weight falls with the point's index, not its frequency, from 0.5 towards 0.5/e (about
    // 0.184); four points get 0.5, 0.389, 0.303 and 0.236.
    weights[i] =
        static_cast<float>(0.5 * std::exp(-static_cast<double>(i) / static_cast<double>(n)));
    weighted[i] = weights[i] * std::log(magnitude[i]);
  }
  UsbCableLossFit fit;
  UsbCableVector log_fit;
  usbCableEvaluateLossFit(weighted, freq, {0.0, 0.5, 1.0, 1.5}, weights, fit.coefficients, log_fit);
  fit.fit.resize(n);
  fit.ild.resize(n);
  for (size_t i = 0; i < n; ++i) {
    fit.fit[i] = std::exp(log_fit[i]);
    // A difference of linear magnitudes, not of dB values; the integral squares it, so its sign
    // drops out.
    fit.ild[i] = magnitude[i] - fit.fit[i];
  }
  return fit;
}

UsbCableIntegrated usbCableIntegratedMultiReflection(const UsbCableVector& ild,
                                                     const UsbCableVector& freq, double x) {
  // H weights like the SuperSpeed weighting, with the durations in double precision.
  UsbCableVector hz(freq.size());
  for (size_t i = 0; i < hz.size(); ++i) hz[i] = freq[i] * 1e9;
  const UsbCableVector p1 = usbCableSincSpectrum(hz, kImrT1);
  const UsbCableVector p2 = usbCableSincSpectrum(hz, kImrT2);
  double numerator = 0.0, denominator = 0.0;
  for (size_t k = 0; k + 1 < freq.size(); ++k) {
    const double h0 = std::pow(std::abs(p1[k] * p2[k]), 2);
    const double h1 = std::pow(std::abs(p1[k + 1] * p2[k + 1]), 2);
    const double df = freq[k + 1] - freq[k];
    numerator += 0.5 * (h0 * ild[k] * ild[k] + h1 * ild[k + 1] * ild[k + 1]) * df;
    denominator += 0.5 * (h0 + h1) * df;
  }
  UsbCableIntegrated result;
  result.value = rmsDb(numerator, denominator);
  result.limit = usbCableImrLimit(x);
  limitLine(&usbCableImrLimit, result.limit_x, result.limit_y);
  return result;
}

UsbCableIntegrated usbCableIntegratedReturnLoss(const UsbCableVector& sdd21,
                                                const UsbCableVector& sdd11,
                                                const UsbCableVector& sdd22,
                                                const UsbCableVector& freq, double x) {
  const UsbCableVector v = pulseWeighting(freq, kSuperSpeedT1, kSuperSpeedT2);
  const auto sq = [](double value) { return value * value; };
  double numerator = 0.0, denominator = 0.0;
  for (size_t k = 0; k + 1 < freq.size(); ++k) {
    const double df = freq[k + 1] - freq[k];
    const double reflection =
        0.5 * (sq(sdd11[k]) + sq(sdd22[k]) + sq(sdd11[k + 1]) + sq(sdd22[k + 1]));
    // The interval means of reflection and through power are multiplied, not the point values.
    // With both reflections at 0.1 and the through path at 0.5, an interval contributes 0.02 *
    // 0.25 = 0.005 before weighting.
    const double through = 0.5 * (sq(sdd21[k]) + sq(sdd21[k + 1]));
    numerator += sq(v[k]) * reflection * through * df;
    denominator += 0.5 * (sq(v[k]) + sq(v[k + 1])) * df;
  }
  UsbCableIntegrated result;
  result.value = 20.0 * std::log10(std::abs(std::sqrt(numerator / denominator)));
  result.limit = usbCableIrlLimit(x);
  limitLine(&usbCableIrlLimit, result.limit_x, result.limit_y);
  return result;
}

double usbCableIntegratedCrosstalk(const UsbCableVector& a, const UsbCableVector& b,
                                   const UsbCableVector& c, const UsbCableVector& freq) {
  const UsbCableVector v = pulseWeighting(freq, kSuperSpeedT1, kSuperSpeedT2);
  const UsbCableVector u = pulseWeighting(freq, kUsb2T1, kUsb2T2);
  double numerator = 0.0, denominator = 0.0;
  for (size_t k = 1; k + 1 < freq.size(); ++k) {
    const double df = freq[k + 1] - freq[k];
    const double v2 = v[k] * v[k];
    // The factor is 1/64, so b counts at an eighth of its amplitude. c has the USB 2.0 weighting,
    // yet the sum is normalised by the SuperSpeed weight alone.
    numerator += ((a[k] * a[k] + b[k] * b[k] * 0.015625) * v2 + c[k] * c[k] * u[k] * u[k]) * df;
    denominator += v2 * df;
  }
  return rmsDb(numerator, denominator);
}

double usbCableIntegratedDdCrosstalk(const UsbCableVector& a, const UsbCableVector& b,
                                     const UsbCableVector& freq) {
  const UsbCableVector v = pulseWeighting(freq, kSuperSpeedT1, kSuperSpeedT2);
  double numerator = 0.0, denominator = 0.0;
  for (size_t k = 0; k + 1 < freq.size(); ++k) {
    const double df = freq[k + 1] - freq[k];
    const double v0 = v[k] * v[k], v1 = v[k + 1] * v[k + 1];
    // The two couplings add as powers under one weight: both flat at 0.01 give a ratio of 0.0002,
    // about -37 dB.
    numerator +=
        0.5 *
        ((a[k] * a[k] + b[k] * b[k]) * v0 + (a[k + 1] * a[k + 1] + b[k + 1] * b[k + 1]) * v1) * df;
    denominator += 0.5 * (v0 + v1) * df;
  }
  return rmsDb(numerator, denominator);
}

}  // namespace Core
