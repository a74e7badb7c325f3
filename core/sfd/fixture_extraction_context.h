#pragma once
// The working record of one 2x-thru extraction: from a 2-port 2x-thru on a
// uniform grid from 0 Hz it derives the fixture halves in the time domain
// with a Gaussian pulse. `run` gates the port-1 reflection at the middle of
// the structure and derives the left half in closed form; `runTimeGated`
// cuts both reflections and the transmission into early and late windows and
// gives both halves. One context serves one extraction; its caller (the
// fixture characterisation) sets the public inputs, calls makeTimeAxis(),
// writes the impedance profile and runs one variant.

#include "libraries/sparameters/parameter_matrix.h"
#include "libraries/support/units.h"

#include <complex>
#include <vector>

namespace Core {

class FixtureExtractionContext {
 public:
  using Complex = std::complex<double>;

  // Only 2-port inputs: the reflection responses exist for ports 1 and 2.
  explicit FixtureExtractionContext(const PelzoParameterMatrix& input);

  // dt = 0.5 / f_last, 2 Nf - 2 samples; delay_ becomes -1.
  void makeTimeAxis();
  // A Gaussian pulse whose spectrum falls to 0.2 at f_last, centred at 6 sigma;
  // returns 6 sigma.
  double makeGaussianPulse();
  // The normalised pulse spectrum and the pulse responses of S11 and S22.
  void calculateReflectionResponses();
  void calculateTransmissionResponse();
  // The time of the first maximum of the transmission response (with the 6
  // sigma of the pulse centre).
  double calculateDelay();
  // The impedance at the inner port from the impedance profile near the
  // middle of the structure.
  void estimateUsedImpedance();

  std::vector<Complex> calculateGammaM();
  std::vector<Complex> calculateInnerReflection(const std::vector<Complex>& gamma_m);
  std::vector<Complex> calculateS21(const std::vector<Complex>& x);
  std::vector<Complex> calculateS22(const std::vector<Complex>& s21, const std::vector<Complex>& x);
  std::vector<Complex> calculateS11(const std::vector<Complex>& gamma_m,
                                    const std::vector<Complex>& s22,
                                    const std::vector<Complex>& s21);
  // side 1 writes the left, side 2 the right half.
  void assembleFixture(const std::vector<Complex>& s11, const std::vector<Complex>& s21,
                       const std::vector<Complex>& s22, int side);
  void calculateQualityMetrics(int side);
  void scaleReflectionResponses();

  // The reflection variant: the left half only.
  void run();
  // The time-gated variant: both halves.
  void runTimeGated();

  std::vector<double> getLeftReflectionProduct() const { return left_reflection_product_; }
  std::vector<double> getRightReflectionProduct() const { return right_reflection_product_; }
  std::vector<double> getLeftReflectionRatio() const { return left_reflection_ratio_; }
  std::vector<double> getRightReflectionRatio() const { return right_reflection_ratio_; }

  PelzoParameterMatrix input_;
  PelzoParameterMatrix left_fixture_;   // port 1 outer, port 2 inner
  PelzoParameterMatrix right_fixture_;  // port 1 = the 2x-thru's port 2
  double delay_ = 0.0;                  // seconds
  double time_step_ = 0.0;
  double time_end_ = 0.0;
  std::vector<double> time_axis_;
  std::vector<Complex> gaussian_pulse_;
  std::vector<Complex> gaussian_spectrum_;                 // bin 0 exactly 1
  std::vector<std::vector<double>> reflection_responses_;  // S11, S22
  std::vector<double> transmission_response_;
  std::vector<double> left_reflection_product_;
  std::vector<double> right_reflection_product_;
  std::vector<double> left_reflection_ratio_;
  std::vector<double> right_reflection_ratio_;
  std::vector<double> line_fit_;           // slope, intercept
  std::vector<double> impedance_profile_;  // ohm over the time axis, written by the caller
  bool estimate_impedance_ = false;
  qint32 pulse_width_samples_ = 0;
  qint32 delay_samples_ = 0;
  ImpedanceValue used_impedance_{0.0, Ohm};
  ImpedanceValue reference_impedance_{0.0, Ohm};
  qint32 response_source_ = 0;
  bool ideal_line_ = false;
  TimeValue ideal_line_delay_{0.0, TimeS};

 private:
  std::vector<Complex> forward(const std::vector<Complex>& samples) const;
  std::vector<Complex> inverse(const std::vector<Complex>& spectrum) const;
  std::vector<Complex> element(int row, int col) const;
  int timeSamples() const { return static_cast<int>(time_axis_.size()); }
  void estimateIfAsked();
};

}  // namespace Core
